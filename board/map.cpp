/*
 * Builds the pitch and keeps drawn segments in two forms: plain edge lists, and per-cell counters
 * that answer step queries without scanning those lists. Points are numbered into a padded array
 * of cells, so a direction is a fixed cell offset. Record and RemoveEdge change the list, its
 * ownership flags and the index together. Queries about a step use the index when both points are
 * adjacent cells of this board, and otherwise search the lists. The search overlay has an index
 * layer of its own, which queries consult only while bktMap is true.
 */
#include "board/map.h"

#include <algorithm>
#include <functional>

#include "base/contract.h"

namespace ps {
namespace {

constexpr std::uint8_t Bit(int dir) { return static_cast<std::uint8_t>(1u << dir); }

}  // namespace

void Map::Layer::Reset(std::size_t cells) {
  count.assign(cells * kDirectionCount, 0);
  mask.assign(cells, 0);
  touch.assign(cells, 0);
}

// The reference members bind to private members that are declared later and not yet constructed,
// which is allowed because nothing reads through them here. Points and cells must exist before the
// border is laid.
Map::Map(int sizeX_, int sizeY_)
    : sizeX(std::max(sizeX_, 0)), sizeY(std::max(sizeY_, 0)), model(model_), edges(edges_), bktEdges(bktEdges_) {
  GeneratePoints();
  GenerateBasicEdges();
}

void Map::GeneratePoints() {
  points_.clear();
  points_.reserve(static_cast<std::size_t>(sizeX) * static_cast<std::size_t>(sizeY) + 2);
  model_.assign(static_cast<std::size_t>(sizeX), {});
  for (int x = 0; x < sizeX; ++x) {
    for (int y = 0; y < sizeY; ++y) points_.emplace_back(x, y);
  }
  // On a 9 by 11 board these are (4, 11) and (4, -1). They must stay the last two entries, because
  // winPoint1, winPoint2 and the winning cells are read from there.
  points_.emplace_back(sizeX / 2, sizeY);
  points_.emplace_back(sizeX / 2, -1);
  for (int x = 0; x < sizeX; ++x) {
    auto& column = model_[static_cast<std::size_t>(x)];
    // These pointers are taken after the last emplace_back, so no reallocation can leave them
    // dangling. With sizeY 11, point (2, 3) is at index 2 * 11 + 3 = 25.
    for (int y = 0; y < sizeY; ++y) column.push_back(&points_[static_cast<std::size_t>(x * sizeY + y)]);
  }
  winPoint1 = &points_[points_.size() - 2];
  winPoint2 = &points_[points_.size() - 1];
  BuildCells();
}

void Map::BuildCells() {
  // At least three columns, so a goal point's diagonal neighbours stay inside the array on a board without width.
  width_ = std::max(sizeX, 1) + 2;
  // Two rows hold the goal points and one more beyond each holds their outer neighbours, hence
  // four extra rows.
  const int height = sizeY + 4;
  const auto cells = static_cast<std::size_t>(width_ * height);
  for (int d = 0; d < kDirectionCount; ++d) {
    const IntPair o = DirectionOffset(d);
    // On a board 9 wide, width_ is 11, so up is +11, right is +1 and down-left is -12.
    step_[static_cast<std::size_t>(d)] = o.y * width_ + o.x;
  }
  cellPoint_.assign(cells, nullptr);
  pointCell_.assign(points_.size(), -1);
  for (std::size_t i = 0; i < points_.size(); ++i) {
    // With width_ 11, point (4, 0) lands on cell 2 * 11 + 5 = 27 and the goal point (4, -1) on 16,
    // one down step away.
    const int cell = (points_[i].y + 2) * width_ + points_[i].x + 1;
    cellPoint_[static_cast<std::size_t>(cell)] = &points_[i];
    pointCell_[i] = cell;
  }
  winCell1_ = pointCell_[points_.size() - 2];
  winCell2_ = pointCell_[points_.size() - 1];
  // Padding keeps every neighbour of a real point inside the array; padding cells get no exits.
  exits_.assign(cells, 0);
  for (std::size_t c = 0; c < cells; ++c) {
    if (cellPoint_[c] == nullptr) continue;
    for (int d = 0; d < kDirectionCount; ++d) {
      const int to = static_cast<int>(c) + step_[static_cast<std::size_t>(d)];
      // The padding columns stop a step right from the last column from reaching the first point
      // of the next row.
      if (cellPoint_[static_cast<std::size_t>(to)] != nullptr) exits_[c] |= Bit(d);
    }
  }
  board_.Reset(cells);
  overlay_.Reset(cells);
  // The old edges join old points: none of them may serve the new ones.
  edges_.clear();
  ownedEdges_.clear();
  spareEdges_.clear();
  bktEdges_.reset();
  slotTop_ = 0;
}

void Map::GenerateBasicEdges() {
  // This leaves the counters alone, so the layer is zeroed next, before the border is counted
  // again. On a later call the released border edges are spare under the same keys, and AddEdge
  // reuses them.
  ReleaseEdges();
  board_.Reset(cellPoint_.size());
  const int cx = sizeX / 2;
  const int top = sizeY - 1;
  for (int y = 0; y + 1 < sizeY; ++y) AddEdge(getPoint(0, y), getPoint(0, y + 1));
  for (int y = 0; y + 1 < sizeY; ++y) AddEdge(getPoint(sizeX - 1, y), getPoint(sizeX - 1, y + 1));
  Point* topCentre = getPoint(cx, top);
  Point* bottomCentre = getPoint(cx, 0);
  const auto layGoalLine = [&](int y) {
    for (int x = 0; x + 1 < sizeX; ++x) {
      Point* a = getPoint(x, y);
      Point* b = getPoint(x + 1, y);
      // Leaves the goal mouths open: on a board 9 wide, the segments 3-4 and 4-5 are missing from
      // both goal lines.
      if (a == topCentre || b == topCentre || a == bottomCentre || b == bottomCentre) continue;
      AddEdge(a, b);
    }
  };
  layGoalLine(top);
  layGoalLine(0);
}

Point* Map::getPoint(int x, int y) const {
  if (x >= 0 && x < sizeX && y >= 0 && y < sizeY)
    return model_[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
  if (winPoint1 != nullptr && winPoint1->x == x && winPoint1->y == y) return winPoint1;
  if (winPoint2 != nullptr && winPoint2->x == x && winPoint2->y == y) return winPoint2;
  return nullptr;
}

Point* Map::GetNeighbor(const Point* p, int num) const {
  if (p == nullptr || num < 0 || num >= kDirectionCount) return nullptr;
  const IntPair o = DirectionOffset(num);
  return getPoint(p->x + o.x, p->y + o.y);
}

Point* Map::GetValidNeighbor(Point* p, int num) const {
  Point* n = GetNeighbor(p, num);
  return isValidNeighbor(p, n) ? n : nullptr;
}

int Map::CellOf(const Point* p) const {
  if (p == nullptr || points_.empty()) return -1;
  const Point* first = points_.data();
  const Point* last = first + points_.size();
  // std::less orders unrelated pointers consistently, which a plain < does not promise, so a point
  // of another board is reliably turned away.
  if (std::less<const Point*>()(p, first) || !std::less<const Point*>()(p, last)) return -1;
  return pointCell_[static_cast<std::size_t>(p - first)];
}

// Two padding columns keep the offsets distinct, so a matching difference between two real points
// means they are truly adjacent. The same cell twice gives -1.
int Map::DirectionBetween(int cellA, int cellB) const {
  for (int d = 0; d < kDirectionCount; ++d) {
    if (cellA + step_[static_cast<std::size_t>(d)] == cellB) return d;
  }
  return -1;
}

bool Map::OverlayHas(Point* a, Point* b) const {
  return bktMap && bktEdges_.has_value() && Edge::HasEdge(*bktEdges_, a, b);
}

bool Map::isValidNeighbor(Point* p, Point* neighbor) const {
  if (p == nullptr || neighbor == nullptr) return false;
  const int a = CellOf(p);
  const int b = CellOf(neighbor);
  const int d = (a >= 0 && b >= 0) ? DirectionBetween(a, b) : -1;
  // For adjacent cells the mask already includes the overlay when it is active, so one bit settles
  // it.
  if (d >= 0) return ((DrawnDirections(a) >> d) & 1) == 0;
  return !Edge::HasEdge(edges_, p, neighbor) && !OverlayHas(p, neighbor);
}

std::vector<Point*> Map::GetAllNeighbors(const Point* p) const {
  std::vector<Point*> result;
  if (p == nullptr) return result;
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      Point::AddPointNotNull(result, getPoint(p->x + dx, p->y + dy));
    }
  }
  return result;
}

std::vector<Point*> Map::GetValidNeighbors(Point* p, const EdgeList& localEdges) const {
  const int cell = CellOf(p);
  // The index mirrors edges_ only, so the list is compared by address; a copy with extra segments
  // must take the slow path.
  if (cell >= 0 && &localEdges == &edges_) {
    std::vector<Point*> result;
    // A point on the left border has exits 0x1F and, with the border up and down drawn, mask 0x11.
    // That leaves 0x0E, and the points come out in the order 3, 2, 1.
    const unsigned free = ExistingDirections(cell) & ~static_cast<unsigned>(DrawnDirections(cell));
    for (int d : kNeighborOrder) {
      if ((free >> d) & 1) result.push_back(PointAt(CellStep(cell, d)));
    }
    return result;
  }
  std::vector<Point*> result = GetAllNeighbors(p);
  std::erase_if(result, [&](Point* n) { return Edge::HasEdge(localEdges, p, n) || OverlayHas(p, n); });
  return result;
}

std::vector<Point*> Map::GetValidNeighbors(Point* p) const { return GetValidNeighbors(p, edges_); }

bool Map::isPointVisitedFast(const Point* p) const {
  if (p == nullptr) return false;
  if (p->visited) return true;
  if (!bktMap) return false;
  const int cell = CellOf(p);
  // Overlay segments never set the visited flag, so their ends are found through the touch count.
  if (cell >= 0) return overlay_.touch[static_cast<std::size_t>(cell)] > 0;
  if (!bktEdges_) return false;
  return std::any_of(bktEdges_->begin(), bktEdges_->end(),
                     [p](const Edge* e) { return e != nullptr && (e->point1 == p || e->point2 == p); });
}

bool Map::isPointVisitedSlow(const Point* p) const {
  if (p == nullptr) return false;
  const auto touches = [p](const Edge* e) { return e != nullptr && (e->point1 == p || e->point2 == p); };
  const int cell = CellOf(p);
  if (cell >= 0) {
    const auto c = static_cast<std::size_t>(cell);
    return board_.touch[c] > 0 || (bktMap && overlay_.touch[c] > 0);
  }
  if (std::any_of(edges_.begin(), edges_.end(), touches)) return true;
  return bktMap && bktEdges_ && std::any_of(bktEdges_->begin(), bktEdges_->end(), touches);
}

void Map::UpdatePointVisited(Point* p) {
  // While bktMap is true, ends of overlay segments count here too and are written into the flag.
  if (p != nullptr) p->visited = isPointVisitedSlow(p);
}

// Takes a segment off with -1 exactly as +1 put it on, so its ends must not change in between. A
// segment between non-adjacent points counts as touching them but sets no direction.
void Map::Index(Layer& layer, const Edge& e, int delta) {
  const int a = CellOf(e.point1);
  const int b = CellOf(e.point2);
  if (a >= 0) layer.touch[static_cast<std::size_t>(a)] += delta;
  if (b >= 0) layer.touch[static_cast<std::size_t>(b)] += delta;
  const int d = (a >= 0 && b >= 0) ? DirectionBetween(a, b) : -1;
  if (d >= 0) IndexStep(layer, a, d, delta);
}

std::size_t Map::EdgeKeyHash::operator()(const EdgeKey& key) const {
  const std::hash<const Point*> hash;
  return hash(key.from) * 31U + hash(key.to) * 7U + static_cast<std::size_t>(key.player);
}

void Map::Record(Edge& e, bool owned) {
  edges_.push_back(&e);
  ownedEdges_.push_back(owned);
  Index(board_, e, +1);
}

// The key narrows the search, but the address decides, since several spare edges may share a key.
// An edge left among the spares while recorded could be handed out a second time.
bool Map::Reclaim(const Edge& e) {
  if (spareEdges_.empty()) return false;
  const auto [first, last] = spareEdges_.equal_range(KeyOf(e));
  for (auto it = first; it != last; ++it) {
    if (it->second == &e) {
      spareEdges_.erase(it);
      return true;
    }
  }
  return false;
}

void Map::ReleaseEdges() {
  for (std::size_t i = 0; i < edges_.size(); ++i) {
    if (ownedEdges_[i]) spareEdges_.emplace(KeyOf(*edges_[i]), edges_[i]);
  }
  edges_.clear();
  ownedEdges_.clear();
}

void Map::AddEdge(Edge& e) {
  Record(e, Reclaim(e));
  if (e.point1 != nullptr) e.point1->visited = true;
  if (e.point2 != nullptr) e.point2->visited = true;
}

Edge& Map::AddEdge(Point* p1, Point* p2) { return AddEdge(p1, p2, 0); }

Edge& Map::AddEdge(Point* p1, Point* p2, int player) {
  Edge* e = nullptr;
  if (const auto spare = spareEdges_.find(EdgeKey{p1, p2, player}); spare != spareEdges_.end()) {
    e = spare->second;
    spareEdges_.erase(spare);
    *e = Edge(p1, p2);  // a holder may have changed it meanwhile
  } else {
    e = &arena_.emplace_back(p1, p2);
  }
  // Assigning a fresh Edge resets the owner to 0, so it is set after either branch. KeyOf reads it
  // when the edge is taken off.
  e->Player = player;
  Record(*e, true);
  if (p1 != nullptr) p1->visited = true;
  if (p2 != nullptr) p2->visited = true;
  return *e;
}

void Map::AddEdges(const EdgeList& listEdges) {
  // Record appends to edges_, so listEdges must not be the board's own list, whose iterators would
  // be invalidated.
  for (Edge* e : listEdges) {
    if (e != nullptr) Record(*e, Reclaim(*e));
  }
  for (Edge* e : listEdges) {
    if (e == nullptr) continue;
    if (e->point1 != nullptr) e->point1->visited = true;
    if (e->point2 != nullptr) e->point2->visited = true;
  }
}

Edge* Map::LastEdge() const { return edges_.empty() ? nullptr : edges_.back(); }

bool Map::RemoveEdge(const Edge& edge) {
  // The match may run in the opposite direction, so the index and the spare key below use the
  // removed edge, not the argument.
  const int found = Edge::FindLastEquivalent(edges_, &edge);
  if (found < 0) return false;
  Edge* removed = edges_[static_cast<std::size_t>(found)];
  edges_.erase(edges_.begin() + found);
  const bool owned = ownedEdges_[static_cast<std::size_t>(found)];
  ownedEdges_.erase(ownedEdges_.begin() + found);
  Index(board_, *removed, -1);
  if (owned) spareEdges_.emplace(KeyOf(*removed), removed);
  return true;
}

MoveResult Map::GetMoveResult(Point* point1, Point* point2, int player) const {
  // A step onto the same point is None, not Rejected.
  if (point1 == nullptr || point1 == point2) return MoveResult::None;
  const int a = CellOf(point1);
  const int b = CellOf(point2);
  const int d = (a >= 0 && b >= 0) ? DirectionBetween(a, b) : -1;
  if (d >= 0) return StepResult(a, d, player);
  return LiteralMoveResult(point1, point2, player);
}

// The rules on plain list copies, for steps the index cannot answer (foreign or non-adjacent points).
MoveResult Map::LiteralMoveResult(Point* point1, Point* point2, int player) const {
  Edge probe(point1, point2);
  EdgeList copy = edges_;
  if (bktMap && bktEdges_) copy.insert(copy.end(), bktEdges_->begin(), bktEdges_->end());
  if (Edge::HasEdge(copy, &probe)) return MoveResult::Rejected;
  // With the step itself in the copy, the way back does not count as an exit from point2.
  Edge::AddEdge(copy, &probe);
  // Goals are settled before the dead-end test, so entering one decides the match whatever exits
  // it has.
  if (point2 == winPoint2 && player == 1) return MoveResult::Lose;
  if (point2 == winPoint1 && player == 2) return MoveResult::Lose;
  if (point2 == winPoint2 && player == 2) return MoveResult::Win;
  if (point2 == winPoint1 && player == 1) return MoveResult::Win;
  if (GetValidNeighbors(point2, copy).empty()) return MoveResult::Lose;
  // This reads the board and not the copy, so the proposed step does not make its own target look
  // visited.
  return isPointVisitedFast(point2) ? MoveResult::Accepted : MoveResult::EndTurn;
}

void Map::SetBktEdges(EdgeList list) {
  // The old segments leave the index while their list still exists; afterwards nothing would tell
  // which counts to undo.
  if (bktEdges_) {
    for (const Edge* e : *bktEdges_) {
      if (e != nullptr) Index(overlay_, *e, -1);
    }
  }
  // The list may hold overlay edges the board owns; their slots are about to be reused, so keep copies.
  for (Edge*& e : list) {
    if (e != nullptr && OwnsOverlaySlot(e)) e = &arena_.emplace_back(*e);
  }
  bktEdges_ = std::move(list);
  // With no slots in use, PopBktEdge takes these edges off through their points.
  slotTop_ = 0;
  for (const Edge* e : *bktEdges_) {
    if (e != nullptr) Index(overlay_, *e, +1);
  }
}

bool Map::OwnsOverlaySlot(const Edge* e) const {
  for (std::size_t i = 0; i < slotTop_; ++i) {
    if (&slots_[i]->edge == e) return true;
  }
  return false;
}

void Map::OpenStepOverlay() {
  // PopStep clears direction bits without consulting counts, so it would also erase the bit of a
  // segment already on the overlay.
  PS_ASSERT(slotTop_ == 0 && (!bktEdges_ || bktEdges_->empty()), "an empty overlay");
  openSteps_.clear();
}

void Map::CloseStepOverlay() {
  std::vector<OpenStep> steps;
  steps.swap(openSteps_);
  // Take the bits off as they were put on, then lay the steps again through the counted path.
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    // PopStep works on the back of openSteps_, so each step is put there just before it is taken
    // off. For steps A, B, C the bits go in the order C, B, A, and the edges are then pushed A, B,
    // C.
    openSteps_.push_back(*it);
    PopStep();
  }
  for (const OpenStep& s : steps) PushBktStep(s.cell, s.dir, s.player);
  steps.clear();
  steps.swap(openSteps_);  // keeps the capacity for the next search
}

// Each slot has its own allocation, so growing the vector does not move the edges that bktEdges_
// points to.
void Map::GrowSlots() { slots_.push_back(std::make_unique<OverlaySlot>()); }

void Map::PushBktEdge(Point* from, Point* to, int player) {
  const int a = CellOf(from);
  const int b = CellOf(to);
  const int d = (a >= 0 && b >= 0) ? DirectionBetween(a, b) : -1;
  if (d >= 0) {
    PushBktStep(a, d, player);
    return;
  }
  OverlaySlot& slot = PushOverlaySlot(from, to, player);
  // A reused slot still holds the cell of its earlier step; -1 makes PopBktEdge undo this segment
  // through its points.
  slot.cell = -1;
  slot.dir = -1;
  Index(overlay_, slot.edge, +1);
}

}  // namespace ps
