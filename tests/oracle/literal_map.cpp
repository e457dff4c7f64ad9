#include "tests/oracle/literal_map.h"

#include <algorithm>

#include "board/directions.h"

namespace ps::oracle {
namespace {

// The eight steps around a point, in the order the game lists neighbours.
constexpr std::pair<int, int> kAround[8] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};

}  // namespace

LiteralMap::LiteralMap(int sizeX_, int sizeY_) : sizeX(sizeX_), sizeY(sizeY_) {
  for (int x = 0; x < sizeX; ++x) {
    for (int y = 0; y < sizeY; ++y) points_.try_emplace({x, y}, x, y);
  }
  winPoint1 = &points_.try_emplace({sizeX / 2, sizeY}, sizeX / 2, sizeY).first->second;
  winPoint2 = &points_.try_emplace({sizeX / 2, -1}, sizeX / 2, -1).first->second;

  // The side lines upwards, left then right; then the top and bottom lines rightwards, open at the goal mouth.
  const int mouth = sizeX / 2;
  std::vector<std::pair<Spot, Spot>> border;
  for (const int x : {0, sizeX - 1}) {
    for (int y = 1; y < sizeY; ++y) border.push_back({{x, y - 1}, {x, y}});
  }
  for (const int y : {sizeY - 1, 0}) {
    for (int x = 1; x < sizeX; ++x) {
      if (x - 1 != mouth && x != mouth) border.push_back({{x - 1, y}, {x, y}});
    }
  }
  for (const auto& [a, b] : border) AddEdge(getPoint(a.first, a.second), getPoint(b.first, b.second));
}

Point* LiteralMap::getPoint(int x, int y) const {
  const auto found = points_.find({x, y});
  return found == points_.end() ? nullptr : const_cast<Point*>(&found->second);
}

Point* LiteralMap::GetNeighbor(Point* p, int num) const {
  if (p == nullptr || num < 0 || num >= kDirectionCount) return nullptr;
  const IntPair step = DirectionOffset(num);
  return getPoint(p->x + step.x, p->y + step.y);
}

LiteralMap::Segment LiteralMap::Join(const Point* a, const Point* b) {
  const Spot one{a->x, a->y};
  const Spot two{b->x, b->y};
  return one < two ? Segment{one, two} : Segment{two, one};
}

std::set<LiteralMap::Segment> LiteralMap::Drawn(const EdgeList& list) const {
  std::set<Segment> drawn;
  const auto gather = [&drawn](const EdgeList& from) {
    for (const Edge* e : from) drawn.insert(Join(e->point1, e->point2));
  };
  gather(list);
  if (bktMap && bktEdges) gather(*bktEdges);
  return drawn;
}

std::vector<Point*> LiteralMap::Free(Point* p, const std::set<Segment>& drawn) const {
  std::vector<Point*> free;
  for (Point* n : GetAllNeighbors(p)) {
    if (drawn.count(Join(p, n)) == 0) free.push_back(n);
  }
  return free;
}

bool LiteralMap::isValidNeighbor(Point* p, Point* neighbor) const {
  return p != nullptr && neighbor != nullptr && Drawn(edges).count(Join(p, neighbor)) == 0;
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
  return Free(p, Drawn(localEdges));
}

std::vector<Point*> LiteralMap::GetValidNeighbors(Point* p) const { return GetValidNeighbors(p, edges); }

bool LiteralMap::isPointVisitedFast(Point* p) const {
  if (p == nullptr) return false;
  if (p->visited) return true;
  if (!bktMap || !bktEdges) return false;
  return std::any_of(bktEdges->begin(), bktEdges->end(), [p](const Edge* e) { return e->point1 == p || e->point2 == p; });
}

bool LiteralMap::isPointVisitedSlow(Point* p) const {
  if (p == nullptr) return false;
  const Spot here{p->x, p->y};
  for (const Segment& s : Drawn(edges)) {
    if (s.first == here || s.second == here) return true;
  }
  return false;
}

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
  std::set<Segment> drawn = Drawn(edges);
  if (!drawn.insert(Join(from, to)).second) return MoveResult::Rejected;
  // Into a goal: one's own goal loses, the other's wins.
  if (to == winPoint1 || to == winPoint2) {
    const int scorer = to == winPoint1 ? 1 : 2;
    if (player == scorer) return MoveResult::Win;
    if (player == 3 - scorer) return MoveResult::Lose;
  }
  if (Free(to, drawn).empty()) return MoveResult::Lose;
  return isPointVisitedFast(to) ? MoveResult::Accepted : MoveResult::EndTurn;
}

}  // namespace ps::oracle
