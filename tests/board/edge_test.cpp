/*
 * Checks the small pieces the board is built from, without making a map: point text, edge
 * comparison, edge list editing, move result names and the direction table. The edge cases share a
 * fixture of four points, and their edges hold the addresses of those points, so a match depends
 * on which point object is meant and not on its coordinates. The lists hold bare pointers to edges
 * on the test's stack, except where AddEdge is given an arena that keeps the edge it makes.
 */
#include <gtest/gtest.h>

#include "board/directions.h"
#include "board/edge.h"
#include "board/move_result.h"
#include "board/point.h"

namespace ps {
namespace {

TEST(PointTest, ToStringWritesPlainCoordinates) {
  struct Case {
    int x, y;
    const char* text;
  };
  for (const Case& c : {Case{4, 5, "(4,5)"}, Case{4, -1, "(4,-1)"}, Case{0, 0, "(0,0)"}, Case{-12, 310, "(-12,310)"}}) {
    EXPECT_EQ(Point(c.x, c.y).ToString(), c.text);
  }
}

TEST(PointTest, AddPointNotNullSkipsNull) {
  Point a(1, 2);
  std::vector<Point*> list;
  Point::AddPointNotNull(Point::AddPointNotNull(list, nullptr), &a);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], &a);
}

class EdgeListTest : public ::testing::Test {
 protected:
  Point a{0, 0}, b{0, 1}, c{1, 1};
  Point bTwin{0, 1};  // same coordinates as b, a different point
};

TEST_F(EdgeListTest, EquivalentComparesEndsByIdentityInEitherDirection) {
  Edge ab(&a, &b), ba(&b, &a), ac(&a, &c), aTwin(&a, &bTwin);
  // A different player on the reversed edge shows that equivalence looks at the ends alone.
  ba.Player = 2;
  struct Case {
    const Edge* e1;
    const Edge* e2;
    bool expected;
  };
  for (const Case& k : {Case{&ab, &ba, true}, Case{&ab, &ab, true}, Case{&ab, &ac, false}, Case{&ab, &aTwin, false},
                        Case{&ab, nullptr, false}, Case{nullptr, &ab, false}}) {
    EXPECT_EQ(Edge::Equivalent(k.e1, k.e2), k.expected);
  }
}

TEST_F(EdgeListTest, HasEdgeScansAndSkipsNulls) {
  Edge ab(&a, &b), bc(&b, &c);
  EdgeList empty;
  EXPECT_FALSE(Edge::HasEdge(empty, &ab));
  // The leading null has to be stepped over before bc is reached, and the lookup below names bc's
  // ends in reverse.
  EdgeList list{nullptr, &bc};
  EXPECT_TRUE(Edge::HasEdge(list, &c, &b));
  EXPECT_FALSE(Edge::HasEdge(list, &a, &b));
  EXPECT_FALSE(Edge::HasEdge(list, nullptr));
  EXPECT_FALSE(Edge::HasEdge(list, &bTwin, &c));
}

TEST_F(EdgeListTest, AddEdgeRefusesDuplicatesAndNullEnds) {
  Edge ab(&a, &b), ba(&b, &a), aNull(&a, nullptr), bc(&b, &c);
  EdgeList list;
  // Each call returns the list it was given, so the calls nest: ab goes in, ba is dropped as ab
  // reversed, aNull is dropped for its null end, and bc goes in.
  Edge::AddEdge(Edge::AddEdge(Edge::AddEdge(Edge::AddEdge(list, &ab), &ba), &aNull), &bc);
  EXPECT_EQ(list, (EdgeList{&ab, &bc}));

  EdgeArena owner;
  Edge::AddEdge(list, &c, &b, owner);  // already present, reversed
  EXPECT_TRUE(owner.empty());
  Edge::AddEdge(list, &a, &c, owner);
  ASSERT_EQ(owner.size(), 1u);
  EXPECT_EQ(list.back(), &owner.back());
  EXPECT_EQ(owner.back().Player, 0);
}

TEST_F(EdgeListTest, RemoveEdgeTakesTheLastEquivalentElement) {
  Edge ab(&a, &b), bc(&b, &c), ab2(&a, &b), ba(&b, &a), ac(&a, &c);
  EdgeList list{&ab, &bc, &ab2};
  // Both ab and ab2 match ba by their ends; only the later one goes, so the front of the list
  // keeps its order.
  Edge::RemoveEdge(list, &ba);
  EXPECT_EQ(list, (EdgeList{&ab, &bc}));
  Edge::RemoveEdge(list, &ac);
  EXPECT_EQ(list, (EdgeList{&ab, &bc}));
}

TEST(MoveResultTest, NamesAndValues) {
  struct Case {
    MoveResult r;
    int value;
    const char* name;
  };
  for (const Case& c : {Case{MoveResult::None, 0, "None"}, Case{MoveResult::Accepted, 1, "Accepted"},
                        Case{MoveResult::Rejected, 2, "Rejected"}, Case{MoveResult::EndTurn, 3, "EndTurn"},
                        Case{MoveResult::Win, 4, "Win"}, Case{MoveResult::Lose, 5, "Lose"}}) {
    EXPECT_EQ(static_cast<int>(c.r), c.value);
    EXPECT_STREQ(MoveResultName(c.r), c.name);
  }
}

TEST(DirectionsTest, NumbersRunClockwiseFromUp) {
  // Opposite directions lie four apart: 1 is (1,1) and 5 is (-1,-1).
  const IntPair expected[] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
  for (int d = 0; d < kDirectionCount; ++d) {
    const IntPair o = DirectionOffset(d);
    EXPECT_EQ(o.x, expected[d].x);
    EXPECT_EQ(o.y, expected[d].y);
    EXPECT_EQ(DirectionOf(o.x, o.y), d);
    EXPECT_EQ(DirectionOffset(OppositeDirection(d)).x, -o.x);
  }
  EXPECT_EQ(DirectionOf(0, 0), -1);
  EXPECT_EQ(DirectionOf(2, 0), -1);
  EXPECT_EQ(DirectionOffset(8).x, 0);
  EXPECT_EQ(DirectionOffset(-1).y, 0);
}

}  // namespace
}  // namespace ps
