#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/map.h"

namespace ps {
namespace {

class MapTest : public ::testing::Test {
 protected:
  Map map{9, 11};
  Point* P(int x, int y) { return map.getPoint(x, y); }
  std::string Coords(const std::vector<Point*>& points) {
    std::string text;
    for (const Point* p : points) text += p->ToString();
    return text;
  }
};

TEST_F(MapTest, FreshBoardLaysTheBorderInOrder) {
  ASSERT_EQ(map.edges.size(), 32u);
  for (const Edge* e : map.edges) EXPECT_EQ(e->Player, 0);
  struct Case {
    std::size_t index;
    int x1, y1, x2, y2;
  };
  // Left line, right line, top line, bottom line; each goal mouth leaves out two segments.
  for (const Case& c : {Case{0, 0, 0, 0, 1}, Case{9, 0, 9, 0, 10}, Case{10, 8, 0, 8, 1}, Case{20, 0, 10, 1, 10},
                        Case{22, 2, 10, 3, 10}, Case{23, 5, 10, 6, 10}, Case{26, 0, 0, 1, 0}, Case{31, 7, 0, 8, 0}}) {
    const Edge* e = map.edges[c.index];
    EXPECT_EQ(e->point1, P(c.x1, c.y1)) << c.index;
    EXPECT_EQ(e->point2, P(c.x2, c.y2)) << c.index;
  }
}

TEST_F(MapTest, BorderPointsStartVisitedExceptTheGoalLineCentres) {
  for (int x = 0; x < 9; ++x) {
    for (int y = 0; y < 11; ++y) {
      const bool border = x == 0 || x == 8 || y == 0 || y == 10;
      const bool centre = x == 4 && (y == 0 || y == 10);
      EXPECT_EQ(P(x, y)->visited, border && !centre) << x << "," << y;
    }
  }
  EXPECT_FALSE(map.winPoint1->visited);
  EXPECT_FALSE(map.winPoint2->visited);
}

TEST_F(MapTest, LookupFindsGridAndGoalPointsOnly) {
  EXPECT_EQ(P(4, 11), map.winPoint1);
  EXPECT_EQ(P(4, -1), map.winPoint2);
  EXPECT_EQ(map.winPoint1->ToString(), "(4,11)");
  EXPECT_EQ(map.winPoint2->ToString(), "(4,-1)");
  EXPECT_EQ(P(3, 7)->ToString(), "(3,7)");
  EXPECT_EQ(map.model[3][7], P(3, 7));
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{3, 11}, {9, 0}, {-1, 0}, {4, 12}, {4, -2}}) {
    EXPECT_EQ(P(x, y), nullptr) << x << "," << y;
  }
}

TEST_F(MapTest, NeighboursComeInTheFixedOrder) {
  EXPECT_EQ(Coords(map.GetAllNeighbors(P(4, 5))), "(3,4)(3,5)(3,6)(4,4)(4,6)(5,4)(5,5)(5,6)");
  EXPECT_EQ(Coords(map.GetAllNeighbors(P(0, 0))), "(0,1)(1,0)(1,1)");
  EXPECT_EQ(Coords(map.GetAllNeighbors(P(3, 10))), "(2,9)(2,10)(3,9)(4,9)(4,10)(4,11)");
  EXPECT_EQ(Coords(map.GetAllNeighbors(map.winPoint2)), "(3,0)(4,0)(5,0)");
  EXPECT_TRUE(map.GetAllNeighbors(nullptr).empty());
  // The border is drawn: from (0,5) only the inward points and nothing along the line remain.
  EXPECT_EQ(Coords(map.GetValidNeighbors(P(0, 5))), "(1,4)(1,5)(1,6)");
  EXPECT_EQ(map.GetNeighbor(P(4, 5), 2), P(5, 5));
  EXPECT_EQ(map.GetNeighbor(P(4, 5), 8), nullptr);
  EXPECT_EQ(map.GetNeighbor(P(8, 5), 2), nullptr);
  EXPECT_EQ(map.GetValidNeighbor(P(0, 5), 0), nullptr);
  EXPECT_EQ(map.GetValidNeighbor(P(0, 5), 1), P(1, 6));
  EXPECT_FALSE(map.isValidNeighbor(P(0, 5), P(0, 6)));
  EXPECT_TRUE(map.isValidNeighbor(P(0, 5), P(1, 6)));
  EXPECT_FALSE(map.isValidNeighbor(P(0, 5), nullptr));
}

TEST_F(MapTest, MoveResultsOfTheRules) {
  struct Case {
    int x1, y1, x2, y2, player;
    MoveResult expected;
  };
  const Case cases[] = {
      {0, 1, 0, 2, 1, MoveResult::Rejected},  // along a touch line
      {1, 0, 2, 0, 2, MoveResult::Rejected},  // along a goal line outside the mouth
      {3, 0, 4, 0, 1, MoveResult::EndTurn},   // post to goal-line centre: legal, and the centre is fresh
      {3, 10, 4, 11, 1, MoveResult::Win},     // into the goal one attacks
      {3, 10, 4, 11, 2, MoveResult::Lose},    // into one's own goal
      {4, 0, 4, -1, 2, MoveResult::Win},     {5, 0, 4, -1, 1, MoveResult::Lose},
      {1, 1, 0, 0, 1, MoveResult::Lose},      // the corner's other segments are border
      {1, 1, 0, 1, 1, MoveResult::Accepted},  // a border point with free segments is a bounce
      {4, 5, 4, 6, 2, MoveResult::EndTurn},  {4, 5, 4, 5, 1, MoveResult::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map.GetMoveResult(P(c.x1, c.y1), P(c.x2, c.y2), c.player), c.expected)
        << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2 << " player " << c.player;
  }
  EXPECT_EQ(map.GetMoveResult(nullptr, P(4, 5), 1), MoveResult::None);
}

TEST_F(MapTest, RecordedStepsChangeLaterResults) {
  const std::size_t border = map.edges.size();
  Edge& step = map.AddEdge(P(4, 5), P(4, 6), 1);
  EXPECT_EQ(step.Player, 1);
  EXPECT_EQ(map.LastEdge(), &step);
  EXPECT_EQ(map.edges.size(), border + 1);
  EXPECT_TRUE(P(4, 6)->visited);
  EXPECT_EQ(map.GetMoveResult(P(4, 6), P(4, 5), 2), MoveResult::Rejected);  // drawn the other way
  EXPECT_EQ(map.GetMoveResult(P(5, 6), P(4, 6), 2), MoveResult::Accepted);
  EXPECT_EQ(map.GetValidNeighbors(P(4, 6)).size(), 7u);
}

TEST_F(MapTest, TakingAStepOffClearsTheFlagUnlessAnotherSegmentEndsThere) {
  Edge& first = map.AddEdge(P(4, 5), P(4, 6), 1);
  ASSERT_TRUE(map.RemoveEdge(first));
  EXPECT_TRUE(P(4, 6)->visited);  // left for the caller
  map.UpdatePointVisited(P(4, 6));
  EXPECT_FALSE(P(4, 6)->visited);
  EXPECT_EQ(map.GetMoveResult(P(4, 5), P(4, 6), 1), MoveResult::EndTurn);
  EXPECT_FALSE(map.RemoveEdge(first));

  map.AddEdge(P(3, 6), P(4, 6), 2);
  Edge& second = map.AddEdge(P(4, 6), P(5, 6), 2);
  map.RemoveEdge(second);
  map.UpdatePointVisited(P(4, 6));
  EXPECT_TRUE(P(4, 6)->visited);
  EXPECT_TRUE(map.isPointVisitedSlow(P(4, 6)));
  EXPECT_FALSE(map.isPointVisitedSlow(P(5, 6)));
}

// Edges taken off come back only for the same step, so a held reference never shows another segment.
TEST_F(MapTest, StepAndUndoOverAndOverKeepsTheEdgeCountAndHeldReferences) {
  const std::size_t border = map.OwnedEdgeCount();
  Edge& held = map.AddEdge(P(4, 5), P(4, 6), 1);
  ASSERT_TRUE(map.RemoveEdge(held));
  for (int i = 0; i < 1000; ++i) {
    Edge& again = map.AddEdge(P(4, 5), P(4, 6), 1);
    EXPECT_EQ(&again, &held);
    ASSERT_TRUE(map.RemoveEdge(again));
  }
  EXPECT_EQ(map.OwnedEdgeCount(), border + 1);

  struct Step {
    const char* name;
    int x2, y2, player;  // from (4, 5)
  };
  // Another segment, the same segment the other way round, the same one by the other player.
  for (const Step& s : {Step{"other segment", 5, 6, 1}, Step{"reversed", 4, 5, 1}, Step{"other player", 4, 6, 2}}) {
    Point* from = std::string(s.name) == "reversed" ? P(4, 6) : P(4, 5);
    Edge& other = map.AddEdge(from, P(s.x2, s.y2), s.player);
    EXPECT_NE(&other, &held) << s.name;
    EXPECT_EQ(held.point1, P(4, 5)) << s.name;
    EXPECT_EQ(held.point2, P(4, 6)) << s.name;
    EXPECT_EQ(held.Player, 1) << s.name;
    map.RemoveEdge(other);
  }
  EXPECT_EQ(map.OwnedEdgeCount(), border + 4);
}

TEST_F(MapTest, EdgesLentToTheBoardAreNeverHandedOut) {
  Edge lent(P(4, 5), P(4, 6));
  lent.Player = 1;
  map.AddEdge(lent);
  ASSERT_TRUE(map.RemoveEdge(lent));
  Edge& made = map.AddEdge(P(4, 5), P(4, 6), 1);
  EXPECT_NE(&made, &lent);

  // An edge of the board recorded again by reference is on the list, so it is not handed out a second time.
  ASSERT_TRUE(map.RemoveEdge(made));
  map.AddEdge(made);
  EXPECT_NE(&map.AddEdge(P(4, 5), P(4, 6), 1), &made);
  EXPECT_EQ(map.edges.size(), 34u);
}

TEST_F(MapTest, LayingTheBorderAgainReusesItsEdges) {
  map.AddEdge(P(4, 5), P(4, 6), 1);
  const std::size_t count = map.OwnedEdgeCount();
  for (int i = 0; i < 10; ++i) map.GenerateBasicEdges();
  EXPECT_EQ(map.OwnedEdgeCount(), count);
  EXPECT_EQ(map.edges.size(), 32u);
}

TEST_F(MapTest, OverlayCountsOnlyWhileActive) {
  Point* a = P(4, 5);
  Point* b = P(5, 6);
  Edge probe(a, b);
  map.SetBktEdges({&probe});
  const std::size_t recorded = map.edges.size();
  for (bool active : {true, false, true}) {
    map.bktMap = active;
    EXPECT_EQ(map.isValidNeighbor(a, b), !active);
    EXPECT_EQ(map.isPointVisitedFast(b), active);
    EXPECT_EQ(map.isPointVisitedSlow(b), active);
    EXPECT_EQ(map.GetMoveResult(a, b, 1), active ? MoveResult::Rejected : MoveResult::EndTurn);
    EXPECT_EQ(map.GetMoveResult(P(5, 5), b, 1), active ? MoveResult::Accepted : MoveResult::EndTurn);
    EXPECT_EQ(map.GetValidNeighbors(a).size(), active ? 7u : 8u);
    EXPECT_FALSE(b->visited);
    EXPECT_EQ(map.edges.size(), recorded);
  }
  // Pushing and popping one segment at a time answers the same as a replaced list.
  map.SetBktEdges({});
  EXPECT_EQ(map.GetMoveResult(a, b, 1), MoveResult::EndTurn);
  map.PushBktEdge(a, b, 2);
  ASSERT_EQ(map.bktEdges->size(), 1u);
  EXPECT_EQ(map.bktEdges->back()->Player, 2);
  EXPECT_EQ(map.GetMoveResult(b, a, 1), MoveResult::Rejected);
  map.PopBktEdge();
  EXPECT_TRUE(map.bktEdges->empty());
  EXPECT_EQ(map.GetMoveResult(a, b, 1), MoveResult::EndTurn);
  EXPECT_FALSE(map.isPointVisitedFast(b));
}

TEST_F(MapTest, ReplacingTheOverlayWithItsOwnEdgesKeepsThem) {
  Point* a = P(4, 5);
  Point* b = P(4, 6);
  map.bktMap = true;
  map.PushBktEdge(a, b, 1);
  map.SetBktEdges(*map.bktEdges);  // the board's own overlay edge handed back
  map.PushBktEdge(P(2, 2), P(2, 3), 2);
  ASSERT_EQ(map.bktEdges->size(), 2u);
  EXPECT_EQ(map.bktEdges->front()->point1, a);
  EXPECT_EQ(map.bktEdges->front()->point2, b);
  EXPECT_EQ(map.GetMoveResult(a, b, 1), MoveResult::Rejected);
  map.SetBktEdges({});
  EXPECT_FALSE(map.isPointVisitedFast(b));
}

TEST_F(MapTest, PointsOfAnotherBoardAreOtherPoints) {
  Map other(9, 11);
  Point* foreign = other.getPoint(4, 6);
  EXPECT_TRUE(map.isValidNeighbor(P(4, 5), foreign));
  map.AddEdge(P(4, 5), foreign, 1);
  EXPECT_FALSE(map.isValidNeighbor(P(4, 5), foreign));
  EXPECT_TRUE(map.isValidNeighbor(P(4, 5), P(4, 6)));
  EXPECT_FALSE(P(4, 6)->visited);
  EXPECT_FALSE(map.isPointVisitedSlow(P(4, 6)));
  EXPECT_EQ(map.GetMoveResult(P(4, 5), foreign, 1), MoveResult::Rejected);
  EXPECT_EQ(map.GetMoveResult(P(4, 5), P(4, 6), 1), MoveResult::EndTurn);
}

TEST(MapSizeTest, GoalLinesAndTouchLinesFollowTheSize) {
  struct Case {
    int sizeX, sizeY;
    std::size_t borderSegments;
  };
  // Two touch lines of sizeY - 1 and two goal lines of sizeX - 3 segments.
  for (const Case& c : {Case{9, 11, 32}, Case{7, 9, 24}, Case{11, 13, 40}, Case{4, 6, 12}}) {
    Map map(c.sizeX, c.sizeY);
    EXPECT_EQ(map.edges.size(), c.borderSegments) << c.sizeX << "x" << c.sizeY;
    EXPECT_EQ(map.winPoint1, map.getPoint(c.sizeX / 2, c.sizeY));
    EXPECT_EQ(map.winPoint2, map.getPoint(c.sizeX / 2, -1));
  }
}

TEST(MapSizeTest, BoardsWithoutWidthOrHeightAnswerWithoutFaults) {
  // Sizes below the playable minimum still make a board whose queries stay inside it.
  for (int sizeX = -1; sizeX <= 3; ++sizeX) {
    for (int sizeY = -1; sizeY <= 3; ++sizeY) {
      Map map(sizeX, sizeY);
      for (Point* goal : {map.winPoint1, map.winPoint2}) {
        for (Point* n : map.GetAllNeighbors(goal)) EXPECT_NE(map.GetMoveResult(goal, n, 1), MoveResult::None);
      }
    }
  }
}

}  // namespace
}  // namespace ps
