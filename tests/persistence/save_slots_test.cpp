// The save slots on disk: file names, thumbnails, and a slot's pair written whole or not at all.
#include "persistence/save_slots.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

using namespace qor;
using platform::PairWriteStep;

// Checks slot names, thumbnail reads and paired writes, the last two against real files. Each disk
// test makes a fresh folder with a save folder in it, writes there through WriteSaveSlot or
// directly with WriteFile, then compares the bytes read back. Filled makes data that shows its
// seed and position, so mixed or shifted contents fail the comparison. The last test makes the
// write fail at four steps and expects the earlier state back, down to the list of files.
TEST(SaveSlots, FileNames) {
    // The number in the name is slot + 1 in two digits, with 100 cut to 00: slot 98 gives 99 and
    // slot 99 gives 00. Slot 100 leaves the pattern and gives 101.
    const struct {
        int slot;
        const char* save;
        const char* thumbnail;
    } cases[] = {
        {0, "save/file01.dat", "save/file01c.dat"},     {8, "save/file09.dat", "save/file09c.dat"},
        {98, "save/file99.dat", "save/file99c.dat"},    {99, "save/file00.dat", "save/file00c.dat"},
        {100, "save/file101.dat", "save/file101c.dat"},
    };
    for (const auto& c : cases) {
        const auto names = SaveSlotFileNames(c.slot);
        ASSERT_TRUE(names) << c.slot;
        EXPECT_EQ(names->save, c.save);
        EXPECT_EQ(names->thumbnail, c.thumbnail);
    }
    EXPECT_FALSE(SaveSlotFileNames(-1));
    EXPECT_FALSE(SaveSlotFileNames(101));
}

// Byte i is seed + 7 * i modulo 256, so Filled(10, 9) starts 9, 16, 23. As 7 is odd, no value
// repeats within 256 bytes, and two different seeds differ at every index.
std::vector<uint8_t> Filled(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

std::vector<uint8_t> Contents(const std::string& path) {
    const std::string s = qortest::ReadFile(path);
    return {s.begin(), s.end()};
}

std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // The directory iterator promises no order. Once sorted, file01.dat comes before file01c.dat,
    // because a dot is less than a c.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SaveSlots, ThumbnailIsItsFirstPixelsOrNothing) {
    qortest::TempDir dir;
    std::filesystem::create_directories(dir / "save");
    const size_t size = kThumbnailWidth * kThumbnailHeight * 4;
    EXPECT_FALSE(ReadSlotThumbnail(dir.str(), 0, kThumbnailWidth, kThumbnailHeight));
    const std::vector<uint8_t> longer = Filled(size + 10, 1);
    qortest::WriteFile(dir / "save/file01c.dat", std::string(longer.begin(), longer.end()));
    const auto read = ReadSlotThumbnail(dir.str(), 0, kThumbnailWidth, kThumbnailHeight);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, std::vector<uint8_t>(longer.begin(), longer.begin() + size));
    // One byte short of a whole picture is refused, while the 10 spare bytes above were ignored.
    qortest::WriteFile(dir / "save/file01c.dat", std::string(size - 1, 'x'));
    EXPECT_FALSE(ReadSlotThumbnail(dir.str(), 0, kThumbnailWidth, kThumbnailHeight));
    // 2^30 by 2^30 pixels of 4 bytes make 2^62 bytes. A size worked out modulo 2^32 would come to
    // 0 and let this short file pass.
    EXPECT_FALSE(ReadSlotThumbnail(dir.str(), 0, 1 << 30, 1 << 30));
}

TEST(SaveSlots, WritesThePairAndReadsItBack) {
    qortest::TempDir dir;
    std::filesystem::create_directories(dir / "save");
    const std::vector<uint8_t> save = Filled(1000, 3), thumb = Filled(400 * 300 * 4, 5);
    ASSERT_TRUE(WriteSaveSlot(dir.str(), kQuickSaveSlot, save, thumb));
    EXPECT_EQ(ReadSaveSlot(dir.str(), kQuickSaveSlot), save);
    EXPECT_EQ(ReadSlotThumbnail(dir.str(), kQuickSaveSlot, 400, 300), thumb);
    // The exact list also shows that no working file stays behind.
    EXPECT_EQ(FilesIn(dir / "save"), (std::vector<std::string>{"file101.dat", "file101c.dat"}));
    // Without a thumbnail only the save file changes.
    const std::vector<uint8_t> again = Filled(10, 9);
    ASSERT_TRUE(WriteSaveSlot(dir.str(), kQuickSaveSlot, again, {}));
    EXPECT_EQ(ReadSaveSlot(dir.str(), kQuickSaveSlot), again);
    EXPECT_EQ(Contents(dir / "save/file101c.dat"), thumb);
    EXPECT_FALSE(ReadSaveSlot(dir.str(), 5));
}

TEST(SaveSlots, AFailedWriteLeavesTheOldPairWhole) {
    const std::vector<uint8_t> oldSave = Filled(500, 1), oldThumb = Filled(64, 2);
    const std::vector<uint8_t> newSave = Filled(700, 3), newThumb = Filled(80, 4);
    for (const PairWriteStep step : {PairWriteStep::WriteFirst, PairWriteStep::WriteSecond,
                                     PairWriteStep::RenameFirst, PairWriteStep::RenameSecond}) {
        SCOPED_TRACE(static_cast<int>(step));
        // Each step needs its own folder, because the first check expects a slot that was never
        // written.
        qortest::TempDir dir;
        std::filesystem::create_directories(dir / "save");
        // A slot that held nothing holds nothing after the failure.
        EXPECT_FALSE(WriteSaveSlot(dir.str(), 0, newSave, newThumb, step));
        EXPECT_TRUE(FilesIn(dir / "save").empty());

        ASSERT_TRUE(WriteSaveSlot(dir.str(), 0, oldSave, oldThumb));
        // Old and new data differ in both length and seed, so a pair with one new half cannot
        // pass.
        EXPECT_FALSE(WriteSaveSlot(dir.str(), 0, newSave, newThumb, step));
        EXPECT_EQ(Contents(dir / "save/file01.dat"), oldSave);
        EXPECT_EQ(Contents(dir / "save/file01c.dat"), oldThumb);
        EXPECT_EQ(FilesIn(dir / "save"), (std::vector<std::string>{"file01.dat", "file01c.dat"}));
    }
    // A real failure: the thumbnail's name is taken by a folder, so its rename fails after the
    // save file's.
    qortest::TempDir dir;
    std::filesystem::create_directories(dir / "save/file02c.dat");
    qortest::WriteFile(dir / "save/file02.dat", std::string(oldSave.begin(), oldSave.end()));
    EXPECT_FALSE(WriteSaveSlot(dir.str(), 1, newSave, newThumb));
    EXPECT_EQ(Contents(dir / "save/file02.dat"), oldSave);
    EXPECT_EQ(FilesIn(dir / "save"), (std::vector<std::string>{"file02.dat", "file02c.dat"}));
}

}  // namespace
