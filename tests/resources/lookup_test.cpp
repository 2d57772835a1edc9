// Resource lookup: the case-insensitive resolver, names that would leave the game folder, the
// loaders' search orders and the archives opened at start.
#include "resources/lookup.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/files.h"
#include "platform/text_codec.h"
#include "qortool/aos_writer.h"
#include "qortool/huff_packer.h"
#include "resources/resource_state.h"

namespace qor {
namespace {

using test::Bytes;
using test::TempDir;
using test::WriteBytes;

// Small game folders built in temporary directories show which file or archive entry answers a
// name. The resolver and the name check are tested alone, then whole loads through a fixture whose
// state supplies the archives, the decoder and the buffers. To reveal the next source in a search
// order, a test deletes the file that answered and asks again. The last test covers how the
// archives themselves are opened.
TEST(Resolver, PrefersTheExactSpellingThenTheFirstInByteOrder) {
    TempDir dir;
    for (const char* f : {"grp/Data.TXT", "grp/data.txt", "grp/DATA.txt", "SCR/start.scr"})
        WriteBytes(dir / f, Bytes(f));
    // With no exact match the lowest spelling in byte order wins: "daTA.Txt" finds DATA.txt,
    // because its second byte 'A' (0x41) sorts before the 'a' (0x61) of Data.TXT and data.txt.
    struct Case {
        const char* ask;
        const char* found;
    } cases[] = {
        {"grp/data.txt", "grp/data.txt"},
        {"grp/Data.TXT", "grp/Data.TXT"},
        {"GRP/daTA.Txt", "grp/DATA.txt"},
        {"scr\\START.SCR", "SCR/start.scr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ask);
        EXPECT_EQ(platform::GamePath(dir.str(), c.ask), dir / c.found);
        // GamePath accepts backslashes as they are; the resolver is given the same name with
        // forward slashes.
        std::string slashed = c.ask;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        EXPECT_EQ(platform::ResolveCaseInsensitive(dir / slashed), dir / c.found);
    }
    EXPECT_EQ(platform::ResolveCaseInsensitive(dir / "grp/none.txt"), std::nullopt);
}

TEST(ResourceNames, RefusesNamesThatLeaveTheGameFolder) {
    const std::string so = Sjis("ソ");  // its second byte is a backslash
    // Only a part that is exactly ".." leaves the folder, so "..." and "..a" pass. Bytes must be
    // read as Shift-JIS characters: in so + ".." the backslash byte belongs to the character, and
    // no part equals "..". A lead byte without a valid second byte is refused, and in "\x81/../x"
    // the slash cannot be that second byte. The explicit length 3 keeps the zero byte inside the
    // name.
    struct Case {
        std::string name;
        bool safe;
    } cases[] = {
        {"bg01", true},
        {"ev\\ev01.bmp", true},
        {"grp/a.abm", true},
        {"...", true},
        {"..a", true},
        {so + "..", true},
        {so + "\\x", true},
        {"", false},
        {"..", false},
        {"..\\save", false},
        {"a/../../b", false},
        {"a\\..", false},
        {"/etc/passwd", false},
        {"\\x", false},
        {"C:x", false},
        {"a\x01", false},
        {std::string("a\0b", 3), false},
        {"\x83", false},
        {"\x81/../x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafeResourceName(c.name), c.safe) << c.name;
}

// "start" exists as plain text, as a loose packed file and as an archive entry, each with its own
// content, so the loaded text tells which source answered.
class LookupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteBytes(m_dir / "txt/START.TXT", Bytes("plain"));
        WriteBytes(m_dir / "scr/start.SCR", *qortool::HuffPack(Bytes("loose packed")));
        std::vector<uint8_t> arc;
        std::string err;
        ASSERT_TRUE(qortool::BuildAos({{"START.SCR", *qortool::HuffPack(Bytes("archived"))},
                                       {"BAD.SCR", Bytes("\x40\0\0\0 not a stream")}},
                                      "SCR.AOS", arc, err));
        WriteBytes(m_dir / "scr.aos", arc);
        // Has to follow the writing of scr.aos, which must be on disk when the archives are
        // opened.
        m_state.OpenArchives(m_dir.str());
        m_state.buffers.large.resize(1024);
        // The 64 bytes here are the limit that the too-large cases exceed by one.
        m_state.buffers.small.resize(64);
    }
    // Turns a failure into a text in angle brackets, so one comparison covers both the status and
    // the content.
    std::string Load(const std::vector<ResourceSource>& sources) {
        LoadResult r = LoadResource(m_dir.str(), sources, m_state.huffman, m_state.buffers.small,
                                    m_state.buffers.large);
        switch (r.status) {
            case LoadStatus::Loaded:
                break;
            case LoadStatus::NotFound:
                return "<not found>";
            case LoadStatus::UnsafeName:
                return "<unsafe name>";
            case LoadStatus::TooLarge:
                return "<too large>";
            case LoadStatus::Corrupt:
                return "<corrupt>";
        }
        return std::string(r.data.begin(), r.data.end());
    }

    TempDir m_dir;
    ResourceState m_state;
};

// Plain text comes first in both orders. They part after it: with the text gone, the script search
// takes the loose packed file, while the saved-script search takes the archive entry.
TEST_F(LookupTest, ScriptsLookLooseFirstAndSavedScriptsAskTheArchiveEarlier) {
    CArc* scr = m_state.scripts;
    EXPECT_EQ(Load(ScriptSources(scr, "start")), "plain");
    EXPECT_EQ(Load(SavedScriptSources(scr, "start")), "plain");
    std::filesystem::remove(m_dir / "txt/START.TXT");
    EXPECT_EQ(Load(ScriptSources(scr, "start")), "loose packed");
    EXPECT_EQ(Load(SavedScriptSources(scr, "start")), "archived");
    std::filesystem::remove(m_dir / "scr/start.SCR");
    EXPECT_EQ(Load(ScriptSources(scr, "start")), "archived");
    // A null archive is allowed and simply adds nothing to the search.
    EXPECT_EQ(Load(ScriptSources(nullptr, "start")), "<not found>");
    EXPECT_EQ(Load(ScriptSources(scr, "none")), "<not found>");
}

TEST_F(LookupTest, FailuresEndTheSearch) {
    CArc* scr = m_state.scripts;
    // A loose packed file that is broken is reported, not passed over for the archive entry.
    WriteBytes(m_dir / "SCR/START.scr", Bytes("\x10\0\0\0"));
    std::filesystem::remove(m_dir / "txt/START.TXT");
    EXPECT_EQ(Load(ScriptSources(scr, "START")), "<corrupt>");
    // BAD has no loose file, so this failure comes from the archive entry and is reported in the
    // same way.
    EXPECT_EQ(Load(ScriptSources(scr, "BAD")), "<corrupt>");
    EXPECT_EQ(Load(ScriptSources(scr, "..\\..\\x")), "<unsafe name>");
    WriteBytes(m_dir / "txt/LONG.TXT", std::vector<uint8_t>(65, 'x'));
    EXPECT_EQ(Load(ScriptSources(scr, "LONG")), "<too large>");
    // The limit also holds for what a packed file unpacks to, here 65 bytes.
    WriteBytes(m_dir / "SCR/WIDE.scr", *qortool::HuffPack(std::vector<uint8_t>(65, 'x')));
    EXPECT_EQ(Load(ScriptSources(scr, "WIDE")), "<too large>");
}

// The three archives differ in the case of their file names and still have to be found. Each holds
// a single entry named after its archive, so a hit at index 0 shows that the right file was
// opened.
TEST(ResourceState, OpensTheArchivesFromTheGameFolder) {
    TempDir dir;
    std::vector<uint8_t> arc;
    std::string err;
    for (const char* name : {"grp.aos", "Cv.Aos", "BGM.AOS"}) {
        ASSERT_TRUE(qortool::BuildAos({{std::string(name) + ".x", Bytes("x")}}, name, arc, err));
        WriteBytes(dir / name, arc);
    }
    ResourceState s;
    s.OpenArchives(dir.str());
    EXPECT_EQ(s.pictures, &s.grpArc);
    EXPECT_EQ(s.pictures->Find("GRP.AOS.X"), 0);
    EXPECT_EQ(s.music->Find("bgm.aos.x"), 0);
    // Missing archives keep their pointer and find nothing.
    ASSERT_NE(s.scripts, nullptr);
    ASSERT_NE(s.effects, nullptr);
    EXPECT_EQ(s.scripts->Find("x"), -1);
    // The voice file is closed at once; its directory waits for a reopen.
    EXPECT_EQ(s.voices.load(), nullptr);
    EXPECT_FALSE(s.cvArc.IsOpen());
    // The count comes from the directory kept in memory, so it is known while the file is closed.
    // Finding an entry needs the reopen that follows.
    EXPECT_EQ(s.cvArc.EntryCount(), 1u);
    EXPECT_EQ(s.cvArc.Reopen(), 1);
    EXPECT_EQ(s.cvArc.Find("cv.aos.x"), 0);
}

}  // namespace
}  // namespace qor
