// Reference board for tests and benchmarks: every answer worked out afresh from the lists of drawn segments.
#pragma once

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "board/edge.h"
#include "board/move_result.h"
#include "board/point.h"

namespace ps::oracle {

// Written for obviousness, not speed; the game's board must answer every question the same way.
// No index is kept: each question scans the lists, comparing segments as sorted pairs of their ends.
class LiteralMap {
 public:
  LiteralMap(int sizeX, int sizeY);
  LiteralMap(const LiteralMap&) = delete;
  LiteralMap& operator=(const LiteralMap&) = delete;

  int sizeX;
  int sizeY;
  Point* winPoint1 = nullptr;  // behind the top goal line, where player 1 scores
  Point* winPoint2 = nullptr;  // behind the bottom goal line, where player 2 scores
  EdgeList edges;              // every recorded segment, the border first
  std::optional<EdgeList> bktEdges;
  bool bktMap = false;  // while true, bktEdges count as drawn

  // The point at (x, y): the grid or a goal point; null elsewhere.
  Point* getPoint(int x, int y) const;
  // The point in direction `num` (0-7) from `p`; null off the pitch or for another number.
  Point* GetNeighbor(Point* p, int num) const;
  // Neither is null and no segment between them is drawn.
  bool isValidNeighbor(Point* p, Point* neighbor) const;
  // The points around `p`, left column first, each column from below.
  std::vector<Point*> GetAllNeighbors(Point* p) const;
  // GetAllNeighbors without those joined to `p` in `localEdges` or the active overlay.
  std::vector<Point*> GetValidNeighbors(Point* p, const EdgeList& localEdges) const;
  std::vector<Point*> GetValidNeighbors(Point* p) const;
  // The point's flag, or an end of an active overlay segment.
  bool isPointVisitedFast(Point* p) const;
  // An end of a recorded or active overlay segment, whatever the flag says.
  bool isPointVisitedSlow(Point* p) const;
  void UpdatePointVisited(Point* p);
  // Records a new segment of `player`, owned here, and marks its ends.
  Edge& AddEdge(Point* p1, Point* p2, int player = 0);
  // What the step from `from` to `to` by `player` means.
  MoveResult GetMoveResult(Point* from, Point* to, int player) const;

 private:
  using Segment = std::pair<const Point*, const Point*>;  // the ends in address order: one key for both ways
  static Segment Join(const Point* a, const Point* b);
  // Whether `segment` is in `list` or, while it is active, in the overlay.
  bool Drawn(const EdgeList& list, const Segment& segment) const;
  // The neighbours of `p` not joined to it in `list`, the active overlay or by `extra`.
  std::vector<Point*> Free(Point* p, const EdgeList& list, const std::optional<Segment>& extra) const;

  // A point made at (x, y), kept in `store_` and entered in the table of spots.
  Point* Make(int x, int y);

  std::deque<Point> store_;
  std::vector<Point*> spots_;  // column by column, each from y = -1 to sizeY; null where no point stands
  std::deque<Edge> owned_;
};

}  // namespace ps::oracle
