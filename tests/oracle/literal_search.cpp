/*
 * Searches the lines of play breadth first and picks one of the best-scoring ones with some
 * randomness. Run sets the limits and switches the board's overlay on, and Expand takes nodes from
 * a queue, has Judge score each and queues its children. Finished lines go to Keep, and Choose
 * sorts them once the queue or a limit runs out. Candidates point at nodes in tree_ and
 * BestCandidate points into CandidateNodes, so a result lasts only until the next Run.
 */
#include "tests/oracle/literal_search.h"

#include <algorithm>
#include <cstdlib>

#include "ai/search_limits.h"

namespace ps::oracle {
namespace {

// Steps from `p` to the goal behind `goal` on the eight-neighbour grid: to its point or to either post.
int StepsToGoal(const LiteralMap& map, const Point& p, const Point& goal) {
  const int postY = goal.y < 0 ? 0 : map.sizeY - 1;
  // Diagonal steps count as one, so the larger of the two differences is the distance; drawn
  // segments are ignored.
  int best = std::max(std::abs(p.x - goal.x), std::abs(p.y - goal.y));
  for (const int postX : {goal.x - 1, goal.x + 1})
    best = std::min(best, std::max(std::abs(p.x - postX), std::abs(p.y - postY)));
  return best;
}

// How much nearer `player` stands to the goal they attack than to the one they defend, ten a step.
int Outlook(const LiteralMap& map, const Point& p, int player) {
  const Point& attack = player == 1 ? *map.winPoint1 : *map.winPoint2;
  const Point& defend = player == 1 ? *map.winPoint2 : *map.winPoint1;
  // On a 9 by 11 pitch, player 1 at (4, 8) is 2 steps from the attacked goal and 8 from the
  // defended one, which gives 60.
  return (StepsToGoal(map, p, defend) - StepsToGoal(map, p, attack)) * 10;
}

}  // namespace

LiteralSearch::LiteralSearch(RandomSource& random, const MillisecondClock& clock)
    : swBacktrack(clock), random_(random) {}

bool LiteralSearch::Run(LiteralMap& map, Point* start, int player, GameDifficulty level) {
  difficulty = level;
  if (const auto limits = LimitsForDifficulty(level)) {
    backtrackMaxTime = limits->backtrackMaxTime;
    turnsMaxDepth = limits->turnsMaxDepth;
    maxDepth = limits->maxDepth;
    maxSteps = limits->maxSteps;
  }
  swBacktrack.Restart();
  steps = 0;
  gameMap_ = &map;
  bktPlayer = player;
  map.bktMap = true;
  CandidateNodes.clear();
  BestCandidate = nullptr;
  tree_.clear();
  Expand(start);
  // bktEdges still points into overlay_ after the search, so clearing this flag is what keeps the
  // old line out of the board's answers.
  map.bktMap = false;
  BestCandidate = Choose();
  return BestCandidate != nullptr;
}

std::vector<Edge> LiteralSearch::ChosenTurn() const {
  if (BestCandidate == nullptr) return {};
  return BestCandidate->FirstTurnNode->GetEdgeList();
}

// The board receives pointers to the elements of overlay_, so this must run again after each
// change to that vector, which may move them.
void LiteralSearch::ShowOverlay() {
  EdgeList list;
  for (Edge& e : overlay_) list.push_back(&e);
  gameMap_->bktEdges = list;
}

void LiteralSearch::Expand(Point* start) {
  overlay_.clear();
  ShowOverlay();
  std::deque<bktNode*> queue;
  tree_.push_back(std::make_unique<bktNode>(nullptr, start, bktPlayer, 0, 0));
  queue.push_back(tree_.back().get());
  while (!queue.empty() && steps < maxSteps && swBacktrack.ElapsedMilliseconds() < backtrackMaxTime) {
    ++steps;
    bktNode* n = queue.front();
    queue.pop_front();
    Judge(*n);
    // A win or loss finishes a line at any turn, an ordinary turn end only at turnsMaxDepth.
    // Rejected or too deep nodes have stop without endTurn and are dropped.
    const bool done = n->endTurn && (n->stop || n->turn == turnsMaxDepth);
    if (done) Keep(n);
    if (done || n->stop || n->turn > turnsMaxDepth) continue;
    // Judge has left the overlay holding the line up to and including this node's step, so no
    // child can draw one of its segments again.
    for (Point* p : gameMap_->GetValidNeighbors(n->now)) {
      tree_.push_back(std::make_unique<bktNode>(n, p, n->GetNextPlayer(), n->GetNextTurn(), n->depth + 1));
      queue.push_back(tree_.back().get());
    }
  }
}

void LiteralSearch::Judge(bktNode& node) {
  if (node.depth > maxDepth) {
    node.stop = true;
    return;
  }
  // The node's own step is left out here, because GetMoveResult would reject a step that is
  // already drawn.
  overlay_ = node.GetEdgeListNoCurrent();
  ShowOverlay();
  const MoveResult r = gameMap_->GetMoveResult(node.prev != nullptr ? node.prev->now : nullptr, node.now, node.Player);
  if (r == MoveResult::Rejected) {
    node.stop = true;
    return;
  }
  // The root has no previous point and gets None: it has no step to score, but its children are
  // still queued.
  if (r == MoveResult::None) return;
  overlay_.push_back(*node.GetCurrentEdge());
  ShowOverlay();
  const bool mine = node.Player == bktPlayer;
  const auto limits = LimitsForDifficulty(difficulty);
  const int bounce = mine ? (limits ? limits->acceptedMoveScore : 0) : 1;
  if (r == MoveResult::Accepted) {
    node.score = bounce;
    return;
  }
  node.endTurn = true;
  if (r == MoveResult::EndTurn) {
    node.score = bounce + Outlook(*gameMap_, *node.now, node.Player);
    return;
  }
  node.stop = true;
  node.score = r == MoveResult::Lose ? -20000 : (mine ? 50000 : 10000);
}

void LiteralSearch::Keep(bktNode* end) {
  bktCandidate c(end);
  if (c.FirstTurnNode->best) {
    const auto same = std::find_if(CandidateNodes.rbegin(), CandidateNodes.rend(),
                                   [&c](const bktCandidate& k) { return k.FirstTurnNode == c.FirstTurnNode; });
    // A reverse iterator's base() is one element further on, so std::next comes first to erase the
    // match itself.
    if (same != CandidateNodes.rend()) CandidateNodes.erase(std::next(same).base());
  }
  CandidateNodes.push_back(c);
}

bktCandidate* LiteralSearch::Choose() {
  if (CandidateNodes.empty()) return nullptr;
  // A score that stays 0 is recomputed as 0 again, so the cached value is the sort key.
  for (bktCandidate& c : CandidateNodes) c.GetFullScore();
  std::stable_sort(CandidateNodes.begin(), CandidateNodes.end(),
                   [](const bktCandidate& a, const bktCandidate& b) { return a.FullScore > b.FullScore; });
  // Each of the next nine is taken when it scores close to the top, until a one-in-ten draw stops the walk.
  std::size_t pick = 0;
  const std::size_t last = std::min<std::size_t>(CandidateNodes.size(), 10);
  for (std::size_t i = 1; i < last && static_cast<double>(random_.Range(0.0f, 1.0f)) < 0.9; ++i) {
    // With a top score of 100, a candidate at 92 qualifies and one at 91 does not; the last one to
    // qualify is picked.
    if (CandidateNodes[0].GetFullScore() < CandidateNodes[i].GetFullScore() + 9) pick = i;
  }
  bktCandidate& best = CandidateNodes[pick];
  best.FullScore = best.FirstTurnNode->GetScore();
  return &best;
}

}  // namespace ps::oracle
