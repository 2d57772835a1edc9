// The menu bar's command table.
#include "app/menu_commands.h"

#include <string>

#include "app/engine.h"
#include "app/qor_base.h"
#include "app/settings_dialogs.h"
#include "app/window.h"
#include "platform/system_fonts.h"
#include "platform/text_codec.h"

namespace qor {

namespace {

// Turns menu command ids into changes of settings, text state and menu checks, or into dialogs,
// posted messages and calls on the engine's subsystems. SetUpMenu brings the menu's fonts and
// checks into line with the stored state; CarryOutMenuCommand then filters each id through
// IsMenuCommand, changes the state and, for most toggles and choices, the check that shows it. An
// id handled in the switch therefore has to be listed here too, or it is dropped before it gets
// there.
bool IsMenuCommand(int id) {
    switch (id) {
        case kMenuFullScreen:
        case kMenuSkipToChoice:
        case kMenuEffectsOff:
        case kMenuSoundDialog:
        case kMenuAbout:
        case kMenuReturnToTitle:
        case kMenuQuit:
        case kMenuCursorMovement:
        case kMenuSkipRead:
        case kMenuSkipAll:
        case kMenuBacklog:
        case kMenuAutoAdvance:
        case kMenuAutoAdvanceDialog:
        case kMenuAntiAlias:
        case kMenuFullScreenDialog:
            return true;
        default:
            return (id >= TextSpeedItem(0) && id <= TextSpeedItem(4)) || IsFontItem(id);
    }
}

void Toggle(int32_t& setting) {
    setting = setting ? 0 : 1;
}

// The return to the title, once the player says yes.
void ReturnToTitle(Engine& e) {
    const int answer = e.core.RunModalStep([&] {
        return e.platform.boxes().Show(Sjis("確認"), Sjis("タイトルに戻ります。よろしいですか？"),
                                       platform::BoxButtons::OkCancel,
                                       platform::BoxIcon::None) == platform::BoxAnswer::Ok
                   ? 1
                   : 0;
    });
    // Only OK gives 1; Cancel gives 0, and any other result of the modal step also leaves the game
    // where it is.
    if (answer == 1) e.script.BackTitle();
}

void SelectFont(Engine& e, int id) {
    const size_t index = static_cast<size_t>(id - kMenuFirstFont);
    // An id below kMenuFirstFont would wrap to a huge index, so the one upper bound check covers
    // both ends.
    if (index >= e.menu.Fonts().size()) return;
    // The old check is cleared before SelectFace, since its item is found through the face name
    // held before the change; FontItem gives 0 when that face is not in the menu.
    if (const int current = e.menu.FontItem(e.text.State().faceName)) e.menu.Check(current, false);
    e.text.SelectFace(e.menu.Fonts()[index]);
    e.menu.Check(id, true);
    if (e.frame.waitState == kWaitBacklog)
        e.sceneText.RedrawPlayerScreen();
    else
        e.RedrawCurrentWindow();
}

}  // namespace

void SetUpMenu(Engine& e) {
    MenuModel& m = e.menu;
    const SystemSettings& s = e.settings;
    const TextState& t = e.text.State();
    // The list comes first: FontItem below searches it to find the item to check.
    m.SetFonts(platform::JapaneseFixedPitchFaces());
    // The setting is the inverse of the menu item: windowed at 0 means full screen and sets the
    // check.
    m.Check(kMenuFullScreen, s.windowed == 0);
    m.Check(kMenuEffectsOff, s.effectsOff != 0);
    m.Check(kMenuAutoAdvance, s.autoAdvance != 0);
    m.Check(kMenuCursorMovement, s.cursorMovement != 0);
    m.CheckRadio(TextSpeedItem(0), TextSpeedItem(4), TextSpeedItem(t.speedLevel));
    m.Check(kMenuAntiAlias, t.antiAlias);
    m.CheckRadio(kMenuSkipRead, kMenuSkipAll, s.skipReadOnly ? kMenuSkipRead : kMenuSkipAll);
    if (const int font = m.FontItem(t.faceName)) m.Check(font, true);
}

void CarryOutMenuCommand(Engine& e, int id) {
    if (!IsMenuCommand(id)) return;
    e.platform.trace().EventUtf8("menu", std::to_string(id));
    SystemSettings& s = e.settings;
    TextState& t = e.text.State();
    MenuModel& m = e.menu;
    switch (id) {
        case kMenuFullScreen:
            e.display.Toggle();
            return;
        case kMenuSkipToChoice:
            if (e.frame.textAdvanceMode != kAdvanceOff) e.actions.SkipToChoiceToggle();
            return;
        case kMenuEffectsOff:
            Toggle(s.effectsOff);
            m.Check(id, s.effectsOff != 0);
            return;
        case kMenuSoundDialog:
            SoundDialog(e).Run();
            return;
        case kMenuAbout:
            AboutDialog(e).Run();
            return;
        case kMenuReturnToTitle:
            ReturnToTitle(e);
            return;
        case kMenuQuit:
            // Posted, not carried out here, so the quit question runs from the message handling in
            // a later pass, outside this command.
            e.window.Post({platform::Msg::Close});
            return;
        case kMenuCursorMovement:
            Toggle(s.cursorMovement);
            // The mouse is told as well, since changing the setting does not by itself reach it.
            e.keys.Mouse().SetEnabled(s.cursorMovement != 0);
            m.Check(id, s.cursorMovement != 0);
            return;
        case kMenuSkipRead:
        case kMenuSkipAll:
            s.skipReadOnly = id == kMenuSkipRead ? 1 : 0;
            m.CheckRadio(kMenuSkipRead, kMenuSkipAll, id);
            return;
        case kMenuBacklog:
            // As a turn of the wheel towards the player: the backlog opens.
            e.window.Post({platform::Msg::MouseWheel, 0x10000});
            return;
        case kMenuAutoAdvance:
            Toggle(s.autoAdvance);
            m.Check(id, s.autoAdvance != 0);
            return;
        case kMenuAutoAdvanceDialog:
            AutoAdvanceDialog(e).Run();
            return;
        case kMenuAntiAlias:
            t.antiAlias = !t.antiAlias;
            m.Check(id, t.antiAlias);
            return;
        case kMenuFullScreenDialog:
            FullScreenMethodDialog(e).Run();
            return;
        default:
            break;
    }
    if (id >= TextSpeedItem(0) && id <= TextSpeedItem(4)) {
        // The level is the offset in the range: the third item, TextSpeedItem(2), stores 2.
        t.speedLevel = id - TextSpeedItem(0);
        m.CheckRadio(TextSpeedItem(0), TextSpeedItem(4), id);
    } else if (IsFontItem(id)) {
        SelectFont(e, id);
    }
}

}  // namespace qor
