// The save slots on disk: each slot's save file and thumbnail file in the save folder, reading
// them, and writing a slot's pair so that a failure leaves the old pair whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"

namespace qor {

// Slots 0 to 99 are the save screen's; slot 100 is the quick slot.
inline constexpr int kSaveSlots = 100, kQuickSaveSlot = 100;
// The save screen's thumbnails: raw pixels of 4 bytes, no header.
inline constexpr int kThumbnailWidth = 400, kThumbnailHeight = 300;
// Larger than any state a game saves; a larger file is not read.
inline constexpr size_t kMaxSaveFileBytes = 16u << 20;

struct SaveSlotFiles {
    std::string save, thumbnail;  // relative to the game folder, as "save/file01.dat"
};

// Slot n < 99 is file number n + 1, slot 99 file 00 and the quick slot file 101; nothing outside
// 0 to 100.
std::optional<SaveSlotFiles> SaveSlotFileNames(int slot);

// The slot's save file, when it exists and can be read.
std::optional<std::vector<uint8_t>> ReadSaveSlot(const std::string& gameDir, int slot);
// The first width x height x 4 bytes of the slot's thumbnail file; nothing when the file is
// missing or shorter.
std::optional<std::vector<uint8_t>> ReadSlotThumbnail(const std::string& gameDir, int slot,
                                                      int width, int height);

// Writes the slot's save file and, when `thumbnail` is not empty, its thumbnail file, as one
// change: on failure (false) both old files are as they were. Without a thumbnail the old
// thumbnail file is left alone. `failAt` lets a test make one step of the pair's write fail.
bool WriteSaveSlot(const std::string& gameDir, int slot, std::span<const uint8_t> save,
                   std::span<const uint8_t> thumbnail,
                   platform::PairWriteStep failAt = platform::PairWriteStep::None);

}  // namespace qor
