// The turn-level collapse of branch scores, written once for every node representation of the search.
#pragma once

#include <algorithm>

namespace ps {

// Bounds the walk so a malformed chain cannot loop forever; real lines are at most the depth limit long.
inline constexpr int kCollapseWalkLimit = 2000;

// Pushes branch scores from `self` up to the last node of the previous turn and returns that node;
// `tree` gives access to the nodes behind `Ref` (see bktNode::CollapseToPreviousTurn for the rule).
// With kSkipSettled the walk stops as soon as a node keeps its value: every collapse runs to the turn
// boundary, so the nodes above it already hold at least as much and only the boundary test remains;
// that needs `tree.TurnTop(ref)`, the first node of ref's turn on its line.
template <bool kSkipSettled = false, class Tree, class Ref>
Ref CollapseTurn(Tree& tree, Ref self) {
  if (tree.Turn(self) == 0) {
    tree.SetBranch(self, 0);
    return self;
  }
  Ref cur = self;
  Ref par = tree.Prev(self);
  for (int i = 0; i < kCollapseWalkLimit; ++i) {
    if (tree.IsNull(cur) || tree.IsNull(par)) return cur;
    if (!tree.HasBranch(cur)) tree.SetBranch(cur, tree.Score(cur));
    const bool parHad = tree.HasBranch(par);
    if (!parHad) tree.SetBranch(par, tree.Score(cur));
    const int a = tree.Branch(cur);
    const int b = tree.Branch(par);
    tree.SetBranch(par, std::max(a, b));
    tree.UpdateBScore(cur);
    tree.UpdateBScore(par);
    if (tree.Turn(cur) > tree.Turn(par)) {
      if (a >= b) tree.SetBest(par);
      return par;
    }
    if constexpr (kSkipSettled) {
      if (parHad && b >= a) {
        const Ref top = tree.TurnTop(par);
        const Ref end = tree.Prev(top);
        if (!tree.IsNull(end)) {
          if (tree.Branch(top) >= tree.Branch(end)) tree.SetBest(end);
          return end;
        }
      }
    }
    cur = par;
    par = tree.Prev(par);
  }
  return tree.Null();
}

}  // namespace ps
