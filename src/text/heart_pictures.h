// The two grey pictures behind the special glyphs: one large heart, and two smaller hearts.
#pragma once

#include <array>
#include <cstdint>

namespace qor {

inline constexpr int kHeartSide = 88;
// Grey levels, top row first: 0 empty, 255 full ink.
using HeartPicture = std::array<uint8_t, kHeartSide * kHeartSide>;

// Picture 0 holds one heart filling the square; picture 1 two smaller ones.
HeartPicture MakeHeartPicture(int which);

}  // namespace qor
