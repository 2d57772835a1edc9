// The Huffman unpacker: the code tree is read bit by bit, then the codes are decoded either by the
// plain tree walk or through a lookup table that resolves up to kTableBits bits (one or two bytes)
// per step.
#include "resources/huffman.h"

#include <algorithm>
#include <cstring>

#include "base/byte_reader.h"

namespace qor {

namespace {

constexpr size_t kSizeField = 4;

int BitAt(const uint8_t* src, uint64_t pos) {
    return (src[pos >> 3] >> (7 - (pos & 7))) & 1;
}

}  // namespace

std::optional<uint32_t> PackedSize(std::span<const uint8_t> src) {
    return ByteReader(src).U32At(0);
}

int CHuffman::ReadNode(const uint8_t* src, uint64_t totalBits, uint64_t& bitPos, bool& ok) {
    if (bitPos >= totalBits) {
        ok = false;
        return 0;
    }
    if (BitAt(src, bitPos++) == 0) {
        if (bitPos + 8 > totalBits) {
            ok = false;
            return 0;
        }
        int value = 0;
        for (int k = 0; k < 8; ++k) value = value << 1 | BitAt(src, bitPos++);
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

bool CHuffman::Begin(std::span<const uint8_t> src, std::span<uint8_t> dst, Stream& s) {
    const auto size = PackedSize(src);
    if (!size) return false;
    s.bits = src.subspan(kSizeField);
    s.size = *size;
    s.pos = 0;
    m_child0.fill(0);
    m_child1.fill(0);
    m_nextNode = kFirstNode;
    bool ok = true;
    s.root = ReadNode(s.bits.data(), uint64_t(s.bits.size()) * 8, s.pos, ok);
    return ok && s.size <= dst.size();
}

int64_t CHuffman::UnpackTreeWalk(std::span<const uint8_t> src, std::span<uint8_t> dst) {
    Stream s;
    if (!Begin(src, dst, s)) return -1;
    const uint64_t total = uint64_t(s.bits.size()) * 8;
    for (uint32_t i = 0; i < s.size; ++i) {
        int node = s.root;
        while (node >= kFirstNode) {
            if (s.pos >= total) return -1;
            node = BitAt(s.bits.data(), s.pos++) ? m_child1[node] : m_child0[node];
        }
        dst[i] = static_cast<uint8_t>(node);
    }
    return s.size;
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

void CHuffman::FillPairs() {
    constexpr uint32_t kMask = (1u << kTableBits) - 1;
    for (uint32_t idx = 0; idx <= kMask; ++idx) {
        const uint32_t e = m_table[idx];
        const uint32_t len = e >> 16;
        if (len == 0) {
            m_pairs[idx] = e;
            continue;
        }
        // The bits after the first code; a second code is known only if it ends inside them.
        const uint32_t e2 = m_table[(idx << len) & kMask];
        const uint32_t len2 = e2 >> 16;
        if (len2 && len + len2 <= kTableBits) {
            m_pairs[idx] =
                (e & 0xFF) | (e2 & 0xFF) << 8 | len << 16 | (len + len2) << 20 | 2u << 24;
        } else {
            m_pairs[idx] = (e & 0xFF) | len << 16 | len << 20 | 1u << 24;
        }
    }
}

// Bits of the stream, most significant first, left-aligned in a 64-bit word. Past the end the
// reader supplies zero bits and counts them, so running out of input is found without a test per
// bit.
struct CHuffman::BitReader {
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
            if (p < end)
                byte = *p++;
            else
                padBits += 8;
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

// A code longer than the table resolves: the walk goes on bit by bit from the node it reached.
bool CHuffman::LongCode(uint32_t entry, BitReader& in, uint8_t& out) const {
    in.Skip(kTableBits);
    int node = int(entry & 0xFFFF);
    while (node >= kFirstNode) {
        if (in.bits == 0 && !in.Refill()) return false;
        const int bit = int(in.buf >> 63);
        in.Skip(1);
        node = bit ? m_child1[node] : m_child0[node];
    }
    out = static_cast<uint8_t>(node);
    return true;
}

int64_t CHuffman::Unpack(std::span<const uint8_t> src, std::span<uint8_t> dst) {
    Stream s;
    if (!Begin(src, dst, s)) return -1;
    if (s.size == 0) return 0;
    // A tree of one leaf: every byte is that value and no code bits follow.
    if (s.root < kFirstNode) {
        std::memset(dst.data(), s.root, s.size);
        return s.size;
    }
    FillTable(s.root, 0, 0);
    FillPairs();

    BitReader in{s.bits.data() + (s.pos >> 3), s.bits.data() + s.bits.size()};
    if (!in.Refill()) return -1;
    in.Skip(int(s.pos & 7));
    // Locals, so that the byte stores below cannot be taken to change them.
    uint8_t* const out = dst.data();
    const uint32_t size = s.size;
    uint32_t i = 0;
    while (i < size) {
        if (!in.Refill()) return -1;
        // At least 56 bits are in hand: that many table steps need no further refill.
        constexpr uint32_t kSteps = 56 / kTableBits;
        if (size - i >= 2 * kSteps) {
            // Far from the end both bytes of an entry are stored whether it holds one or two, so
            // the count does not branch; a one-byte entry's second store is overwritten next.
            for (uint32_t step = 0; step < kSteps; ++step) {
                const uint32_t e = m_pairs[in.buf >> (64 - kTableBits)];
                if ((e >> 24) == 0) {
                    if (!LongCode(e, in, out[i++])) return -1;
                    break;
                }
                out[i] = static_cast<uint8_t>(e);
                out[i + 1] = static_cast<uint8_t>(e >> 8);
                i += e >> 24;
                in.Skip(int(e >> 20 & 15));
            }
            continue;
        }
        for (uint32_t step = 0; step < kSteps && i < size; ++step) {
            const uint32_t e = m_pairs[in.buf >> (64 - kTableBits)];
            const uint32_t count = e >> 24;
            if (count == 0) {
                if (!LongCode(e, in, out[i++])) return -1;
                break;
            }
            out[i++] = static_cast<uint8_t>(e);
            if (count == 2 && i < size) {
                out[i++] = static_cast<uint8_t>(e >> 8);
                in.Skip(int(e >> 20 & 15));
            } else {
                in.Skip(int(e >> 16 & 15));
            }
        }
    }
    return in.Overrun() ? -1 : int64_t(size);
}

}  // namespace qor
