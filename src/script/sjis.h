// Shift-JIS character boundaries as the script engine reads them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/text_codec.h"

namespace qor {

// A lead byte begins a double-byte character.
constexpr bool IsLead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
}

// The longest prefix of s of at most n bytes that does not cut a double-byte character.
inline std::string_view CutAtCharBoundary(std::string_view s, size_t n) {
    if (s.size() <= n) return s;
    size_t i = 0;
    while (i < n) {
        const size_t w = IsLead(static_cast<unsigned char>(s[i])) ? 2 : 1;
        if (i + w > n) break;
        i += w;
    }
    return s.substr(0, i);
}

// A message from a printf format written in UTF-8 (converted to Shift-JIS) and Shift-JIS arguments.
template <typename... Args>
std::string Fmt(std::string_view utf8Format, Args... args) {
    const std::string f = Sjis(utf8Format);
    const int n = std::snprintf(nullptr, 0, f.c_str(), args...);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    std::snprintf(out.data(), out.size() + 1, f.c_str(), args...);
    return out;
}

}  // namespace qor
