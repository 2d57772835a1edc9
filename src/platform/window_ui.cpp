// Lookups in the menu bar's and the dialogs' descriptions.
#include "platform/window_ui.h"

namespace qor::platform {

namespace {

// Searches depth first and returns the first match. A greyed submenu is skipped before its
// children are looked at, so nothing beneath it is found. The pointer lasts only while the menu's
// vectors stay unchanged.
const MenuEntry* FindIn(const std::vector<MenuEntry>& entries, int id) {
    for (const MenuEntry& e : entries) {
        if (e.greyed || e.kind == MenuEntry::Kind::Separator) continue;
        if (e.kind == MenuEntry::Kind::Item && e.id == id) return &e;
        if (e.kind == MenuEntry::Kind::Submenu)
            if (const MenuEntry* found = FindIn(e.children, id)) return found;
    }
    return nullptr;
}

}  // namespace

const MenuEntry* FindEnabledItem(const MenuBar& bar, int id) {
    return FindIn(bar, id);
}

// Text lines are passed over even when their id matches; disabled controls are still returned.
DialogControl* Dialog::Find(int id) {
    for (DialogControl& c : controls)
        if (c.id == id && c.kind != DialogControl::Kind::Text) return &c;
    return nullptr;
}

}  // namespace qor::platform
