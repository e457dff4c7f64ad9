// The turn-level collapse of branch scores, written once for every node representation of the search.
#pragma once

#include <algorithm>

namespace ps {

// Bounds the walk so a malformed chain cannot loop forever; real lines are at most the depth limit long.
inline constexpr int kCollapseWalkLimit = 2000;

// Pushes branch scores from `self` up to the last node of the previous turn and returns that node;
// `tree` gives access to the nodes behind `Ref` (see bktNode::CollapseToPreviousTurn for the rule).
template <class Tree, class Ref>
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
    if (!tree.HasBranch(par)) tree.SetBranch(par, tree.Score(cur));
    const int a = tree.Branch(cur);
    const int b = tree.Branch(par);
    tree.SetBranch(par, std::max(a, b));
    tree.UpdateBScore(cur);
    tree.UpdateBScore(par);
    if (tree.Turn(cur) > tree.Turn(par)) {
      if (a >= b) tree.SetBest(par);
      return par;
    }
    cur = par;
    par = tree.Prev(par);
  }
  return tree.Null();
}

}  // namespace ps
