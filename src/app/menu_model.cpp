// The menu bar's items in their order, and their checks and greying.
#include "app/menu_model.h"

#include "platform/text_codec.h"

namespace qor {

namespace {

using platform::MenuEntry;

// Keeps the checked and greyed item ids and the font list, and builds the whole menu bar from them
// on request. The state is keyed by id, apart from the entries, so Bar can make a fresh tree each
// time and mark it in one last walk. Changes raise m_revision, which lets a caller tell whether a
// bar it took earlier is out of date.
MenuEntry Item(int id, const char* utf8, bool radio = false) {
    MenuEntry e;
    e.id = id;
    e.labelSjis = Sjis(utf8);
    e.radio = radio;
    return e;
}
MenuEntry Separator() {
    MenuEntry e;
    e.kind = MenuEntry::Kind::Separator;
    return e;
}
MenuEntry Submenu(const char* utf8, std::vector<MenuEntry> children) {
    MenuEntry e;
    e.kind = MenuEntry::Kind::Submenu;
    e.labelSjis = Sjis(utf8);
    e.children = std::move(children);
    return e;
}

}  // namespace

std::vector<std::string> MenuFonts(const std::vector<std::string>& installed) {
    std::vector<std::string> listed;
    for (const std::string& name : installed) {
        // The cap counts listed faces only; empty names and '@' names, the vertical-writing
        // variants, use up no place.
        if (listed.size() == kMaxMenuFonts) break;
        if (!name.empty() && name[0] != '@') listed.push_back(name);
    }
    return listed;
}

void MenuModel::Check(int id, bool on) {
    // The revision moves only on a real change: checking an unchecked item twice raises it once.
    if (on ? m_checked.insert(id).second : m_checked.erase(id) != 0) ++m_revision;
}

void MenuModel::Grey(int id, bool on) {
    if (on ? m_greyed.insert(id).second : m_greyed.erase(id) != 0) ++m_revision;
}

void MenuModel::CheckRadio(int first, int last, int id) {
    for (int i = first; i <= last; ++i) Check(i, i == id);
}

void MenuModel::EnableMenus(bool enable) {
    // Remembered so that KeepTitleGrey(false) does not free the title item while the menus are
    // disabled.
    m_menusDisabled = !enable;
    for (int id : {kMenuSkipToChoice, kMenuReturnToTitle, kMenuBacklog}) Grey(id, !enable);
    for (size_t i = 0; i < m_fonts.size(); ++i) Grey(kMenuFirstFont + static_cast<int>(i), !enable);
    // Has to follow the loop, which has just freed the title item when enable is true.
    if (m_keepTitleGrey) Grey(kMenuReturnToTitle, true);
}

void MenuModel::KeepTitleGrey(bool keep) {
    m_keepTitleGrey = keep;
    Grey(kMenuReturnToTitle, keep || m_menusDisabled);
}

void MenuModel::SetFonts(std::vector<std::string> faces) {
    m_fonts = MenuFonts(faces);
    ++m_revision;
}

int MenuModel::FontItem(const std::string& face) const {
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == face) return kMenuFirstFont + static_cast<int>(i);
    // 0 stands for a face that is not in the menu, so the result needs a test before use as an id.
    return 0;
}

platform::MenuBar MenuModel::Bar() const {
    std::vector<MenuEntry> text;
    // The order is that of the speed levels: label i belongs to TextSpeedItem(i).
    const char* speeds[] = {"遅い", "普通", "速い", "瞬間", "ページ単位"};
    for (int i = 0; i < 5; ++i) text.push_back(Item(TextSpeedItem(i), speeds[i], true));
    text.push_back(Separator());
    text.push_back(Item(kMenuAutoAdvanceDialog, "自動送り速度..."));
    std::vector<MenuEntry> fonts{Item(kMenuAntiAlias, "アンチエイリアスあり")};
    if (!m_fonts.empty()) fonts.push_back(Separator());
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        MenuEntry e = Item(kMenuFirstFont + static_cast<int>(i), "");
        // A face name goes in as it is, past the conversion Item makes for its label.
        e.labelSjis = m_fonts[i];
        fonts.push_back(e);
    }
    std::vector<MenuEntry> settings{
        Item(kMenuSoundDialog, "サウンド ..."),
        Submenu("テキスト", std::move(text)),
        Submenu("フォント", std::move(fonts)),
        Submenu("スキップ", {Item(kMenuSkipRead, "既読", true), Item(kMenuSkipAll, "未読", true)}),
        Item(kMenuFullScreenDialog, "フルスクリーン設定"),
    };
    std::vector<MenuEntry> system{
        Item(kMenuFullScreen, "フルスクリーン"),
        Separator(),
        Item(kMenuSkipToChoice, "選択肢までスキップ"),
        Item(kMenuEffectsOff, "エフェクトなし"),
        Item(kMenuAutoAdvance, "テキスト自動送り"),
        Item(kMenuBacklog, "バックログ"),
        Item(kMenuCursorMovement, "カーソル移動"),
        Separator(),
        Submenu("設定", std::move(settings)),
        Submenu("ヘルプ", {Item(kMenuAbout, "バージョン情報 ...")}),
        Separator(),
        Item(kMenuReturnToTitle, "タイトルに戻る"),
        Item(kMenuQuit, "ゲームの終了"),
    };
    platform::MenuBar bar{Submenu("システム", std::move(system))};
    // The state of every item as it stands.
    auto apply = [this](auto& self, std::vector<MenuEntry>& entries) -> void {
        for (MenuEntry& e : entries) {
            // Separators and submenus never take a mark, whatever id they hold.
            e.checked = IsChecked(e.id) && e.kind == MenuEntry::Kind::Item;
            e.greyed = e.kind == MenuEntry::Kind::Item && IsGreyed(e.id);
            self(self, e.children);
        }
    };
    apply(apply, bar);
    return bar;
}

}  // namespace qor
