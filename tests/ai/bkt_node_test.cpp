/*
 * Checks the search tree's nodes on a small hand-built tree: how a reply's score is pushed back to
 * the end of the turn before, how path scores are summed, and how paths, players and turns are
 * read off the parent links. GoogleTest builds the fixture anew for each test, so a score changed
 * in one test does not reach the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "ai/bkt_node.h"
#include "board/point.h"

namespace ps {
namespace {

// Writes an edge as its two points and its player, such as "(4,5)(4,4)2 ", so one string
// comparison covers order, direction and owner.
std::string EdgeText(const std::vector<Edge>& edges) {
  std::string text;
  for (const Edge& e : edges) text += e.point1->ToString() + e.point2->ToString() + std::to_string(e.Player) + " ";
  return text;
}

// E ends the computer's turn 0; O1 (a bounce) and O2 (a turn end) are the opponent's reply in turn 1.
class NodeTest : public ::testing::Test {
 protected:
  Point a{4, 5}, b{4, 4}, c{4, 3}, d{3, 3}, e{5, 3};
  // The arguments are parent, point, player, turn and depth. Nodes hold the addresses of their
  // parents and points, so those are declared first.
  bktNode root{nullptr, &a, 2, 0, 0};
  bktNode E{&root, &b, 2, 0, 1};
  bktNode O1{&E, &c, 1, 1, 2};
  bktNode O2{&O1, &d, 1, 1, 3};
  // A sibling of O2: both replies share the bounce O1, so their scores meet there.
  bktNode O3{&O1, &e, 1, 1, 3};

  void SetUp() override {
    E.score = 5;
    E.endTurn = true;
    O1.score = 1;
    O2.score = 31;
    O2.endTurn = true;
    O3.score = -9;
    O3.endTurn = true;
  }
};

TEST_F(NodeTest, CollapseFollowsTheWorkedExample) {
  EXPECT_EQ(O2.CollapseToPreviousTurn(), &E);
  EXPECT_EQ(O2.BranchScore, 31);
  // 31 and not 32: O1's own score of 1 is not added as the branch passes through it.
  EXPECT_EQ(O1.BranchScore, 31);
  EXPECT_EQ(E.BranchScore, 31);
  EXPECT_EQ(E.bscore, 31);
  EXPECT_TRUE(E.best);
  // The path up to E sums to 0 + 5, and the reply's branch of 31 counts against it, giving -26.
  EXPECT_EQ(E.GetScore(), 5 - 31);

  E.best = false;
  // The -9 gets no further than O3, because O1 already holds 31. O1's 31 is then compared with E's
  // 31, and a tie is enough to set `best` again.
  EXPECT_EQ(O3.CollapseToPreviousTurn(), &E);
  EXPECT_EQ(O3.BranchScore, -9);
  EXPECT_EQ(O1.BranchScore, 31);
  EXPECT_EQ(E.BranchScore, 31);
  EXPECT_TRUE(E.best);  // 31 >= 31
}

TEST_F(NodeTest, ALowerPushLeavesBestAsItWas) {
  E.BranchScore = 50;
  EXPECT_EQ(O2.CollapseToPreviousTurn(), &E);
  EXPECT_EQ(E.BranchScore, 50);
  EXPECT_FALSE(E.best);
}

TEST_F(NodeTest, ATurnZeroNodeCollapsesToItselfWithBranchZero) {
  // Starts away from 0 so that the reset shows.
  E.BranchScore = 17;
  EXPECT_EQ(E.CollapseToPreviousTurn(), &E);
  EXPECT_EQ(E.BranchScore, 0);
  EXPECT_FALSE(E.best);
}

TEST_F(NodeTest, ScoresSumThePathMinusTheBranch) {
  EXPECT_EQ(O2.GetScore(), 0 + 5 + 1 + 31);
  EXPECT_EQ(O2.GetTurnScore(1), 32);
  EXPECT_EQ(O2.GetTurnScore(0), 5);
  // The branch is taken off once: the path's 37 becomes 35, and turn 1's 32 becomes 30.
  O2.BranchScore = 2;
  EXPECT_EQ(O2.GetScore(), 35);
  EXPECT_EQ(O2.GetTurnScore(1), 30);
  O2.UpdateBScore();
  EXPECT_EQ(O2.bscore, 2);
  O1.UpdateBScore();  // absent: unchanged
  EXPECT_EQ(O1.bscore, 0);
}

TEST_F(NodeTest, PathQueriesWalkBackToTheRoot) {
  EXPECT_TRUE(root.GetEdgeList().empty());
  EXPECT_TRUE(root.GetEdgeListNoCurrent().empty());
  EXPECT_FALSE(root.GetCurrentEdge().has_value());
  EXPECT_TRUE(E.GetEdgeListNoCurrent().empty());
  // Each edge belongs to the later node's player, so the turn change shows on the first reply edge.
  EXPECT_EQ(EdgeText(O2.GetEdgeList()), "(4,5)(4,4)2 (4,4)(4,3)1 (4,3)(3,3)1 ");
  EXPECT_EQ(EdgeText(O2.GetEdgeListNoCurrent()), "(4,5)(4,4)2 (4,4)(4,3)1 ");
  EXPECT_EQ(EdgeText(O2.GetFirstTurnEdges()), "(4,5)(4,4)2 ");
  const auto current = O2.GetCurrentEdge();
  ASSERT_TRUE(current.has_value());
  EXPECT_EQ(current->point1, &c);
  EXPECT_EQ(current->point2, &d);
  // The current edge carries player 0, unlike the edges in the lists above, which name their
  // owner.
  EXPECT_EQ(current->Player, 0);
  EXPECT_EQ(O2.GetNodeList(), (std::vector<bktNode*>{&root, &E, &O1, &O2}));
  EXPECT_EQ(O2.GetTurnNodeList(1), (std::vector<bktNode*>{&O1, &O2}));
  EXPECT_TRUE(O2.HasNode(&E));
  EXPECT_FALSE(O2.HasNode(&O3));
}

TEST_F(NodeTest, TurnNumberingOfChildren) {
  struct Case {
    const bktNode* node;
    int player, turn;
  };
  // E and O2 end their turns, so the player switches and the turn number rises after them; root
  // and O1 do not, so both stay.
  for (const Case& k : {Case{&root, 2, 0}, Case{&E, 1, 1}, Case{&O1, 1, 1}, Case{&O2, 2, 2}}) {
    EXPECT_EQ(k.node->GetNextPlayer(), k.player);
    EXPECT_EQ(k.node->GetNextTurn(), k.turn);
  }
  // The root of a turn is the last node of the turn before it, so turn 1 starts from E. Turn 0 has
  // none before it and gives the tree's root.
  EXPECT_EQ(O2.GetRootOfTurn(1), &E);
  EXPECT_EQ(O2.GetEndOfFirstTurn(), &E);
  EXPECT_EQ(O2.GetRootOfTurn(0), &root);
  EXPECT_EQ(root.GetRootOfTurn(0), &root);
  // Turn 5 is not on this path, and the node asked returns itself rather than null.
  EXPECT_EQ(O2.GetRootOfTurn(5), &O2);
  EXPECT_EQ(E.GetEndOfFirstTurn(), &E);
  EXPECT_EQ(bktNode(nullptr, &a, 1, 3).depth, 0);
}

}  // namespace
}  // namespace ps
