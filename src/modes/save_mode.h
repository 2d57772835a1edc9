// CSaveMode: the save screen and the load screen, ten pages of ten save slots with their dates,
// comments and thumbnails, the yes/no panel that saves or loads a slot, and the comment box.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input/child_edit_wnd.h"
#include "modes/edit_box_view.h"
#include "modes/prog_mode.h"
#include "modes/save_slot_rows.h"

namespace qor {

// What the save and load screens need of the engine: the saved games themselves.
class ISaveModeHost {
  public:
    virtual ~ISaveModeHost() = default;
    // Saves the running game into `slot` with the comment and the 400x300 thumbnail; false
    // after the failure was shown.
    virtual bool SaveGame(int slot, std::string_view commentSjis,
                          std::span<const uint32_t> thumbnail) = 0;
    // Loads the game of `slot` without asking first; false after the failure was shown.
    virtual bool LoadGame(int slot) = 0;
    // The running game's memo text, the comment a new save is offered.
    virtual std::string MemoText() = 0;
};

enum class SaveScreenKind { Save, Load };

// The elements of the screen, as the item under the pointer.
namespace save_item {
inline constexpr int kFirstRow = 0, kFirstPage = 10, kBack = 20, kQuick = 23, kNone = 255;
inline constexpr int kYes = 1, kNo = 2;
}  // namespace save_item

inline constexpr int kSaveRows = 10, kSavePages = 10;
// The longest comment a save file holds.
inline constexpr size_t kMaxCommentBytes = 31;

// Where the pointer goes for a key: the element the key leads to from `item`.
enum class SaveKey { Up, Down, Left, Right };
int SaveScreenTarget(int item, SaveKey key, int page, bool loadScreen);
// An element's rectangle on the screen, or an empty one.
Rect SaveScreenElement(int item);

class CSaveMode final : public IProgMode {
  public:
    CSaveMode(const ModeLinks& links, ISaveModeHost& host);

    // Runs the screen to its end: 0 when the player leaves it without a save or load that
    // succeeded, the slot + 1 after the last such save or the load (101 for the quick slot), -1
    // when the screen could not be made.
    int RunScreen(SaveScreenKind kind);
    // The quick save, with no screen: the front screen's thumbnail and no comment into the quick
    // slot; 101 when it was saved, else 0.
    int QuickSave();

    std::string_view Name() const override {
        return m_kind == SaveScreenKind::Save ? "save" : "load";
    }
    intptr_t HandleMessage(const platform::Message& m) override;

    // What the screen shows, for tests.
    int Page() const { return m_page; }
    int NewestSlot() const { return m_newest; }
    const SaveRow& Row(int row) const { return m_rows[row]; }
    const CChildEditWnd& CommentBox() const { return m_box; }

  protected:
    void Init() override;
    void Frame() override;
    void OnDecide() override;
    void OnCancel() override;
    void OnUp() override { MoveByKey(SaveKey::Up, key::kUp); }
    void OnDown() override { MoveByKey(SaveKey::Down, key::kDown); }
    void OnLeft() override { MoveByKey(SaveKey::Left, key::kLeft); }
    void OnRight() override { MoveByKey(SaveKey::Right, key::kRight); }
    void OnCtrl() override {}

  private:
    bool MakeSurfaces();
    bool LoadPictures();
    bool IsLoad() const { return m_kind == SaveScreenKind::Load; }
    int SlotOf(int item) const;
    void ReadPage();
    int HitTest(Point p) const;
    void MoveByKey(SaveKey key, uint32_t logicalKey);
    void WarpTo(Rect r);

    // Drawing into the mode's picture, and showing it.
    void DrawAll();
    void DrawElement(int item, int look);   // 0 normal, 1 under the pointer, 2 pressed
    void PaintElement(int item, int look);  // drawn, not yet shown
    void DrawPreview(int slot);             // -1: the background
    void DrawPanel();
    void DrawYesNo(int item, int look);
    void DrawCommentBox();

    // The yes/no panel for a slot; true when its save or load succeeded.
    bool Confirm(int slot);
    void ConfirmFrame(int slot, int& result);
    bool DoYes(int slot);
    void FillCommentBox(int slot);
    void TakeFocusKeys();

    ISaveModeHost& m_host;
    SaveScreenKind m_kind = SaveScreenKind::Save;
    CBuffer m_back, m_chip, m_yesNo, m_capture, m_backup;
    std::vector<uint32_t> m_entryThumbnail;  // the game screen at entry, made small
    int m_page = 0;
    int m_item = save_item::kNone;
    int m_newest = -1;
    int m_yesNoItem = save_item::kNone;
    std::array<SaveRow, kSaveRows> m_rows;
    SaveRow m_quickRow;
    CChildEditWnd m_box;
    EditBoxView m_boxView;
    bool m_commentConfirmed = false;
    bool m_tabHeld = false, m_clickHeld = false;
    bool m_caretShown = false;
    uint32_t m_caretSince = 0;
};

}  // namespace qor
