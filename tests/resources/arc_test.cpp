// CArc: searching, reading and how corrupt archives are refused.
#include "resources/arc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fixtures.h"
#include "qortool/aos_writer.h"

namespace qor {
namespace {

using test::Bytes;
using test::TempDir;
using test::WriteBytes;

struct RawEntry {
    std::string name;  // 32 bytes are stored unterminated
    uint32_t offset;
    uint32_t size;
};

void PutLe32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int k = 0; k < 4; ++k) v[at + k] = uint8_t(x >> (8 * k));
}

// An archive laid out by hand, so a test can state fields the writer would never produce.
std::vector<uint8_t> RawArchive(const std::vector<RawEntry>& entries,
                                const std::vector<uint8_t>& data, uint32_t extraDirBytes = 0) {
    const uint32_t dirSize = uint32_t(entries.size()) * 40 + extraDirBytes;
    std::vector<uint8_t> a(273 + dirSize, 0xEE);
    std::fill(a.begin(), a.begin() + 273, 0);
    PutLe32(a, 4, 273 + dirSize);
    PutLe32(a, 8, dirSize);
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = 273 + i * 40;
        std::fill(a.begin() + at, a.begin() + at + 32, 0);
        std::memcpy(&a[at], entries[i].name.data(), std::min<size_t>(32, entries[i].name.size()));
        PutLe32(a, at + 32, entries[i].offset);
        PutLe32(a, at + 36, entries[i].size);
    }
    a.insert(a.end(), data.begin(), data.end());
    return a;
}

class ArcTest : public ::testing::Test {
  protected:
    // Opens an archive holding `bytes`.
    CArc& OpenBytes(const std::vector<uint8_t>& bytes) {
        WriteBytes(m_path, bytes);
        EXPECT_EQ(m_arc.Open(m_path, 0), 1);
        return m_arc;
    }
    std::string ReadAll(std::string_view name) {
        std::vector<uint8_t> buf(1 << 20);
        const int64_t n = m_arc.ReadEntry(name, buf);
        return n < 0 ? "<fail>" : std::string(buf.begin(), buf.begin() + n);
    }

    TempDir m_dir;
    std::string m_path = m_dir / "T.AOS";
    CArc m_arc;
};

TEST_F(ArcTest, FindsNamesIgnoringAsciiCaseAndReadsEntries) {
    std::vector<uint8_t> out;
    std::string err;
    ASSERT_TRUE(qortool::BuildAos({{"START.scr", Bytes("start")},
                                   {"bg01.BMP", Bytes("picture")},
                                   {"\x7e"
                                    "x.dat",
                                    Bytes("tilde")}},
                                  "T.AOS", out, err))
        << err;
    OpenBytes(out);
    EXPECT_EQ(m_arc.EntryCount(), 3u);
    EXPECT_EQ(ReadAll("start.SCR"), "start");
    EXPECT_EQ(ReadAll("BG01.bmp"), "picture");
    EXPECT_EQ(m_arc.EntrySize("Bg01.Bmp"), 7);
    // Only letters fold: '~' (0x7E) is not the upper case of '^' (0x5E).
    EXPECT_EQ(m_arc.Find("^x.dat"), -1);
    EXPECT_EQ(ReadAll("~X.DAT"), "tilde");
    EXPECT_EQ(m_arc.Find("start"), -1);
    EXPECT_EQ(m_arc.Find("start.scr.x"), -1);
}

TEST_F(ArcTest, SearchStartsAtTheLastHitAndRestartsAfterAMiss) {
    // "XY" and "xy" are the same name; which one answers depends on where the search starts.
    OpenBytes(RawArchive({{"XY", 0, 1}, {"B", 1, 1}, {"xy", 2, 1}}, Bytes("123")));
    EXPECT_EQ(m_arc.Find("xy"), 0);
    EXPECT_EQ(m_arc.Find("B"), 1);
    EXPECT_EQ(m_arc.Find("xy"), 2);
    EXPECT_EQ(m_arc.Find("xy"), 2);
    EXPECT_EQ(m_arc.Find("B"), 1);
    EXPECT_EQ(m_arc.Find("missing"), -1);
    EXPECT_EQ(m_arc.LastIndex(), UINT32_MAX);
    EXPECT_EQ(m_arc.Find("xy"), 0);
    EXPECT_EQ(ReadAll("XY"), "1");
    EXPECT_EQ(ReadAll("b"), "2");
    EXPECT_EQ(ReadAll("XY"), "3");
}

TEST_F(ArcTest, PreTestPrefersEntriesWhoseFirstTwoCharactersAgree) {
    // "aB.x" matches "ab.x" ignoring case, but its first two characters differ in different ways,
    // so the quick passes pass it over and find the later "ab.x".
    OpenBytes(RawArchive({{"aB.x", 0, 1}, {"ab.x", 1, 1}}, Bytes("12")));
    EXPECT_EQ(m_arc.Find("Ab.X"), 0);  // agrees with neither: the full passes find the first
    EXPECT_EQ(m_arc.Find("ab.x"), 1);
}

TEST_F(ArcTest, EntryEdgeCases) {
    // An empty entry, a name of the full 32 bytes without terminator, and a directory with a
    // partial entry at its end, whose name is never matched.
    const std::string full32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    auto bytes = RawArchive({{"empty.dat", 0, 0}, {full32, 0, 3}}, Bytes("xyz"), 20);
    std::memcpy(&bytes[273 + 80], "part", 5);
    OpenBytes(bytes);
    EXPECT_EQ(m_arc.EntryCount(), 2u);
    EXPECT_EQ(m_arc.EntrySize("EMPTY.DAT"), 0);
    EXPECT_EQ(ReadAll("empty.dat"), "<fail>");
    EXPECT_EQ(ReadAll(full32), "xyz");
    EXPECT_EQ(m_arc.Find(full32 + std::string("\0\0\0\0", 4)), -1);
    EXPECT_EQ(m_arc.Find(full32 + "x"), -1);
    EXPECT_EQ(m_arc.Find("part"), -1);
}

TEST_F(ArcTest, CorruptArchivesFailToOpenAndLeaveNothingBehind) {
    const auto good = RawArchive({{"a", 0, 2}}, Bytes("ab"));
    std::vector<uint8_t> hugeDir = good;
    PutLe32(hugeDir, 8, 0xFFFFFFF0u);
    std::vector<uint8_t> truncatedDir = good;
    PutLe32(truncatedDir, 8, 80);
    truncatedDir.resize(273 + 60);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty file", {}},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 200)},
        {"truncated directory", truncatedDir},
        {"huge directory size", hugeDir},
        {"empty directory", RawArchive({}, Bytes("x"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CArc arc;
        WriteBytes(m_path, good);
        ASSERT_EQ(arc.Open(m_path, 0), 1);
        ASSERT_EQ(arc.Find("a"), 0);
        const std::string bad = m_dir / "BAD.AOS";
        WriteBytes(bad, c.bytes);
        EXPECT_EQ(arc.Open(bad, 0), 0);
        EXPECT_FALSE(arc.IsOpen());
        EXPECT_EQ(arc.EntryCount(), 0u);
        EXPECT_EQ(arc.LastIndex(), 0u);
        EXPECT_EQ(arc.Find("a"), -1);
        EXPECT_EQ(arc.Reopen(), 0);
    }
}

TEST_F(ArcTest, EntriesOutsideTheFileOrTheBufferAreNotRead) {
    // Data start 0xFFFFFF00 plus offset 0x110 wraps to 0x10 in 32 bits, inside the file.
    auto bytes = RawArchive(
        {{"past", 1, 4}, {"huge", 0, 0x7FFFFFFF}, {"wrap", 0x110, 2}, {"ok", 0, 4}}, Bytes("data"));
    auto wrapped = bytes;
    OpenBytes(bytes);
    EXPECT_EQ(m_arc.EntrySize("past"), 4);
    EXPECT_EQ(ReadAll("past"), "<fail>");
    EXPECT_EQ(m_arc.SeekEntry("past"), nullptr);
    EXPECT_EQ(ReadAll("huge"), "<fail>");
    EXPECT_EQ(ReadAll("ok"), "data");
    std::vector<uint8_t> small(3, 0x55);
    EXPECT_EQ(m_arc.ReadEntry("ok", small), -1);
    EXPECT_EQ(small, std::vector<uint8_t>(3, 0x55));

    PutLe32(wrapped, 4, 0xFFFFFF00u);
    OpenBytes(wrapped);
    EXPECT_EQ(ReadAll("wrap"), "<fail>");
}

TEST_F(ArcTest, ReadFailsUnlessEveryByteArrives) {
    OpenBytes(RawArchive({{"a", 0, 4}}, Bytes("abcd")));
    ArcFile* f = m_arc.SeekEntry("a");
    ASSERT_NE(f, nullptr);
    char buf[16];
    EXPECT_EQ(m_arc.Read(buf, 10), -1);  // only four bytes are left
    ASSERT_NE(m_arc.SeekEntry("a"), nullptr);
    EXPECT_EQ(m_arc.Read(buf, 0), -1);
    EXPECT_EQ(m_arc.Read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "abcd");
}

TEST_F(ArcTest, LargeEntriesAreReadInPieces) {
    std::vector<uint8_t> big(100'003);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 7 + i / 251);
    std::vector<uint8_t> out;
    std::string err;
    ASSERT_TRUE(qortool::BuildAos({{"big.ogg", big}, {"z", Bytes("z")}}, "T.AOS", out, err));
    for (int sectorFlag : {0, 1}) {
        WriteBytes(m_path, out);
        CArc arc;
        ASSERT_EQ(arc.Open(m_path, sectorFlag), 1);
        std::vector<uint8_t> got(big.size());
        EXPECT_EQ(arc.ReadEntry("BIG.OGG", got), int64_t(big.size()));
        EXPECT_EQ(got, big);
    }
}

TEST_F(ArcTest, ReopenKeepsTheDirectory) {
    EXPECT_EQ(m_arc.Reopen(), 0);  // never opened
    OpenBytes(RawArchive({{"v.ogg", 0, 3}}, Bytes("voc")));
    m_arc.Close();
    EXPECT_EQ(m_arc.Find("v.ogg"), -1);  // no file, no search
    EXPECT_EQ(m_arc.EntryCount(), 1u);
    EXPECT_EQ(m_arc.Reopen(), 1);
    EXPECT_EQ(ReadAll("V.OGG"), "voc");
    m_arc.Close();
    std::filesystem::remove(m_path);
    EXPECT_EQ(m_arc.Reopen(), 0);
    EXPECT_EQ(m_arc.Find("v.ogg"), -1);
}

TEST_F(ArcTest, MissingArchiveFindsNothing) {
    EXPECT_EQ(m_arc.Open(m_dir / "NONE.AOS", 0), 0);
    EXPECT_EQ(m_arc.Find("a"), -1);
    EXPECT_EQ(m_arc.EntrySize("a"), -1);
    EXPECT_EQ(m_arc.SeekEntry("a"), nullptr);
    EXPECT_EQ(m_arc.Reopen(), 0);
}

}  // namespace
}  // namespace qor
