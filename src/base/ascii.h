// ASCII case folding for names (files, archive entries, sounds, faces, tags): only 'A'-'Z' change.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qor {

// Every other byte, Shift-JIS lead and trail bytes included, is returned as it is; a caller that
// must keep a trail byte in 'A'-'Z' walks the characters itself.
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

inline std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

constexpr bool AsciiEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// The value of a digit of base 10 or 16 (either case), or -1 for any other byte.
constexpr int AsciiDigit(char c, int base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// True for an empty prefix too.
constexpr bool AsciiStartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && AsciiEqualNoCase(s.substr(0, prefix.size()), prefix);
}

}  // namespace qor
