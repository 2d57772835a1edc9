// The Huffman unpacker for packed resources: a four-byte size, then a pre-order code tree and one
// code per byte, read most significant bit first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace qor {

// The unpacked size a packed stream declares, or nothing when it is shorter than its size field.
std::optional<uint32_t> PackedSize(std::span<const uint8_t> src);

// Decoder state: the child tables of the code tree and the lookup table built from it. One
// instance serves the whole program; it is not re-entrant but allocates nothing per call.
class CHuffman {
  public:
    static constexpr int kFirstNode = 256;
    static constexpr int kNodeLimit = 511;
    // Bits the lookup table resolves in one step.
    static constexpr int kTableBits = 11;

    // Unpacks src into dst. Returns the unpacked size, or -1 when it exceeds dst or the stream
    // ends before its tree or its codes do. Output equals UnpackTreeWalk's byte for byte.
    int64_t Unpack(std::span<const uint8_t> src, std::span<uint8_t> dst);
    // The plain walk of the tree one bit per step; the reference Unpack is checked against.
    int64_t UnpackTreeWalk(std::span<const uint8_t> src, std::span<uint8_t> dst);

  private:
    struct Stream {
        std::span<const uint8_t> bits;  // what follows the size field
        uint32_t size = 0;              // the unpacked size
        int root = 0;
        uint64_t pos = 0;  // the first bit after the tree
    };
    // Reads the size and the code tree; false when either is cut short or the size exceeds dst.
    bool Begin(std::span<const uint8_t> src, std::span<uint8_t> dst, Stream& s);
    int ReadNode(const uint8_t* src, uint64_t totalBits, uint64_t& bitPos, bool& ok);
    void FillTable(int node, int depth, uint32_t prefix);
    void FillPairs();
    struct BitReader;
    bool LongCode(uint32_t entry, BitReader& in, uint8_t& out) const;

    std::array<int32_t, kNodeLimit> m_child0{};
    std::array<int32_t, kNodeLimit> m_child1{};
    int m_nextNode = kFirstNode;
    // Indexed by the next kTableBits bits. m_table: low 16 bits the byte value (length > 0) or the
    // node reached after kTableBits bits (length 0); bits 16 and up the code length. m_pairs, built
    // from it, also holds a second byte when both codes fit: bits 0-7 and 8-15 the bytes, 16-19 the
    // first code's length, 20-23 the length of the codes of all its bytes, 24-25 the byte count
    // (0: the node, as in m_table).
    std::array<uint32_t, 1u << kTableBits> m_table{};
    std::array<uint32_t, 1u << kTableBits> m_pairs{};
};

}  // namespace qor
