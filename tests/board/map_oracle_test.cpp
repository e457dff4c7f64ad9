// The game's board against the reference board over many seeded positions, with and without an overlay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/map.h"
#include "tests/oracle/literal_map.h"
#include "tests/oracle/positions.h"

namespace ps {
namespace {

using oracle::LiteralMap;

// The two boards own separate point objects, so their answers are compared as text. Joining in
// list order makes a difference in order fail as well as a difference in content.
std::string Coords(const std::vector<Point*>& points) {
  std::string text;
  for (const Point* p : points) text += p->ToString();
  return text;
}

// The ends are written in their stored order, so a segment recorded the other way round counts as
// a difference here.
std::string EdgeText(const EdgeList& list) {
  std::string text;
  for (const Edge* e : list) text += e->point1->ToString() + e->point2->ToString() + std::to_string(e->Player) + " ";
  return text;
}

// Every point of the board, goal points included.
template <class Board>
std::vector<Point*> AllPoints(Board& map) {
  // The rows run from -1 to sizeY to reach the two goal points; getPoint gives null for the other
  // places in those rows, and the null is skipped.
  std::vector<Point*> points;
  for (int x = 0; x < map.sizeX; ++x) {
    for (int y = -1; y <= map.sizeY; ++y) Point::AddPointNotNull(points, map.getPoint(x, y));
  }
  return points;
}

// Asks both boards every question about every point and every step from it.
void ExpectSameAnswers(Map& fast, LiteralMap& literal, const std::string& where) {
  ASSERT_EQ(EdgeText(fast.edges), EdgeText(literal.edges)) << where;
  for (Point* lp : AllPoints(literal)) {
    // The matching point is looked up by coordinates, since a point of one board means nothing to
    // the other.
    Point* fp = fast.getPoint(lp->x, lp->y);
    ASSERT_NE(fp, nullptr);
    const std::string at = where + " at " + lp->ToString();
    ASSERT_EQ(fp->visited, lp->visited) << at;
    ASSERT_EQ(fast.isPointVisitedFast(fp), literal.isPointVisitedFast(lp)) << at;
    ASSERT_EQ(fast.isPointVisitedSlow(fp), literal.isPointVisitedSlow(lp)) << at;
    ASSERT_EQ(Coords(fast.GetValidNeighbors(fp)), Coords(literal.GetValidNeighbors(lp))) << at;
    ASSERT_EQ(Coords(fast.GetValidNeighbors(fp, {})), Coords(literal.GetValidNeighbors(lp, {}))) << at;
    for (int d = 0; d < kDirectionCount; ++d) {
      Point* ln = literal.GetNeighbor(lp, d);
      Point* fn = fast.GetNeighbor(fp, d);
      // Both boards must agree that a step leads off the board; the questions after this need a
      // real target.
      ASSERT_EQ(fn == nullptr, ln == nullptr) << at;
      if (ln == nullptr) continue;
      ASSERT_EQ(fast.isValidNeighbor(fp, fn), literal.isValidNeighbor(lp, ln)) << at << " dir " << d;
      for (int player : {1, 2}) {
        ASSERT_EQ(fast.GetMoveResult(fp, fn, player), literal.GetMoveResult(lp, ln, player))
            << at << " dir " << d << " player " << player;
      }
    }
  }
}

// A few random segments between neighbours, drawn or not, as an overlay on both boards.
void RandomOverlay(std::uint64_t seed, Map& fast, LiteralMap& literal, EdgeArena& owner) {
  // The same seed gives the same overlay, so the seed printed in a failure message is enough to
  // repeat the case.
  SeededRandom random(seed);
  const std::vector<Point*> points = AllPoints(literal);
  EdgeList literalOverlay;
  fast.SetBktEdges({});
  for (int i = 0; i < 12; ++i) {
    // The upper bound stays below 1 so that the index stays inside the list: a 9 by 11 board has
    // 101 points, and 0.999 * 101 is cut to 100, the last index. In the same way 7.99 is cut to
    // direction 7.
    Point* lp = points[static_cast<std::size_t>(random.Range(0.0f, 0.999f) * static_cast<float>(points.size()))];
    Point* ln = literal.GetNeighbor(lp, static_cast<int>(random.Range(0.0f, 7.99f)));
    if (ln == nullptr) continue;
    // The reference overlay only borrows this edge, so the arena must keep its address steady and
    // outlive the comparison. The game's board is given the two ends instead, one segment at a
    // time.
    literalOverlay.push_back(&owner.emplace_back(lp, ln));
    fast.PushBktEdge(fast.getPoint(lp->x, lp->y), fast.getPoint(ln->x, ln->y));
  }
  literal.bktEdges = literalOverlay;
}

TEST(MapOracleTest, AnswersMatchTheReferenceOverRandomPositions) {
  struct Size {
    int x, y;
  };
  for (const Size size : {Size{9, 11}, Size{7, 9}, Size{11, 13}, Size{4, 6}}) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
      // Longer games come with higher seeds, from 9 steps for seed 1 to 54 for seed 6.
      const int length = static_cast<int>(seed) * 9;
      const oracle::Position position = oracle::RandomPosition(seed, size.x, size.y, length);
      Map fast(size.x, size.y);
      LiteralMap literal(size.x, size.y);
      oracle::Replay(fast, position.dirs);
      oracle::Replay(literal, position.dirs);
      const std::string where = std::to_string(size.x) + "x" + std::to_string(size.y) + " seed " + std::to_string(seed);
      ExpectSameAnswers(fast, literal, where);

      EdgeArena overlayEdges;
      RandomOverlay(seed, fast, literal, overlayEdges);
      // The overlay counts only while this flag is set. It is cleared again before the undo steps,
      // so that those are judged on recorded edges alone.
      fast.bktMap = literal.bktMap = true;
      ExpectSameAnswers(fast, literal, where + " overlay");
      fast.bktMap = literal.bktMap = false;

      // Undo the last steps the way the match controller does.
      for (int undo = 0; undo < 3 && literal.edges.back()->Player != 0; ++undo) {
        // Border edges carry player 0, so the loop ends there when fewer than three steps were
        // played.
        Edge* last = literal.edges.back();
        // The end point is read while the edge is still at hand, and its visited flag is worked
        // out again only after the edge has left the list; in the other order the edge being
        // undone would still count.
        Point* lEnd = last->point2;
        Edge::RemoveEdge(literal.edges, last);
        literal.UpdatePointVisited(lEnd);
        Edge* fastLast = fast.LastEdge();
        Point* fEnd = fastLast->point2;
        ASSERT_TRUE(fast.RemoveEdge(*fastLast));
        fast.UpdatePointVisited(fEnd);
      }
      ExpectSameAnswers(fast, literal, where + " undone");
    }
  }
}

}  // namespace
}  // namespace ps
