// Fuzz target: the Huffman unpacker on arbitrary streams; the table decoder must agree with the
// tree walk on every input, in its verdict and its bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "resources/huffman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qor::CHuffman huffman;
    static std::vector<uint8_t> a(1 << 16), b(1 << 16);
    const std::span<const uint8_t> src(data, size);
    const int64_t n = huffman.Unpack(src, a);
    const int64_t m = huffman.UnpackTreeWalk(src, b);
    if (n != m || (n > 0 && std::memcmp(a.data(), b.data(), size_t(n)) != 0)) std::abort();
    return 0;
}
