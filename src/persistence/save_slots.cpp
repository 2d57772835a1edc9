// The save slots' file names, reads and paired writes.
#include "persistence/save_slots.h"

#include <cstdio>

namespace qor {

namespace {

// The reads and the write below all get their paths here, so a slot outside the range ends as
// nullopt before a file is touched.
std::optional<SaveSlotFiles> SlotPaths(const std::string& gameDir, int slot) {
    auto names = SaveSlotFileNames(slot);
    if (!names) return std::nullopt;
    return SaveSlotFiles{platform::GamePath(gameDir, names->save),
                         platform::GamePath(gameDir, names->thumbnail)};
}

}  // namespace

std::optional<SaveSlotFiles> SaveSlotFileNames(int slot) {
    if (slot < 0 || slot > kQuickSaveSlot) return std::nullopt;
    // Slot 0 gives 1 and "save/file01.dat", slot 99 gives 0 and "save/file00.dat". The quick
    // slot's 101 prints in full, because %02d sets only a minimum width.
    const int number = slot == kQuickSaveSlot ? 101 : slot == kSaveSlots - 1 ? 0 : slot + 1;
    char save[32], thumbnail[32];
    std::snprintf(save, sizeof save, "save/file%02d.dat", number);
    std::snprintf(thumbnail, sizeof thumbnail, "save/file%02dc.dat", number);
    return SaveSlotFiles{save, thumbnail};
}

std::optional<std::vector<uint8_t>> ReadSaveSlot(const std::string& gameDir, int slot) {
    const auto paths = SlotPaths(gameDir, slot);
    if (!paths) return std::nullopt;
    return platform::ReadWholeFile(paths->save, kMaxSaveFileBytes);
}

std::optional<std::vector<uint8_t>> ReadSlotThumbnail(const std::string& gameDir, int slot,
                                                      int width, int height) {
    const auto paths = SlotPaths(gameDir, slot);
    if (!paths || width <= 0 || height <= 0) return std::nullopt;
    // Widening before multiplying keeps the product out of int overflow; 400 x 300 gives 480000
    // bytes.
    const uint64_t size = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
    const auto file = platform::RandomAccessFile::Open(paths->thumbnail);
    // Checked before the buffer is allocated, so its size never exceeds that of the file.
    if (!file || file->Size() < size) return std::nullopt;
    std::vector<uint8_t> pixels(size);
    // A short read drops the whole result, so callers never get a partly filled image.
    if (file->ReadAt(0, pixels.data(), pixels.size()) != pixels.size()) return std::nullopt;
    return pixels;
}

bool WriteSaveSlot(const std::string& gameDir, int slot, std::span<const uint8_t> save,
                   std::span<const uint8_t> thumbnail, platform::PairWriteStep failAt) {
    const auto paths = SlotPaths(gameDir, slot);
    if (!paths) return false;
    // With no thumbnail there is no pair to keep in step, and failAt has no effect.
    if (thumbnail.empty()) return platform::WriteFileAtomic(paths->save, save);
    return platform::WriteFilePairAtomic(paths->save, save, paths->thumbnail, thumbnail, failAt);
}

}  // namespace qor
