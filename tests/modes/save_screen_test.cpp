// The save and load screens over fixture folders (file times set with utimensat, the zone fixed):
// the rows, the newest slot and its page, the keys, the comment offered and its length, cancel,
// a save, and a load that fails.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

#include "mode_rig.h"
#include "modes/save_mode.h"
#include "persistence/save_file.h"
#include "persistence/save_slots.h"
#include "platform/text_codec.h"

namespace {

using namespace qortest;
using namespace qor::save_item;
using qor::Point;
using qor::SaveKey;
using qor::SaveScreenKind;

// The pictures' colours, as the screen's pixels hold them.
constexpr uint32_t kBackColour = 0x203040, kChipColour = 0x304050, kMarkColour = 0x00FF00,
                   kPanelColour = 0x806040;

// The point that the screen warps the pointer to for a key, so tests use it both for clicks and to
// check warps. Halves are rounded down by the integer division.
Point Centre(int item) {
    const qor::Rect r = qor::SaveScreenElement(item);
    return {r.x + r.width / 2, r.y + r.height / 2};
}
// Points on the panel's two buttons. kYes has to be exactly the point the screen warps to after
// Enter in the comment box, since a test compares the two.
constexpr Point kYes{321, 327}, kNo{479, 327};

// Records each request before answering it with the flag, so a refused load is still listed. It
// writes no files. The comment is copied, but of the thumbnail only the size is kept, as the span
// does not own its pixels.
struct FakeSaves final : qor::ISaveModeHost {
    struct Saved {
        int slot;
        std::string comment;
        size_t thumbnailPixels;
    };
    bool SaveGame(int slot, std::string_view comment, std::span<const uint32_t> t) override {
        saved.push_back({slot, std::string(comment), t.size()});
        return saveWorks;
    }
    bool LoadGame(int slot) override {
        loaded.push_back(slot);
        return loadWorks;
    }
    std::string MemoText() override { return memo; }

    std::vector<Saved> saved;
    std::vector<int> loaded;
    bool saveWorks = true, loadWorks = true;
    std::string memo;
};

// The ModeRig base is built first, which is why Links() can already be used in the initialiser of
// `mode`. A rig serves one run of the screen: the pump count is never reset, so steps for lower
// pumps would not play again.
struct SaveScreenRig : ModeRig {
    SaveScreenRig() {
        // Fixes local time at nine hours ahead of UTC, so that the date lines come out the same on
        // every machine: 1715000000 is 12:53 UTC and is shown as 21:53.
        setenv("TZ", "JST-9", 1);
        for (const char* screen : {"save", "load"}) {
            const std::string s = screen;
            Picture(s + "_bk.bmp", 24, 800, 600, 0xFF000000 | kBackColour);
            // The parts picture is one flat colour except for the 48 by 24 block of the newest
            // mark, so finding kMarkColour on the screen proves that the mark was drawn.
            Picture(s + "_cp.abm", 32, 504, 240, 0xFF000000 | kChipColour, [](qor::RgbaImage& im) {
                for (int y = 120; y < 144; ++y)
                    for (int x = 368; x < 416; ++x)
                        im.pixels[y * 504 + x] = 0xFF000000 | kMarkColour;
            });
            Picture(s + "_yn.abm", 32, 336, 304, 0xFF000000 | kPanelColour);
        }
        host->mode = &mode;
    }

    // A save file with its header texts, written `seconds` after 1970.
    void Slot(int slot, int64_t seconds, const std::string& memo = {},
              const std::string& comment = {}) {
        qor::SaveFile f;
        f.header.memo = memo;
        f.header.comment = comment;
        const auto bytes = qor::EncodeSaveFile(f).bytes;
        const std::string path = game + "/" + qor::SaveSlotFileNames(slot)->save;
        WriteFile(path, std::string(bytes.begin(), bytes.end()));
        // Access and modification time are both set, and only after the write, because writing the
        // file would replace them with the current time.
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    // Whether the screen shows the colour there (opaque parts blend to within a step of it).
    bool Shows(int x, int y, uint32_t colour) const {
        // Reads the rig's own screen buffer, so it works in a pump step and also after RunScreen
        // has returned, on the last picture drawn. Alpha is ignored, and each channel may differ
        // by 2: 0x30 accepts 0x2E to 0x32.
        const uint32_t p = *modeScreen.Pixel(x, y);
        for (int shift : {0, 8, 16})
            if (std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 2)
                return false;
        return true;
    }
    bool MarkOnRow(int row) const {
        const qor::Rect r = qor::SaveScreenElement(kFirstRow + row);
        // The mark sits 308 right and 19 down from the row's corner; adding half of its 48 by 24
        // size gives its centre, away from the edges.
        return Shows(r.x + 308 + 24, r.y + 19 + 12, kMarkColour);
    }
    bool PanelShown() const { return Shows(240, 200, kPanelColour); }

    // Must stay declared before `mode`, which is given a reference to it: members are built in
    // this order and destroyed in reverse.
    FakeSaves saves;
    qor::CSaveMode mode{Links(), saves};
};

TEST(SaveScreen, WithoutSavesEveryRowIsEmptyOnTheFirstPage) {
    SaveScreenRig rig;
    rig.Click(10, Centre(kBack).x, Centre(kBack).y);
    EXPECT_EQ(rig.mode.RunScreen(SaveScreenKind::Load), 0);
    EXPECT_EQ(rig.mode.Page(), 0);
    EXPECT_EQ(rig.mode.NewestSlot(), -1);
    for (int r = 0; r < qor::kSaveRows; ++r) {
        // Labels count from 1 and have two digits, so row 0 is "No.01" and row 9 is "No.10".
        const std::string label = r < 9 ? "No.0" + std::to_string(r + 1) : "No.10";
        EXPECT_EQ(rig.mode.Row(r).dateLine, label + " ----/--/-- --:--");
        EXPECT_FALSE(rig.mode.Row(r).exists);
        EXPECT_FALSE(rig.MarkOnRow(r)) << r;
    }
    EXPECT_EQ(rig.Events("mode"), (std::vector<std::string>{"load", "load end 0"}));
}

TEST(SaveScreen, TheNewestSlotOpensItsPageWithTheMark) {
    SaveScreenRig rig;
    rig.Slot(5, 1600000000, "", "old");
    rig.Slot(42, 1715000000 - 60);
    // Slot 99 is newer than slot 42 by 60 seconds. With ten rows a page it is row 9 of page 9,
    // whose row 0 is slot 90, labelled "No.91".
    rig.Slot(99, 1715000000, "", "last");
    rig.Click(10, Centre(kBack).x, Centre(kBack).y);
    EXPECT_EQ(rig.mode.RunScreen(SaveScreenKind::Save), 0);
    EXPECT_EQ(rig.mode.NewestSlot(), 99);
    EXPECT_EQ(rig.mode.Page(), 9);
    EXPECT_EQ(rig.mode.Row(9).dateLine, "No.00 2024/05/06 21:53") << "slot 99 is file 00";
    EXPECT_EQ(rig.mode.Row(9).comment, "last");
    EXPECT_EQ(rig.mode.Row(0).dateLine, "No.91 ----/--/-- --:--");
    EXPECT_TRUE(rig.MarkOnRow(9));
    EXPECT_FALSE(rig.MarkOnRow(8));
}

TEST(SaveScreen, DamagedFilesShowWhatTheyHoldWholeAndShortThumbnailsShowNone) {
    SaveScreenRig rig;
    // Slot 0: the header cut inside its comment; slot 1: a whole file whose thumbnail is short;
    // slot 2: a thumbnail longer than its picture.
    rig.Slot(0, 1715000000, "memo", "comment");
    const std::string file0 = rig.game + "/" + qor::SaveSlotFileNames(0)->save;
    // The cut leaves the date readable, since that comes from the file's time, but a comment that
    // is not whole must come back empty and not as its first letters.
    std::filesystem::resize_file(file0, 90);
    rig.Slot(1, 1715000000, "memo", "kept");
    auto thumbnail = [&](int slot, size_t bytes, char fill) {
        WriteFile(rig.game + "/" + qor::SaveSlotFileNames(slot)->thumbnail,
                  std::string(bytes, fill));
    };
    // One byte less than the 480000 that 400 by 300 pixels of four bytes need. If it were drawn
    // all the same, its 0x11 bytes would differ from the background by more than Shows allows.
    thumbnail(1, 400 * 300 * 4 - 1, '\x11');
    rig.Slot(2, 1715000000);
    thumbnail(2, 400 * 300 * 4 + 4000, '\x22');
    bool shortShowsNone = false, longShows = false;
    rig.Move(5, Centre(1).x, Centre(1).y);
    // Each look comes a few pumps after the pointer moved onto the row, so that a frame with that
    // row's preview has been drawn by then.
    rig.At(10, [&] { shortShowsNone = rig.Shows(100, 100, kBackColour); });
    rig.Move(12, Centre(2).x, Centre(2).y);
    rig.At(16, [&] { longShows = rig.Shows(100, 100, 0x222222); });
    rig.Click(20, Centre(kBack).x, Centre(kBack).y);
    EXPECT_EQ(rig.mode.RunScreen(SaveScreenKind::Load), 0);
    EXPECT_TRUE(rig.mode.Row(0).exists) << "a damaged file still has its date";
    EXPECT_EQ(rig.mode.Row(0).comment, "");
    EXPECT_EQ(rig.mode.Row(1).comment, "kept");
    EXPECT_TRUE(shortShowsNone);
    EXPECT_TRUE(longShows);
}

TEST(SaveScreen, OfEqualTimesTheFirstSlotIsTheNewest) {
    SaveScreenRig rig;
    // The higher slot is written first, so neither the order of writing nor a later slot with the
    // same time may win. Slot 17 would also open page 1 instead of page 0.
    rig.Slot(17, 1715000000);
    rig.Slot(3, 1715000000);
    rig.Slot(5, 1715000000 - 1);
    rig.Click(10, Centre(kBack).x, Centre(kBack).y);
    rig.mode.RunScreen(SaveScreenKind::Load);
    EXPECT_EQ(rig.mode.NewestSlot(), 3);
    EXPECT_EQ(rig.mode.Page(), 0);
    EXPECT_TRUE(rig.MarkOnRow(3));
}

TEST(SaveScreen, KeysLeadThePointerAcrossTheScreen) {
    // Each case is tried with page 4 showing, so up from row 0 or from kQuick leads to kFirstPage
    // + 4. Where nothing lies in the key's direction the item stays the same, as with left on
    // kFirstPage. Left from a row reaches kQuick only on the load screen.
    struct Case {
        int from;
        SaveKey key;
        bool load;
        int to;
    } cases[] = {
        {kNone, SaveKey::Up, false, 0},
        {kNone, SaveKey::Right, true, 0},
        {0, SaveKey::Up, false, kFirstPage + 4},
        {3, SaveKey::Up, false, 2},
        {3, SaveKey::Down, false, 4},
        {9, SaveKey::Down, false, kBack},
        {3, SaveKey::Left, true, kQuick},
        {3, SaveKey::Left, false, 3},
        {3, SaveKey::Right, true, 3},
        {kFirstPage + 2, SaveKey::Up, false, kFirstPage + 2},
        {kFirstPage + 2, SaveKey::Down, false, 0},
        {kFirstPage, SaveKey::Left, false, kFirstPage},
        {kFirstPage + 2, SaveKey::Left, false, kFirstPage + 1},
        {kFirstPage + 9, SaveKey::Right, false, kFirstPage + 9},
        {kFirstPage + 2, SaveKey::Right, false, kFirstPage + 3},
        {kBack, SaveKey::Up, false, 9},
        {kBack, SaveKey::Down, false, kBack},
        {kBack, SaveKey::Left, false, kBack},
        {kQuick, SaveKey::Up, true, kFirstPage + 4},
        {kQuick, SaveKey::Down, true, kQuick},
        {kQuick, SaveKey::Right, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qor::SaveScreenTarget(c.from, c.key, 4, c.load), c.to)
            << "from " << c.from << " key " << int(c.key);

    // On the screen: the pointer goes to the element's centre, and the next frame lights it.
    SaveScreenRig rig;
    using namespace qor::platform::scan;
    // The pointer starts in the bottom left corner, from where down has to lead to row 0. The
    // second key comes well after the first is released, so each is a press of its own.
    rig.Move(2, 10, 590);
    rig.Tap(5, kDown);
    rig.Tap(20, kUp);
    // The button is set directly because Click would also move the pointer away from where the
    // keys left it.
    rig.At(40, [&] { rig.platform->input().buttons[1] = true; });
    rig.At(44, [&] { rig.platform->input().buttons[1] = false; });
    rig.mode.RunScreen(SaveScreenKind::Save);
    ASSERT_EQ(rig.host->warps.size(), 2u);
    EXPECT_EQ(rig.host->warps[0], Centre(0));
    // There are no saves, so page 0 is showing and its button is kFirstPage itself.
    EXPECT_EQ(rig.host->warps[1], Centre(kFirstPage)) << "up from the first row: the page's button";
}

// Opens the panel of row 0, runs `during` at pump 40 with the comment box open, then leaves by
// the right button twice (the panel, then the screen).
std::string CommentOffered(SaveScreenRig& rig, const std::function<void()>& during = {}) {
    // The box is read at pump 30, before `during` acts at 40, and again at 60, before the first
    // cancel at 70. The steps hold references to these locals, which is sound because RunScreen
    // plays them before this function returns.
    rig.Click(5, Centre(0).x, Centre(0).y);
    std::string offered;
    rig.At(30, [&] { offered = rig.mode.CommentBox().Text(); });
    if (during) rig.At(40, during);
    std::string after;
    rig.At(60, [&] { after = rig.mode.CommentBox().Text(); });
    rig.Click(70, kNo.x, kNo.y, 1);
    rig.Click(90, 600, 580, 1);
    EXPECT_EQ(rig.mode.RunScreen(SaveScreenKind::Save), 0);
    return during ? after : offered;
}

TEST(SaveScreen, TheCommentOfferedHoldsAtMost31BytesCutBetweenCharacters) {
    const std::string kanji = qor::Sjis("漢");
    // The kanji takes two bytes in Shift-JIS. After 30 letters it would end at byte 32, so it is
    // dropped whole; after 29 it ends at byte 31 and stays.
    struct Case {
        std::string memo, expected;
    } cases[] = {
        {std::string(31, 'a'), std::string(31, 'a')},
        {std::string(32, 'b'), std::string(31, 'b')},
        {std::string(33, 'c'), std::string(31, 'c')},
        {std::string(30, 'd') + kanji, std::string(30, 'd')},
        {std::string(29, 'e') + kanji, std::string(29, 'e') + kanji},
    };
    for (const Case& c : cases) {
        SaveScreenRig rig;
        rig.saves.memo = c.memo;
        EXPECT_EQ(CommentOffered(rig), c.expected) << c.memo.size() << " bytes";
    }
    // Typing stops at the limit too.
    SaveScreenRig rig;
    EXPECT_EQ(
        CommentOffered(
            rig,
            [&] {
                // This rig has neither a memo nor a save in the slot, so the box starts empty and
                // 31 of the 40 letters fit.
                rig.platform->input().typed.push_back({0, false, false, std::string(40, 'x')});
            }),
        std::string(31, 'x'));
}

TEST(SaveScreen, ASlotsOwnCommentIsOfferedUnlessItOnlyRepeatsItsMemo) {
    struct Case {
        // The game's present memo is "now", unlike the memo stored in the slot, so the result
        // tells which of the texts was offered.
        std::string memo, comment, expected;
    } cases[] = {
        {"memo", "mine", "mine"},
        {"memo", "memo", "now"},
        {"memo", "", "now"},
    };
    for (const Case& c : cases) {
        SaveScreenRig rig;
        rig.Slot(0, 1715000000, c.memo, c.comment);
        rig.saves.memo = "now";
        EXPECT_EQ(CommentOffered(rig), c.expected) << c.comment;
    }
}

TEST(SaveScreen, CancelInThePanelSavesNothing) {
    SaveScreenRig rig;
    rig.Click(5, Centre(2).x, Centre(2).y);
    bool panel = false;
    rig.At(30, [&] { panel = rig.PanelShown(); });
    // Aimed at the yes button on purpose: if the press were taken as a click there, the slot would
    // be saved and the last check would fail.
    rig.Click(40, kYes.x, kYes.y, 1);  // the right button cancels, wherever it is
    // Starts as true, and `panel` as false, so that a step that never ran makes the test fail.
    bool panelAfter = true;
    rig.At(60, [&] { panelAfter = rig.PanelShown(); });
    rig.Click(70, Centre(kBack).x, Centre(kBack).y);
    EXPECT_EQ(rig.mode.RunScreen(SaveScreenKind::Save), 0);
    EXPECT_TRUE(panel);
    EXPECT_FALSE(panelAfter);
    EXPECT_TRUE(rig.saves.saved.empty());
}

TEST(SaveScreen, SpaceInTheCommentIsTextEnterConfirmsItAndTheNextEnterSaves) {
    using namespace qor::platform::scan;
    SaveScreenRig rig;
    rig.saves.memo = "memo";
    rig.Click(5, Centre(3).x, Centre(3).y);
    // Space is held as the input method commits it: the comment gets it, the panel stays.
    rig.At(30, [&] {
        // The key state and the typed text are both set, as for a real key press. Space also means
        // cancel to the mode loop; if that got through, the panel would close and nothing would be
        // saved.
        rig.platform->input().keys[kSpace] = true;
        rig.platform->input().typed.push_back({0, false, false, " ok"});
    });
    rig.Key(34, kSpace, false);
    // Enter in the box comes to the screen: the box gives up the focus, the pointer goes to yes.
    rig.At(40, [&] {
        rig.platform->input().keys[kEnter] = true;
        rig.platform->input().typed.push_back({kEnter, false, false, {}});
    });
    // Released before the tap at pump 60, so that the second Enter counts as a new press. The
    // focus is read between the two.
    rig.Key(44, kEnter, false);
    bool focused = true;
    rig.At(55, [&] { focused = rig.mode.CommentBox().HasFocus(); });
    rig.Tap(60, kEnter);
    rig.Click(90, Centre(kBack).x, Centre(kBack).y);
    // The result is the slot plus one, which leaves 0 to mean that nothing was done. It is kept
    // until the screen is left, here by the back button at pump 90.
    EXPECT_EQ(rig.mode.RunScreen(SaveScreenKind::Save), 4) << "slot 3 saved";
    EXPECT_FALSE(focused);
    EXPECT_EQ(rig.host->warps.back(), kYes);
    ASSERT_EQ(rig.saves.saved.size(), 1u);
    EXPECT_EQ(rig.saves.saved[0].slot, 3);
    EXPECT_EQ(rig.saves.saved[0].comment, " ok");
    // Counted in pixels, 120000, and not in bytes.
    EXPECT_EQ(rig.saves.saved[0].thumbnailPixels, size_t(400 * 300));
    // FakeSaves wrote no file, so this 3 does not come from a save file's time.
    EXPECT_EQ(rig.mode.NewestSlot(), 3);
}

TEST(SaveScreen, AFailedLoadKeepsThePanel) {
    SaveScreenRig rig;
    rig.Slot(0, 1715000000);
    rig.saves.loadWorks = false;
    rig.Click(5, Centre(0).x, Centre(0).y);
    rig.Click(30, kYes.x, kYes.y);
    bool panel = false;
    // Read after the yes click has been released at pump 34 and before no is moved to at 60, so a
    // panel still shown here is the one that outlived the failed load.
    rig.At(50, [&] { panel = rig.PanelShown(); });
    rig.Click(60, kNo.x, kNo.y);
    rig.Click(80, Centre(kBack).x, Centre(kBack).y);
    EXPECT_EQ(rig.mode.RunScreen(SaveScreenKind::Load), 0);
    // The refused request is listed once: the panel staying open must not repeat the load by
    // itself.
    EXPECT_EQ(rig.saves.loaded, std::vector<int>{0});
    EXPECT_TRUE(panel);
}

TEST(SaveScreen, AnEmptySlotCannotBeLoadedAndALoadEndsTheScreen) {
    SaveScreenRig rig;
    rig.Slot(1, 1715000000);
    rig.Click(5, Centre(0).x, Centre(0).y);  // empty: nothing happens
    rig.Click(20, Centre(1).x, Centre(1).y);
    rig.Click(40, kYes.x, kYes.y);
    // No click on the back button is planned, so the load itself has to end the screen. The result
    // 2 is slot 1 plus one; a screen that stayed open would be stopped by the pump limit and
    // return -1.
    EXPECT_EQ(rig.mode.RunScreen(SaveScreenKind::Load), 2);
    EXPECT_EQ(rig.saves.loaded, std::vector<int>{1});
}

}  // namespace
