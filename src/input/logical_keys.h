// The logical keys the game logic asks for, as bit values.
#pragma once

#include <cstdint>

namespace qor::key {

inline constexpr uint32_t kDecide = 0x1, kCancel = 0x2, kUp = 0x4, kDown = 0x8, kLeft = 0x10,
                          kRight = 0x20, kShift = 0x40, kControl = 0x80, kPageUp = 0x100,
                          kPageDown = 0x200, kHome = 0x400, kEnd = 0x800, kWheel = 0x1000,
                          kZ = 0x10000, kX = 0x20000, kC = 0x40000, kV = 0x80000;

}  // namespace qor::key
