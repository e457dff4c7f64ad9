// Reference search for tests and benchmarks: the breadth-first backtracking search done step by step on lists.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "ai/bkt_candidate.h"
#include "ai/bkt_node.h"
#include "base/random.h"
#include "base/stopwatch.h"
#include "common/game_types.h"
#include "tests/oracle/literal_map.h"

namespace ps::oracle {

// Every node is a heap object, every path query rebuilds its lists and every step copies the board's list.
class LiteralSearch {
 public:
  LiteralSearch(RandomSource& random, const MillisecondClock& clock);

  int bktPlayer = 2;
  int steps = 0;
  std::int64_t backtrackMaxTime = 10000;
  int turnsMaxDepth = 1;
  int maxDepth = 14;
  int maxSteps = 65000;
  Stopwatch swBacktrack;
  std::vector<bktCandidate> CandidateNodes;
  bktCandidate* BestCandidate = nullptr;
  GameDifficulty difficulty = GameDifficulty::Easy;

  // One search from `start` for `player` with the limits of `level`; false when no candidate was found.
  bool Run(LiteralMap& map, Point* start, int player, GameDifficulty level);
  // The edges of the chosen turn, in playing order; empty when there is no choice.
  std::vector<Edge> ChosenTurn() const;

 private:
  // Breadth first from `start`: one node evaluated per step, its children queued behind the rest.
  void Expand(Point* start);
  // Plays the node's step on the board under the line that leads to it, and scores it.
  void Judge(bktNode& node);
  // Keeps the line ending at `end`, in place of the last one under the same turn end once that is best.
  void Keep(bktNode* end);
  // The best candidates by score, walked down at random.
  bktCandidate* Choose();
  // Lays the overlay (the line to the node being judged) onto the board.
  void ShowOverlay();

  RandomSource& random_;
  LiteralMap* gameMap_ = nullptr;
  std::vector<std::unique_ptr<bktNode>> tree_;
  std::vector<Edge> overlay_;
};

}  // namespace ps::oracle
