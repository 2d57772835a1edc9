// Whole-file unpacking over the engine's unpacker.
#include "qortool/huff_unpack.h"

#include "resources/huffman.h"

namespace qortool {

// Checks the declared size before allocating, so a stream claiming more than maxUnpacked costs no
// memory and keeps the default NotPacked status. A failed decode empties the buffer, so no partial
// data is returned.
UnpackResult HuffUnpack(std::span<const uint8_t> packed, size_t maxUnpacked) {
    UnpackResult r;
    const auto size = qor::PackedSize(packed);
    if (!size || *size > maxUnpacked) return r;
    r.data.resize(*size);
    qor::CHuffman huffman;
    if (huffman.Unpack(packed, r.data) < 0) {
        r.status = UnpackStatus::Damaged;
        r.data.clear();
        return r;
    }
    r.status = UnpackStatus::Unpacked;
    return r;
}

}  // namespace qortool
