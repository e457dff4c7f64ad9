/*
 * Answers questions about a line of play by walking from a node back through `prev`, and scores
 * the line turn by turn. The list queries collect the walk in reverse and flip it, so callers see
 * it root first. Scoring works in two stages: CollapseToPreviousTurn lifts the value of a
 * following turn into BranchScore on the node that ended the turn before, and GetScore on that
 * node then subtracts it from the sum of its path.
 */
#include "ai/bkt_node.h"

#include <algorithm>

#include "ai/collapse.h"

namespace ps {

bktNode::bktNode(bktNode* prev_, Point* now_, int Player_, int turn_, int depth_)
    : prev(prev_), now(now_), Player(Player_), depth(depth_), turn(turn_) {}

bktNode::bktNode(bktNode* prev_, Point* now_, int Player_, int turn_) : bktNode(prev_, now_, Player_, turn_, 0) {}

std::vector<bktNode*> bktNode::GetNodeList() {
  std::vector<bktNode*> path;
  for (bktNode* n = this; n != nullptr; n = n->prev) path.push_back(n);
  std::reverse(path.begin(), path.end());
  return path;
}

std::vector<Edge> bktNode::GetEdgeList() const {
  std::vector<const bktNode*> path;
  for (const bktNode* n = this; n != nullptr; n = n->prev) path.push_back(n);
  std::reverse(path.begin(), path.end());
  std::vector<Edge> result;
  // Starts at 1 because an edge needs two nodes: four path nodes give three edges, and the root
  // alone gives none.
  for (std::size_t i = 1; i < path.size(); ++i) {
    Edge& e = result.emplace_back(path[i - 1]->now, path[i]->now);
    e.Player = path[i]->Player;
  }
  return result;
}

std::vector<Edge> bktNode::GetEdgeListNoCurrent() const {
  std::vector<Edge> result = GetEdgeList();
  if (!result.empty()) result.pop_back();
  return result;
}

std::optional<Edge> bktNode::GetCurrentEdge() const {
  if (prev == nullptr) return std::nullopt;
  return Edge(prev->now, now);
}

std::vector<bktNode*> bktNode::GetTurnNodeList(int turn_) {
  std::vector<bktNode*> result = GetNodeList();
  std::erase_if(result, [turn_](const bktNode* n) { return n->turn != turn_; });
  return result;
}

std::vector<Edge> bktNode::GetFirstTurnEdges() const {
  std::vector<Edge> result = GetEdgeList();
  if (result.empty()) return result;
  const int owner = result.front().Player;
  // Cuts at the first change of owner and does not filter by owner, so a later turn of the same
  // player stays out: owners 1, 1, 2, 1 leave two edges.
  const auto other = std::find_if(result.begin(), result.end(), [owner](const Edge& e) { return e.Player != owner; });
  result.erase(other, result.end());
  return result;
}

bool bktNode::HasNode(const bktNode* node) const {
  for (const bktNode* n = this; n != nullptr; n = n->prev) {
    if (n == node) return true;
  }
  return false;
}

int bktNode::GetNextPlayer() const {
  if (!endTurn) return Player;
  return Player == 1 ? 2 : 1;
}

int bktNode::GetNextTurn() const { return endTurn ? turn + 1 : turn; }

bktNode* bktNode::GetRootOfTurn(int turn_) {
  for (bktNode* n : GetNodeList()) {
    if (n->turn == turn_ && n->prev != nullptr) return n->prev;
  }
  return this;
}

bktNode* bktNode::GetEndOfFirstTurn() { return GetRootOfTurn(1); }

int bktNode::GetScore() const {
  int sum = 0;
  for (const bktNode* n = this; n != nullptr; n = n->prev) sum += n->score;
  // With path scores 0, 3 and 2 and a BranchScore of 4 on this node, the result is 5 - 4 = 1.
  return sum - BranchScore.value_or(0);
}

int bktNode::GetTurnScore(int turn_) const {
  int sum = 0;
  for (const bktNode* n = this; n != nullptr; n = n->prev) {
    if (n->turn == turn_) sum += n->score;
  }
  return sum - BranchScore.value_or(0);
}

void bktNode::UpdateBScore() {
  if (BranchScore) bscore = *BranchScore;
}

namespace {

// The tree seen through node pointers.
struct PointerTree {
  static int Turn(const bktNode* n) { return n->turn; }
  static bktNode* Prev(const bktNode* n) { return n->prev; }
  static bool IsNull(const bktNode* n) { return n == nullptr; }
  static bktNode* Null() { return nullptr; }
  static int Score(const bktNode* n) { return n->score; }
  static bool HasBranch(const bktNode* n) { return n->BranchScore.has_value(); }
  // Dereferencing an empty optional is undefined, so CollapseTurn gives both nodes a value before
  // it reads either.
  static int Branch(const bktNode* n) { return *n->BranchScore; }
  static void SetBranch(bktNode* n, int value) { n->BranchScore = value; }
  static void UpdateBScore(bktNode* n) { n->UpdateBScore(); }
  static void SetBest(bktNode* n) { n->best = true; }
};

}  // namespace

bktNode* bktNode::CollapseToPreviousTurn() {
  PointerTree tree;
  // Take A in turn 0, then B (score 2) and C (score 5) in turn 1. From C, both C and B get 5; at
  // the turn boundary A first takes B's own score 2, then the maximum 5, is marked best and is
  // returned. A later line worth 3 leaves A at 5.
  return CollapseTurn(tree, this);
}

}  // namespace ps
