// The state of the menu bar's items (checks and greying), kept whether or not a menu bar is drawn.
#pragma once

#include <set>

namespace qor {

struct MenuModel {
    std::set<int> checked;
    std::set<int> greyed;
    // While the backlog is shown the title item stays grey whatever else enables the items.
    bool keepTitleGrey = false;
    // Greyed for a modal step: 106, 113, 32988 and the font items.
    bool disabled = false;

    void Check(int id, bool on) {
        if (on)
            checked.insert(id);
        else
            checked.erase(id);
    }
    void Grey(int id, bool on) {
        if (on)
            greyed.insert(id);
        else
            greyed.erase(id);
    }
    bool IsChecked(int id) const { return checked.count(id) != 0; }
    bool IsGreyed(int id) const { return greyed.count(id) != 0; }
};

inline constexpr int kMenuBacklogItem = 113;
inline constexpr int kMenuOpenBacklog = 32988;

}  // namespace qor
