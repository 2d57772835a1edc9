// The string and position operations of ByteReader.
#include "base/byte_reader.h"

#include <algorithm>

namespace qor {

// Reads strings and moves the position under the reader's lasting failure flag; a CString without
// its terminator fails and leaves the position where it was.
std::string ByteReader::CString(uint8_t terminator) {
    if (!m_ok) return {};
    const auto rest = m_data.subspan(m_pos);
    const auto end = std::find(rest.begin(), rest.end(), terminator);
    if (end == rest.end()) {
        m_ok = false;
        return {};
    }
    std::string s(rest.begin(), end);
    // The extra 1 steps over the terminator.
    m_pos += s.size() + 1;
    return s;
}

std::string ByteReader::FixedString(size_t size) {
    // When the field does not fit, Bytes gives an empty span and the result is an empty string.
    const auto field = Bytes(size);
    return std::string(field.begin(), std::find(field.begin(), field.end(), uint8_t{0}));
}

void ByteReader::Seek(size_t position) {
    // A failed reader stays failed, even for a valid position.
    if (m_ok && position <= m_data.size())
        m_pos = position;
    else
        m_ok = false;
}

}  // namespace qor
