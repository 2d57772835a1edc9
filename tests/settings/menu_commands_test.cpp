// The menu bar's commands through the whole engine: each item's setting and check mark, the
// items greyed while a program mode runs or the backlog shows, the font submenu, the dialogs'
// rules, and the display modes with their focus rules.
#include <gtest/gtest.h>

#include "app/display_modes.h"
#include "app/engine_rig.h"
#include "app/menu_model.h"
#include "app/settings_dialogs.h"

namespace {

using namespace qor;
using qortest::EngineRig;

// A game whose first line waits for a click in its message window, and whose title says so.
void MakeTextGame(EngineRig& rig) {
    rig.Script("START", std::string(qortest::kWindowSetup) +
                            "「一行目。」\n「二行目。」\n:idle\nwait(100000)\n^jp(idle)\n::END\n");
    rig.Script("TITLE", std::string(qortest::kWindowSetup) +
                            "「タイトル画面。」\n:idle\nwait(100000)\n^jp(idle)\n::END\n");
}

std::string MenuLine(int id, int ms) {
    return std::to_string(ms) + " menu " + std::to_string(id);
}

TEST(MenuCommands, EachItemSetsItsSettingAndItsMark) {
    EngineRig rig;
    MakeTextGame(rig);
    const std::vector<int> ids = {kMenuEffectsOff,       kMenuAutoAdvance, kMenuCursorMovement,
                                  TextSpeedItem(2),      kMenuSkipAll,     kMenuAntiAlias,
                                  kMenuFullScreenDialog, kMenuFullScreen};
    std::vector<std::string> input;
    for (size_t i = 0; i < ids.size(); ++i) input.push_back(MenuLine(ids[i], 500 + 100 * int(i)));
    rig.Play(input, 2000);
    Engine& e = rig.engine();
    const MenuModel& m = e.menu;
    EXPECT_EQ(e.settings.effectsOff, 1);
    EXPECT_TRUE(m.IsChecked(kMenuEffectsOff));
    EXPECT_EQ(e.settings.autoAdvance, 1);
    EXPECT_TRUE(m.IsChecked(kMenuAutoAdvance));
    EXPECT_EQ(e.settings.cursorMovement, 1);
    EXPECT_TRUE(m.IsChecked(kMenuCursorMovement));
    EXPECT_TRUE(e.keys.Mouse().Enabled());
    EXPECT_EQ(e.settings.textSpeed, 2) << "collected from the text at the end";
    for (int speed = 0; speed < 5; ++speed)
        EXPECT_EQ(m.IsChecked(TextSpeedItem(speed)), speed == 2) << speed;
    EXPECT_EQ(e.settings.skipReadOnly, 0);
    EXPECT_TRUE(m.IsChecked(kMenuSkipAll));
    EXPECT_FALSE(m.IsChecked(kMenuSkipRead));
    EXPECT_FALSE(e.text.State().antiAlias);
    EXPECT_FALSE(m.IsChecked(kMenuAntiAlias));
    EXPECT_EQ(e.settings.fullScreenMethod, 0) << "the dialog was closed unanswered";
    // Full screen at 800x600: the headless display lists that mode.
    EXPECT_EQ(e.settings.windowed, 0);
    EXPECT_TRUE(m.IsChecked(kMenuFullScreen));
    EXPECT_EQ(e.screens.method, DisplayMethod::FullScreenApi);
    std::vector<std::string> want;
    for (int id : ids) want.push_back(std::to_string(id));
    EXPECT_EQ(rig.Events("menu"), want);
}

TEST(MenuCommands, TheBacklogTheTitleAndTheQuit) {
    EngineRig rig;
    MakeTextGame(rig);
    // The backlog opens; the title item is grey there and cannot be clicked; the backlog closes
    // with a right click, then the title asks and goes; the quit asks.
    rig.Play({MenuLine(kMenuBacklog, 500), MenuLine(kMenuReturnToTitle, 700), "900 rclick 400 300",
              MenuLine(kMenuReturnToTitle, 1300), MenuLine(kMenuQuit, 2500)},
             4000);
    const std::vector<std::string> menus = rig.Events("menu");
    EXPECT_EQ(menus, (std::vector<std::string>{"32988", "113", "114"}));
    EXPECT_EQ(rig.Events("box"),
              (std::vector<std::string>{"確認|タイトルに戻ります。よろしいですか？",
                                        "確認|終了してもよろしいですか？"}));
    EXPECT_GT(rig.TimeOf("タイトル画面。"), rig.TimeOf("menu 113"));
}

TEST(MenuCommands, ACommandWhileADialogIsOpenIsIgnored) {
    EngineRig rig;
    MakeTextGame(rig);
    // Both at once: the effect command waits in the queue while the sound dialog is open.
    rig.Play({MenuLine(kMenuSoundDialog, 500), MenuLine(kMenuEffectsOff, 500),
              MenuLine(kMenuEffectsOff, 800)},
             1200);
    EXPECT_EQ(rig.Events("menu"), (std::vector<std::string>{"108", "107"}));
    EXPECT_EQ(rig.engine().settings.effectsOff, 1) << "only the later one was carried out";
}

TEST(MenuModel, ModesAndTheBacklogGreyTheirItems) {
    MenuModel m;
    m.SetFonts({"A", "B"});
    const std::vector<int> greyedByModes = {kMenuSkipToChoice, kMenuReturnToTitle, kMenuBacklog,
                                            kMenuFirstFont, kMenuFirstFont + 1};
    auto greyed = [&] {
        std::vector<int> out;
        for (int id : {kMenuSkipToChoice, kMenuReturnToTitle, kMenuBacklog, kMenuFirstFont,
                       kMenuFirstFont + 1, kMenuEffectsOff, kMenuQuit, kMenuFullScreen})
            if (m.IsGreyed(id)) out.push_back(id);
        return out;
    };
    EXPECT_TRUE(greyed().empty());
    // Before a program mode runs, and after.
    m.EnableMenus(false);
    EXPECT_EQ(greyed(), greyedByModes);
    EXPECT_TRUE(m.MenusDisabled());
    m.EnableMenus(true);
    EXPECT_TRUE(greyed().empty());
    // The backlog keeps 113 grey through a mode's end.
    m.KeepTitleGrey(true);
    m.EnableMenus(false);
    m.EnableMenus(true);
    EXPECT_EQ(greyed(), std::vector<int>{kMenuReturnToTitle});
    m.KeepTitleGrey(false);
    EXPECT_TRUE(greyed().empty());
    // A greyed item cannot be clicked, nor one in a greyed submenu.
    const int before = m.Revision();
    m.EnableMenus(false);
    EXPECT_NE(m.Revision(), before);
    EXPECT_EQ(platform::FindEnabledItem(m.Bar(), kMenuBacklog), nullptr);
    EXPECT_NE(platform::FindEnabledItem(m.Bar(), kMenuEffectsOff), nullptr);
}

TEST(MenuModel, TheFontSubmenuListsAtMost1023FacesWithIdsOfTheirOwn) {
    std::vector<std::string> installed;
    for (int i = 0; i < 1030; ++i)
        installed.push_back((i % 400 == 0 ? "@Face" : "Face") + std::to_string(i));
    MenuModel m;
    m.SetFonts(installed);
    ASSERT_EQ(m.Fonts().size(), 1023u);
    for (const std::string& f : m.Fonts()) EXPECT_NE(f[0], '@') << f;
    EXPECT_EQ(m.Fonts().front(), "Face1");
    // Every other command lies outside the fonts' range, and every font item is in it.
    std::vector<int> others, fonts;
    auto walk = [&](auto& self, const std::vector<platform::MenuEntry>& entries) -> void {
        for (const platform::MenuEntry& e : entries) {
            if (e.kind == platform::MenuEntry::Kind::Item)
                (IsFontItem(e.id) ? fonts : others).push_back(e.id);
            self(self, e.children);
        }
    };
    walk(walk, m.Bar());
    EXPECT_EQ(fonts.size(), 1023u);
    EXPECT_EQ(fonts.back(), kMenuFirstFont + 1022);
    EXPECT_EQ(others.size(), 20u);
    EXPECT_NE(std::find(others.begin(), others.end(), kMenuFullScreenDialog), others.end());
    for (int id : others) EXPECT_FALSE(IsFontItem(id)) << id;
    EXPECT_EQ(m.FontItem("Face5"), kMenuFirstFont + 4);
}

TEST(MenuCommands, AFontItemMakesTheTextFontOfThatFaceAndTheSettingsKeepIt) {
    EngineRig rig;
    MakeTextGame(rig);
    ASSERT_TRUE(rig.Start({MenuLine(kMenuFirstFont + 1, 500)}, 800));
    Engine& e = rig.engine();
    e.menu.SetFonts({Sjis("IPAゴシック"), Sjis("IPA明朝")});
    rig.Run();
    EXPECT_EQ(e.text.State().faceName, Sjis("IPA明朝"));
    EXPECT_EQ(e.rasteriser->FamilyName(e.screenFont.face).rfind("IPAMincho", 0), 0u);
    EXPECT_TRUE(e.menu.IsChecked(kMenuFirstFont + 1));
    EXPECT_FALSE(e.menu.IsChecked(kMenuFirstFont));
    EXPECT_EQ(e.settings.faceName, Sjis("IPA明朝"));
}

}  // namespace
