// The ten typed argument slots a command statement's argument list is parsed into.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qor {

// Argument types are the tag characters of the values; 0 means "no argument".
inline constexpr int kArgNone = 0, kArgInt = '%', kArgFloat = '!', kArgString = '$';
inline constexpr int kArgCount = 10, kArgSlotBytes = 256;

// Slot k holds the (k+1)-th argument: a signed 32-bit integer, a 32-bit float, or a zero-terminated
// Shift-JIS string of at most 255 bytes, as its type says. Handlers read them through the
// accessors.
struct ArgumentSlots {
    std::array<std::array<char, kArgSlotBytes>, kArgCount> m_args{};
    std::array<int, kArgCount> m_argType{};

    int Type(int k) const { return k >= 0 && k < kArgCount ? m_argType[k] : kArgNone; }
    // Number of arguments up to the first empty slot.
    int Count() const {
        int n = 0;
        while (n < kArgCount && m_argType[n] != kArgNone) ++n;
        return n;
    }
    // The slot's first four bytes as an integer, whatever its type (as the engine reads them).
    int32_t Int(int k) const {
        int32_t v = 0;
        if (k >= 0 && k < kArgCount) std::memcpy(&v, m_args[k].data(), 4);
        return v;
    }
    float Float(int k) const {
        float v = 0;
        if (k >= 0 && k < kArgCount) std::memcpy(&v, m_args[k].data(), 4);
        return v;
    }
    // The slot as text; empty unless the slot holds a string.
    std::string_view Str(int k) const {
        if (Type(k) != kArgString) return {};
        return {m_args[k].data(), strnlen(m_args[k].data(), kArgSlotBytes - 1)};
    }

    void Clear() {
        for (auto& s : m_args) std::memset(s.data(), 0, 4);
        m_argType.fill(kArgNone);
    }
    void SetInt(int k, int32_t v) {
        std::memcpy(m_args[k].data(), &v, 4);
        m_argType[k] = kArgInt;
    }
    void SetFloat(int k, float v) {
        std::memcpy(m_args[k].data(), &v, 4);
        m_argType[k] = kArgFloat;
    }
    // The text must already fit (at most 255 bytes).
    void SetString(int k, std::string_view s) {
        const size_t n = s.size() < kArgSlotBytes - 1 ? s.size() : kArgSlotBytes - 1;
        std::memcpy(m_args[k].data(), s.data(), n);
        m_args[k][n] = 0;
        m_argType[k] = kArgString;
    }
};

}  // namespace qor
