// One queued step animation of the board drawing.
#pragma once

#include "board/int_pair.h"

namespace ps {

class Edge;

struct DrawMove {
  // Seconds a computer step and any other step take to animate.
  static constexpr float timeAI = 0.2F;
  static constexpr float timeNormal = 0.5F;

  // The recorded step; valid while the board that recorded it lives.
  const Edge* edge = nullptr;
  // A computer step: fast and silent.
  bool AI = false;
  // The step's ends and owner, copied when queued so a board replaced meanwhile is never read.
  IntPair from{};
  IntPair to{};
  int player = 0;

  // The animation's length for this step.
  float Duration() const { return AI ? timeAI : timeNormal; }
};

}  // namespace ps
