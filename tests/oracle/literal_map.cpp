/*
 * Builds the pitch with its border and two goal points, then answers rule questions about steps by
 * scanning the drawn segments. The constructor makes the points first, because AddEdge needs both
 * ends to exist. GetMoveResult judges a step that is not yet recorded, and AddEdge records it
 * afterwards. While bktMap is true the segments in bktEdges count as drawn too, so a search can
 * try out a line without changing edges or the visited flags.
 */
#include "tests/oracle/literal_map.h"

#include <algorithm>
#include <functional>

#include "board/directions.h"

namespace ps::oracle {
namespace {

// The eight steps around a point, in the order the game lists neighbours.
constexpr std::pair<int, int> kAround[8] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};

// Whether a segment of `list` ends at the position of `p`.
bool Touches(const EdgeList& list, const Point* p) {
  const auto at = [p](const Point* end) { return end->x == p->x && end->y == p->y; };
  return std::any_of(list.begin(), list.end(), [&at](const Edge* e) { return at(e->point1) || at(e->point2); });
}

}  // namespace

LiteralMap::LiteralMap(int sizeX_, int sizeY_) : sizeX(sizeX_), sizeY(sizeY_) {
  // Each column gets sizeY + 2 slots, for y = -1 to sizeY, so the goal points fit into the same
  // table as the grid.
  spots_.assign(static_cast<std::size_t>(std::max(0, sizeX * (sizeY + 2))), nullptr);
  for (int x = 0; x < sizeX; ++x) {
    for (int y = 0; y < sizeY; ++y) Make(x, y);
  }
  winPoint1 = Make(sizeX / 2, sizeY);
  winPoint2 = Make(sizeX / 2, -1);

  // The side lines upwards, left then right; then the top and bottom lines rightwards, open at the goal mouth.
  const int mouth = sizeX / 2;
  std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> border;
  for (const int x : {0, sizeX - 1}) {
    for (int y = 1; y < sizeY; ++y) border.push_back({{x, y - 1}, {x, y}});
  }
  for (const int y : {sizeY - 1, 0}) {
    for (int x = 1; x < sizeX; ++x) {
      // With sizeX 9 the mouth is x = 4, so the segments 3-4 and 4-5 stay undrawn and the posts
      // stand at 3 and 5.
      if (x - 1 != mouth && x != mouth) border.push_back({{x - 1, y}, {x, y}});
    }
  }
  for (const auto& [a, b] : border) AddEdge(getPoint(a.first, a.second), getPoint(b.first, b.second));
}

Point* LiteralMap::Make(int x, int y) {
  // A deque leaves its elements in place when it grows at the end, so the pointers kept in spots_
  // and in the edges stay valid.
  Point* p = &store_.emplace_back(x, y);
  spots_[static_cast<std::size_t>(x * (sizeY + 2) + y + 1)] = p;
  return p;
}

Point* LiteralMap::getPoint(int x, int y) const {
  if (x < 0 || x >= sizeX || y < -1 || y > sizeY) return nullptr;
  return spots_[static_cast<std::size_t>(x * (sizeY + 2) + y + 1)];
}

Point* LiteralMap::GetNeighbor(Point* p, int num) const {
  if (p == nullptr || num < 0 || num >= kDirectionCount) return nullptr;
  const IntPair step = DirectionOffset(num);
  return getPoint(p->x + step.x, p->y + step.y);
}

LiteralMap::Segment LiteralMap::Join(const Point* a, const Point* b) {
  // std::less orders pointers to unrelated objects consistently, which plain < does not promise.
  return std::less<const Point*>()(a, b) ? Segment{a, b} : Segment{b, a};
}

bool LiteralMap::Drawn(const EdgeList& list, const Segment& segment) const {
  const auto in = [&segment](const EdgeList& from) {
    return std::any_of(from.begin(), from.end(),
                       [&segment](const Edge* e) { return Join(e->point1, e->point2) == segment; });
  };
  return in(list) || (bktMap && bktEdges && in(*bktEdges));
}

std::vector<Point*> LiteralMap::Free(Point* p, const EdgeList& list, const std::optional<Segment>& extra) const {
  std::vector<Point*> free;
  for (Point* n : GetAllNeighbors(p)) {
    const Segment s = Join(p, n);
    // An empty `extra` equals no segment, so then only the drawn ones are left out.
    if (s != extra && !Drawn(list, s)) free.push_back(n);
  }
  return free;
}

bool LiteralMap::isValidNeighbor(Point* p, Point* neighbor) const {
  return p != nullptr && neighbor != nullptr && !Drawn(edges, Join(p, neighbor));
}

std::vector<Point*> LiteralMap::GetAllNeighbors(Point* p) const {
  std::vector<Point*> around;
  if (p == nullptr) return around;
  for (const auto& [dx, dy] : kAround) {
    if (Point* n = getPoint(p->x + dx, p->y + dy)) around.push_back(n);
  }
  return around;
}

std::vector<Point*> LiteralMap::GetValidNeighbors(Point* p, const EdgeList& localEdges) const {
  if (p == nullptr) return {};
  return Free(p, localEdges, std::nullopt);
}

std::vector<Point*> LiteralMap::GetValidNeighbors(Point* p) const { return GetValidNeighbors(p, edges); }

bool LiteralMap::isPointVisitedFast(Point* p) const {
  if (p == nullptr) return false;
  if (p->visited) return true;
  return bktMap && bktEdges && Touches(*bktEdges, p);
}

bool LiteralMap::isPointVisitedSlow(Point* p) const {
  if (p == nullptr) return false;
  return Touches(edges, p) || (bktMap && bktEdges && Touches(*bktEdges, p));
}

// This can also clear the flag: a point marked by hand, with no segment at it, becomes unvisited.
// Called while the overlay is active, it can set a flag that outlasts the overlay.
void LiteralMap::UpdatePointVisited(Point* p) { p->visited = isPointVisitedSlow(p); }

Edge& LiteralMap::AddEdge(Point* p1, Point* p2, int player) {
  Edge& e = owned_.emplace_back(p1, p2);
  e.Player = player;
  edges.push_back(&e);
  p1->visited = true;
  p2->visited = true;
  return e;
}

MoveResult LiteralMap::GetMoveResult(Point* from, Point* to, int player) const {
  if (from == nullptr || from == to) return MoveResult::None;
  if (to == nullptr) return MoveResult::Lose;
  const Segment step = Join(from, to);
  if (Drawn(edges, step)) return MoveResult::Rejected;
  // Into a goal: one's own goal loses, the other's wins.
  if (to == winPoint1 || to == winPoint2) {
    const int scorer = to == winPoint1 ? 1 : 2;
    if (player == scorer) return MoveResult::Win;
    if (player == 3 - scorer) return MoveResult::Lose;
  }
  // The step is not drawn yet, so it is passed as `extra`; otherwise the way back would count as
  // an exit. On a 9 by 11 pitch the corner (0, 0) has border segments to (0, 1) and (1, 0), so
  // entering it from (1, 1) leaves no exit and loses.
  if (Free(to, edges, step).empty()) return MoveResult::Lose;
  return isPointVisitedFast(to) ? MoveResult::Accepted : MoveResult::EndTurn;
}

}  // namespace ps::oracle
