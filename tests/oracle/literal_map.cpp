/*
 * Answers the rules of the board by scanning plain edge lists. The constructor builds the points
 * and then the border, and AddEdge adds played lines and marks their ends as visited. While bktMap
 * is set, the edges in bktEdges count as well, which lets a search try a path without touching the
 * board's own list or flags. GetMoveResult brings these together: it judges one step against both
 * lists and records nothing.
 */
#include "tests/oracle/literal_map.h"

#include "board/directions.h"

namespace ps::oracle {

// The points must exist before the border, because GenerateBasicEdges fetches them through
// getPoint.
LiteralMap::LiteralMap(int sizeX_, int sizeY_) : sizeX(sizeX_), sizeY(sizeY_) {
  GeneratePoints();
  GenerateBasicEdges();
}

void LiteralMap::GeneratePoints() {
  model.clear();
  model.resize(static_cast<std::size_t>(sizeX));
  for (int x = 0; x < sizeX; ++x) {
    for (int y = 0; y < sizeY; ++y) model[static_cast<std::size_t>(x)].push_back(std::make_unique<Point>(x, y));
  }
  // The win points lie one row outside the grid, so they are stored apart from model. On a 9 by 11
  // board they are (4, 11) and (4, -1).
  winPoint1Storage = std::make_unique<Point>(sizeX / 2, sizeY);
  winPoint2Storage = std::make_unique<Point>(sizeX / 2, -1);
  winPoint1 = winPoint1Storage.get();
  winPoint2 = winPoint2Storage.get();
}

void LiteralMap::GenerateBasicEdges() {
  edges = EdgeList();
  for (int y = 0; y < sizeY - 1; ++y) AddEdge(getPoint(0, y), getPoint(0, y + 1));
  for (int y = 0; y < sizeY - 1; ++y) AddEdge(getPoint(sizeX - 1, y), getPoint(sizeX - 1, y + 1));
  Point* topCentre = getPoint(sizeX / 2, sizeY - 1);
  Point* bottomCentre = getPoint(sizeX / 2, 0);
  for (int y : {sizeY - 1, 0}) {
    for (int x = 0; x < sizeX - 1; ++x) {
      Point* p1 = getPoint(x, y);
      Point* p2 = getPoint(x + 1, y);
      // Leaves out the border segments touching the centre of the top and bottom rows, which opens
      // the goals. At width 9 these are 3-4 and 4-5 in both rows.
      if (p1 == topCentre || p2 == topCentre || p1 == bottomCentre || p2 == bottomCentre) continue;
      AddEdge(p1, p2);
    }
  }
}

Point* LiteralMap::getPoint(int x, int y) const {
  if (x >= 0 && x < sizeX && y >= 0 && y < sizeY) return model[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].get();
  if (winPoint1->x == x && winPoint1->y == y) return winPoint1;
  if (winPoint2->x == x && winPoint2->y == y) return winPoint2;
  return nullptr;
}

Point* LiteralMap::GetNeighbor(Point* p, int num) const {
  if (p == nullptr || num < 0 || num > 7) return nullptr;
  const IntPair o = DirectionOffset(num);
  return getPoint(p->x + o.x, p->y + o.y);
}

// Tests just for a line already drawn; it does not check that the two points are adjacent.
bool LiteralMap::isValidNeighbor(Point* p, Point* neighbor) const {
  if (p == nullptr || neighbor == nullptr) return false;
  if (Edge::HasEdge(edges, p, neighbor)) return false;
  if (bktMap && bktEdges && Edge::HasEdge(*bktEdges, p, neighbor)) return false;
  return true;
}

std::vector<Point*> LiteralMap::GetAllNeighbors(Point* p) const {
  std::vector<Point*> list;
  if (p == nullptr) return list;
  // The order, by column and then by row, carries through GetValidNeighbors and sets the order in
  // which LiteralSearch queues its children.
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      Point::AddPointNotNull(list, getPoint(p->x + dx, p->y + dy));
    }
  }
  return list;
}

std::vector<Point*> LiteralMap::GetValidNeighbors(Point* p, const EdgeList& localEdges) const {
  std::vector<Point*> result;
  for (Point* n : GetAllNeighbors(p)) {
    if (Edge::HasEdge(localEdges, p, n)) continue;
    if (bktMap && bktEdges && Edge::HasEdge(*bktEdges, p, n)) continue;
    result.push_back(n);
  }
  return result;
}

std::vector<Point*> LiteralMap::GetValidNeighbors(Point* p) const { return GetValidNeighbors(p, edges); }

// Relies on the visited flag for the board's own edges. Edges in bktEdges set no flag, so they
// have to be scanned.
bool LiteralMap::isPointVisitedFast(Point* p) const {
  if (p == nullptr) return false;
  if (p->visited) return true;
  if (bktMap && bktEdges) {
    for (const Edge* e : *bktEdges) {
      if (e->point1 == p || e->point2 == p) return true;
    }
  }
  return false;
}

bool LiteralMap::isPointVisitedSlow(Point* p) const {
  for (const Edge* e : edges) {
    if (e->point1 == p || e->point2 == p) return true;
  }
  if (bktMap && bktEdges) {
    for (const Edge* e : *bktEdges) {
      if (e->point1 == p || e->point2 == p) return true;
    }
  }
  return false;
}

// Recomputes the flag from edges alone, so a point marked by hand, like the kick-off point, loses
// its mark if no edge touches it.
void LiteralMap::UpdatePointVisited(Point* p) { p->visited = isPointVisitedSlow(p); }

void LiteralMap::AddEdge(Edge& e) {
  edges.push_back(&e);
  e.point1->visited = true;
  e.point2->visited = true;
}

Edge& LiteralMap::AddEdge(Point* p1, Point* p2, int player) {
  // The edge list keeps a pointer to this stored element, so owned_ must not move its elements.
  Edge& e = owned_.emplace_back(p1, p2);
  e.Player = player;
  AddEdge(e);
  return e;
}

MoveResult LiteralMap::GetMoveResult(Point* point1, Point* point2, int player) const {
  if (point1 == nullptr || point1 == point2) return MoveResult::None;
  Edge probe(point1, point2);
  EdgeList copy = edges;
  if (bktMap && bktEdges) copy.insert(copy.end(), bktEdges->begin(), bktEdges->end());
  if (Edge::HasEdge(copy, &probe)) return MoveResult::Rejected;
  // The step itself goes into the copy, so the dead-end test below counts it as used. The copy
  // points at the local probe and must not outlive this call.
  Edge::AddEdge(copy, &probe);
  // Player 1 plays towards winPoint1 and player 2 towards winPoint2; reaching one's own goal
  // loses. This comes before the dead-end test, so a goal is not taken for a point without exits.
  if (point2 == winPoint2 && player == 1) return MoveResult::Lose;
  if (point2 == winPoint1 && player == 2) return MoveResult::Lose;
  if (point2 == winPoint2 && player == 2) return MoveResult::Win;
  if (point2 == winPoint1 && player == 1) return MoveResult::Win;
  if (GetValidNeighbors(point2, copy).empty()) return MoveResult::Lose;
  // Looks at the flags and bktEdges, not at the copy, so the step being judged does not make its
  // own end point count as visited.
  if (isPointVisitedFast(point2)) return MoveResult::Accepted;
  return MoveResult::EndTurn;
}

}  // namespace ps::oracle
