// The picture loader: lookup order over loose files and the archive, packed files, and the
// messages of a missing or bad picture (the object keeps its previous picture).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "graphics/picture_loader.h"
#include "graphics/picture_writer.h"
#include "qortool/aos_writer.h"
#include "qortool/huff_packer.h"
#include "support.h"
#include "test_support.h"

namespace qor {
namespace {

// A 1x1 kind-24 picture whose blue byte tells which file it came from.
std::vector<uint8_t> Tagged(uint8_t tag) {
    // Alpha must be 255, since kind 24 refuses transparency. The stored order is blue, green, red,
    // so the tag lands in pixels[0] after decoding. Tag 0 is kept for "not found" in the lookup
    // table.
    return EncodePicture(24, RgbaImage{1, 1, {0xFF000000u | tag}}).file;
}

// Parent directories are created first because grp/ does not exist in a new temporary directory.
// The stream is a temporary, closed at the end of the statement, so the file is complete before an
// archive is opened or a picture loaded.
void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A throwaway game directory with a loader over it. Members are destroyed in reverse order: the
// loader goes before the platform and resources it was built from, and the directory goes last.
struct Game {
    qortest::TempDir dir;
    test::TestPlatform platform;
    ResourceState res;
    std::unique_ptr<PictureLoader> loader;

    // Loose files go under grp/, archived ones into a single GRP.AOS at the root. With nothing
    // archived no GRP.AOS is written, so those cases run on loose files alone.
    Game(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& loose,
         const std::vector<qortool::AosInput>& archived) {
        for (const auto& [name, bytes] : loose) Write(dir / ("grp/" + name), bytes);
        if (!archived.empty()) {
            std::vector<uint8_t> aos;
            std::string error;
            // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
            // gtest does not allow that in a constructor.
            EXPECT_TRUE(qortool::BuildAos(archived, "GRP.AOS", aos, error)) << error;
            Write(dir / "GRP.AOS", aos);
        }
        // Must follow the writing of GRP.AOS, and Load reads res.pictures, which is set up by
        // then.
        res.OpenArchives(dir.str() + "/");
        loader = std::make_unique<PictureLoader>(platform, res, dir.str() + "/");
    }
    int Load(Picture& p, std::string_view name, int mode = 0, int mono = 0) {
        return loader->LoadPicture(p, name, res.pictures, mode, mono, 1);
    }
};

// The result is dereferenced directly, so the input has to be something HuffPack accepts.
std::vector<uint8_t> Packed(const std::vector<uint8_t>& plain) {
    return *qortool::HuffPack(plain);
}

// Every candidate file in a case has its own tag, so the blue byte of the loaded pixel proves
// which one won. "BG.DAT" is requested as "bg", which also checks that loose names match in any
// letter case.
TEST(PictureLoader, LookupOrder) {
    const struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> loose;
        std::vector<qortool::AosInput> archived;
        const char* name;
        int expectTag;  // 0: not found
    } cases[] = {
        {"loose .abm first",
         {{"bg.abm", Tagged(1)}, {"bg.bmp", Tagged(2)}, {"bg.dat", Packed(Tagged(3))}},
         {{"bg.abm", Tagged(4)}},
         "bg",
         1},
        {"then .bmp", {{"bg.bmp", Tagged(2)}, {"bg.dat", Packed(Tagged(3))}}, {}, "bg", 2},
        {"a loose packed .dat before the archive",
         {{"BG.DAT", Packed(Tagged(3))}},
         {{"bg.abm", Tagged(4)}},
         "bg",
         3},
        {"archive .abm before .dat",
         {},
         {{"bg.abm", Tagged(4)}, {"bg.dat", Packed(Tagged(5))}},
         "bg",
         4},
        {"archive .bmp", {}, {{"bg.bmp", Tagged(6)}, {"bg.dat", Packed(Tagged(5))}}, "bg", 6},
        {"archive packed .dat", {}, {{"bg.dat", Packed(Tagged(5))}}, "bg", 5},
        {"a period: only that name",
         {{"bg.abm", Tagged(1)}, {"bg.msk", Tagged(7)}},
         {},
         "bg.msk",
         7},
        {"a period finds no extension", {{"bg.abm", Tagged(1)}}, {}, "bg.x", 0},
        {"a period in the archive", {}, {{"m.msk", Tagged(8)}}, "m.msk", 8},
        {"nothing", {}, {{"other.abm", Tagged(4)}}, "bg", 0},
    };
    for (const Case& c : cases) {
        Game g(c.loose, c.archived);
        Picture p;
        const int ok = g.Load(p, c.name);
        // A failed lookup returns 0 and shows exactly one box, which quotes the name as requested
        // and not a path.
        if (!c.expectTag) {
            EXPECT_EQ(ok, 0) << c.what;
            ASSERT_EQ(g.platform.boxesRec->shown.size(), 1u) << c.what;
            EXPECT_EQ(g.platform.boxesRec->shown[0],
                      std::string("ファイルオープンエラー|不正なグラフィック指定：") + c.name);
            continue;
        }
        ASSERT_EQ(ok, 1) << c.what;
        EXPECT_TRUE(g.platform.boxesRec->shown.empty()) << c.what;
        EXPECT_EQ(p.pixels[0], c.expectTag) << c.what;
        // The picture remembers the requested name, without the extension that was found.
        EXPECT_EQ(p.name, c.name);
    }
}

TEST(PictureLoader, BadPicturesKeepThePreviousOne) {
    std::vector<uint8_t> truncated =
        EncodePicture(32, RgbaImage{4, 4, std::vector<uint32_t>(16, 0xFF112233)}).file;
    // The stream now stops before all 16 pixels are filled, so decoding fails after the file was
    // found and read.
    truncated.resize(truncated.size() - 3);
    Game g({{"ok.abm", Tagged(9)},
            {"bad.abm", truncated},
            {"broken.dat", {1, 2, 3}},
            {"wipe.msk", Tagged(1)}},
           {});
    Picture p;
    ASSERT_EQ(g.Load(p, "ok"), 1);
    // A file that is found but not usable gives a read error with its full path; a name that leads
    // to no file gives an open error with the name as asked. wipe.msk is a valid kind 24 picture,
    // refused only because mask mode takes kind 8.
    const struct Case {
        const char* name;
        int mode;
        std::string message;
    } cases[] = {
        {"bad", 0, "ファイルリードエラー|不正なグラフィック指定：" + g.dir.str() + "/grp/bad.abm"},
        {"broken", 0,
         "ファイルリードエラー|不正なグラフィック指定：" + g.dir.str() + "/grp/broken.dat"},
        {"wipe.msk", kLoadModeMask,
         "ファイルリードエラー|不正なグラフィック指定：" + g.dir.str() + "/grp/wipe.msk"},
        {"a_name_of_twenty_byt", 0,
         "ファイルオープンエラー|不正なグラフィック指定：a_name_of_twenty_byt"},
        {"../ok", 0, "ファイルオープンエラー|不正なグラフィック指定：../ok"},
    };
    for (const Case& c : cases) {
        // Boxes pile up in the recorder, so it is emptied to make the count below cover this case
        // alone.
        g.platform.boxesRec->shown.clear();
        EXPECT_EQ(g.Load(p, c.name, c.mode), 0) << c.name;
        ASSERT_EQ(g.platform.boxesRec->shown.size(), 1u) << c.name;
        EXPECT_EQ(g.platform.boxesRec->shown[0], c.message);
        // Name and pixel still come from "ok", so a failed load must not touch the object before
        // decoding has succeeded.
        EXPECT_EQ(p.name, "ok");
        EXPECT_EQ(p.pixels[0], 9);
    }
}

TEST(PictureLoader, MonoIsAppliedOnlyWhenAskedAndOn) {
    Game g({{"c.abm", EncodePicture(24, RgbaImage{1, 1, {0xFF102030u}}).file}}, {});
    Picture p;
    // Mode 4 inverts, so blue 0x30 (48) becomes 207. It takes both the load's mono argument and a
    // mode that is not -1; either one missing leaves 48.
    g.loader->monoMode = 4;
    ASSERT_EQ(g.Load(p, "c", 0, 0), 1);
    EXPECT_EQ(p.pixels[0], 0x30);
    ASSERT_EQ(g.Load(p, "c", 0, 1), 1);
    EXPECT_EQ(p.pixels[0], 255 - 0x30);
    g.loader->monoMode = -1;
    ASSERT_EQ(g.Load(p, "c", 0, 1), 1);
    EXPECT_EQ(p.pixels[0], 0x30);
}

// Whole files come back as raw bytes under their exact name, extension included. The contents here
// are no valid pictures, which shows that nothing is decoded, and a missing file gives an empty
// result.
TEST(PictureLoader, WholeFileLooseThenArchive) {
    Game g({{"namewnd1.abm", {1, 2, 3}}}, {{"cell.abm", {4, 5}}});
    EXPECT_EQ(g.loader->LoadWholeFile("namewnd1.abm"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(g.loader->LoadWholeFile("cell.abm"), (std::vector<uint8_t>{4, 5}));
    EXPECT_FALSE(g.loader->LoadWholeFile("none.abm"));
}

}  // namespace
}  // namespace qor
