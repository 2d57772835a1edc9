// The message text's wiring into the engine core.
#include "app/text_wiring.h"

#include "platform/error_box.h"
#include "platform/text_codec.h"

namespace qor {

namespace {

const NamedValue* FindTyped(NamedValueList& list, std::string_view name, char tag) {
    const NamedValue* v = list.Find(name);
    return v && v->tag == tag ? v : nullptr;
}

}  // namespace

std::optional<std::string> EngineTextHost::StringVariable(std::string_view name) {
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
    if (!c.lines || c.node == c.lines->end()) return false;
    auto next = std::next(c.node);
    return next != c.lines->end() && next->s.empty();
}

void EngineTextHost::SetSaveLoadEnabled(bool enabled) {
    m_script.saveEnabled = m_script.loadEnabled = enabled ? 1 : 0;
}

void EngineTextHost::SetCurrentOperation(int kind) {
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
    return index >= 0 && index < int(windows.size()) ? &windows[index] : nullptr;
}

void EngineTextHost::DrawWindow(int index) {
    MessageWindow* w = Record(index);
    if (!w) return;
    // As the window comes on without a fade: the scene with it, settled on every screen.
    w->state = kWindowShown;
    m_scene.Compose(true);
    m_scene.DrawWindow(*w, m_screens.scene, m_screens.scene);
    CopyRect(m_screens.scene, m_screens.front, 0, 0, kVsWidth - 1, kVsHeight - 1, 0, 0);
    CopyRect(m_screens.scene, m_screens.base, 0, 0, kVsWidth - 1, kVsHeight - 1, 0, 0);
    m_scene.Compose(false);
    m_screens.PresentRect(0, 0, 0, 0, kVsWidth, kVsHeight);
}

void EngineTextHost::ClearWindowText(int index) {
    MessageWindow* w = Record(index);
    if (!w || w->state != kWindowShown) return;
    m_scene.DrawWindow(*w, m_screens.base, m_screens.front);
    m_screens.PresentRect(w->x, w->y, w->x, w->y, w->width, w->height);
}

void EngineTextHost::PlaceClickIcon(int index, int x, int y) {
    MessageWindow* w = Record(index);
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
    if (width <= 0 || height <= 0) return;
    CopyRect(m_screens.base, m_screens.front, x, y, x + width - 1, y + height - 1, x, y);
}

void EngineTextHost::DrawChoiceCell(int x, int y, int width, int height) {
    // The highlight is the text colour over the settled picture.
    RestoreArea(x, y, width, height);
}

void EngineTextHost::ShowRect(int x, int y, int width, int height) {
    CUBitBlt blt(m_screens);
    blt.Add(x, y, x, y, width, height);
}

std::optional<std::string> EngineTextHost::VoiceTag(std::string_view name) {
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
    m_backlogFirst = first;
    m_backlogHovered = hovered;
    if (m_text) m_text->DrawBacklogPage(first, hovered);
}

void EngineTextHost::DrawButtonLabel(const CBuffer& target, int x, int y, std::string_view sjis) {
    if (!m_text) return;
    const TextState& s = m_text->State();
    if (const int offset = int(s.shadowWord >> 24))
        m_font.DrawString(x + offset, y + offset, sjis, s.shadowWord & 0xFFFFFF, target);
    m_font.DrawString(x, y, sjis, s.textColour, target);
}

int EngineTextHost::FontHeight() {
    return m_text ? m_text->State().fontSize : 0;
}

void EngineTextHost::RedrawWindowText() {
    if (!m_text) return;
    m_text->RedrawPage(false);
    if (ChoiceShown()) m_text->RedrawChoices(m_script.Choices());
}

void EngineTextHost::RedrawPlayerScreen() {
    if (m_text) m_text->DrawBacklogPage(m_backlogFirst, m_backlogHovered);
}

bool EngineTextHost::NameShown() {
    return m_text && !m_text->State().nameLabel.empty();
}

void WireText(TextSystem& t, platform::Platform& platform, ScriptEngine& script, Scene& scene,
              VirtualScreens& screens, SoundSystem* sound, FrameParts& parts) {
    t.rasteriser = platform::CreateFontRasteriser();
    t.font = std::make_unique<CAntiFont>(*t.rasteriser, platform.boxes());
    t.font->Init();
    t.host = std::make_unique<EngineTextHost>(platform, script, scene, screens, sound, *t.font,
                                              t.settings);
    t.text = std::make_unique<CMessageText>(*t.host, script.Frame(), platform.clock(),
                                            platform.trace(), *t.font, t.screen);
    t.host->SetText(t.text.get());
    CMessageText& text = *t.text;
    // The screen font of the settings, until "fnt" or the font menu makes another.
    const TextState& s = text.State();
    text.Fnt(s.fontSize, s.textColour, 0, 0);

    CommandRegistry& r = script.Registry();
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

    // At the start of every interpreter step: the page turn of the skip modes, and auto advance
    // at a click wait, which advances as a click would.
    FrameControl& frame = script.Frame();
    const TextPlayerSettings& settings = t.settings;
    r.SetStepPrelude([&text, &frame, &settings, sound] {
        if (frame.statementKind == kOpPageTurn || frame.statementKind == kOpPageTurnPlayer)
            text.PageTurn();
        if (!settings.autoAdvance) return;
        const bool voice = sound && sound->manager.Slot(kSlotVoice).Active();
        if (!text.AutoAdvanceDue(voice, settings.advanceAtVoiceEnd)) return;
        if (frame.waitState == kWaitPageClick) text.ClearPage();
        frame.waitState = 0;
    });

    scene.SetText(t.host.get());
    parts.advanceTyping = [&text] { text.TypeText(); };
}

}  // namespace qor
