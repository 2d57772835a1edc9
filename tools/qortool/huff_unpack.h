// Unpacking a whole Huffman-packed file in memory, for the subcommands that read packed game files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qortool {

enum class UnpackStatus {
    Unpacked,
    NotPacked,  // shorter than the size field, or declaring more than the caller takes
    Damaged,    // the stream ends before its tree or its codes do
};

struct UnpackResult {
    UnpackStatus status = UnpackStatus::NotPacked;
    std::vector<uint8_t> data;  // when unpacked
};

UnpackResult HuffUnpack(std::span<const uint8_t> packed, size_t maxUnpacked);

}  // namespace qortool
