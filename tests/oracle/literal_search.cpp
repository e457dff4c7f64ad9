/*
 * Searches the ball's possible paths breadth first and picks a turn for one player. Run sets the
 * limits and queues nodes; each node's path is laid over the LiteralMap as bktEdges, judged by
 * GetMoveResult and scored. Paths that end a turn at the depth limit or decide the match become
 * candidates, which are sorted and chosen from with random draws. The chosen candidate points into
 * CandidateNodes and tree_, so it holds until the next Run.
 */
#include "tests/oracle/literal_search.h"

#include <algorithm>
#include <cstdlib>

#include "ai/search_limits.h"

namespace ps::oracle {

LiteralSearch::LiteralSearch(RandomSource& random, const MillisecondClock& clock)
    : swBacktrack(clock), random_(random) {}

bool LiteralSearch::Run(LiteralMap& map, Point* start, int player, GameDifficulty level) {
  difficulty = level;
  // A level without limits leaves the values from before in force.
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
  BackTrackBreadth(start);
  // The last path stays in bktEdges, but the map ignores it once this flag is off.
  map.bktMap = false;
  BestCandidate = GetBestCandidate();
  return BestCandidate != nullptr;
}

std::vector<Edge> LiteralSearch::ChosenTurn() const {
  if (BestCandidate == nullptr) return {};
  return BestCandidate->FirstTurnNode->GetEdgeList();
}

// The map receives pointers into overlay_. Any change to overlay_ can leave them dangling, so this
// must run again after each change and before the map is asked anything.
void LiteralSearch::GiveOverlay() {
  EdgeList list;
  for (Edge& e : overlay_) list.push_back(&e);
  gameMap_->bktEdges = list;
}

void LiteralSearch::BackTrackBreadth(Point* start) {
  overlay_.clear();
  GiveOverlay();
  std::deque<bktNode*> queue;
  tree_.push_back(std::make_unique<bktNode>(nullptr, start, bktPlayer, 0, 0));
  queue.push_back(tree_.back().get());
  while (!queue.empty() && steps < maxSteps && swBacktrack.ElapsedMilliseconds() < backtrackMaxTime) {
    steps += 1;
    bktNode* n = queue.front();
    NodeMoveProcessor(n);
    // A rejected or too deep node has stop without endTurn, so it is dropped without becoming a
    // candidate.
    const bool candidate = n->endTurn && (n->stop || n->turn == turnsMaxDepth);
    const bool prune = n->stop || n->turn > turnsMaxDepth;
    if (candidate) AddCandidate(n);
    if (candidate || prune) {
      queue.pop_front();
      continue;
    }
    // The overlay still holds the path up to and including this node's step, so lines already used
    // on it are not offered again.
    for (Point* p : gameMap_->GetValidNeighbors(n->now)) {
      tree_.push_back(std::make_unique<bktNode>(n, p, n->GetNextPlayer(), n->GetNextTurn(), n->depth + 1));
      queue.push_back(tree_.back().get());
    }
    queue.pop_front();
  }
}

bool LiteralSearch::NodeMoveProcessor(bktNode* node) {
  if (node->depth > maxDepth) {
    node->stop = true;
    return false;
  }
  // Breadth-first order jumps between branches, so the path is rebuilt for each node. The node's
  // own step is left out at first, or the map would reject it as already drawn.
  overlay_ = node->GetEdgeListNoCurrent();
  GiveOverlay();
  const MoveResult r = gameMap_->GetMoveResult(node->prev != nullptr ? node->prev->now : nullptr, node->now, node->Player);
  if (r == MoveResult::Accepted || r == MoveResult::EndTurn || r == MoveResult::Win || r == MoveResult::Lose) {
    overlay_.push_back(*node->GetCurrentEdge());
    GiveOverlay();
  }
  const int base = node->Player == bktPlayer ? AcceptedMoveScore() : 1;
  switch (r) {
    case MoveResult::Rejected:
      node->stop = true;
      return false;
    case MoveResult::Accepted:
      node->score = base;
      return true;
    case MoveResult::EndTurn:
      node->score = base + potentialScore(node);
      node->endTurn = true;
      return false;
    case MoveResult::Win:
      node->score = node->Player == bktPlayer ? 50000 : 10000;
      node->stop = true;
      node->endTurn = true;
      return false;
    case MoveResult::Lose:
      node->score = -20000;
      node->stop = true;
      node->endTurn = true;
      return false;
    // MoveResult::None, as for the root, which has no previous point: no score, and its children
    // are still expanded.
    default:
      return true;
  }
}

void LiteralSearch::AddCandidate(bktNode* solutionNode) {
  bktCandidate c(solutionNode);
  if (c.FirstTurnNode->best) {
    for (auto it = CandidateNodes.rbegin(); it != CandidateNodes.rend(); ++it) {
      if (it->FirstTurnNode == c.FirstTurnNode) {
        // The base of a reverse iterator lies one past its element, so the next one's base is the
        // element to erase.
        CandidateNodes.erase(std::next(it).base());
        break;
      }
    }
  }
  CandidateNodes.push_back(c);
}

bktCandidate* LiteralSearch::GetBestCandidate() {
  // A score that stays 0 is recomputed as 0 again, so the cached value is the sort key.
  for (bktCandidate& c : CandidateNodes) c.GetFullScore();
  // Stable, so equal scores keep the order in which they were found and the same draws give the
  // same choice.
  std::stable_sort(CandidateNodes.begin(), CandidateNodes.end(),
                   [](const bktCandidate& a, const bktCandidate& b) { return a.FullScore > b.FullScore; });
  if (CandidateNodes.empty()) return nullptr;
  bktCandidate* best = &CandidateNodes[0];
  for (std::size_t i = 1; i < std::min<std::size_t>(CandidateNodes.size(), 10); ++i) {
    // Up to nine runners-up are looked at, one draw each, and a draw of 0.9 or more ends the look.
    // The last one less than 9 points behind the top wins: with a top score of 100, 92 qualifies
    // and 91 does not.
    if (static_cast<double>(random_.Range(0.0f, 1.0f)) >= 0.9) break;
    if (CandidateNodes[0].GetFullScore() < CandidateNodes[i].GetFullScore() + 9) best = &CandidateNodes[i];
  }
  // From here FullScore holds the score of the first turn alone, no longer the sort key.
  best->FullScore = best->FirstTurnNode->GetScore();
  return best;
}

int LiteralSearch::AcceptedMoveScore() const {
  if (const auto limits = LimitsForDifficulty(difficulty)) return limits->acceptedMoveScore;
  return 0;
}

int LiteralSearch::potentialScore(const bktNode* node) const {
  // Positive when the ball is nearer the goal to win than the one to lose. On a 9 by 11 board,
  // player 1 at (4, 8) is 2 from one and 8 from the other, which gives 60.
  return (distToLose(node->now, node->Player) - distToWin(node->now, node->Player)) * 10;
}

int LiteralSearch::distToWin(const Point* p, int Player) const {
  return Player == 1 ? distanceToGoal(p, gameMap_->winPoint1) : distanceToGoal(p, gameMap_->winPoint2);
}

int LiteralSearch::distToLose(const Point* p, int Player) const {
  return Player == 1 ? distanceToGoal(p, gameMap_->winPoint2) : distanceToGoal(p, gameMap_->winPoint1);
}

// Takes the nearest of the win point and the two points beside the goal in the adjacent board row,
// so standing on one of those counts as 0. Both must exist, as d2p dereferences them.
int LiteralSearch::distanceToGoal(const Point* p, const Point* g) const {
  const int s = g->y < gameMap_->sizeY / 2 ? 1 : -1;
  const Point* left = gameMap_->getPoint(g->x - 1, g->y + s);
  const Point* right = gameMap_->getPoint(g->x + 1, g->y + s);
  return std::min({d2p(p, g), d2p(p, left), d2p(p, right)});
}

// A diagonal step changes both coordinates at once, so the larger difference is the number of
// steps.
int LiteralSearch::d2p(const Point* p, const Point* p2) { return std::max(std::abs(p->x - p2->x), std::abs(p->y - p2->y)); }

}  // namespace ps::oracle
