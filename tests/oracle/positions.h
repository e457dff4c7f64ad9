// Seeded random play-outs that set up the same position on the game's board and on the reference board.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/random.h"
#include "board/directions.h"
#include "board/move_result.h"
#include "board/point.h"
#include "tests/oracle/literal_map.h"

namespace ps::oracle {

// A position: the pitch size and the directions played from the kick-off, player 1 first.
struct Position {
  int sizeX = 9;
  int sizeY = 11;
  std::vector<int> dirs;
};

// The ball and the player to move after a replay.
struct Ball {
  Point* point = nullptr;
  int player = 1;
  bool ended = false;
};

// The ball on the kick-off point, marked as touched, player 1 to move.
template <class Board>
Ball KickOff(Board& map) {
  Ball ball{map.getPoint(map.sizeX / 2, map.sizeY / 2), 1, false};
  if (ball.point != nullptr) ball.point->visited = true;
  return ball;
}

// One step in direction `dir`, recorded the way the match controller records it; false if it was not legal.
template <class Board>
bool Step(Board& map, Ball& ball, int dir) {
  if (ball.ended || ball.point == nullptr) return false;
  const IntPair o = DirectionOffset(dir);
  Point* next = map.getPoint(ball.point->x + o.x, ball.point->y + o.y);
  if (next == nullptr) return false;
  const MoveResult r = map.GetMoveResult(ball.point, next, ball.player);
  if (r == MoveResult::Rejected || r == MoveResult::None) return false;
  map.AddEdge(ball.point, next, ball.player);
  ball.point = next;
  if (r == MoveResult::EndTurn) ball.player = ball.player == 1 ? 2 : 1;
  if (r == MoveResult::Win || r == MoveResult::Lose) ball.ended = true;
  return true;
}

// Replays `dirs` from the kick-off on a fresh board; illegal steps are skipped.
template <class Board>
Ball Replay(Board& map, const std::vector<int>& dirs) {
  Ball ball = KickOff(map);
  for (int dir : dirs) Step(map, ball, dir);
  return ball;
}

// Up to `length` random legal steps that never decide the match, so the position stays playable.
inline Position RandomPosition(std::uint64_t seed, int sizeX, int sizeY, int length) {
  Position position{sizeX, sizeY, {}};
  LiteralMap map(sizeX, sizeY);
  Ball ball = KickOff(map);
  SeededRandom random(seed);
  for (int i = 0; i < length; ++i) {
    std::vector<int> open;
    for (int d = 0; d < kDirectionCount; ++d) {
      const IntPair o = DirectionOffset(d);
      Point* next = map.getPoint(ball.point->x + o.x, ball.point->y + o.y);
      if (next == nullptr) continue;
      const MoveResult r = map.GetMoveResult(ball.point, next, ball.player);
      if (r == MoveResult::Accepted || r == MoveResult::EndTurn) open.push_back(d);
    }
    if (open.empty()) break;
    // Float draws come straight from the engine's bits, so every standard library gives the same positions.
    const auto pick = static_cast<std::size_t>(random.Range(0.0f, 1.0f) * static_cast<float>(open.size()));
    const int d = open[std::min(pick, open.size() - 1)];
    position.dirs.push_back(d);
    Step(map, ball, d);
  }
  return position;
}

}  // namespace ps::oracle
