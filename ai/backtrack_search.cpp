/*
 * Grows a tree of lines from the ball breadth first, scores nodes by their move results and picks
 * one finished line, partly at random, from the best. Nodes live in a flat vector and refer to
 * each other by index, while the board's overlay is moved from line to line to hold the segments
 * of the one being examined. Finished lines become candidates, grouped by their first-turn node.
 * After the expansion the lines kept are turned into linked bktNode objects, which the choice
 * reads. Difficulty must be applied before a search, since its bounce score is copied into tables
 * at the start.
 */
#include "ai/backtrack_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <numeric>
#include <string>

#include "ai/collapse.h"
#include "ai/search_limits.h"
#include "base/contract.h"
#include "base/log.h"

namespace ps {
namespace {

constexpr std::size_t kChunkShift = 12;
constexpr std::size_t kChunkSize = std::size_t{1} << kChunkShift;

constexpr std::uint16_t kStop = 1;
constexpr std::uint16_t kEndTurn = 2;
constexpr std::uint16_t kBest = 4;
constexpr std::uint16_t kHasBranch = 8;

// Direction bits to bits of positions in the neighbour order, so children pop lowest bit first.
constexpr std::array<std::uint8_t, 256> MakeOrderBits() {
  // Bit k of a result stands for direction kNeighborOrder[k]. If the order began with directions 4
  // and 0, mask 0b10001 would become 0b11.
  std::array<std::uint8_t, 256> table{};
  for (unsigned mask = 0; mask < 256; ++mask) {
    unsigned bits = 0;
    for (unsigned k = 0; k < kNeighborOrder.size(); ++k) {
      if ((mask >> kNeighborOrder[k]) & 1u) bits |= 1u << k;
    }
    table[mask] = static_cast<std::uint8_t>(bits);
  }
  return table;
}
constexpr std::array<std::uint8_t, 256> kOrderBits = MakeOrderBits();

bool IsStep(MoveResult r) {
  return r == MoveResult::Accepted || r == MoveResult::EndTurn || r == MoveResult::Win || r == MoveResult::Lose;
}

static_assert(static_cast<int>(MoveResult::Lose) == 5, "the outcome tables hold one entry per move result");

}  // namespace

BacktrackSearch::BacktrackSearch(const BacktrackSettings& settings)
    : useResult(settings.useResult),
      swBacktrack(settings.clock != nullptr ? *settings.clock : SteadyClock()),
      swCandidates(settings.clock != nullptr ? *settings.clock : SteadyClock()),
      swFine(settings.clock != nullptr ? *settings.clock : SteadyClock()),
      random_(settings.random) {}

void BacktrackSearch::ApplyDifficulty(GameDifficulty difficulty) {
  const auto limits = LimitsForDifficulty(difficulty);
  acceptedScore_ = limits ? limits->acceptedMoveScore : 0;
  if (limits) {
    backtrackMaxTime = limits->backtrackMaxTime;
    turnsMaxDepth = limits->turnsMaxDepth;
    maxDepth = limits->maxDepth;
    maxSteps = limits->maxSteps;
  }
}

int BacktrackSearch::AcceptedMoveScore() const { return acceptedScore_; }

bool BacktrackSearch::Search(Map& map, Point* start, int player, GameDifficulty difficulty) {
  ApplyDifficulty(difficulty);
  return Search(map, start, player);
}

// bktMap is on only while the tree is grown and is off again before the choice. BestCandidate
// points into CandidateNodes, so it is reset before that vector is cleared.
bool BacktrackSearch::Search(Map& map, Point* start, int player) {
  swBacktrack.Restart();
  steps = 0;
  gameMap = &map;
  bktPlayer = player;
  map.bktMap = true;
  BestCandidate = nullptr;
  CandidateNodes.clear();
  BackTrackBreadth(start);
  map.bktMap = false;
  BestCandidate = GetBestCandidate();
  if (BestCandidate == nullptr) return false;
  LogDebug("Steps: " + std::to_string(steps) + " Edges: " + std::to_string(BestCandidate->TotalEdges) +
           " Time: " + std::to_string(swBacktrack.ElapsedMilliseconds()) +
           " ms. Score: " + std::to_string(BestCandidate->FullScore));
  return true;
}

std::vector<Edge> BacktrackSearch::ChosenTurn() const {
  if (BestCandidate == nullptr || BestCandidate->FirstTurnNode == nullptr) return {};
  return BestCandidate->FirstTurnNode->GetEdgeList();
}

// Players alternate by turn, so the list grows from its last entry: starting from 2 it reads 2, 1,
// 2, 1. It must already hold the player of turn 0.
int BacktrackSearch::ExtendPlayers(int turn) {
  while (static_cast<int>(playerOfTurn_.size()) <= turn) playerOfTurn_.push_back(playerOfTurn_.back() == 1 ? 2 : 1);
  return playerOfTurn_[static_cast<std::size_t>(turn)];
}

// Evaluate looks these values up, so the tables must be rebuilt after any change of
// acceptedScore_. The flags do not depend on whose step it is; the second pass writes the same
// ones again.
void BacktrackSearch::BuildOutcomeTables() {
  for (int own = 0; own < 2; ++own) {
    for (int r = 0; r < 6; ++r) {
      // The potential is added per node; the tables hold what does not depend on the point.
      const StepOutcome o = Outcome(static_cast<MoveResult>(r), own == 1, 0);
      outcomeScore_[static_cast<std::size_t>(own)][static_cast<std::size_t>(r)] = o.score;
      outcomeFlags_[static_cast<std::size_t>(r)] =
          static_cast<std::uint16_t>((o.stop ? kStop : 0) | (o.endTurn ? kEndTurn : 0));
    }
  }
}

std::vector<Edge> BacktrackSearch::EdgesOf(int index) const {
  const SearchNode* n = &nodes_[static_cast<std::size_t>(index)];
  std::vector<Edge> edges(static_cast<std::size_t>(n->depth), Edge(nullptr, nullptr));
  for (std::size_t i = edges.size(); i > 0; --i) {
    const SearchNode* parent = &nodes_[static_cast<std::size_t>(n->parent)];
    Edge& e = edges[i - 1];
    e.point1 = gameMap->PointAt(parent->cell);
    e.point2 = gameMap->PointAt(n->cell);
    e.Player = playerOfTurn_[static_cast<std::size_t>(n->turn)];
    n = parent;
  }
  return edges;
}

int BacktrackSearch::NewRoot(int cell) {
  nodes_.push_back({-1, cell, 0, 0, 0, 0, -1, 0, 0, 0, 0});
  return 0;
}

// A child of a node that ended its turn opens the next turn and is its own turnTop; any other
// child inherits both values. p refers into nodes_, whose storage push_back may move, so p must
// not be read afterwards.
inline int BacktrackSearch::NewChild(int parent, int dir) {
  const SearchNode& p = nodes_[static_cast<std::size_t>(parent)];
  const bool newTurn = (p.flags & kEndTurn) != 0;
  const int index = static_cast<int>(nodes_.size());
  nodes_.push_back({parent, gameMap->CellStep(p.cell, dir), p.depth + 1, newTurn ? p.turn + 1 : p.turn, 0, 0, -1,
                    newTurn ? index : p.turnTop, static_cast<std::uint16_t>(dir), 0, 0});
  return index;
}

bool BacktrackSearch::TimeLeft() const { return swBacktrack.ElapsedMilliseconds() < backtrackMaxTime; }

// Works out the positional value of each cell once per search. A point 7 steps from the player's
// own goal and 3 from the one attacked is worth (7 - 3) * 10 = 40. Cells without a point keep 0.
void BacktrackSearch::BuildPotentials() {
  const auto cells = static_cast<std::size_t>(gameMap->CellCount());
  potentialFirst_.assign(cells, 0);
  potentialOther_.assign(cells, 0);
  for (std::size_t c = 0; c < cells; ++c) {
    const Point* p = gameMap->PointAt(static_cast<int>(c));
    if (p == nullptr) continue;
    potentialFirst_[c] = (distToLose(p, 1) - distToWin(p, 1)) * 10;
    potentialOther_[c] = (distToLose(p, 2) - distToWin(p, 2)) * 10;
  }
}

// The queue is implicit: expanded_ lists nodes in the order they were expanded, and each holds its
// untaken children as bits, so a child node is made only when its turn comes. front moves on once
// a node's bits are used up, which keeps the order breadth first.
void BacktrackSearch::BackTrackBreadth(Point* start) {
  PS_ASSERT(gameMap != nullptr && gameMap->bktMap, "a board set with its overlay switched on");
  PS_ASSERT(bktPlayer == 1 || bktPlayer == 2, "the searching player 1 or 2");
  PS_ASSERT(gameMap->CellOf(start) >= 0, "the start is a point of the board");
  gameMap->SetBktEdges({});
  gameMap->OpenStepOverlay();
  nodes_.clear();
  expanded_.clear();
  candidates_.clear();
  for (auto& chunk : chunks_) chunk.clear();
  treeCount_ = 0;
  playerOfTurn_.assign(1, bktPlayer);
  ExtendPlayers(std::clamp(maxDepth, 0, 1024) + 2);
  BuildOutcomeTables();
  overlayNode_ = 0;
  lastEvaluated_ = -1;
  lastEvaluatedPushed_ = false;
  const int startCell = gameMap->CellOf(start);
  if (startCell < 0) {  // not a point of this board: nothing to explore
    gameMap->CloseStepOverlay();
    return;
  }
  BuildPotentials();

  bool rootPending = true;
  std::size_t front = 0;  // the expanded node whose children are next in the queue
  for (;;) {
    if (!rootPending) {
      while (front < expanded_.size() && nodes_[static_cast<std::size_t>(expanded_[front])].children == 0) ++front;
      if (front == expanded_.size()) break;
    }
    if (steps >= maxSteps) break;
    // The mask needs kClockStride to be a power of two: the clock is read at steps 0, 32, 64 and
    // so on. A time limit of 0 ends the search before the root is made.
    if ((steps & (kClockStride - 1)) == 0 && !TimeLeft()) break;
    steps += 1;

    int index = 0;
    if (rootPending) {
      rootPending = false;
      index = NewRoot(startCell);
    } else {
      SearchNode& parent = nodes_[static_cast<std::size_t>(expanded_[front])];
      const int position = std::countr_zero(static_cast<unsigned>(parent.children));
      // Clears the lowest set bit: 0b0110 gives position 1 and leaves 0b0100. This must come
      // before NewChild, which may move nodes_ and leave parent dangling.
      parent.children = static_cast<std::uint16_t>(parent.children & (parent.children - 1));
      index = NewChild(expanded_[front], kNeighborOrder[static_cast<std::size_t>(position)]);
    }

    Evaluate(index);
    SearchNode& n = nodes_[static_cast<std::size_t>(index)];
    const bool stop = (n.flags & kStop) != 0;
    // A line is finished when its step ends the turn and either decides the game or belongs to the
    // last turn allowed. With turnsMaxDepth 1, a plain turn end in turn 0 is expanded into the
    // reply, and one in turn 1 becomes a candidate.
    const bool candidate = (n.flags & kEndTurn) != 0 && (stop || n.turn == turnsMaxDepth);
    // A stop without a turn end, from a rejected or too deep step, drops the line unrecorded.
    const bool prune = stop || n.turn > turnsMaxDepth;
    if (candidate) AddFastCandidate(index);
    if (candidate || prune) continue;

    // The overlay holds the parent's line here; this node's own step only adds the way back.
    unsigned drawn = gameMap->DrawnDirections(n.cell);
    if (n.parent >= 0 && gameMap->bktMap) drawn |= 1u << OppositeDirection(n.dir);
    // Keeps the directions that exist on the board and have no segment yet, in the order they are
    // to be tried.
    n.children = kOrderBits[gameMap->ExistingDirections(n.cell) & ~drawn & 0xFFu];
    expanded_.push_back(index);
  }
  RestoreFinalOverlay();
  BuildCandidateList();
}

// Both the table-driven Evaluate and NodeMoveProcessor take their scores and flags from here, so a
// change reaches both. Only a plain turn end uses the potential; a win's score depends on whose
// step it is, a loss's does not.
BacktrackSearch::StepOutcome BacktrackSearch::Outcome(MoveResult r, bool own, int potential) const {
  const int base = own ? acceptedScore_ : StepScores::kOpponentBounce;
  switch (r) {
    case MoveResult::Rejected: return {false, 0, true, false};
    case MoveResult::Accepted: return {true, base, false, false};
    case MoveResult::EndTurn: return {true, base + potential, false, true};
    case MoveResult::Win: return {true, own ? StepScores::kOwnWin : StepScores::kOpponentWin, true, true};
    case MoveResult::Lose: return {true, StepScores::kLose, true, true};
    case MoveResult::None: break;
  }
  return {};
}

inline void BacktrackSearch::Evaluate(int index) {
  SearchNode& n = nodes_[static_cast<std::size_t>(index)];
  // A node beyond the depth limit only gets kStop. Leaving before lastEvaluated_ is set keeps it
  // out of the overlay restored at the end.
  if (n.depth > maxDepth) {
    n.flags |= kStop;
    return;
  }
  lastEvaluated_ = index;
  lastEvaluatedPushed_ = false;
  if (n.parent < 0) {
    SyncOverlayTo(index);  // the root's line is empty and its result is None
    return;
  }
  if (overlayNode_ != n.parent) SyncOverlayTo(n.parent);  // siblings share their parent's line
  const int player = PlayerOfTurn(n.turn);
  const MoveResult r = gameMap->StepResult(nodes_[static_cast<std::size_t>(n.parent)].cell, n.dir, player);
  const auto ri = static_cast<std::size_t>(r);
  lastEvaluatedPushed_ = IsStep(r);
  const auto cell = static_cast<std::size_t>(n.cell);
  const int potential = (player == 1 ? potentialFirst_ : potentialOther_)[cell];
  // Nodes start with score 0, so writing the table's 0 for a non-step changes nothing.
  n.score = outcomeScore_[player == bktPlayer ? 1 : 0][ri] + (r == MoveResult::EndTurn ? potential : 0);
  n.flags |= outcomeFlags_[ri];
}

// Moves the overlay from one node's line to another's through their nearest common ancestor, so
// shared steps stay drawn. Going from depth 5 to depth 4 with that ancestor at depth 3 takes two
// pops and one push.
void BacktrackSearch::SyncOverlayTo(int target) {
  int a = overlayNode_;
  int b = target;
  if (a == b) return;
  pathScratch_.clear();
  const auto node = [this](int i) -> const SearchNode& { return nodes_[static_cast<std::size_t>(i)]; };
  int da = node(a).depth;
  int db = node(b).depth;
  for (; da > db; --da) {
    gameMap->PopStep();
    a = node(a).parent;
  }
  for (; db > da; --db) {
    pathScratch_.push_back(b);
    b = node(b).parent;
  }
  while (a != b) {
    gameMap->PopStep();
    a = node(a).parent;
    pathScratch_.push_back(b);
    b = node(b).parent;
  }
  // The path was collected from the target upwards, so it is replayed backwards to push each step
  // after its parent's.
  for (auto it = pathScratch_.rbegin(); it != pathScratch_.rend(); ++it) {
    const SearchNode& x = node(*it);
    gameMap->PushStep(node(x.parent).cell, x.dir, PlayerOfTurn(x.turn));
  }
  overlayNode_ = target;
}

// Leaves the overlay as the step-by-step evaluation would: the last evaluated line, its own step with owner 0.
void BacktrackSearch::RestoreFinalOverlay() {
  if (lastEvaluated_ >= 0) {
    const SearchNode& n = nodes_[static_cast<std::size_t>(lastEvaluated_)];
    SyncOverlayTo(n.parent >= 0 ? n.parent : lastEvaluated_);
    if (lastEvaluatedPushed_) gameMap->PushStep(nodes_[static_cast<std::size_t>(n.parent)].cell, n.dir, 0);
  }
  gameMap->CloseStepOverlay();
  overlayNode_ = 0;
}

// The flat tree seen by the collapse; bscore always equals the branch score here, so it is not stored.
struct BacktrackSearch::CompactTree {
  SearchNode* nodes;
  SearchNode& At(int i) const { return nodes[i]; }
  int Turn(int i) const { return At(i).turn; }
  int Prev(int i) const { return At(i).parent; }
  int TurnTop(int i) const { return At(i).turnTop; }
  static bool IsNull(int i) { return i < 0; }
  static int Null() { return -1; }
  int Score(int i) const { return At(i).score; }
  bool HasBranch(int i) const { return (At(i).flags & kHasBranch) != 0; }
  int Branch(int i) const { return At(i).branch; }
  void SetBranch(int i, int value) const {
    At(i).branch = value;
    At(i).flags |= kHasBranch;
  }
  static void UpdateBScore(int) {}
  void SetBest(int i) const { At(i).flags |= kBest; }
};

void BacktrackSearch::AddFastCandidate(int index) {
  CompactTree tree{nodes_.data()};
  const int owner = CollapseTurn<true>(tree, index);
  int below = -1;
  if (owner >= 0) {
    SearchNode& end = nodes_[static_cast<std::size_t>(owner)];
    // Once the owner is marked best, its newest live candidate is replaced. With candidates 3 and
    // then 7 on its stack, 7 is marked dead, the top goes back to 3 and the new one is put above
    // 3. Dead entries stay in the vector, so stored indexes remain valid.
    if ((end.flags & kBest) != 0 && end.candidateTop >= 0) {
      candidates_[static_cast<std::size_t>(end.candidateTop)].alive = false;
      end.candidateTop = candidates_[static_cast<std::size_t>(end.candidateTop)].previousSameTurnEnd;
    }
    below = end.candidateTop;
    end.candidateTop = static_cast<int>(candidates_.size());
  }
  candidates_.push_back({index, owner, below, true});
}

// Climbs until it meets an ancestor already made, then builds downwards so that prev exists for
// each new node. Lines with a common beginning therefore share the same bktNode objects.
bktNode* BacktrackSearch::Materialize(int index) {
  if (index < 0) return nullptr;
  pathScratch_.clear();
  for (int i = index; i >= 0 && materialized_[static_cast<std::size_t>(i)] == nullptr;
       i = nodes_[static_cast<std::size_t>(i)].parent) {
    pathScratch_.push_back(i);
  }
  for (auto it = pathScratch_.rbegin(); it != pathScratch_.rend(); ++it) {
    const SearchNode& n = nodes_[static_cast<std::size_t>(*it)];
    bktNode* prev = n.parent >= 0 ? materialized_[static_cast<std::size_t>(n.parent)] : nullptr;
    const std::size_t chunk = treeCount_ >> kChunkShift;
    // Reserving the full size up front means emplace_back never moves earlier nodes, whose
    // addresses prev and the candidates keep.
    if (chunk == chunks_.size()) chunks_.emplace_back().reserve(kChunkSize);
    bktNode& made = chunks_[chunk].emplace_back(prev, gameMap->PointAt(n.cell), PlayerOfTurn(n.turn), n.turn, n.depth);
    ++treeCount_;
    const bool hasBranch = (n.flags & kHasBranch) != 0;
    made.score = n.score;
    if (hasBranch) made.BranchScore = n.branch;
    made.bscore = hasBranch ? n.branch : 0;
    made.stop = (n.flags & kStop) != 0;
    made.best = (n.flags & kBest) != 0;
    made.endTurn = (n.flags & kEndTurn) != 0;
    materialized_[static_cast<std::size_t>(*it)] = &made;
  }
  return materialized_[static_cast<std::size_t>(index)];
}

void BacktrackSearch::BuildCandidateList() {
  CandidateNodes.clear();
  materialized_.assign(nodes_.size(), nullptr);
  // Live entries keep the order in which they were found, which settles ties in the later stable
  // sort.
  for (const FastCandidate& c : candidates_) {
    if (!c.alive) continue;
    bktNode* node = Materialize(c.node);
    bktNode* firstTurnNode = Materialize(c.firstTurnNode);
    CandidateNodes.emplace_back(node, firstTurnNode, EdgesOf(c.node));
  }
}

// Does for a linked node what Evaluate does for a flat one, but rebuilds the whole overlay from
// the node's line on each call. The node's own step is left on the overlay with owner 0.
bool BacktrackSearch::NodeMoveProcessor(bktNode* node) {
  if (node->depth > maxDepth) {
    node->stop = true;
    return false;
  }
  gameMap->SetBktEdges({});
  for (const Edge& e : node->GetEdgeListNoCurrent()) gameMap->PushBktEdge(e.point1, e.point2, e.Player);
  const MoveResult r =
      gameMap->GetMoveResult(node->prev != nullptr ? node->prev->now : nullptr, node->now, node->Player);
  if (IsStep(r)) gameMap->PushBktEdge(node->prev->now, node->now, 0);
  const StepOutcome o = Outcome(r, node->Player == bktPlayer, r == MoveResult::EndTurn ? potentialScore(node) : 0);
  if (o.scored) node->score = o.score;
  if (o.stop) node->stop = true;
  if (o.endTurn) node->endTurn = true;
  return r == MoveResult::Accepted || r == MoveResult::None;
}

void BacktrackSearch::AddCandidate(bktNode* solutionNode) {
  bktCandidate c(solutionNode);
  if (c.FirstTurnNode != nullptr && c.FirstTurnNode->best) {
    for (auto it = CandidateNodes.rbegin(); it != CandidateNodes.rend(); ++it) {
      if (it->FirstTurnNode == c.FirstTurnNode) {
        // A reverse iterator's base() points one past its element, so the next iterator's base()
        // names the element itself.
        CandidateNodes.erase(std::next(it).base());
        break;
      }
    }
  }
  CandidateNodes.push_back(std::move(c));
}

bktCandidate* BacktrackSearch::GetBestCandidate() {
  swFine.Restart();
  std::vector<int> scores;
  scores.reserve(CandidateNodes.size());
  for (bktCandidate& c : CandidateNodes) scores.push_back(c.GetFullScore());
  std::vector<std::size_t> order(CandidateNodes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&scores](std::size_t a, std::size_t b) { return scores[a] > scores[b]; });
  std::vector<bktCandidate> sorted;
  sorted.reserve(CandidateNodes.size());
  for (std::size_t i : order) sorted.push_back(std::move(CandidateNodes[i]));
  CandidateNodes = std::move(sorted);
  if (CandidateNodes.empty()) return nullptr;

  RandomSource& random = random_ != nullptr ? *random_ : GameRandom();
  std::size_t best = 0;
  const std::size_t considered = std::min<std::size_t>(CandidateNodes.size(), 10);
  for (std::size_t i = 1; i < considered; ++i) {
    if (static_cast<double>(random.Range(0.0f, 1.0f)) >= 0.9) break;
    // A score up to 8 below the top is near enough: with a top of 50, 42 passes as 50 < 51 and 41
    // fails as 50 < 50. The last one to pass before a draw ends the walk wins, even over a
    // better-ranked one.
    if (CandidateNodes[0].GetFullScore() < CandidateNodes[i].GetFullScore() + 9) best = i;
  }
  // Taken after the sort has settled the addresses; the returned pointer holds only while
  // CandidateNodes is left unchanged.
  bktCandidate& chosen = CandidateNodes[best];
  chosen.FullScore = chosen.FirstTurnNode->GetScore();
  return &chosen;
}

// Must stay the same formula as BuildPotentials, which stores it by cell for Evaluate.
int BacktrackSearch::potentialScore(const bktNode* node) const {
  return (distToLose(node->now, node->Player) - distToWin(node->now, node->Player)) * 10;
}

int BacktrackSearch::distToWin(const Point* p, int Player) const {
  return distanceToGoal(p, Player == 1 ? gameMap->winPoint1 : gameMap->winPoint2);
}

int BacktrackSearch::distToLose(const Point* p, int Player) const {
  return distanceToGoal(p, Player == 1 ? gameMap->winPoint2 : gameMap->winPoint1);
}

// The posts lie one row into the pitch, on either side of the goal point. For a goal at (4, 0)
// they are (3, 1) and (5, 1), so a point at (5, 3) is 3 steps from the goal but 2 from a post, and
// the result is 2.
int BacktrackSearch::distanceToGoal(const Point* p, const Point* g) const {
  const int s = g->y < gameMap->sizeY / 2 ? 1 : -1;
  int best = d2p(p, g);
  // A post missing on a very narrow pitch is simply not a target.
  for (const Point* post : {gameMap->getPoint(g->x - 1, g->y + s), gameMap->getPoint(g->x + 1, g->y + s)}) {
    if (post != nullptr) best = std::min(best, d2p(p, post));
  }
  return best;
}

// A diagonal step covers both axes at once, so the longer axis decides: (2, 3) to (5, 4) takes
// max(3, 1) = 3 steps.
int BacktrackSearch::d2p(const Point* p, const Point* p2) {
  return std::max(std::abs(p->x - p2->x), std::abs(p->y - p2->y));
}

// This limit is fixed and separate from backtrackMaxTime; a reading of exactly 2000 ms is still in
// time.
bool BacktrackSearch::OutOfTime(const Stopwatch& sw) const {
  const std::int64_t elapsed = sw.ElapsedMilliseconds();
  if (elapsed <= 2000) return false;
  LogDebug("Best candidate finder out of time. Elapsed: " + std::to_string(elapsed) + " ms");
  return true;
}

}  // namespace ps
