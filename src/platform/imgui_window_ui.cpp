// The menu bar, the dialogs and the message boxes drawn with Dear ImGui, and their modal loops.
#include "platform/imgui_window_ui.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "platform/text_codec.h"

namespace qor::platform {

namespace {

// Draws a menu bar, dialogs and message boxes with ImGui and runs them as modal loops over a
// picture. ShowBox, RunMenu and RunDialog each set a member saying what is open, then alternate
// Frame, which draws everything open and passes the surface to IUiFrames, with Feed, which gives
// the next events to the canvas. Frame leaves its findings in members such as m_menuClicked and
// m_dialogEvents, which the loops read between frames. A dialog's handler can therefore open a box
// while the dialog is still drawn behind it.
constexpr int kBarHeight = ImGuiCanvas::kMenuBarHeight;

// The entries with their labels turned to UTF-8 once, as ImGui shows them.
std::vector<MenuEntry> InUtf8(const std::vector<MenuEntry>& entries) {
    // Works on a copy, children included. In the result labelSjis holds UTF-8, so it must not go
    // through here a second time.
    std::vector<MenuEntry> out = entries;
    for (MenuEntry& e : out) {
        // The "##" part is hidden by ImGui but counts for the ID, so equal labels stay apart:
        // "Open" with id 12 becomes "Open##12" and shows as "Open".
        e.labelSjis = SjisToUtf8(e.labelSjis) + "##" + std::to_string(e.id);
        e.children = InUtf8(e.children);
    }
    return out;
}

// A radio mark where the check mark would stand.
void DrawRadioMark() {
    // The rectangle is that of the last item submitted, so this must be called straight after the
    // MenuItem it marks. At a font size of 20 the dot has a radius of 4 and its centre lies 11
    // pixels in from the right edge.
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    const float r = ImGui::GetFontSize() * 0.2f;
    ImGui::GetWindowDrawList()->AddCircleFilled(
        ImVec2(max.x - ImGui::GetFontSize() * 0.55f, (min.y + max.y) * 0.5f), r,
        ImGui::GetColorU32(ImGuiCol_Text));
}

// Draws one menu level and returns the id of the item clicked, or 0 for none; an item with id 0
// could not be told from no click.
int DrawEntries(const std::vector<MenuEntry>& entries) {
    int clicked = 0;
    for (const MenuEntry& e : entries) {
        switch (e.kind) {
            case MenuEntry::Kind::Separator:
                ImGui::Separator();
                break;
            case MenuEntry::Kind::Submenu:
                if (ImGui::BeginMenu(e.labelSjis.c_str(), !e.greyed)) {
                    // Overwrites only with a real id, so a later submenu without a click does not
                    // erase an earlier one. EndMenu is due only when BeginMenu returned true.
                    if (int id = DrawEntries(e.children)) clicked = id;
                    ImGui::EndMenu();
                }
                break;
            case MenuEntry::Kind::Item:
                // A checked radio entry is passed as unchecked, or it would get ImGui's check mark
                // as well as the dot.
                if (ImGui::MenuItem(e.labelSjis.c_str(), nullptr, e.checked && !e.radio, !e.greyed))
                    clicked = e.id;
                if (e.checked && e.radio) DrawRadioMark();
                break;
        }
    }
    return clicked;
}

// The bar across the top with its menus; `openFirst` opens the first menu as a keyboard would.
int DrawMenuBar(const MenuBar& bar, bool openFirst) {
    int clicked = 0;
    if (!ImGui::BeginMainMenuBar()) return 0;
    for (size_t i = 0; i < bar.size(); ++i) {
        const MenuEntry& top = bar[i];
        if (top.kind != MenuEntry::Kind::Submenu) continue;
        // The popup's ID must match the one BeginMenu makes from the same label in the same
        // window, so this is called here, just before it. If the first entry is not a submenu, no
        // menu is opened.
        if (openFirst && i == 0) ImGui::OpenPopup(top.labelSjis.c_str());
        if (ImGui::BeginMenu(top.labelSjis.c_str(), !top.greyed)) {
            if (int id = DrawEntries(top.children)) clicked = id;
            ImGui::EndMenu();
        }
    }
    ImGui::EndMainMenuBar();
    return clicked;
}

// The false turns key repeat off: a held key counts once, on the frame it goes down.
bool Pressed(SDL_Scancode code) {
    return ImGui::IsKeyPressed(code, false);
}

// Draws one control and appends its id to events when the user acted on it. Check, Slider and
// Number write their new state into the control itself; Radio and Button only report, so the
// handler has to move a radio group's mark.
void DrawControl(DialogControl& c, std::vector<int>& events) {
    using K = DialogControl::Kind;
    const std::string label = SjisToUtf8(c.labelSjis) + "##" + std::to_string(c.id);
    const std::string hidden = "##" + std::to_string(c.id);
    auto changed = [&] { events.push_back(c.id); };
    switch (c.kind) {
        case K::Text: {
            // On the line of the framed controls beside it.
            const std::string text = SjisToUtf8(c.labelSjis);
            ImGui::AlignTextToFramePadding();
            ImGui::TextUnformatted(text.c_str());
            const float w = ImGui::CalcTextSize(text.c_str()).x;
            // Pads a short text to the control's width so that what follows lines up. With a width
            // of 100 and a text of 60, the dummy takes 40; the spacing of 0 keeps the sum exact.
            if (static_cast<float>(c.width) > w) {
                ImGui::SameLine(0, 0);
                ImGui::Dummy(ImVec2(static_cast<float>(c.width) - w, 0));
            }
            break;
        }
        case K::Check: {
            bool on = c.value != 0;
            if (ImGui::Checkbox(label.c_str(), &on)) {
                c.value = on ? 1 : 0;
                changed();
            }
            break;
        }
        case K::Slider:
            ImGui::SetNextItemWidth(static_cast<float>(c.width ? c.width : 200));
            // The slider writes c.value during the drag, so the number moves at once and only the
            // event waits for the release.
            ImGui::SliderInt(c.labelSjis.empty() ? hidden.c_str() : label.c_str(), &c.value, c.min,
                             c.max);
            // As a slider's end of tracking: the value counts once it is let go.
            if (ImGui::IsItemDeactivatedAfterEdit()) changed();
            break;
        case K::Number: {
            ImGui::SetNextItemWidth(static_cast<float>(c.width ? c.width : 70));
            // Each edit is reported, and the typed text is kept as it is; the range is applied
            // only by the arrows.
            if (ImGui::InputText(hidden.c_str(), &c.text)) changed();
            // The spin button steps the number within its range.
            auto step = [&](int by) {
                char* end = nullptr;
                const long v = std::strtol(c.text.c_str(), &end, 10);
                // The whole text must be a number. With a range of 1 to 15, "12" steps up to "13",
                // "15" stays at "15", and "12a" or an empty text becomes "1".
                const bool number = !c.text.empty() && end && *end == '\0';
                const long next = number ? v + by : c.min;
                c.text = std::to_string(next < c.min ? c.min : next > c.max ? c.max : next);
                changed();
            };
            ImGui::SameLine(0, 2);
            // The suffix gives each arrow an ID of its own, apart from the text field's.
            if (ImGui::ArrowButton((hidden + "up").c_str(), ImGuiDir_Up)) step(1);
            ImGui::SameLine(0, 2);
            if (ImGui::ArrowButton((hidden + "down").c_str(), ImGuiDir_Down)) step(-1);
            if (!c.labelSjis.empty()) {
                ImGui::SameLine();
                ImGui::TextUnformatted(SjisToUtf8(c.labelSjis).c_str());
            }
            break;
        }
        case K::Radio:
            if (ImGui::RadioButton(label.c_str(), c.value != 0)) changed();
            break;
        case K::Button:
            if (ImGui::Button(label.c_str(),
                              ImVec2(static_cast<float>(c.width ? c.width : 100), 0)))
                changed();
            break;
        case K::Separator:
            ImGui::Separator();
            break;
        case K::BeginGroup:
            ImGui::BeginGroup();
            break;
        case K::EndGroup:
            ImGui::EndGroup();
            break;
    }
}

// Draws the dialog for one frame and only collects what happened; RunDialog calls the handler
// afterwards. cancel is set but never cleared here, so the caller resets it before each frame.
void DrawDialog(Dialog& d, std::vector<int>& events, bool& cancel) {
    const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
    ImGui::SetNextWindowPos(centre, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    bool open = true;
    const std::string titleText = SjisToUtf8(d.titleSjis);
    const std::string title = titleText + "###qor-dialog";
    // Wide enough for its title and the close box.
    ImGui::SetNextWindowSizeConstraints(
        ImVec2(ImGui::CalcTextSize(titleText.c_str()).x + 3 * ImGui::GetFrameHeight(), 0),
        ImVec2(FLT_MAX, FLT_MAX));
    if (ImGui::Begin(title.c_str(), &open,
                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse |
                         ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings)) {
        bool first = true;
        for (DialogControl& c : d.controls) {
            if (c.sameLine && !first) ImGui::SameLine();
            first = false;
            // Group marks draw nothing themselves, so their enabled flag has no effect; each
            // control inside a group is greyed by its own flag.
            const bool groupMark = c.kind == DialogControl::Kind::BeginGroup ||
                                   c.kind == DialogControl::Kind::EndGroup;
            if (!groupMark) ImGui::BeginDisabled(!c.enabled);
            DrawControl(c, events);
            if (!groupMark) ImGui::EndDisabled();
        }
        // Enter presses the default button, Escape cancels, as in a dialog of the system.
        if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) {
            // Pushed behind the controls' own events, so the handler sees an edit of this frame
            // before the default button. A defaultButton of 0 means there is none.
            if ((Pressed(SDL_SCANCODE_RETURN) || Pressed(SDL_SCANCODE_KP_ENTER)) && d.defaultButton)
                events.push_back(d.defaultButton);
            if (Pressed(SDL_SCANCODE_ESCAPE)) cancel = true;
        }
    }
    // ImGui wants End after Begin whatever Begin returned, unlike the menu and popup calls.
    ImGui::End();
    if (!open) cancel = true;
}

struct ButtonSpec {
    const char* label;
    BoxAnswer answer;
};

// The order matters to Box: Enter takes the first entry, Escape the last, and ShowBox starts from
// the last one as its answer. The list always has at least one entry.
std::vector<ButtonSpec> ButtonsFor(BoxButtons b) {
    switch (b) {
        case BoxButtons::Ok:
            return {{"OK", BoxAnswer::Ok}};
        case BoxButtons::OkCancel:
            return {{"OK", BoxAnswer::Ok}, {"キャンセル", BoxAnswer::Cancel}};
        case BoxButtons::YesNo:
            return {{"はい(Y)", BoxAnswer::Yes}, {"いいえ(N)", BoxAnswer::No}};
        case BoxButtons::YesNoCancel:
            return {{"はい(Y)", BoxAnswer::Yes},
                    {"いいえ(N)", BoxAnswer::No},
                    {"キャンセル", BoxAnswer::Cancel}};
    }
    return {{"OK", BoxAnswer::Ok}};
}

void Blit(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect& to) {
    if (t) SDL_RenderCopy(r, t, nullptr, &to);
}

}  // namespace

// One open message box. It lives on the stack of ShowBox, with m_box pointing at it, and Frame
// calls Draw once per frame until done is set.
struct WindowUi::Box {
    std::string id, text;
    std::vector<ButtonSpec> specs;
    BoxAnswer answer = BoxAnswer::Cancel;
    bool opened = false, done = false;
    // A click only counts once the button has been seen up inside the box, so the press that
    // opened it (or closed the last one) is not taken as an answer.
    bool armed = false;

    void Draw() {
        // OpenPopup is only valid within an ImGui frame, so it waits for the first Draw and is not
        // repeated.
        if (!opened) {
            ImGui::OpenPopup(id.c_str());
            opened = true;
        }
        const ImVec2 centre = ImGui::GetMainViewport()->GetCenter();
        ImGui::SetNextWindowPos(centre, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        // Stays set from the first frame with the button up; the buttons below are tested after it
        // in the same frame.
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) armed = true;
        if (!ImGui::BeginPopupModal(id.c_str(), nullptr,
                                    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove))
            return;
        ImGui::PushTextWrapPos(560.0f);
        ImGui::TextUnformatted(text.c_str());
        ImGui::PopTextWrapPos();
        ImGui::Spacing();
        for (size_t i = 0; i < specs.size(); ++i) {
            if (i) ImGui::SameLine();
            if (ImGui::Button(specs[i].label, ImVec2(110, 0)) && armed) Answer(specs[i].answer);
        }
        // Enter takes the first button; Escape the last one; Y and N their buttons.
        if (Pressed(SDL_SCANCODE_RETURN) || Pressed(SDL_SCANCODE_KP_ENTER))
            Answer(specs.front().answer);
        if (Pressed(SDL_SCANCODE_ESCAPE)) Answer(specs.back().answer);
        for (const ButtonSpec& s : specs) {
            if ((Pressed(SDL_SCANCODE_Y) && s.answer == BoxAnswer::Yes) ||
                (Pressed(SDL_SCANCODE_N) && s.answer == BoxAnswer::No))
                Answer(s.answer);
        }
        // Must be called before EndPopup, while the box is still the current popup.
        if (done) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    void Answer(BoxAnswer a) {
        // The first answer of a frame stands: a click is tested before the keys, so a click on No
        // with Enter in the same frame gives No.
        if (done) return;
        answer = a;
        done = true;
    }
};

std::unique_ptr<WindowUi> WindowUi::Create(int width, int height) {
    std::unique_ptr<WindowUi> ui(new WindowUi);
    ui->m_canvas = ImGuiCanvas::Create(width, height);
    if (!ui->m_canvas) return nullptr;
    // The bar's canvas is given the main one, which must therefore exist first. Being declared
    // after it, the bar's canvas is also destroyed before it.
    ui->m_barCanvas = ImGuiCanvas::Create(width, kBarHeight, ui->m_canvas.get());
    if (!ui->m_barCanvas) return nullptr;
    return ui;
}

WindowUi::~WindowUi() {
    if (m_picture) SDL_DestroyTexture(m_picture);
    if (m_barTexture) SDL_DestroyTexture(m_barTexture);
}

void WindowUi::Resize(int width, int height) {
    m_canvas->Resize(width, height);
}

void WindowUi::SetPicture(const uint32_t* pixels, SDL_Rect where) {
    // Only the pointer is kept. The caller's buffer must outlive the frames drawn from it, and
    // since each frame uploads it again, changed pixels show up by themselves.
    m_pixels = pixels;
    m_pictureRect = where;
}

void WindowUi::SetMenuBar(const MenuBar& bar) {
    m_bar = InUtf8(bar);
    m_closedBarStale = true;
}

const std::vector<uint32_t>& WindowUi::ClosedBar(int width) {
    // The cached pixels serve until the entries or the width change. The reference returned is to
    // the member, so the next redraw overwrites what it shows.
    if (!m_closedBarStale && width == m_closedBarWidth) return m_closedBar;
    ImGuiCanvas& c = *m_barCanvas;
    c.Resize(width, kBarHeight);
    c.NewFrame(1.0f / 30.0f);
    DrawMenuBar(m_bar, false);
    c.Clear();
    c.Render();
    SDL_Surface* s = c.Surface();
    m_closedBar.resize(static_cast<size_t>(width) * kBarHeight);
    // Copied row by row because the surface's pitch may be larger than a row: at a width of 800 a
    // row has 3200 bytes, whatever the pitch is.
    for (int y = 0; y < kBarHeight; ++y)
        std::memcpy(&m_closedBar[static_cast<size_t>(y) * width],
                    static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                    static_cast<size_t>(width) * 4);
    m_closedBarWidth = width;
    m_closedBarStale = false;
    // Dropped so that DrawBackground uploads the new pixels at its next call.
    if (m_barTexture) SDL_DestroyTexture(m_barTexture);
    m_barTexture = nullptr;
    return m_closedBar;
}

void WindowUi::DrawBackground() {
    ImGuiCanvas& c = *m_canvas;
    SDL_Renderer* r = c.Renderer();
    if (r != m_textureRenderer) {
        // The canvas was made again: so are the textures on it.
        if (m_picture) SDL_DestroyTexture(m_picture);
        if (m_barTexture) SDL_DestroyTexture(m_barTexture);
        m_barTexture = nullptr;
        m_picture =
            SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, 800, 600);
        m_textureRenderer = r;
    }
    c.Clear();
    if (m_picture && m_pixels) {
        SDL_UpdateTexture(m_picture, nullptr, m_pixels, 800 * 4);
        Blit(r, m_picture, m_pictureRect);
    }
    // While a menu is live, Frame draws the real bar, so the still image is left out.
    if (m_place == MenuBarPlace::None || m_menuLive || m_bar.empty()) return;
    // Comes before the test of m_barTexture, since a redraw in ClosedBar sets that to null.
    const std::vector<uint32_t>& bar = ClosedBar(c.Width());
    if (!m_barTexture) {
        m_barTexture = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                         m_closedBarWidth, kBarHeight);
        if (m_barTexture)
            SDL_UpdateTexture(m_barTexture, nullptr, bar.data(), m_closedBarWidth * 4);
    }
    Blit(r, m_barTexture, {0, 0, m_closedBarWidth, kBarHeight});
}

bool WindowUi::Feed(IUiFrames& frames) {
    std::vector<SDL_Event> events;
    if (!frames.Next(events)) return false;
    // Taken by value, as the key may be rewritten. Key-up is changed along with key-down, or ImGui
    // would see Space pressed and not released.
    for (SDL_Event e : events) {
        // In a menu Enter chooses the item, which ImGui does with its activation key.
        if (m_menuLive && (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) &&
            (e.key.keysym.scancode == SDL_SCANCODE_RETURN ||
             e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER))
            e.key.keysym.scancode = SDL_SCANCODE_SPACE;
        m_canvas->Feed(e);
    }
    return true;
}

void WindowUi::Frame(IUiFrames& frames) {
    // Comes before NewFrame because ClosedBar may run a whole ImGui frame on the bar's canvas,
    // which must not fall inside this one.
    DrawBackground();
    m_canvas->NewFrame(frames.Elapsed());
    if (m_menuLive) {
        if (int id = DrawMenuBar(m_bar, m_openMenuNow)) m_menuClicked = id;
        // Opening is asked for once; left set, it would open the first menu again on every frame.
        m_openMenuNow = false;
    }
    if (m_dialog) DrawDialog(*m_dialog, m_dialogEvents, m_dialogCancel);
    if (m_box) m_box->Draw();
    m_canvas->Render();
    frames.Show(m_canvas->Surface());
}

BoxAnswer WindowUi::ShowBox(IUiFrames& frames, const std::string& caption, const std::string& text,
                            BoxButtons buttons) {
    Box box;
    box.id = caption + "###qor-box";
    box.text = text;
    box.specs = ButtonsFor(buttons);
    box.answer = box.specs.back().answer;  // a box that cannot stay open is closed
    // Boxes can nest: the outer one is put aside and not drawn until this one returns. It must be
    // restored before box leaves the stack.
    Box* outer = m_box;
    m_box = &box;
    // At least one frame is drawn. When Feed ends the loop first, the answer is still the last
    // button's, such as Cancel for YesNoCancel.
    do {
        Frame(frames);
    } while (!box.done && Feed(frames));
    m_box = outer;
    return box.answer;
}

int WindowUi::RunMenu(IUiFrames& frames, const std::vector<SDL_Event>& opening, bool keyboard) {
    // Switches three things: Frame draws the live bar, DrawBackground omits its image, and Feed
    // turns Enter into Space.
    m_menuLive = true;
    m_openMenuNow = keyboard;
    m_menuClicked = 0;
    // A frame of the bar as it stands, so that the opening click finds it there.
    Frame(frames);
    for (const SDL_Event& e : opening) m_canvas->Feed(e);
    bool wasOpen = false;
    // The next frame takes the opening click; a click beside every menu opens none.
    for (int frame = 0;; ++frame) {
        Frame(frames);
        const bool open = ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId);
        // Ends on a chosen item, on menus that were open and have closed, or when none opened. A
        // click beside the menus leaves open false in frames 0 and 1, and the loop stops at frame
        // 1.
        if (m_menuClicked || (wasOpen && !open) || (!wasOpen && !open && frame >= 1)) break;
        wasOpen = wasOpen || open;
        if (!Feed(frames)) break;
    }
    // Menus left open (the focus went) are closed, so the next one opens afresh.
    if (ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId)) ImGui::ClosePopupToLevel(0, false);
    m_menuLive = false;
    return m_menuClicked;
}

void WindowUi::RunDialog(IUiFrames& frames, Dialog& dialog, IDialogHandler& handler) {
    Dialog* outer = m_dialog;
    m_dialog = &dialog;
    while (!dialog.done) {
        m_dialogEvents.clear();
        m_dialogCancel = false;
        Frame(frames);
        // The handler runs between frames: what it shows (a box) has frames of its own.
        const std::vector<int> events = m_dialogEvents;
        const bool cancel = m_dialogCancel;
        // Once a handler sets done, the remaining events of the frame are dropped, and so is the
        // cancel.
        for (int id : events)
            if (!dialog.done) handler.OnControl(dialog, id);
        if (cancel && !dialog.done) handler.OnCancel(dialog);
        if (dialog.done) break;
        handler.Idle();
        // When the frames end, the handler is told of a cancel and the loop stops whether or not
        // it set done.
        if (!Feed(frames)) {
            handler.OnCancel(dialog);
            break;
        }
    }
    m_dialog = outer;
}

}  // namespace qor::platform
