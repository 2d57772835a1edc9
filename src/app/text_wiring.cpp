// The message text's wiring into the engine core.
#include "app/text_wiring.h"

#include "graphics/blit.h"
#include "platform/error_box.h"
#include "platform/text_codec.h"

namespace qor {

namespace {

// Answers the message text's requests from the interpreter, the scene and the screens, and passes
// script statements and scene calls on to the message text. WireText builds the rasteriser, font,
// host and text in that order, since each later part is made from earlier ones, and then gives the
// host its text pointer. Drawing goes to the front screen and is shown by a separate present step,
// while the base screen holds a picture without the window from which areas are restored.
// LoadWindowSkin fills the cell pictures the host draws, and a flag beside each tells whether it
// can be used.
const NamedValue* FindTyped(NamedValueList& list, std::string_view name, char tag) {
    const NamedValue* v = list.Find(name);
    return v && v->tag == tag ? v : nullptr;
}

}  // namespace

std::optional<std::string> EngineTextHost::StringVariable(std::string_view name) {
    // A string in the innermost context hides one of the same name in the wider list. An integer
    // of that name there does not: it fails the tag test and the search goes on.
    if (const NamedValue* v = FindTyped(m_script.Innermost().vars, name, kTagString)) return v->s;
    if (const NamedValue* v = FindTyped(m_script.Variables(), name, kTagString)) return v->s;
    return std::nullopt;
}

std::optional<int32_t> EngineTextHost::IntVariable(std::string_view name, bool contextFirst) {
    if (contextFirst)
        if (const NamedValue* v = FindTyped(m_script.Innermost().vars, name, kTagInt)) return v->i;
    if (const NamedValue* v = FindTyped(m_script.Variables(), name, kTagInt)) return v->i;
    return std::nullopt;
}

bool EngineTextHost::NextLineEmpty() {
    ExecContext& c = m_script.Innermost();
    // The end iterator cannot be advanced, so this test must come before std::next. On the last
    // line there is no next one, and the answer is false as well.
    if (!c.lines || c.node == c.lines->end()) return false;
    auto next = std::next(c.node);
    return next != c.lines->end() && next->s.empty();
}

void EngineTextHost::SetSaveLoadEnabled(bool enabled) {
    m_script.saveEnabled = m_script.loadEnabled = enabled ? 1 : 0;
}

void EngineTextHost::SetCurrentOperation(int kind) {
    // Zero is never stored as a kind: it takes the current operation off, where any other value
    // sets one.
    if (kind == 0)
        m_script.PopOperation();
    else
        m_script.SetOperation(Operation{kind, {}});
}

void EngineTextHost::StopSkipToChoice() {
    m_platform.queue().Post({platform::Msg::Command, static_cast<uintptr_t>(106)});
}

MessageWindow* EngineTextHost::Record(int index) {
    auto& windows = m_scene.Tables().windows;
    // The pointer leads into the scene's vector, so it must not be kept across a change of the
    // vector's size. An index outside the vector gives null, which the callers test.
    return index >= 0 && index < int(windows.size()) ? &windows[index] : nullptr;
}

void EngineTextHost::DrawWindow(int index) {
    MessageWindow* w = Record(index);
    if (!w) return;
    // The window comes on without a fade over the settled scene. The base screen keeps the scene
    // without it: the wait icons and the page clear restore from there and draw the frame again.
    w->state = kWindowShown;
    m_scene.Compose(true);
    // CopyRect takes the last column and row themselves, hence the - 1, while PresentRect below
    // takes a width and a height.
    CopyRect(m_screens.scene, m_screens.front, 0, 0, kVsWidth - 1, kVsHeight - 1, 0, 0);
    CopyRect(m_screens.scene, m_screens.base, 0, 0, kVsWidth - 1, kVsHeight - 1, 0, 0);
    // Must follow the copy to base, or the window would be in the picture that later restores are
    // taken from.
    m_scene.DrawWindow(*w, m_screens.front, m_screens.front);
    m_scene.Compose(false);
    m_screens.PresentRect(0, 0, 0, 0, kVsWidth, kVsHeight);
}

void EngineTextHost::ClearWindowText(int index) {
    MessageWindow* w = Record(index);
    // A window that is not shown is left alone, as drawing its frame here would bring it onto the
    // screen.
    if (!w || w->state != kWindowShown) return;
    // The source is base, not front as in DrawWindow: front still carries the old page text, and
    // drawing the frame over the base picture removes it.
    m_scene.DrawWindow(*w, m_screens.base, m_screens.front);
    m_screens.PresentRect(w->x, w->y, w->x, w->y, w->width, w->height);
}

void EngineTextHost::PlaceClickIcon(int index, int x, int y) {
    MessageWindow* w = Record(index);
    // Without clickFollows the icon keeps the position it already has; the page icon has no such
    // condition.
    if (!w || !w->clickFollows) return;
    w->clickIcon.x = int16_t(x);
    w->clickIcon.y = int16_t(y);
}

void EngineTextHost::PlacePageIcon(int index, int x, int y) {
    if (MessageWindow* w = Record(index)) {
        w->pageIcon.x = int16_t(x);
        w->pageIcon.y = int16_t(y);
    }
}

void EngineTextHost::RedrawWholeScreen() {
    m_screens.PresentRect(0, 0, 0, 0, kVsWidth, kVsHeight);
}

bool EngineTextHost::ChoiceShown() {
    return m_script.Frame().waitState == kWaitChoice && m_script.Choices().count > 0;
}

void EngineTextHost::RestoreArea(int x, int y, int width, int height) {
    // The corners are inclusive: x 10 and width 5 copy columns 10 to 14, but width 0 would put the
    // right edge at 9, left of the start.
    if (width <= 0 || height <= 0) return;
    CopyRect(m_screens.base, m_screens.front, x, y, x + width - 1, y + height - 1, x, y);
}

void EngineTextHost::DrawChoiceCell(int x, int y, int width, int height) {
    if (!m_cells.messageLoaded) return;
    Picture& cell = m_cells.message;
    // The cell is cut, not stretched: for a choice 300 wide and a cell 200 wide, only the first
    // 200 columns are covered.
    Copy(m_screens.front, cell.View(nullptr),
         {x, y, std::min<int>(width, cell.width), std::min<int>(height, cell.height), 0, 0});
}

ITextHost::Area EngineTextHost::DrawNamePlate(int window) {
    MessageWindow* w = Record(window);
    const PictureObject& plate = m_scene.NamePlate();
    if (!w || !plate.Shows()) return {};
    const Area a{w->x, w->y - kNamePlateRise, plate.width, plate.height};
    // Restoring first keeps an earlier plate's pixels from showing around the new one. Nothing is
    // presented here; the caller gets the area, whereas HideNamePlate shows its own change.
    RestoreArea(a.x, a.y, a.width, a.height);
    m_scene.DrawNamePlate(*w, m_screens.front);
    return a;
}

void EngineTextHost::HideNamePlate(int window) {
    MessageWindow* w = Record(window);
    const PictureObject& plate = m_scene.NamePlate();
    if (!w || !plate.Shows()) return;
    // This must stay the rectangle DrawNamePlate uses, or parts of the plate would remain on the
    // screen.
    RestoreArea(w->x, w->y - kNamePlateRise, plate.width, plate.height);
    ShowRect(w->x, w->y - kNamePlateRise, plate.width, plate.height);
}

ITextHost::Area EngineTextHost::DrawNameCell(int window, int x, int y) {
    MessageWindow* w = Record(window);
    if (!m_cells.nameLoaded || !w) return {};
    // Inside the window: the cell never covers what lies beside it.
    Picture& cell = m_cells.name;
    // With the window at x 100 and 600 wide, a cell at x 650 has 50 columns left, and one at x 700
    // has none and is not drawn. Only the right and bottom edges are cut.
    const int width = std::min<int>(cell.width, w->x + w->width - x);
    const int height = std::min<int>(cell.height, w->y + w->height - y);
    if (width <= 0 || height <= 0) return {};
    Copy(m_screens.front, cell.View(nullptr), {x, y, width, height, 0, 0});
    return {x, y, width, height};
}

void EngineTextHost::ShowRect(int x, int y, int width, int height) {
    CUBitBlt blt(m_screens);
    blt.Add(x, y, x, y, width, height);
}

std::optional<std::string> EngineTextHost::VoiceTag(std::string_view name) {
    // The sound layer's channels make the file name when there is one. Without it the name is
    // joined to "cv" here: "v01_" and "003" give "v01_003". An empty "cv" counts as set and gives
    // the bare name.
    if (m_sound) {
        std::string file = m_sound->channels.VoiceFromText(name);
        if (file.empty()) return std::nullopt;
        return file;
    }
    auto prefix = StringVariable("cv");
    if (!prefix) {
        DebugMessage(Sjis("cvコマンドが未使用です。"));
        return std::nullopt;
    }
    return *prefix + std::string(name);
}

void EngineTextHost::DebugMessage(std::string_view textSjis) {
    ShowMessage(m_platform, Sjis("デバッグ"), textSjis);
}

void EngineTextHost::DrawBacklogPage(size_t first, int hovered) {
    // Stored before the redraw because RedrawPlayerScreen takes no arguments and reads the page
    // from these members, also when the scene calls it later.
    m_backlogFirst = first;
    m_backlogHovered = hovered;
    RedrawPlayerScreen();
    m_screens.PresentRect(0, 0, 0, 0, kVsWidth, kVsHeight);
}

void EngineTextHost::DrawButtonLabel(const CBuffer& target, int x, int y, std::string_view sjis) {
    if (!m_text) return;
    const TextState& s = m_text->State();
    // The top byte is the shadow's offset and the low 24 bits its colour: 0x02404040 draws it 2
    // pixels right and down in 0x404040. Offset 0 means no shadow. The label comes second so that
    // it lies on top.
    if (const int offset = int(s.shadowWord >> 24))
        m_font.DrawString(x + offset, y + offset, sjis, s.shadowWord & 0xFFFFFF, target);
    m_font.DrawString(x, y, sjis, s.textColour, target);
}

int EngineTextHost::FontHeight() {
    return m_text ? m_text->State().fontSize : 0;
}

void EngineTextHost::RedrawWindowText() {
    if (!m_text) return;
    // The page goes first, so that the choices are drawn over it.
    m_text->RedrawPage(false);
    // A choice block waiting for its answer belongs to what the window shows.
    if (ChoiceShown()) m_text->DrawChoices(m_script.Choices());
}

void EngineTextHost::RedrawPlayerScreen() {
    // A new page replaces the old one whole: the page text goes over a fresh backlog screen.
    m_scene.DrawBacklogScreen();
    if (m_text) m_text->DrawBacklogPage(m_backlogFirst, m_backlogHovered);
}

void EngineTextHost::WindowCleared(int index) {
    if (m_text) m_text->ForgetPage(index);
}

bool EngineTextHost::NameShown() {
    return m_text && m_text->State().nameShown;
}

void WireText(TextSystem& t, platform::Platform& platform, ScriptEngine& script, Scene& scene,
              VirtualScreens& screens, SoundSystem* sound, FrameParts& parts) {
    t.rasteriser = platform::CreateFontRasteriser();
    t.font = std::make_unique<CAntiFont>(*t.rasteriser, platform.boxes());
    t.font->Init();
    // The host keeps references to t.settings and t.cells, so t must stay at its address while the
    // host lives. It also means that cells loaded later are seen without another call.
    t.host = std::make_unique<EngineTextHost>(platform, script, scene, screens, sound, *t.font,
                                              t.settings, t.cells);
    t.text = std::make_unique<CMessageText>(*t.host, script.Frame(), platform.clock(),
                                            platform.trace(), *t.font, t.screen);
    // The text needs the host to be constructed, so the host can learn of the text only now; until
    // then its m_text is null.
    t.host->SetText(t.text.get());
    CMessageText& text = *t.text;
    // The screen font of the settings, until "fnt" or the font menu makes another.
    const TextState& s = text.State();
    text.Fnt(s.fontSize, s.textColour, 0, 0);

    CommandRegistry& r = script.Registry();
    // These handlers outlive this call and refer to the object t.text owns, so that object must
    // not be replaced while the registry can still call them.
    r.SetTextStatement([&text](std::string_view line) {
        if (line.empty())
            text.EmptyStatement();
        else
            text.TextStatement(line);
    });
    r.SetWindowSelect([&text](std::string_view line) { text.SelectWindow(line); });
    r.SetChoiceWindow(&text);
    r.Register(cmd::fnt, [&text](const ArgumentSlots& a) {
        text.Fnt(a.Int(0), COLORREF(a.Int(1)), a.Int(2), COLORREF(a.Int(3)));
    });
    r.Register(cmd::clrbacklog, [&text](const ArgumentSlots&) { text.ClearBacklog(); });
    r.AddBackTitleListener([&text] { text.ClearBacklog(); });
    r.AddScenarioStartListener([&text] { text.ResetForScenario(); });

    // At the start of every interpreter step: the page turn of the skip modes, and auto advance
    // at a click wait, which advances as a click would.
    FrameControl& frame = script.Frame();
    const TextPlayerSettings& settings = t.settings;
    r.SetStepPrelude([&text, &frame, &settings, sound] {
        // Page turns come before the autoAdvance test, so they happen whether or not auto advance
        // is on.
        if (frame.statementKind == kOpPageTurn || frame.statementKind == kOpPageTurnPlayer)
            text.PageTurn();
        if (!settings.autoAdvance) return;
        // With no sound system the voice counts as silent.
        const bool voice = sound && sound->manager.Slot(kSlotVoice).Active();
        if (!text.AutoAdvanceDue(voice, settings.advanceAtVoiceEnd)) return;
        // The state must be read before it is reset: zeroing it first would lose the page wait,
        // and the old page would stay.
        if (frame.waitState == kWaitPageClick) text.ClearPage();
        frame.waitState = 0;
    });

    scene.SetText(t.host.get());
    parts.advanceTyping = [&text] { text.TypeText(); };
}

namespace {

// A skin picture by its full name, quietly: the skin's own messages say what went wrong.
// 1 loaded; 0 not found or not readable; -1 read but not an image of pixels.
int LoadSkinPicture(PictureLoader& pictures, std::string_view file, Picture& pic, bool pixels) {
    const auto data = pictures.LoadWholeFile(file);
    if (!data) return 0;
    Picture decoded;
    DecodeOptions options;
    options.expand8 = pixels;
    if (DecodePicture(*data, decoded, options) != DecodeStatus::Ok) return 0;
    // A cell is copied as 32-bit pixels; the plate draws by its kind.
    const bool colour = decoded.kind == kKindColour || decoded.kind == kKindRunLength;
    // Four bytes a pixel, so 200 by 40 needs 32000. A negative side counts as 0 and fails the
    // bytes > 0 test; the size_t factor keeps the product out of int range limits.
    const size_t bytes = size_t(std::max<int>(decoded.width, 0)) * std::max<int>(decoded.height, 0) * 4;
    const bool drawable = bytes > 0 && decoded.kind != 0 &&
                          (!pixels || (colour && decoded.pixels.size() >= bytes));
    if (!drawable) return -1;
    decoded.name = std::string(file);
    // The caller's picture is touched only on success; after 0 or -1 it is as it was.
    pic = std::move(decoded);
    return 1;
}

}  // namespace

void LoadWindowSkin(TextSystem& t, Scene& scene, PictureLoader& pictures,
                    platform::Platform& platform) {
    auto report = [&platform](std::string_view textUtf8) {
        platform.boxes().Show(Sjis("メッセージ"), Sjis(textUtf8), platform::BoxButtons::Ok,
                              platform::BoxIcon::None);
    };
    Picture plate;
    switch (LoadSkinPicture(pictures, "namewnd1.abm", plate, false)) {
        // Only the Picture part is assigned, so the plate object's own members beyond it keep
        // their values.
        case 1: static_cast<Picture&>(scene.NamePlate()) = std::move(plate); break;
        case 0: report("名前ウインドウデータの読み込みに失敗しました。"); break;
        default: report("NameWnd Surface の作成に失敗しました。"); break;
    }
    struct Cell {
        const char* file;
        Picture& pic;
        bool& loaded;
    };
    // Each Cell holds references, so the loop's copy still writes into t.cells. A failure is
    // reported and the next picture is tried all the same.
    for (Cell c : {Cell{"msgcell1.bmp", t.cells.message, t.cells.messageLoaded},
                   Cell{"namecell1.bmp", t.cells.name, t.cells.nameLoaded}}) {
        const int r = LoadSkinPicture(pictures, c.file, c.pic, true);
        // DrawChoiceCell and DrawNameCell test this flag before they touch the picture.
        c.loaded = r == 1;
        if (r == 0) report("セルＢＭＰデータの読み込みに失敗しました。");
        if (r < 0) report("セル Surface の作成に失敗しました。");
    }
}

}  // namespace qor
