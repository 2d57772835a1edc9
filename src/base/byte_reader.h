// ByteReader: little-endian words, byte fields and strings read from a span, never past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qor {

// Reads in order from a position. A read that does not fit in what is left reads nothing,
// returns zero (or empty) and leaves the reader failed; every later read fails too, so a parser
// can read a whole record and check Ok() once.
class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> data) : m_data(data) {}

    bool Ok() const { return m_ok; }
    size_t Position() const { return m_pos; }
    size_t Size() const { return m_data.size(); }
    size_t Remaining() const { return m_data.size() - m_pos; }

    uint8_t U8() { return Take(1) ? m_data[m_pos - 1] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(Take(2) ? Le(m_pos - 2, 2) : 0); }
    uint32_t U32() { return Take(4) ? Le(m_pos - 4, 4) : 0; }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // The next n bytes as stored.
    std::span<const uint8_t> Bytes(size_t n) {
        return Take(n) ? m_data.subspan(m_pos - n, n) : std::span<const uint8_t>{};
    }
    // The bytes before the next `terminator`, which is read too; fails when the data end first.
    std::string CString(uint8_t terminator = 0);
    // A field of `size` bytes holding a string that ends at its first zero or at the field's
    // end; the whole field is read.
    std::string FixedString(size_t size);
    void Skip(size_t n) { Take(n); }
    // Moves to an absolute position; the end of the data is a position too.
    void Seek(size_t position);

    // The word at `offset`, when it lies inside the data; the reader neither moves nor fails.
    std::optional<uint16_t> U16At(size_t offset) const {
        if (!Inside(offset, 2)) return std::nullopt;
        return static_cast<uint16_t>(Le(offset, 2));
    }
    std::optional<uint32_t> U32At(size_t offset) const {
        if (!Inside(offset, 4)) return std::nullopt;
        return Le(offset, 4);
    }

  private:
    bool Inside(size_t offset, size_t n) const {
        return offset <= m_data.size() && n <= m_data.size() - offset;
    }
    // Consumes n bytes when the reader is sound and they are there; otherwise fails.
    bool Take(size_t n) {
        if (!m_ok || n > Remaining()) {
            m_ok = false;
            return false;
        }
        m_pos += n;
        return true;
    }
    uint32_t Le(size_t at, int bytes) const {
        uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | m_data[at + i];
        return v;
    }

    std::span<const uint8_t> m_data;
    size_t m_pos = 0;
    bool m_ok = true;
};

}  // namespace qor
