// The mode pictures: the loose file in grp first, then the archive's entry, then its packed
// ".dat" entry; a loose file that is empty ends the search; decoding keeps a run-length picture's
// alpha and makes the other kinds opaque; a screen whose picture is missing cannot run.
#include "modes/mode_picture.h"

#include "mode_rig.h"
#include "modes/save_mode.h"
#include "qortool/aos_writer.h"
#include "qortool/huff_packer.h"

namespace {

using namespace qortest;

std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(ModePicture, LooseFileThenEntryThenPackedEntry) {
    struct Case {
        const char* what;
        // These flags say which sources exist. The first two rows also hold lower-ranked sources,
        // so a wrong order would return a different word: with "entry" and "packed" both in the
        // archive, the result must be "entry".
        bool loose, emptyLoose, entry, packed;
        const char* found;  // nullptr: nothing
    } cases[] = {
        {"the loose file before the entries", true, false, true, true, "loose"},
        {"the entry before the packed one", false, false, true, true, "entry"},
        {"the packed entry, unpacked", false, false, false, true, "packed"},
        {"an empty loose file ends the search", false, true, true, true, nullptr},
        {"nothing anywhere", false, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        ModeRig rig;
        if (c.loose) WriteFile(rig.game + "/grp/save_bk.bmp", "loose");
        // Written in a different letter case from the name asked for, so the lookup has to ignore
        // case. If it missed this file, the search would go on and return "entry".
        if (c.emptyLoose) WriteFile(rig.game + "/GRP/Save_Bk.bmp", "");
        std::vector<qortool::AosInput> entries;
        if (c.entry) entries.push_back({"save_bk.bmp", Bytes("entry")});
        // The packed copy keeps the stem but ends in .dat, so a request for save_bk.bmp reaches it
        // only by a changed extension.
        if (c.packed) entries.push_back({"save_bk.dat", *qortool::HuffPack(Bytes("packed"))});
        if (!entries.empty()) {
            std::vector<uint8_t> arc;
            std::string error;
            ASSERT_TRUE(qortool::BuildAos(entries, "GRP.AOS", arc, error)) << error;
            WriteFile(rig.game + "/GRP.AOS", std::string(arc.begin(), arc.end()));
        }
        // ModeRig's constructor opened this folder while it was still empty, so the archives are
        // opened again now that GRP.AOS may exist.
        rig.resources.OpenArchives(rig.game);
        const auto got = qor::LoadModePicture(rig.resources, rig.game, "save_bk.bmp");
        if (c.found)
            EXPECT_EQ(got, Bytes(c.found)) << c.what;
        else
            EXPECT_FALSE(got) << c.what;
    }
}

TEST(ModePicture, RunLengthKeepsItsAlphaTheOtherKindsAreOpaque) {
    const auto abm = qor::EncodePicture(32, {2, 1, {0x80102030, 0x00000000}}).file;
    const auto bmp = qor::EncodePicture(24, {2, 1, {0xFF102030, 0xFF405060}}).file;
    qor::CBuffer a, b;
    ASSERT_TRUE(qor::DecodeModePicture(abm, a, nullptr));
    ASSERT_TRUE(qor::DecodeModePicture(bmp, b, nullptr));
    EXPECT_EQ(*a.Pixel(0, 0) >> 24, 0x80u);
    EXPECT_EQ(*b.Pixel(0, 0), 0xFF102030u);
    EXPECT_EQ(*b.Pixel(1, 0), 0xFF405060u);

    // A failed decode must leave its target as it was. The buffer is given a size of its own
    // first, so that a reset would show as a width other than 3.
    qor::CBuffer untouched;
    untouched.Create(3, 3, nullptr);
    EXPECT_FALSE(qor::DecodeModePicture(Bytes("not a picture"), untouched, nullptr));
    EXPECT_EQ(untouched.Width(), 3);
}

struct NoSaves final : qor::ISaveModeHost {
    bool SaveGame(int, std::string_view, std::span<const uint32_t>) override { return false; }
    bool LoadGame(int) override { return false; }
    std::string MemoText() override { return {}; }
};

TEST(ModePicture, AScreenWhosePictureIsMissingCannotRunAndSaysWhich) {
    ModeRig rig;
    // The background and the parts are written but the panel picture is left out, so the box has
    // to name save_yn.abm.
    rig.Picture("save_bk.bmp", 24, 800, 600, 0xFF000000);
    rig.Picture("save_cp.abm", 32, 504, 240, 0xFF000000);
    NoSaves saves;
    qor::CSaveMode mode(rig.Links(), saves);
    EXPECT_EQ(mode.RunScreen(qor::SaveScreenKind::Save), -1);
    const auto boxes = rig.Events("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("save_yn.abm"), std::string::npos) << boxes[0];
    // A screen that stayed open would go on until FakeModeHost stops the loop at kMaxPumps.
    EXPECT_LT(rig.host->pumps, 5) << "the screen left at once";
}

}  // namespace
