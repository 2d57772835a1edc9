// What the save screen shows of the save slots: each row's label, date line, memo and comment, the
// newest slot, the thumbnails, and the thumbnail of a new save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/buffer.h"

namespace qor {

struct SaveRow {
    std::string dateLine;  // "No.01 2024/05/06 07:08", or the label and "----/--/-- --:--"
    std::string memo, comment;
    bool exists = false;  // the slot's save file could be read
};

// "No.01" to "No.99" for slots 0 to 98, "No.00" for slot 99, "QSave:" for the quick slot.
std::string SlotLabel(int slot);
// The row of a slot: the date of its file's last write on the local calendar, the memo and the
// comment of its header as far as the file holds them whole.
SaveRow ReadSaveRow(const std::string& gameDir, int slot);
// The slot of 0 to 99 written last: a later slot counts only when its time is strictly later.
// -1 when there is no save file.
int NewestSlot(const std::string& gameDir);

// The slot's thumbnail into `capture` (400x300); false when it has none whole.
bool ReadThumbnail(const std::string& gameDir, int slot, const CBuffer& capture);
// The thumbnail of a new save: the screen reduced to 400x300 (from 800x600 by 2x2 averages).
std::vector<uint32_t> MakeThumbnail(const CBuffer& screen);

}  // namespace qor
