// The computer's breadth-first search over its own turn and the opponent's reply, and the choice of a turn.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ai/bkt_candidate.h"
#include "ai/bkt_node.h"
#include "base/random.h"
#include "base/stopwatch.h"
#include "board/map.h"
#include "board/move_result.h"
#include "common/game_types.h"

namespace ps {

struct BacktrackSettings {
  const MillisecondClock* clock = nullptr;  // null: the machine's steady clock
  RandomSource* random = nullptr;           // null: the game's random source at each choice
  bool useResult = false;                   // play the chosen turn
};

// Runs one search on a board without a match around it. The tree, the candidates and the chosen
// candidate belong to the search and stay readable until the next search starts.
// The search keeps the board's overlay in step with the line it examines, one segment at a time,
// and answers steps from the board's per-point index; the time limit is read every kClockStride nodes.
class BacktrackSearch {
 public:
  static constexpr int kClockStride = 32;  // a power of two

  explicit BacktrackSearch(const BacktrackSettings& settings = {});
  BacktrackSearch(const BacktrackSearch&) = delete;
  BacktrackSearch& operator=(const BacktrackSearch&) = delete;

  Map* gameMap = nullptr;  // the board of the current search
  int bktPlayer = 2;       // the player the computer plays for
  bool useResult = false;
  int steps = 0;  // nodes taken from the queue
  std::int64_t backtrackMaxTime = 10000;
  int turnsMaxDepth = 1;
  int maxDepth = 14;
  int maxSteps = 65000;
  Stopwatch swBacktrack;
  Stopwatch swCandidates;  // kept for the record; unused
  Stopwatch swFine;
  std::vector<bktCandidate> CandidateNodes;
  bktCandidate* BestCandidate = nullptr;  // points into CandidateNodes; null when nothing was found

  // Sets the four limits and the bounce score from the difficulty table; other values leave the limits.
  void ApplyDifficulty(GameDifficulty difficulty);
  // One search on `map` from `start` (one of its points) for `player` with the current limits, then the choice and
  // the log line; true when a candidate was chosen.
  bool Search(Map& map, Point* start, int player);
  // ApplyDifficulty, then Search.
  bool Search(Map& map, Point* start, int player, GameDifficulty difficulty);
  // The steps of the chosen candidate's first turn, root first; empty when nothing was chosen.
  std::vector<Edge> ChosenTurn() const;
  // Replaces the random source of the choice; null means the game's source. Borrowed.
  void SetRandomSource(RandomSource* random) { random_ = random; }

  // The expansion from the ball's point; gameMap and bktPlayer must be set and bktMap switched on.
  void BackTrackBreadth(Point* start);
  // Evaluates one node against gameMap: move result, score and flags; true for a bounce or a non-step.
  bool NodeMoveProcessor(bktNode* node);
  // Records the line ending at `solutionNode`, replacing an earlier one under the same turn end once it is best.
  void AddCandidate(bktNode* solutionNode);
  // Sorts the candidates by score and walks down the best ten at random; null when there are none.
  bktCandidate* GetBestCandidate();
  // The current difficulty's score for the computer's own bounce.
  int AcceptedMoveScore() const;
  // Positional value of the node's point for the node's player.
  int potentialScore(const bktNode* node) const;
  // Steps from `p` to the goal that `Player` attacks.
  int distToWin(const Point* p, int Player) const;
  // Steps from `p` to the goal that `Player` defends.
  int distToLose(const Point* p, int Player) const;
  // Steps from `p` to the goal point `g` or its posts.
  int distanceToGoal(const Point* p, const Point* g) const;
  // Steps between two points on the eight-neighbour grid.
  static int d2p(const Point* p, const Point* p2);
  // True, with a log line, when `sw` reads more than 2000 ms.
  bool OutOfTime(const Stopwatch& sw) const;

 private:
  // A node of the search's own flat tree; bktNode objects are made at the end for the lines kept.
  struct SearchNode {
    int parent;  // -1 at the root
    int cell;    // the board cell of the node's point
    int depth;
    int turn;
    int score;
    int branch;        // the branch score, when kHasBranch is set
    int candidateTop;  // newest live candidate whose first-turn node is this node, -1 if none
    int turnTop;       // the first node of this node's turn on its line
    // 16-bit rather than byte fields: byte stores may alias anything and would make the
    // compiler reload the board's arrays after every write to a node.
    std::uint16_t dir;       // direction of the step from the parent
    std::uint16_t children;  // pending children, as bits of positions in the neighbour order
    std::uint16_t flags;
  };
  struct FastCandidate {
    int node;
    int firstTurnNode;
    int previousSameTurnEnd;  // the candidate below this one on its first-turn node's stack
    bool alive;
  };
  // What a move result sets on a node.
  struct StepOutcome {
    bool scored = false;
    int score = 0;
    bool stop = false;
    bool endTurn = false;
  };
  struct CompactTree;

  StepOutcome Outcome(MoveResult r, bool own, int potential) const;
  void BuildOutcomeTables();
  int NewRoot(int cell);
  int NewChild(int parent, int dir);
  int PlayerOfTurn(int turn) {
    return turn < static_cast<int>(playerOfTurn_.size()) ? playerOfTurn_[static_cast<std::size_t>(turn)]
                                                         : ExtendPlayers(turn);
  }
  int ExtendPlayers(int turn);
  std::vector<Edge> EdgesOf(int index) const;
  void Evaluate(int index);
  void SyncOverlayTo(int index);
  void AddFastCandidate(int index);
  bktNode* Materialize(int index);
  void BuildCandidateList();
  void RestoreFinalOverlay();
  void BuildPotentials();
  bool TimeLeft() const;

  RandomSource* random_ = nullptr;
  int acceptedScore_ = -1;  // AcceptedMoveScore of the difficulty last applied; Easy until then
  std::vector<SearchNode> nodes_;
  std::vector<int> playerOfTurn_;  // a node's player follows from its turn
  // Score and flags of a node by move result, for the computer's steps [1] and the opponent's [0].
  std::array<std::array<int, 6>, 2> outcomeScore_{};
  std::array<std::uint16_t, 6> outcomeFlags_{};
  std::vector<int> expanded_;  // expanded nodes in queue order; their pending children form the queue
  std::vector<FastCandidate> candidates_;
  std::vector<int> pathScratch_;
  std::vector<int> potentialFirst_;           // by cell, for player 1
  std::vector<int> potentialOther_;           // by cell, for any other player
  std::vector<std::vector<bktNode>> chunks_;  // the kept tree; chunks never reallocate, so addresses are stable
  std::size_t treeCount_ = 0;
  std::vector<bktNode*> materialized_;  // by search node; null until made
  int overlayNode_ = 0;                 // the node whose line the overlay holds
  int lastEvaluated_ = -1;
  bool lastEvaluatedPushed_ = false;
};

}  // namespace ps
