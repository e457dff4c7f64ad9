// The computer's limits and bounce score by difficulty.
#pragma once

#include <cstdint>
#include <optional>

#include "common/game_types.h"

namespace ps {

struct DifficultyLimits {
  std::int64_t backtrackMaxTime = 10000;  // milliseconds
  int turnsMaxDepth = 1;
  int maxDepth = 14;
  int maxSteps = 65000;
  int acceptedMoveScore = 0;  // score of the computer's own bounce
};

// The row of `difficulty`; empty for Expert and for a value outside Easy to Hard.
constexpr std::optional<DifficultyLimits> LimitsForDifficulty(GameDifficulty difficulty) {
  switch (difficulty) {
    case GameDifficulty::Easy: return DifficultyLimits{10000, 0, 2, 3500, -1};
    case GameDifficulty::Medium: return DifficultyLimits{10000, 1, 5, 20000, 0};
    case GameDifficulty::Hard: return DifficultyLimits{10000, 1, 20, 60000, 1};
    case GameDifficulty::Expert: break;  // searched by the expert search, not by this table
  }
  return std::nullopt;
}

// Score of a step's node for the result the board gave; the parts of the evaluation both searches share.
struct StepScores {
  static constexpr int kOwnWin = 50000;
  static constexpr int kOpponentWin = 10000;
  static constexpr int kLose = -20000;
  static constexpr int kOpponentBounce = 1;
};

}  // namespace ps
