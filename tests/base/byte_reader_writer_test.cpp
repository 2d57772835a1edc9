// The bounded byte reader and the byte writer: byte layout, round trips, every read that does not
// fit at every position of a short buffer, unterminated strings and field bounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "base/byte_writer.h"

namespace qor {
namespace {

TEST(ByteWriter, WritesLittleEndianWordsAndStringFields) {
    std::vector<uint8_t> out = {0xEE};  // bytes already there are kept
    ByteWriter w(out);
    w.U8(0x01);
    w.U16(0x0302);
    w.U32(0x07060504);
    w.I16(-2);
    w.I32(-3);
    w.Text("ab");
    w.CString("cd");
    w.FixedString("xy", 4);     // padded
    w.FixedString("lmnop", 3);  // cut
    w.Zeros(1);
    w.PadTo(28);
    w.PadTo(3);  // already longer: nothing
    w.Bytes(std::vector<uint8_t>{9, 8});
    const std::vector<uint8_t> want = {0xEE, 1,    2,    3,    4,   5,   6,   7,   0xFE, 0xFF,
                                       0xFD, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd', 0,    'x',
                                       'y',  0,    0,    'l',  'm', 'n', 0,   0,   9,    8};
    EXPECT_EQ(out, want);
    EXPECT_EQ(w.Size(), want.size());
    w.PatchU32(1, 0xA1B2C3D4);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 6),
              (std::vector<uint8_t>{0xEE, 0xD4, 0xC3, 0xB2, 0xA1, 5}));
    EXPECT_EQ(out.size(), want.size());
}

// A record list as a save file keeps one: a count, then per record a fixed name field, a
// zero-terminated text and two words.
TEST(ByteReader, ReadsBackWhatTheWriterWrote) {
    struct Record {
        std::string name, text;
        int32_t value;
        uint16_t flags;
    };
    const std::vector<Record> records = {{"first", "hello", -1, 0xFFFF},
                                         {"", "", 0, 0},
                                         {"exactly16bytes!!", "\x82\xa0", INT32_MIN, 7}};
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    w.U32(static_cast<uint32_t>(records.size()));
    for (const Record& r : records) {
        w.FixedString(r.name, 16);
        w.CString(r.text);
        w.I32(r.value);
        w.U16(r.flags);
    }
    w.U8(0x5A);

    ByteReader r(bytes);
    const uint32_t count = r.U32();
    ASSERT_EQ(count, records.size());
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = r.FixedString(16);
        const std::string text = r.CString();
        const int32_t value = r.I32();
        const uint16_t flags = r.U16();
        ASSERT_TRUE(r.Ok()) << i;
        EXPECT_EQ(name, records[i].name);
        EXPECT_EQ(text, records[i].text);
        EXPECT_EQ(value, records[i].value);
        EXPECT_EQ(flags, records[i].flags);
    }
    EXPECT_EQ(r.U8(), 0x5A);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_EQ(r.Position(), bytes.size());
    EXPECT_EQ(r.U8(), 0);  // one byte too far
    EXPECT_FALSE(r.Ok());
}

TEST(ByteReader, SignedWordsAndRandomAccess) {
    const std::vector<uint8_t> b = {0xFE, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF};
    ByteReader r(b);
    EXPECT_EQ(r.I16(), -2);
    EXPECT_EQ(r.I32(), -3);
    EXPECT_EQ(r.U32At(2), 0xFFFFFFFDu);
    EXPECT_EQ(r.U16At(4), 0xFFFFu);
    EXPECT_EQ(r.U16At(5), std::nullopt);
    EXPECT_EQ(r.U32At(3), std::nullopt);
    EXPECT_EQ(r.U32At(SIZE_MAX - 1), std::nullopt);  // no wrap-around of offset + size
    EXPECT_TRUE(r.Ok());  // random access neither moves nor fails the reader
    EXPECT_EQ(r.Position(), 6u);
}

// Each kind of read, with the bytes it needs; on a buffer too short it must fail, return zero or
// empty and leave the position alone. The buffer is a heap block of exactly its size, so a read
// past it shows under AddressSanitizer.
struct ReadCase {
    const char* name;
    size_t needs;
    std::function<bool(ByteReader&)> readsZero;  // true when the result is zero or empty
};

const std::vector<ReadCase>& ReadCases() {
    static const std::vector<ReadCase> cases = {
        {"U8", 1, [](ByteReader& r) { return r.U8() == 0; }},
        {"U16", 2, [](ByteReader& r) { return r.U16() == 0; }},
        {"U32", 4, [](ByteReader& r) { return r.U32() == 0; }},
        {"I16", 2, [](ByteReader& r) { return r.I16() == 0; }},
        {"I32", 4, [](ByteReader& r) { return r.I32() == 0; }},
        {"Bytes(3)", 3, [](ByteReader& r) { return r.Bytes(3).empty(); }},
        {"Bytes(huge)", SIZE_MAX, [](ByteReader& r) { return r.Bytes(SIZE_MAX).empty(); }},
        {"FixedString(5)", 5, [](ByteReader& r) { return r.FixedString(5).empty(); }},
        {"Skip(2)", 2,
         [](ByteReader& r) {
             r.Skip(2);
             return true;
         }},
        {"Skip(huge)", SIZE_MAX,
         [](ByteReader& r) {
             r.Skip(SIZE_MAX);
             return true;
         }},
    };
    return cases;
}

TEST(ByteReader, EveryReadPastTheEndFailsWithoutTouchingOutsideBytes) {
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7};
    for (const ReadCase& c : ReadCases()) {
        for (size_t start = 0; start <= data.size(); ++start) {
            ByteReader r(data);
            r.Seek(start);
            ASSERT_TRUE(r.Ok());
            const bool fits = c.needs <= data.size() - start;
            const bool zero = c.readsZero(r);
            EXPECT_EQ(r.Ok(), fits) << c.name << " at " << start;
            if (fits) {
                EXPECT_EQ(r.Position(), start + c.needs) << c.name << " at " << start;
                continue;
            }
            EXPECT_TRUE(zero) << c.name << " at " << start;
            EXPECT_EQ(r.Position(), start) << c.name << " at " << start;
            // Failure stays: even a read that would fit now fails.
            r.Seek(0);
            EXPECT_EQ(r.U8(), 0) << c.name << " at " << start;
            EXPECT_FALSE(r.Ok()) << c.name << " at " << start;
        }
    }
}

TEST(ByteReader, SeekReachesTheEndButNotPastIt) {
    const std::vector<uint8_t> data = {1, 2, 3};
    for (size_t to : {size_t{0}, size_t{2}, size_t{3}, size_t{4}, SIZE_MAX}) {
        ByteReader r(data);
        r.Skip(1);
        r.Seek(to);
        EXPECT_EQ(r.Ok(), to <= data.size()) << to;
        EXPECT_EQ(r.Position(), to <= data.size() ? to : 1) << to;
    }
}

TEST(ByteReader, StringsEndAtTheirTerminatorOrField) {
    struct Case {
        std::vector<uint8_t> data;
        std::function<std::string(ByteReader&)> read;
        std::string want;
        bool ok;
        size_t position;
    };
    auto cstring = [](ByteReader& r) { return r.CString(); };
    auto field4 = [](ByteReader& r) { return r.FixedString(4); };
    const std::vector<Case> cases = {
        {{'a', 'b', 0, 'c'}, cstring, "ab", true, 3},
        {{0}, cstring, "", true, 1},
        {{'a', 'b', 'c'}, cstring, "", false, 0},  // no terminator before the end
        {{}, cstring, "", false, 0},
        {{'a', 'b', 0xB5, 0}, [](ByteReader& r) { return r.CString(0xB5); }, "ab", true, 3},
        {{'a', 0, 'b', 'c', 'd'}, field4, "a", true, 4},     // the field is read whole
        {{'w', 'x', 'y', 'z', 0}, field4, "wxyz", true, 4},  // a full field has no terminator
        {{'a', 'b', 0}, field4, "", false, 0},               // the field is longer than the data
        {{0x82, 0xA0, 0x82, 0xA2}, field4, "\x82\xa0\x82\xa2", true, 4},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        ByteReader r(c.data);
        EXPECT_EQ(c.read(r), c.want) << i;
        EXPECT_EQ(r.Ok(), c.ok) << i;
        EXPECT_EQ(r.Position(), c.position) << i;
    }
}

}  // namespace
}  // namespace qor
