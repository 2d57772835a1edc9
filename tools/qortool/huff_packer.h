// Huffman packer: writes the packed form the engine's unpacker reads (a size, a pre-order code
// tree, then one code per byte, most significant bit first).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qortool {

// The packed form of `data`; nothing when it is too large for the 32-bit size field. The tree is
// built deterministically (ties go to the lower symbol or the older node), and it is always
// written, for empty input too: a single leaf for input with fewer than two distinct bytes.
std::optional<std::vector<uint8_t>> HuffPack(std::span<const uint8_t> data);

}  // namespace qortool
