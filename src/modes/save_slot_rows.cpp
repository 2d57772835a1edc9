// Reading the save slots' rows and thumbnails, and making a thumbnail.
#include "modes/save_slot_rows.h"

#include <cstdio>
#include <cstring>

#include "graphics/blit.h"
#include "persistence/save_file.h"
#include "persistence/save_slots.h"
#include "platform/files.h"

namespace qor {

// Turns slot numbers into what the save and load screens show and goes back to the files on each
// call, keeping nothing in between, so a caller has to read again after a save. ReadSaveRow joins
// the label with the file's time and the texts of its header, while NewestSlot compares file times
// alone and decodes nothing. Thumbnails travel two ways: ReadThumbnail copies stored pixels into
// the caller's buffer, and MakeThumbnail shrinks a live screen into pixels for a new save.
std::string SlotLabel(int slot) {
    if (slot == kQuickSaveSlot) return "QSave:";
    char label[16];
    std::snprintf(label, sizeof label, "No.%02d", slot == kSaveSlots - 1 ? 0 : slot + 1);
    return label;
}

namespace {

// Empty both for a slot that has no file names and for a file whose time cannot be had.
std::optional<int64_t> SlotFileTime(const std::string& gameDir, int slot) {
    const auto names = SaveSlotFileNames(slot);
    if (!names) return std::nullopt;
    return platform::FileModifiedTime(platform::GamePath(gameDir, names->save));
}

}  // namespace

SaveRow ReadSaveRow(const std::string& gameDir, int slot) {
    SaveRow row;
    const std::string label = SlotLabel(slot);
    const auto bytes = ReadSaveSlot(gameDir, slot);
    const auto time = bytes ? SlotFileTime(gameDir, slot) : std::nullopt;
    // A row counts as existing only with both contents and time; otherwise memo and comment stay
    // empty.
    if (!bytes || !time) {
        row.dateLine = label + " ----/--/-- --:--";
        return row;
    }
    const platform::LocalDateTime t = platform::ToLocalDateTime(*time);
    char date[64];
    std::snprintf(date, sizeof date, "%s %04d/%02d/%02d %02d:%02d", label.c_str(), t.year, t.month,
                  t.day, t.hour, t.minute);
    row.dateLine = date;
    row.exists = true;
    // A damaged file still shows what its header holds whole.
    const SaveReadResult read = DecodeSaveFile(*bytes);
    // An error in a later section means that the header was decoded before it.
    if (read.ok() || read.error->section != SaveSection::Header) {
        row.memo = read.save.header.memo;
        row.comment = read.save.header.comment;
    }
    return row;
}

int NewestSlot(const std::string& gameDir) {
    int newest = -1;
    int64_t newestTime = 0;
    for (int slot = 0; slot < kSaveSlots; ++slot) {
        const auto time = SlotFileTime(gameDir, slot);
        // The first file found is taken whatever its time, so the starting 0 never competes.
        if (time && (newest < 0 || *time > newestTime)) {
            newest = slot;
            newestTime = *time;
        }
    }
    return newest;
}

bool ReadThumbnail(const std::string& gameDir, int slot, const CBuffer& capture) {
    // The copy below writes 400 * 4 = 1600 bytes into each of 300 lines, so any other size is
    // refused.
    if (capture.Width() != kThumbnailWidth || capture.Height() != kThumbnailHeight) return false;
    const auto pixels = ReadSlotThumbnail(gameDir, slot, kThumbnailWidth, kThumbnailHeight);
    if (!pixels) return false;
    const size_t row = static_cast<size_t>(kThumbnailWidth) * 4;
    for (int y = 0; y < kThumbnailHeight; ++y)
        std::memcpy(capture.Row(y), pixels->data() + y * row, row);
    return true;
}

std::vector<uint32_t> MakeThumbnail(const CBuffer& screen) {
    std::vector<uint32_t> pixels(static_cast<size_t>(kThumbnailWidth) * kThumbnailHeight);
    // The view writes straight into the vector's memory, so the vector must not be resized while
    // it is in use.
    const CBuffer view = CBuffer::View(reinterpret_cast<uint8_t*>(pixels.data()), kThumbnailWidth,
                                       kThumbnailHeight, kThumbnailWidth * 4, nullptr);
    ZoomDraw(view, 0, 0, kThumbnailWidth, kThumbnailHeight, screen, 0, 0, screen.Width(),
             screen.Height(), /*average=*/true, /*blend=*/false);
    return pixels;
}

}  // namespace qor
