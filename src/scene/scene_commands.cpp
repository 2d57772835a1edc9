// The scene commands: building the tables, showing and hiding pictures, buttons and gauges,
// the window cross-fade, and the bitmap export.
#include <algorithm>
#include <cstdio>

#include "base/ascii.h"
#include "graphics/blit.h"
#include "graphics/bmp_writer.h"
#include "platform/error_box.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "scene/scene.h"
#include "script/command_table.h"

namespace qor {

namespace {

// Carries out the script's scene commands, mainly by editing the tables that the per-frame
// composition later draws. RegisterCommands binds the command numbers to the handlers; a handler
// reads its argument slots, picks one entry or, for -1, a whole table, and changes it. Pictures
// come in through Load, which asks the host for the data and records the name for saved games.
// Code that replaces or clears a sprite calls Snapshot or SnapshotAll first, while the old picture
// can still be tested. AnmNum and WndFade do not return at once: they run loops of their own that
// keep pumping the host.
int16_t I16(const ArgumentSlots& a, int k) {
    return static_cast<int16_t>(a.Int(k));
}
// Used for gaps and line counts, which are kept in 8 bits: 200 comes out as -56.
int8_t I8(const ArgumentSlots& a, int k) {
    return static_cast<int8_t>(a.Int(k));
}
// "gg" reads only integers: any other argument counts as 0.
int32_t IntOnly(const ArgumentSlots& a, int k) {
    return a.Type(k) == kArgInt ? a.Int(k) : 0;
}
bool IsInt(const ArgumentSlots& a, int k) {
    return a.Type(k) == kArgInt;
}
bool IsStr(const ArgumentSlots& a, int k) {
    return a.Type(k) == kArgString;
}

// Tables larger than this are refused: a count from the script must not exhaust memory.
constexpr int kMaxTableSize = 4096;

// Applies fn to object i, or to every object from `first` on for -1; false for any other index
// outside the table.
template <typename T, typename Fn>
bool ForIndex(std::vector<T>& table, int i, size_t first, Fn&& fn) {
    if (i == -1) {
        for (size_t k = first; k < table.size(); ++k) fn(table[k]);
        // Also true when the loop met no entry, so -1 on an empty table is not an error to the
        // caller.
        return true;
    }
    if (i < 0 || static_cast<size_t>(i) >= table.size()) return false;
    // `first` limits the -1 form alone: with `first` at 1, entry 0 can still be reached by its own
    // number.
    fn(table[i]);
    return true;
}

// A window's box: x, y, width, height and its 0xRRGGBB colour from the slots from `first` on.
void SetBox(MessageWindow& w, const ArgumentSlots& a, int first) {
    w.boxX = I16(a, first);
    w.boxY = I16(a, first + 1);
    w.boxWidth = I16(a, first + 2);
    w.boxHeight = I16(a, first + 3);
    // 0x112233 gives red 0x11, green 0x22 and blue 0x33; the casts keep the low byte of each
    // shifted value.
    const int32_t c = a.Int(first + 4);
    w.boxRed = static_cast<uint8_t>(c >> 16);
    w.boxGreen = static_cast<uint8_t>(c >> 8);
    w.boxBlue = static_cast<uint8_t>(c);
}

void SetColour(PictureObject& o, int32_t rrggbb) {
    o.red = static_cast<uint8_t>(rrggbb >> 16);
    o.green = static_cast<uint8_t>(rrggbb >> 8);
    o.blue = static_cast<uint8_t>(rrggbb);
}

// Makes room for the picture the loader will decode: 32-bit pixels, or indices and alpha.
void Reserve(Picture& p, int w, int h) {
    // Only capacity is set aside, the picture's size and contents stay as they are, so a size out
    // of range is passed over without a message. 800 x 600 reserves 1,920,000 bytes.
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > kMaxPicturePixels) return;
    p.pixels.reserve(static_cast<size_t>(w) * h * 4);
}

// A name that is a plain file name: no separator and no parent reference, read as Shift-JIS.
bool IsPlainFileName(std::string_view s) {
    // The search may go byte by byte because a full stop is never the second byte of a Shift-JIS
    // character. It also refuses two dots inside a name, such as "a..b".
    if (s.empty() || s.find("..") != std::string_view::npos) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The second byte of a double-byte character can be 0x5C, the code of the backslash, as in
        // 0x95 0x5C. It has to be skipped or such names would be refused.
        if (platform::IsSjisLead(c)) {
            ++i;
            continue;
        }
        if (c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

}  // namespace

Scene::Scene(const SceneLinks& links, ISceneHost& host, ISceneText& text, ISceneEffects& effects,
             ILipSyncSource& lipSync)
    : m_l(links), m_host(host), m_text(text), m_effects(effects), m_lipSync(lipSync) {
    // The gauge is the one operation the scene handles itself; other handlers come in through
    // SetOperationHandler. The lambda holds `this`, so the scene must stay at its address.
    m_handlers[kOpGauge] = [this](Operation& op) { return OperationGauge(op); };
}

void Scene::SetOperationHandler(int code, OperationHandler handler) {
    // Codes outside 0 to 127 have no slot, and their handler is dropped silently.
    if (code >= 0 && code < static_cast<int>(m_handlers.size()))
        m_handlers[code] = std::move(handler);
}

void Scene::Report(std::string_view textUtf8) {
    // The literals in this file are UTF-8, while messages are shown as Shift-JIS. Text that
    // already contains script bytes goes to ReportSjis directly, so that it is not converted
    // twice.
    ReportSjis(Sjis(textUtf8));
}

void Scene::ReportSjis(std::string_view textSjis) {
    ShowDebugMessage(m_l.platform, textSjis);
}

bool Scene::Load(PictureObject& pic, std::string_view name, int mode, bool mono, bool expand8,
                 size_t maxName) {
    // Save files keep picture names in fixed fields; a longer name could not be stored whole.
    if (name.size() > maxName) {
        ReportSjis(Sjis("画像名が長すぎます：") + std::string(name));
        return false;
    }
    // The name is recorded only once the host has delivered the picture, and groupWait is sized
    // after that because it needs one zeroed entry for each sequence of the new picture.
    if (!m_host.LoadPicture(pic, name, mode, mono, expand8)) return false;
    pic.name = std::string(name);
    pic.groupWait.assign(pic.sequences.size(), 0);
    return true;
}

bool Scene::Skipping() const {
    return IsSkipping(m_l.frame.textAdvanceMode);
}
bool Scene::EffectsOff() const {
    return m_host.EffectsOff();
}
int Scene::WindowOpacity() const {
    return m_host.WindowOpacity();
}

void Scene::Snapshot(const PictureObject& sprite) {
    if (sprite.Shows() && sprite.IsAnimation())
        CopyRect(m_l.screens.scene, m_l.screens.base, 0, 0, kVsWidth - 1, kVsHeight - 1, 0, 0);
}

void Scene::SnapshotAll() {
    for (const PictureObject& s : m_t.sprites) {
        if (s.Shows() && s.IsAnimation()) {
            Snapshot(s);
            // One copy takes in the whole screen, so the first shown animation is enough.
            return;
        }
    }
}

void Scene::RegisterCommands(CommandRegistry& r) {
    // Kept for CommandsRun, which reads the registry's run count. The registry must therefore live
    // as long as the scene uses it, and the handlers below hold `this` in turn.
    m_registry = &r;
    // Binds the handlers that take just the argument slots. Those with an extra flag or no
    // arguments are registered through lambdas of their own.
    auto on = [&r, this](int id, void (Scene::*fn)(const ArgumentSlots&)) {
        r.Register(id, [this, fn](const ArgumentSlots& a) { (this->*fn)(a); });
    };
    on(cmd::spr, &Scene::Spr);
    on(cmd::bg, &Scene::Bg);
    on(cmd::ch, &Scene::Ch);
    on(cmd::wnd, &Scene::Wnd);
    on(cmd::wbl, &Scene::Wbl);
    on(cmd::btn, &Scene::Btn);
    on(cmd::gg, &Scene::Gg);
    // "bgon" and "cgon" share a handler; the flag chooses the error text and whether the picture
    // is marked as seen.
    r.Register(cmd::bgon, [this](const ArgumentSlots& a) { BgOn(a, false); });
    r.Register(cmd::cgon, [this](const ArgumentSlots& a) { BgOn(a, true); });
    r.Register(cmd::bgoff, [this](const ArgumentSlots&) { BgOff(); });
    r.Register(cmd::cgoff, [this](const ArgumentSlots&) { BgOff(); });
    on(cmd::fill, &Scene::Fill);
    on(cmd::chon, &Scene::ChOn);
    on(cmd::choff, &Scene::ChOff);
    on(cmd::anmnum, &Scene::AnmNum);
    on(cmd::btnset, &Scene::BtnSet);
    on(cmd::btnreset, &Scene::BtnReset);
    on(cmd::btnon, &Scene::BtnOn);
    on(cmd::btnoff, &Scene::BtnOff);
    on(cmd::btnenable, &Scene::BtnEnable);
    r.Register(cmd::btndisable, [this](const ArgumentSlots&) { BtnDisable(); });
    // The script can set the clicked button itself; -1 is what a "btnreset" of all buttons leaves
    // here.
    r.Register(cmd::rbtn, [this](const ArgumentSlots& a) { m_t.clickedButton = a.Int(0); });
    on(cmd::ggon, &Scene::GgOn);
    on(cmd::ggoff, &Scene::GgOff);
    r.Register(cmd::wndon, [this](const ArgumentSlots& a) { WndFade(a, true); });
    r.Register(cmd::wndoff, [this](const ArgumentSlots& a) { WndFade(a, false); });
    on(cmd::cls, &Scene::Cls);
    on(cmd::bmp, &Scene::Bmp);
}

void Scene::ResetForScenario() {
    // The overlay and scene screens still show the old tables, so the next idle redraw must not
    // reuse them.
    InvalidateComposition();
    for (MessageWindow& w : m_t.windows) {
        w.penX = w.originX;
        w.penY = w.originY;
        w.column = w.row = 0;
        w.state = kWindowOff;
    }
    for (PictureObject& s : m_t.sprites) {
        s.Clear();
        s.frame = 0;
        s.framesMinus1 = 0;
        s.background = s.shownByChon = 0;
    }
    for (Button& b : m_t.buttons) ResetButton(b);
    // Gauges are just hidden: their place, colour and value stay in the table for a later "ggon".
    for (Gauge& g : m_t.gauges) g.shown = 0;
    m_t.fillColour = 0;
}

// ---- Creation and layout ----

void Scene::Spr(const ArgumentSlots& a) {
    const int n = a.Int(0);
    // 0 or less leaves the sprites as they are, whereas "btn" and "gg" empty their tables for such
    // a count.
    if (n <= 0) return;
    if (n > kMaxTableSize) {
        Report("spr 数指定が大きすぎます。");
        return;
    }
    // All sprites start afresh, so pictures, positions and classes set before are lost. Sprite 0
    // serves as the background.
    m_t.sprites.assign(n, PictureObject{});
}

void Scene::Bg(const ArgumentSlots& a) {
    // The background is sprite 0 and needs no number, so the sub-command stands in slot 0 and its
    // values follow from slot 1.
    if (m_t.sprites.empty()) return;
    PictureObject& bg = m_t.sprites[0];
    switch (a.Int(0)) {
        case 1:
            Reserve(bg, I16(a, 1), I16(a, 2));
            break;
        case 2:
            bg.x = I16(a, 1);
            bg.y = I16(a, 2);
            break;
        default:
            break;
    }
}

void Scene::Ch(const ArgumentSlots& a) {
    const int sub = a.Int(1);
    // -1 starts at sprite 1 and leaves the background alone; 0 given as a number still reaches it.
    // An unknown sub-command changes nothing and is not reported.
    const bool ok = ForIndex(m_t.sprites, a.Int(0), 1, [&](PictureObject& s) {
        switch (sub) {
            case 1:
                Reserve(s, I16(a, 2), I16(a, 3));
                break;
            case 2:
                s.x = I16(a, 2);
                s.y = I16(a, 3);
                break;
            case 4: {
                // A value out of range becomes 0, not the nearest limit: 4 gives class 0, not 3.
                // Blend mode and anchor are treated the same way.
                const int c = a.Int(2);
                s.spriteClass = static_cast<uint8_t>(c >= 0 && c <= 3 ? c : 0);
                break;
            }
            case 5: {
                const int m = a.Int(2);
                s.blendMode = static_cast<uint8_t>(m >= 0 && m <= 3 ? m : 0);
                break;
            }
            case 6: {
                const int v = a.Int(2);
                // ChOn uses the anchor when it works out x, so it has to be set before the "chon"
                // it is meant for.
                s.anchor = static_cast<uint8_t>(v == 1 || v == 2 ? v : 0);
                break;
            }
            default:
                break;
        }
    });
    if (!ok) Report("ch コマンドのスプライト指定が間違っています。");
}

void Scene::LoadIcon(PictureObject& icon, std::string_view name) {
    if (!Load(icon, name, kLoadPlain, false, false, kSavedNameBytes - 1)) return;
    // The picture is a column of square frames, so 24 x 240 gives 10 frames and a framesMinus1 of
    // 9. The test on the width avoids a division by zero.
    const int frames = icon.width > 0 ? icon.height / icon.width : 0;
    icon.framesMinus1 = static_cast<uint8_t>(frames > 0 ? frames - 1 : 0);
    icon.frame = 0;
}

void Scene::LoadFrame(MessageWindow& w, std::string_view name, int16_t x, int16_t y) {
    // An empty name takes the frame away; the window keeps its size and frame offset.
    if (name.empty()) {
        w.frameObj.Clear();
        return;
    }
    if (!Load(w.frameObj, name, kLoadPlain, false, false, kSavedNameBytes - 1)) return;
    w.frameX = x;
    w.frameY = y;
    w.frameObj.framesMinus1 = 0;
    // The window grows to the size of its frame but does not shrink: 600 x 100 with a frame of 640
    // x 80 becomes 640 x 100. "cls" presents an area of this size.
    w.width = std::max(w.width, w.frameObj.width);
    w.height = std::max(w.height, w.frameObj.height);
}

void Scene::Wnd(const ArgumentSlots& a) {
    const int sub = a.Int(1);
    // The command has two forms. With sub-command 1, 2 or 4 to 9 it changes existing windows; with
    // anything else, 3 included, slot 0 is the number of windows in a new table.
    const bool isSub = a.Type(1) != kArgNone && (sub == 1 || sub == 2 || (sub >= 4 && sub <= 9));
    if (!isSub) {
        int n = a.Int(0);
        if (n < 1) {
            Report("wnd 数指定に 0 以下は渡せません。");
            // A count below 1 is reported and still gives one window, so this command does not
            // leave the table empty.
            n = 1;
        }
        if (n > kMaxTableSize) {
            Report("wnd 数指定が大きすぎます。");
            return;
        }
        // Clearing first makes resize build fresh windows; without it the first n old ones would
        // survive.
        m_t.windows.clear();
        m_t.windows.resize(n);
        // The old number could lie outside the new table.
        m_t.currentWindow = 0;
        return;
    }
    // The result is not used: a window number outside the table does nothing and, unlike in "ch",
    // "btn" and "gg", gives no message.
    ForIndex(m_t.windows, a.Int(0), 0, [&](MessageWindow& w) {
        switch (sub) {
            case 1:
                w.width = I16(a, 2);
                w.height = I16(a, 3);
                break;
            case 2:
                w.x = I16(a, 2);
                w.y = I16(a, 3);
                break;
            case 4:
                // The pen moves with the origin and the line and column go back to 0, so text
                // starts again at the top left of the new layout.
                w.originX = w.penX = I16(a, 2);
                w.originY = w.penY = I16(a, 3);
                w.column = w.row = 0;
                w.lineGap = I8(a, 4);
                w.charGap = I8(a, 5);
                w.lines = I8(a, 6);
                w.charsPerLine = I8(a, 7);
                break;
            case 5:
                SetBox(w, a, 2);
                // The opacity comes from the host, not from the script; for the backlog box it is
                // an argument.
                w.boxOpacity = static_cast<uint8_t>(WindowOpacity());
                break;
            case 6:
                LoadFrame(w, a.Str(2), I16(a, 3), I16(a, 4));
                break;
            case 7: {
                LoadIcon(w.clickIcon, a.Str(2));
                const int16_t x = I16(a, 3), y = I16(a, 4);
                w.clickIcon.x = x;
                w.clickIcon.y = y;
                // -1 in either coordinate sets the flag, and is stored in the icon's position as
                // well, so the position has a meaning of its own only while the flag is clear.
                w.clickFollows = x == -1 || y == -1;
                break;
            }
            case 8:
                LoadIcon(w.pageIcon, a.Str(2));
                break;
            case 9: {
                const std::string_view name = a.Str(2);
                // An empty name removes all of the window's buttons; any other name adds one more
                // behind those it has.
                if (name.empty()) {
                    w.buttons.clear();
                    break;
                }
                WindowButton b;
                // The button is built apart and joins the window at the end, so a picture that
                // fails to load leaves the list unchanged.
                if (!Load(b.pic, name, kLoadButton, false, false, kPictureNameSize - 1)) break;
                // A button picture has three frames, numbered 0 to 2.
                b.pic.framesMinus1 = 2;
                b.pic.x = I16(a, 4);
                b.pic.y = I16(a, 5);
                b.action = std::string(a.Str(3).substr(0, 200));
                const std::string_view label = a.Str(6);
                if (!label.empty()) {
                    auto pic = std::make_unique<PictureObject>();
                    // A label that fails to load is left out, and the button is still added
                    // without it.
                    if (Load(*pic, label, kLoadPlain, false, false, kPictureNameSize - 1)) {
                        pic->spriteClass = kSpriteSystem;
                        pic->x = I16(a, 7);
                        pic->y = I16(a, 8);
                        b.label = std::move(pic);
                    }
                }
                w.buttons.push_back(std::move(b));
                break;
            }
            default:
                break;
        }
    });
}

void Scene::Wbl(const ArgumentSlots& a) {
    // There is just one backlog window, so no window number is given and the values sit one slot
    // lower than in "wnd".
    MessageWindow& w = m_t.backlog.window;
    switch (a.Int(0)) {
        case 0:
            m_host.OpenBacklog();
            break;
        case 1:
            w.width = I16(a, 1);
            w.height = I16(a, 2);
            break;
        case 2:
            w.x = I16(a, 1);
            w.y = I16(a, 2);
            break;
        case 4: {
            w.originX = w.penX = I16(a, 1);
            w.originY = w.penY = I16(a, 2);
            w.lineGap = I8(a, 3);
            w.charGap = I8(a, 4);
            w.charsPerLine = I8(a, 5);
            // A line pitch of 0 or less leaves no room for any line.
            const int pitch = w.lineGap + m_text.FontHeight();
            // Counted from the height as it is now, with the top margin taken off twice, so the
            // height has to be set first and a later change does not alter the count. Height 400,
            // origin 20, gap 4 and font height 24 give 360 / 28 = 12 lines.
            w.lines = static_cast<int8_t>(pitch > 0 ? (w.height - 2 * w.originY) / pitch : 0);
            break;
        }
        case 5:
            SetBox(w, a, 1);
            w.boxOpacity = static_cast<uint8_t>(a.Int(6));
            break;
        case 6:
            LoadFrame(w, a.Str(1), I16(a, 2), I16(a, 3));
            break;
        case 9: {
            const int k = a.Int(2);
            // A button number outside the fixed set is ignored without a message.
            if (k < 0 || k >= kBacklogButtons) break;
            PictureObject& b = m_t.backlog.buttons[k];
            if (!Load(b, a.Str(1), kLoadButton, false, false, kSavedNameBytes - 1)) break;
            b.framesMinus1 = 2;
            b.x = I16(a, 3);
            b.y = I16(a, 4);
            break;
        }
        case 10:
            m_t.backlog.setting = a.Int(1);
            break;
        default:
            break;
    }
}

void Scene::Btn(const ArgumentSlots& a) {
    const int sub = a.Int(1);
    // Without sub-command 1 or 2, slot 0 is the size of a new table, and 0 or less leaves no
    // buttons.
    if (a.Type(1) == kArgNone || (sub != 1 && sub != 2)) {
        const int n = a.Int(0);
        if (n > kMaxTableSize) {
            Report("btn 数指定が大きすぎます。");
            return;
        }
        m_t.buttons.assign(std::max(n, 0), Button{});
        return;
    }
    const bool ok = ForIndex(m_t.buttons, a.Int(0), 0, [&](Button& b) {
        if (sub == 1) {
            Reserve(b, I16(a, 2), I16(a, 3));
        } else {
            b.x = I16(a, 2);
            b.y = I16(a, 3);
        }
    });
    // ForIndex accepts -1 on an empty table, so that case is tested here to be reported too.
    if (!ok || m_t.buttons.empty()) Report("btn コマンドのボタン番号指定が間違っています。");
}

void Scene::Gg(const ArgumentSlots& a) {
    const int sub = IntOnly(a, 1);
    // A sub-command that is missing or not an integer reads as 0 and so lands here, where the
    // whole table is replaced.
    if (sub < 1 || sub > 8) {
        const int n = IntOnly(a, 0);
        if (n > kMaxTableSize) {
            Report("gg 数指定が大きすぎます。");
            return;
        }
        m_t.gauges.assign(std::max(n, 0), Gauge{});
        return;
    }
    const int32_t v1 = IntOnly(a, 2), v2 = IntOnly(a, 3);
    const bool ok = ForIndex(m_t.gauges, IntOnly(a, 0), 0, [&](Gauge& g) {
        switch (sub) {
            case 1:
                g.width = static_cast<int16_t>(v1);
                g.height = static_cast<int16_t>(v2);
                break;
            case 2:
                g.x = static_cast<int16_t>(v1);
                g.y = static_cast<int16_t>(v2);
                break;
            case 3:
                g.mix = static_cast<int8_t>(v1);
                break;
            case 4:
                g.maximum = static_cast<int16_t>(v1);
                break;
            case 5:
                g.direction = static_cast<int16_t>(v1);
                break;
            case 6:
                SetColour(g, v1);
                break;
            case 7:
                g.value = static_cast<int16_t>(v1);
                break;
            case 8:
                // The percentage is turned into a value at once, so the maximum must be set
                // before. With a maximum of 250, 40 percent gives 100; fractions are dropped, so
                // 25 percent of 30 gives 7.
                g.value = static_cast<int16_t>(g.maximum * v1 / 100);
                break;
            default:
                break;
        }
    });
    if (!ok) Report("gg コマンドのゲージ番号指定が間違っています。");
}

// ---- Showing and hiding ----

void Scene::BgOn(const ArgumentSlots& a, bool cg) {
    if (!IsStr(a, 0)) {
        Report(cg ? "cgonコマンドに不正な引数が渡されました。"
                  : "bgonコマンドに不正な引数が渡されました。");
        return;
    }
    if (m_t.sprites.empty()) return;
    PictureObject& bg = m_t.sprites[0];
    // Has to come before Load, because it tests whether the old picture is shown and animated.
    Snapshot(bg);
    const std::string_view name = a.Str(0);
    // If loading fails, the position, the flags and the fill colour keep their values.
    if (!Load(bg, name, kLoadPlain, true, true, kSavedNameBytes - 1)) return;
    bg.background = 1;
    bg.shownByChon = 0;
    bg.x = I16(a, 1);
    bg.y = I16(a, 2);
    bg.frame = 0;
    bg.framesMinus1 = 0;
    // A background picture takes the place of the fill colour.
    m_t.fillColour = 0;
    // Reached only after a successful load, so a picture that could not be shown is not marked.
    if (cg) m_host.MarkCgSeen(name);
}

void Scene::BgOff() {
    // Looks at all sprites, not just the background, and must do so before the background is
    // cleared.
    SnapshotAll();
    if (m_t.sprites.empty()) return;
    m_t.sprites[0].Clear();
    m_t.sprites[0].background = 0;
}

void Scene::Fill(const ArgumentSlots& a) {
    BgOff();
    // 255, 128, 0 gives 0xFF8000. The parts are added without masking, so one above 255 carries
    // into its neighbour: 0, 256, 0 gives 0x010000.
    m_t.fillColour = static_cast<uint32_t>(a.Int(0) * 65536 + a.Int(1) * 256 + a.Int(2));
}

int ChonX(int x, int anchor, int width) {
    // The cast lets a keyword match whether it arrives as 0xfff1 or as -15, its signed 16-bit
    // form. For a picture 300 wide, the centre keyword with anchor 1 gives 400 - 150 = 250, and
    // the right keyword with anchor 2 gives 599 - 300 = 299.
    switch (static_cast<uint16_t>(x)) {
        case kPosLeft:
            x = 200;
            break;
        case kPosCenter:
            x = 400;
            break;
        case kPosRight:
            x = 599;
            break;
        default:
            break;
    }
    if (anchor == 1)
        x -= width / 2;
    else if (anchor == 2)
        x -= width;
    return x;
}

void Scene::ChOn(const ArgumentSlots& a) {
    const int i = a.Int(0);
    if (!CheckedIndex(i, m_t.sprites.size())) return;
    PictureObject& s = m_t.sprites[i];
    // For a sprite of the fixed class "chon" takes the picture away instead of loading one. It
    // uses the numbered form of ChOff, since the -1 form passes over this class.
    if (s.spriteClass == kSpriteFixed) {
        ArgumentSlots one;
        one.SetInt(0, i);
        ChOff(one);
        return;
    }
    if (!IsStr(a, 1)) {
        Report("chonコマンドに不正な引数が渡されました。");
        return;
    }
    Snapshot(s);
    if (!Load(s, a.Str(1), kLoadSprite, true, true, kSavedNameBytes - 1)) return;
    // Follows the load because centre and right anchors need the width of the new picture.
    s.x = static_cast<int16_t>(ChonX(a.Int(2), s.anchor, s.width));
    s.y = I16(a, 3);
    s.frame = static_cast<uint8_t>(a.Int(4));
    s.framesMinus1 = static_cast<uint8_t>(a.Int(5));
    // BgOn sets these two flags the other way round.
    s.shownByChon = 1;
    s.background = 0;
}

void Scene::ChOff(const ArgumentSlots& a) {
    const int i = a.Int(0);
    if (i == -1) {
        // This loop only finds out whether any sprite but the background is shown, and runs before
        // the next one clears them. SnapshotAll then decides whether a copy is needed.
        for (size_t k = 1; k < m_t.sprites.size(); ++k) {
            if (m_t.sprites[k].Shows()) {
                SnapshotAll();
                break;
            }
        }
        for (size_t k = 1; k < m_t.sprites.size(); ++k) {
            // Sprites of other classes stay; they can be cleared by number, since that path does
            // not look at the class.
            if (m_t.sprites[k].spriteClass == kSpriteNormal) m_t.sprites[k].Clear();
        }
        return;
    }
    if (!CheckedIndex(i, m_t.sprites.size())) return;
    Snapshot(m_t.sprites[i]);
    m_t.sprites[i].Clear();
}

void Scene::AnmNum(const ArgumentSlots& a) {
    const int i = a.Int(0);
    if (!CheckedIndex(i, m_t.sprites.size())) return;
    PictureObject& s = m_t.sprites[i];
    if (s.sequenceCount <= 0) return;
    const int seq = std::clamp(a.Int(1), 0, s.sequenceCount - 1);
    if (seq == s.currentSequence) return;
    // The current sequence plays on until it reaches the first frame of the new one, so that the
    // change does not jump. While skipping or with effects off, the switch is immediate.
    const int first = s.StepFrame(seq, 0);
    if (!Skipping() && !EffectsOff() && first >= 0) {
        uint32_t stepTime = Now();
        // At most 150 steps of 32 ms or more: about 5 seconds for a sequence that never shows the
        // wanted frame.
        for (int steps = 0; steps < 150;) {
            int repeatType = 0, count = 0;
            if (!s.SequenceRecord(s.currentSequence, repeatType, count) || count <= 0) break;
            // Keeps the step inside the current sequence before it is used to look up a frame.
            s.currentStep = std::clamp(s.currentStep, 0, count - 1);
            if (s.StepFrame(s.currentSequence, s.currentStep) == first) break;
            if (!m_host.Pump()) break;
            if (m_host.LeavingScenario()) break;
            // Only a full interval counts as a step; until then the loop goes round and keeps
            // pumping the host.
            if (Now() - stepTime < kStepIntervalMs) continue;
            stepTime = Now();
            ++steps;
            if (IdleRedraw()) {
                CUBitBlt blt(m_l.screens);
                blt.Add(0, 0, 0, 0, kVsWidth, kVsHeight);
            } else {
                // Nothing was drawn (the scene waits for its transition): step it all the same.
                s.currentStep = (s.currentStep + 1) % count;
            }
        }
    }
    // However the loop ended, the new sequence starts at its first step.
    s.currentSequence = seq;
    s.currentStep = 0;
}

void Scene::BtnSet(const ArgumentSlots& a) {
    if (!IsInt(a, 0)) {
        Report("btnsetコマンドの第1引数に不正な値が渡されました。");
        return;
    }
    const int i = a.Int(0);
    // A coordinate that is not an integer is reported, and the button's number stands in for it:
    // for button 5 it becomes 5. The command then goes on.
    auto numberOr = [&](int k, const char* message) {
        if (IsInt(a, k)) return a.Int(k);
        Report(message);
        return i;
    };
    std::string_view name = a.Str(1);
    if (!IsStr(a, 1)) Report("btnsetコマンドの第2引数に不正な値が渡されました。");
    const int x = numberOr(2, "btnsetコマンドの第3引数に不正な値が渡されました。");
    const int y = numberOr(3, "btnsetコマンドの第3引数に不正な値が渡されました。");
    if (!IsStr(a, 4)) Report("btnsetコマンドの第4引数に不正な値が渡されました。");
    const int lx = numberOr(5, "btnsetコマンドの第5引数に不正な値が渡されました。");
    const int ly = numberOr(6, "btnsetコマンドの第6引数に不正な値が渡されました。");
    // Checked after the arguments, so their messages appear even for a button that does not exist.
    if (!CheckedIndex(i, m_t.buttons.size())) return;
    Button& b = m_t.buttons[i];
    if (!Load(b, name, kLoadButton, false, false, kSavedNameBytes - 1)) return;
    b.framesMinus1 = 2;
    b.x = static_cast<int16_t>(x);
    b.y = static_cast<int16_t>(y);
    b.frame = kButtonNormal;
    const std::string_view label = a.Str(4);
    // An empty label leaves the label set earlier; ResetButton is what removes it.
    if (!label.empty()) {
        b.label = std::string(label);
        b.labelX = static_cast<int16_t>(lx);
        b.labelY = static_cast<int16_t>(ly);
    }
}

void Scene::ResetButton(Button& b) {
    b.Clear();
    b.frame = kButtonHidden;
    b.label.clear();
    b.labelX = b.labelY = 0;
}

void Scene::BtnReset(const ArgumentSlots& a) {
    if (!IsInt(a, 0)) Report("btnresetコマンドに不正な値が渡されました。");
    const int i = a.Int(0);
    ForIndex(m_t.buttons, i, 0, [this](Button& b) { ResetButton(b); });
    // Resetting a single button keeps the last clicked one, so the script can still read it.
    if (i == -1) m_t.clickedButton = -1;
}

void Scene::BtnOn(const ArgumentSlots& a) {
    ForIndex(m_t.buttons, a.Int(0), 0, [](Button& b) {
        // A button without a picture stays hidden.
        if (b.Shows()) b.frame = kButtonNormal;
    });
}

void Scene::BtnOff(const ArgumentSlots& a) {
    // "btnoff" is a redraw followed by a full reset, not a mere hiding: pictures and labels go,
    // and "btnset" is needed before "btnon" can show the buttons again.
    RedrawBackgroundAndSprites();
    BtnReset(a);
}

void Scene::BtnEnable(const ArgumentSlots&) {
    // The arguments play no part: the wait for a button is one state for the whole script, and
    // skipping ends as it begins.
    m_l.frame.waitState = kWaitButton;
    m_host.StopSkipping();
}

void Scene::BtnDisable() {
    // Lifts its own wait alone; a wait of another kind goes on.
    if (m_l.frame.waitState == kWaitButton) m_l.frame.waitState = kWaitNone;
}

void Scene::GgOn(const ArgumentSlots& a) {
    const int i = a.Int(0);
    if (m_t.gauges.empty() || !CheckedIndex(i, m_t.gauges.size())) {
        Report("gg コマンドのゲージ番号指定が間違っています。");
        return;
    }
    Gauge& g = m_t.gauges[i];
    switch (g.direction) {
        case 0: {
            const int t = a.Int(1);
            const VirtualScreens& vs = m_l.screens;
            // The right and bottom edges are inclusive: x 100 and width 200 end at column 299.
            CopyRect(vs.scene, vs.front, g.x, g.y, g.x + g.width - 1, g.y + g.height - 1, g.x, g.y);
            // A time of 0 paints the bar up to its value at once; any other time leaves it to an
            // operation that OperationGauge carries out.
            if (t == 0) {
                PaintGauge(g, 0, g.value);
            } else {
                Operation op;
                op.kind = kOpGauge;
                // The order is an agreement with OperationGauge: gauge number, y, width, height,
                // time.
                op.params = {i, g.y, g.width, g.height, t, 0, 0, 0, 0, 0};
                // Queued operations only run from the head: take it when nothing runs.
                if (m_l.ops.Current().kind == 0)
                    m_l.ops.Entry(0) = op;
                else
                    m_l.ops.Push(op);
            }
            g.shown = 1;
            break;
        }
        case 1:
        case 2:
        case 3:
            break;
        default: {
            char text[96];
            // The converted strings are temporaries that last until the call is over, so their
            // pointers are valid inside it. The buffer bounds the text at 95 bytes.
            std::snprintf(text, sizeof text, "%s%d%s", Sjis("ゲージ番号").c_str(), i,
                          Sjis("のゲージに設定された方向が不正です。").c_str());
            ReportSjis(text);
            break;
        }
    }
}

void Scene::GgOff(const ArgumentSlots& a) {
    if (!ForIndex(m_t.gauges, a.Int(0), 0, [](Gauge& g) { g.shown = 0; }))
        Report("ggoff コマンドのゲージ番号指定が間違っています。");
}

void Scene::WndFade(const ArgumentSlots& a, bool show) {
    MessageWindow* w = m_t.Current();
    if (!w) {
        Report("カレントウィンドウが指定されていません。");
        return;
    }
    // A window already in the wanted state ends the command before any screen is touched.
    if (show ? w->state == kWindowShown : w->state != kWindowShown) return;
    VirtualScreens& vs = m_l.screens;
    auto whole = [](const CBuffer& src, const CBuffer& dst) {
        CopyRect(src, dst, 0, 0, kVsWidth - 1, kVsHeight - 1, 0, 0);
    };
    if (show) {
        // The fade blends from the base screen to the scene screen, so the base takes the starting
        // picture and the scene is composed into the final one.
        whole(vs.overlay, vs.base);
        Compose(true);
        // The scene without the window becomes the base screen once the fade is over.
        if (m_withoutWindow.Empty()) m_withoutWindow.Create(kVsWidth, kVsHeight, vs.VectorFlag());
        // Must stand between composing and drawing the window, the one moment when the scene
        // screen holds the picture without it.
        whole(vs.scene, m_withoutWindow);
        DrawWindow(*w, vs.scene, vs.scene);
    } else {
        whole(vs.overlay, vs.front);
        whole(vs.front, vs.base);
        Compose(false);
    }
    w->state = show ? kWindowShown : kWindowOff;

    const int t = a.Int(0);
    // 0 stands for 100 ms, and negative times become 1 so that the division below never meets 0.
    const uint32_t duration = t == 0 ? 100 : static_cast<uint32_t>(std::max(t, 1));
    const uint32_t savedWait = m_l.frame.waitState;
    m_l.frame.waitState = kWaitEffect;
    m_host.EnableSaveLoad(false);
    const uint32_t start = Now();
    // One interval back, so the first pass draws at once. The unsigned differences stay right when
    // the clock wraps around.
    uint32_t lastStep = start - kStepIntervalMs;
    for (;;) {
        const uint32_t now = Now();
        if (now - lastStep >= kStepIntervalMs) {
            lastStep = now;
            // The share of the final picture, from 0 to 256: 125 ms into a fade of 500 ms gives
            // 64, a quarter. The product is taken in 64 bits because 32 would overflow after 2^24
            // ms.
            int p =
                static_cast<int>(std::min<uint64_t>(256, (uint64_t(now - start) * 256) / duration));
            // Tested at each step, so skipping that begins during the fade ends it too.
            if (Skipping() || EffectsOff()) p = 256;
            if (p >= 256) break;
            // `p` is the whole share so far, not an increase, so each step starts again from the
            // untouched first picture. Blending over the last result would run ahead.
            whole(vs.base, vs.front);
            OpacityBlend(vs.front, vs.scene, {0, 0, kVsWidth, kVsHeight, 0, 0}, p);
            vs.PresentRect(0, 0, 0, 0, kVsWidth, kVsHeight);
            vs.PresentFrame();
        }
        if (m_host.AdvanceInput()) break;
        if (!m_host.Pump()) break;
    }
    // All ways out of the loop lead here, so a fade cut short by input still ends on the complete
    // picture.
    whole(vs.scene, vs.front);
    // The base screen keeps the scene without the window, as when text brings a window on: the
    // icons, the plate and the page clear put back what lies under them from there and draw the
    // frame again.
    whole(show && !m_withoutWindow.Empty() ? m_withoutWindow : vs.scene, vs.base);
    // Composes the scene screen anew, and so has to wait until both copies have been made from it.
    Compose(false);
    m_l.frame.waitState = savedWait;
    m_host.EnableSaveLoad(true);
    vs.PresentRect(0, 0, 0, 0, kVsWidth, kVsHeight);
}

void Scene::Cls(const ArgumentSlots& a) {
    ForIndex(m_t.windows, a.Int(0), 0, [this](MessageWindow& w) {
        // ForIndex passes a reference into the table itself, so the distance from its start is the
        // window's number.
        m_text.WindowCleared(static_cast<int>(&w - m_t.windows.data()));
        w.penX = w.originX;
        w.penY = w.originY;
        w.column = w.row = 0;
        // A hidden window just has its pen put back. This leaves the lambda alone, so with -1 the
        // next window still gets its turn.
        if (w.state != kWindowShown) return;
        VirtualScreens& vs = m_l.screens;
        // The base screen holds the picture under the window; drawing the window from it onto the
        // front screen wipes the text.
        DrawWindow(w, vs.base, vs.front);
        vs.PresentRect(w.x, w.y, w.x, w.y, w.width, w.height);
    });
}

void Scene::Bmp(const ArgumentSlots& a) {
    if (!IsStr(a, 0)) {
        Report("bmpコマンドに不正な引数が渡されました。");
        return;
    }
    const std::string_view name = a.Str(0);
    // The name also becomes the name of the written file, so it must not lead out of the save
    // folder.
    if (!IsPlainFileName(name)) {
        ReportSjis(Sjis("不正なグラフィック指定：") + std::string(name));
        return;
    }
    Picture pic;
    if (!m_host.LoadPlainPicture(pic, name)) return;
    std::vector<uint8_t> file = EncodeBmp24(ToImage(pic));
    if (file.empty()) return;
    const std::string folder = m_host.SaveFolder();
    if (folder.empty()) return;
    std::string base(name);
    // Only the last extension is replaced: "a.b.png" is written as "a.b.bmp".
    if (const size_t dot = base.rfind('.'); dot != std::string::npos) base.resize(dot);
    const std::string path = platform::GamePath(folder, base + ".bmp");
    if (!platform::WriteFileAtomic(path, file))
        ShowErrorBox(m_l.platform, Sjis("ファイルの書き込みに失敗しました：") + base + ".bmp");
}

// ---- Talking sprites ----

bool Scene::AnyTalkingSprite() const {
    for (const PictureObject& s : m_t.sprites)
        if (s.Shows() && s.kind == kKindAnimCells) return true;
    return false;
}

void Scene::StartTalking(std::string_view prefix) {
    for (PictureObject& s : m_t.sprites) {
        if (!s.Shows() || s.kind != kKindAnimCells || !AsciiStartsWithNoCase(s.name, prefix))
            continue;
        // Keeps a short number from matching a longer one: "ch1" takes "ch1a" and "ch1" itself,
        // but not "ch10".
        if (s.name.size() > prefix.size() && s.name[prefix.size()] >= '0' &&
            s.name[prefix.size()] <= '9')
            continue;
        for (size_t g = 0; g < s.sequences.size(); ++g) {
            int repeatType = 0, steps = 0;
            // Sequences of other repeat types keep their flag, so the rest of the sprite's
            // animation is not disturbed.
            if (s.SequenceRecord(static_cast<int>(g), repeatType, steps) && repeatType == 2)
                s.sequences[g].repeat = 1;
        }
    }
}

void Scene::StopTalking() {
    for (PictureObject& s : m_t.sprites) {
        // No prefix is asked for here, so talking ends for all shown cell animations together.
        if (!s.Shows() || s.kind != kKindAnimCells) continue;
        for (size_t g = 0; g < s.sequences.size(); ++g) {
            int repeatType = 0, steps = 0;
            if (s.SequenceRecord(static_cast<int>(g), repeatType, steps) && repeatType == 2)
                s.sequences[g].repeat = 0;
        }
    }
}

}  // namespace qor
