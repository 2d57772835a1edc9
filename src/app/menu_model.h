// The menu bar's items, their command ids and their state (checks and greying), kept whether or
// not a menu bar is drawn, and the description of the bar handed to the platform.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/window_ui.h"
#include "script/states.h"

namespace qor {

// The commands of the menu bar (kMenuSkipToChoice, 106, lives with the advance modes).
inline constexpr int kMenuFullScreen = 300;
inline constexpr int kMenuEffectsOff = 107;
inline constexpr int kMenuSoundDialog = 108;
inline constexpr int kMenuAbout = 112;
inline constexpr int kMenuReturnToTitle = 113;
inline constexpr int kMenuQuit = 114;
inline constexpr int kMenuCursorMovement = 115;
inline constexpr int kMenuTextSpeedSlow = 32981;  // to 32985: text speeds 0 to 4
inline constexpr int kMenuSkipRead = 32986;
inline constexpr int kMenuSkipAll = 32987;
inline constexpr int kMenuBacklog = 32988;
inline constexpr int kMenuAutoAdvance = 32990;
inline constexpr int kMenuAutoAdvanceDialog = 32991;
inline constexpr int kMenuAntiAlias = 32992;
inline constexpr int kMenuFullScreenDialog = 33002;
// The fonts take ids of their own, far from every other command: font i is kMenuFirstFont + i.
inline constexpr int kMenuFirstFont = 40000;
inline constexpr int kMaxMenuFonts = 1023;

inline constexpr int TextSpeedItem(int speed) {
    return kMenuTextSpeedSlow + speed;
}
inline constexpr bool IsFontItem(int id) {
    return id >= kMenuFirstFont && id < kMenuFirstFont + kMaxMenuFonts;
}

// The face names the font submenu lists, from the installed ones: vertical faces (their names
// begin with '@') left out, at most kMaxMenuFonts.
std::vector<std::string> MenuFonts(const std::vector<std::string>& installedSjis);

class MenuModel {
  public:
    void Check(int id, bool on);
    void Grey(int id, bool on);
    // Checks `id` among the items first..last and clears the others.
    void CheckRadio(int first, int last, int id);
    bool IsChecked(int id) const { return m_checked.count(id) != 0; }
    bool IsGreyed(int id) const { return m_greyed.count(id) != 0; }

    // The items a running program mode must not reach (106, 113, 32988 and every font) greyed
    // or enabled again; while the backlog is shown, 113 stays grey.
    void EnableMenus(bool enable);
    bool MenusDisabled() const { return m_menusDisabled; }
    // The backlog is shown (113 grey) or left.
    void KeepTitleGrey(bool keep);
    bool TitleKeptGrey() const { return m_keepTitleGrey; }

    void SetFonts(std::vector<std::string> facesSjis);
    const std::vector<std::string>& Fonts() const { return m_fonts; }
    // The item of a face name, or 0 when it is not listed.
    int FontItem(const std::string& faceSjis) const;

    // The bar with every item, check and greying as they stand.
    platform::MenuBar Bar() const;
    // Changes with every change of the items' state, so the platform is told only then.
    int Revision() const { return m_revision; }

  private:
    std::set<int> m_checked, m_greyed;
    std::vector<std::string> m_fonts;
    bool m_menusDisabled = false;
    bool m_keepTitleGrey = false;
    int m_revision = 1;
};

}  // namespace qor
