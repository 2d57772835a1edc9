// ByteWriter: little-endian words, byte fields and strings appended to a growing byte vector.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qor {

// Appends to a vector the caller owns, so code that adds bytes of its own can share it.
class ByteWriter {
  public:
    explicit ByteWriter(std::vector<uint8_t>& out) : m_out(out) {}

    size_t Size() const { return m_out.size(); }

    void U8(uint8_t v) { m_out.push_back(v); }
    void U16(uint16_t v) { Le(v, 2); }
    void U32(uint32_t v) { Le(v, 4); }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Bytes(std::span<const uint8_t> b) { m_out.insert(m_out.end(), b.begin(), b.end()); }
    // The string's bytes alone, with no terminator.
    void Text(std::string_view s) { m_out.insert(m_out.end(), s.begin(), s.end()); }
    void Zeros(size_t n) { m_out.resize(m_out.size() + n, 0); }
    // Zero bytes until `size` bytes have been written in all.
    void PadTo(size_t size) { m_out.resize(std::max(size, m_out.size()), 0); }
    // The string and a zero after it.
    void CString(std::string_view s) {
        Text(s);
        U8(0);
    }
    // A field of `size` bytes: the string, cut at the field's end, then zeros.
    void FixedString(std::string_view s, size_t size) {
        Text(s.substr(0, size));
        Zeros(size - std::min(s.size(), size));
    }
    // Overwrites the word at `offset`, which was written before (a size known only at the end).
    void PatchU32(size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i) m_out.at(offset + i) = static_cast<uint8_t>(v >> (8 * i));
    }

  private:
    void Le(uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) m_out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }

    std::vector<uint8_t>& m_out;
};

}  // namespace qor
