// The eight step directions, numbered clockwise from straight up (x grows rightwards, y upwards).
#pragma once

#include <array>
#include <cstddef>

#include "board/int_pair.h"

namespace ps {

inline constexpr int kDirectionCount = 8;

// Offsets of directions 0 (up) to 7 (up-left).
inline constexpr std::array<IntPair, kDirectionCount> kDirectionOffsets = {
    {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}}};

// The board's neighbour order: dx -1, 0, +1 outer and dy -1, 0, +1 inner, as direction numbers.
inline constexpr std::array<int, kDirectionCount> kNeighborOrder = {5, 6, 7, 4, 0, 3, 2, 1};

// The offset of direction `num`; (0, 0) for a number outside 0 to 7.
constexpr IntPair DirectionOffset(int num) {
  if (num < 0 || num >= kDirectionCount) return {};
  return kDirectionOffsets[static_cast<std::size_t>(num)];
}

// The direction number of the offset (dx, dy); -1 when it is not one of the eight.
constexpr int DirectionOf(int dx, int dy) {
  for (int d = 0; d < kDirectionCount; ++d) {
    if (kDirectionOffsets[static_cast<std::size_t>(d)].x == dx &&
        kDirectionOffsets[static_cast<std::size_t>(d)].y == dy)
      return d;
  }
  return -1;
}

// The direction pointing back along `num`.
constexpr int OppositeDirection(int num) { return (num + 4) % kDirectionCount; }

}  // namespace ps
