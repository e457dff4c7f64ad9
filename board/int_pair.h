// The one (x, y) pair of whole numbers of the board: a step offset or a grid position.
#pragma once

namespace ps {

// x grows rightwards, y upwards; as a step offset, (0, 0) means no step.
class IntPair {
 public:
  int x = 0;
  int y = 0;
  constexpr IntPair() = default;
  constexpr IntPair(int x_, int y_) : x(x_), y(y_) {}
  constexpr bool IsZero() const { return x == 0 && y == 0; }
  friend constexpr bool operator==(IntPair, IntPair) = default;
};

}  // namespace ps
