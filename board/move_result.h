// The board's answer to a proposed step.
#pragma once

namespace ps {

enum class MoveResult { None = 0, Accepted = 1, Rejected = 2, EndTurn = 3, Win = 4, Lose = 5 };

// The result's name as written in logs and tests ("None", "Accepted", ...); "Unknown" for other values.
constexpr const char* MoveResultName(MoveResult result) {
  switch (result) {
    case MoveResult::None: return "None";
    case MoveResult::Accepted: return "Accepted";
    case MoveResult::Rejected: return "Rejected";
    case MoveResult::EndTurn: return "EndTurn";
    case MoveResult::Win: return "Win";
    case MoveResult::Lose: return "Lose";
  }
  return "Unknown";
}

}  // namespace ps
