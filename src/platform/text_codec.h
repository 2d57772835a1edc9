// Conversion between the engine's Shift-JIS (CP932) text and UTF-8 at the platform edge.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qor::platform {

// Bytes CP932 cannot decode become U+FFFD, so a bad string still shows.
std::string SjisToUtf8(std::string_view sjis);
// Fails when the text holds a character CP932 cannot represent.
std::optional<std::string> Utf8ToSjis(std::string_view utf8);
// What the player types: every character CP932 cannot represent (and every broken sequence) is
// left out, the rest kept.
std::string Utf8ToSjisDropping(std::string_view utf8);

// True when `c` starts a two-byte CP932 character.
constexpr bool IsSjisLead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The longest start of `s` that stops before its first zero byte, holds at most `max` bytes and
// does not split a two-byte character: what a zero-terminated field of the engine's files keeps.
constexpr std::string_view FitSjis(std::string_view s, size_t max) {
    s = s.substr(0, s.find('\0'));
    size_t n = 0;
    while (n < s.size()) {
        const size_t len = IsSjisLead(static_cast<unsigned char>(s[n])) && n + 1 < s.size() ? 2 : 1;
        if (n + len > max) break;
        n += len;
    }
    return s.substr(0, n);
}

}  // namespace qor::platform

namespace qor {
// The engine's own message texts are written in UTF-8 source; this gives their Shift-JIS form.
inline std::string Sjis(std::string_view utf8) {
    auto s = platform::Utf8ToSjis(utf8);
    return s ? *s : std::string(utf8);
}
}  // namespace qor
