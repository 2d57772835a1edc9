// ASCII case folding: only 'A'-'Z' change; the bytes beside them and every byte of 0x80 and up
// stay.
#include "base/ascii.h"

#include <gtest/gtest.h>

namespace qor {
namespace {

TEST(AsciiLower, ChangesOnlyTheUpperCaseLetters) {
    struct Case {
        char in, out;
    } cases[] = {
        {'A', 'a'},       {'Z', 'z'},       {'M', 'm'},       {'a', 'a'},       {'z', 'z'},
        {'@', '@'},       {'[', '['},       {'`', '`'},       {'{', '{'},       {'0', '0'},
        {'9', '9'},       {'_', '_'},       {'\0', '\0'},     {'\x80', '\x80'}, {'\x81', '\x81'},
        {'\xC1', '\xC1'}, {'\xDA', '\xDA'}, {'\xE0', '\xE0'}, {'\xFF', '\xFF'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(static_cast<unsigned char>(c.in)));
        EXPECT_EQ(AsciiLower(c.in), c.out);
        EXPECT_EQ(AsciiLower(std::string_view(&c.in, 1)), std::string(1, c.out));
    }
}

TEST(AsciiLower, FoldsEveryByteOfAStringOnItsOwn) {
    struct Case {
        std::string_view in, out;
    } cases[] = {
        {"", ""},
        {"BGM01.OGG", "bgm01.ogg"},
        {"MS Gothic", "ms gothic"},
        // A trail byte in 'A'-'Z' ("\x83\x41" is a katakana) is folded too: callers that must
        // keep two-byte characters whole walk them themselves.
        {"\x83\x41X", "\x83\x61x"},
        {std::string_view("A\0B", 3), std::string_view("a\0b", 3)},
    };
    for (const Case& c : cases) EXPECT_EQ(AsciiLower(c.in), c.out) << c.in;
}

TEST(AsciiNoCase, EqualityAndPrefix) {
    struct Case {
        std::string_view a, b;
        bool equal, aStartsWithB;
    } cases[] = {
        {"", "", true, true},
        {"Data.TXT", "data.txt", true, true},
        {"data.txt", "data.tx", false, true},
        {"data.tx", "data.txt", false, false},
        {"KOH0012", "koh", false, true},
        {"koh", "", false, true},
        {"abc", "abd", false, false},
        // Pairs 32 apart that are not letters stay different.
        {"@", "`", false, false},
        {"[", "{", false, false},
        {"\xC1", "\xE1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + std::string(c.b));
        EXPECT_EQ(AsciiEqualNoCase(c.a, c.b), c.equal);
        EXPECT_EQ(AsciiEqualNoCase(c.b, c.a), c.equal);
        EXPECT_EQ(AsciiStartsWithNoCase(c.a, c.b), c.aStartsWithB);
    }
}

}  // namespace
}  // namespace qor
