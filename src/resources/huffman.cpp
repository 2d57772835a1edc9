// The Huffman unpacker: the code tree is read bit by bit, then the codes are decoded either by the
// plain tree walk or through a lookup table that resolves up to kTableBits bits per step.
#include "resources/huffman.h"

#include <algorithm>
#include <cstring>

namespace qor {

namespace {

constexpr size_t kSizeField = 4;

}  // namespace

std::optional<uint32_t> PackedSize(std::span<const uint8_t> src) {
    if (src.size() < kSizeField) return std::nullopt;
    return uint32_t(src[0]) | uint32_t(src[1]) << 8 | uint32_t(src[2]) << 16 | uint32_t(src[3]) << 24;
}

int CHuffman::ReadNode(const uint8_t* src, uint64_t totalBits, uint64_t& bitPos, bool& ok) {
    if (bitPos >= totalBits) {
        ok = false;
        return 0;
    }
    const int bit = (src[bitPos >> 3] >> (7 - (bitPos & 7))) & 1;
    ++bitPos;
    if (bit == 0) {
        if (bitPos + 8 > totalBits) {
            ok = false;
            return 0;
        }
        int value = 0;
        for (int k = 0; k < 8; ++k, ++bitPos) value = value << 1 | ((src[bitPos >> 3] >> (7 - (bitPos & 7))) & 1);
        return value;
    }
    const int n = m_nextNode++;
    // More internal nodes than a tree of 256 leaves can have: the stream is malformed, and the
    // node becomes a leaf so the child tables cannot overflow.
    if (n >= kNodeLimit) return 0;
    m_child0[n] = ReadNode(src, totalBits, bitPos, ok);
    if (!ok) return 0;
    m_child1[n] = ReadNode(src, totalBits, bitPos, ok);
    return n;
}

bool CHuffman::ReadTree(std::span<const uint8_t> src, int& root, uint64_t& bitPos) {
    m_child0.fill(0);
    m_child1.fill(0);
    m_nextNode = kFirstNode;
    bitPos = 0;
    bool ok = true;
    root = ReadNode(src.data(), uint64_t(src.size()) * 8, bitPos, ok);
    return ok;
}

int64_t CHuffman::UnpackTreeWalk(std::span<const uint8_t> src, std::span<uint8_t> dst) {
    const auto size = PackedSize(src);
    if (!size) return -1;
    const std::span<const uint8_t> bits = src.subspan(kSizeField);
    int root;
    uint64_t pos;
    if (!ReadTree(bits, root, pos) || *size > dst.size()) return -1;
    const uint64_t total = uint64_t(bits.size()) * 8;
    for (uint32_t i = 0; i < *size; ++i) {
        int node = root;
        while (node >= kFirstNode) {
            if (pos >= total) return -1;
            const int bit = (bits[pos >> 3] >> (7 - (pos & 7))) & 1;
            ++pos;
            node = bit ? m_child1[node] : m_child0[node];
        }
        dst[i] = static_cast<uint8_t>(node);
    }
    return *size;
}

void CHuffman::FillTable(int node, int depth, uint32_t prefix) {
    if (node < kFirstNode) {
        const uint32_t first = prefix << (kTableBits - depth);
        const uint32_t entry = uint32_t(node) | uint32_t(depth) << 16;
        for (uint32_t k = 0; k < (1u << (kTableBits - depth)); ++k) m_table[first + k] = entry;
    } else if (depth == kTableBits) {
        m_table[prefix] = uint32_t(node);
    } else {
        FillTable(m_child0[node], depth + 1, prefix << 1);
        FillTable(m_child1[node], depth + 1, prefix << 1 | 1);
    }
}

namespace {

// Bits of the stream, most significant first, left-aligned in a 64-bit word. Past the end the
// reader supplies zero bits and counts them, so running out of input is found without a test per
// bit.
struct BitReader {
    const uint8_t* p;
    const uint8_t* end;
    uint64_t buf = 0;
    int bits = 0;
    uint64_t padBits = 0;

    // Tops the word up to at least 56 bits; false once codes have used bits past the end.
    bool Refill() {
        if (end - p >= 8) {
            uint64_t v;
            std::memcpy(&v, p, 8);
            buf |= __builtin_bswap64(v) >> bits;
            p += (63 - bits) >> 3;
            bits |= 56;
            return true;
        }
        while (bits <= 56) {
            uint64_t byte = 0;
            if (p < end) byte = *p++;
            else padBits += 8;
            buf |= byte << (56 - bits);
            bits += 8;
        }
        return !Overrun();
    }
    bool Overrun() const { return uint64_t(bits) < padBits; }
    void Skip(int n) {
        buf <<= n;
        bits -= n;
    }
};

}  // namespace

int64_t CHuffman::Unpack(std::span<const uint8_t> src, std::span<uint8_t> dst) {
    const auto size = PackedSize(src);
    if (!size) return -1;
    const std::span<const uint8_t> stream = src.subspan(kSizeField);
    int root;
    uint64_t pos;
    if (!ReadTree(stream, root, pos) || *size > dst.size()) return -1;
    if (*size == 0) return 0;
    // A tree of one leaf: every byte is that value and no code bits follow.
    if (root < kFirstNode) {
        std::memset(dst.data(), root, *size);
        return *size;
    }
    FillTable(root, 0, 0);

    BitReader in{stream.data() + (pos >> 3), stream.data() + stream.size()};
    if (!in.Refill()) return -1;
    in.Skip(int(pos & 7));
    uint8_t* out = dst.data();
    uint32_t i = 0;
    while (i < *size) {
        if (!in.Refill()) return -1;
        // At least 56 bits are in hand: that many table steps need no further refill.
        constexpr uint32_t kSteps = 56 / kTableBits;
        const uint32_t stop = std::min<uint32_t>(*size, i + kSteps);
        while (i < stop) {
            const uint32_t e = m_table[in.buf >> (64 - kTableBits)];
            const int len = int(e >> 16);
            if (len) {
                out[i++] = static_cast<uint8_t>(e);
                in.Skip(len);
                continue;
            }
            // A code longer than the table resolves: walk on from the node it reached.
            in.Skip(kTableBits);
            int node = int(e & 0xFFFF);
            while (node >= kFirstNode) {
                if (in.bits == 0 && !in.Refill()) return -1;
                const int bit = int(in.buf >> 63);
                in.Skip(1);
                node = bit ? m_child1[node] : m_child0[node];
            }
            out[i++] = static_cast<uint8_t>(node);
            break;
        }
    }
    return in.Overrun() ? -1 : int64_t(*size);
}

}  // namespace qor
