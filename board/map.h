// The board of one match and the rule book: grid, goal points, drawn segments and the result of a step.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "board/directions.h"
#include "board/edge.h"
#include "board/move_result.h"
#include "board/point.h"

namespace ps {

// Owns every point and every edge it records (border and steps, in a stable arena), so references
// to them stay valid for the board's lifetime, also after a step has been taken off the list. An edge
// taken off is handed out again only for the same step (same ends in the same order, same owner), so
// a reference held to it never sees other values, and undo and redo of one step cost no memory.
// Beside the plain lists it keeps a per-point index of drawn directions and touched ends; every
// mutation goes through the methods below so the index and the lists always agree.
// A point's x and y never change once the board is built.
class Map {
 public:
  // Builds the grid, the goal points and the border; negative sizes count as 0.
  Map(int sizeX, int sizeY);
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  const int sizeX;
  const int sizeY;
  // The grid, model[x][y]; read-only for everyone but the board.
  const std::vector<std::vector<Point*>>& model;
  Point* winPoint1 = nullptr;  // above the top goal line, player 1 scores here
  Point* winPoint2 = nullptr;  // below the bottom goal line, player 2 scores here
  // Every recorded segment: the border first, then the steps in the order they were made.
  const EdgeList& edges;
  // The search overlay's segments; no list until the search first sets one.
  const std::optional<EdgeList>& bktEdges;
  // While true, overlay segments count as drawn and their ends as touched.
  bool bktMap = false;

  // Creates the points, column by column, then the two goal points; called by the constructor.
  // Calling it again makes new points and empties the lists: references to the old points dangle.
  void GeneratePoints();
  // Empties the segment list and lays the border again; called by the constructor.
  void GenerateBasicEdges();

  // The grid point or goal point at (x, y); null elsewhere.
  Point* getPoint(int x, int y) const;
  // The point in direction `num` (0-7) from `p`; null outside 0-7 or off the pitch.
  Point* GetNeighbor(const Point* p, int num) const;
  // GetNeighbor when the segment to it is still free; null otherwise.
  Point* GetValidNeighbor(Point* p, int num) const;
  // False if either is null or the segment p-neighbor is drawn (overlay included); adjacency is not checked.
  bool isValidNeighbor(Point* p, Point* neighbor) const;
  // The existing points around `p` in the board's neighbour order; empty for null.
  std::vector<Point*> GetAllNeighbors(const Point* p) const;
  // GetAllNeighbors without those joined to `p` by a segment of `localEdges` or of the active overlay.
  std::vector<Point*> GetValidNeighbors(Point* p, const EdgeList& localEdges) const;
  // GetValidNeighbors against the recorded segments.
  std::vector<Point*> GetValidNeighbors(Point* p) const;

  // The point's flag, or with the overlay active an end of an overlay segment; false for null.
  bool isPointVisitedFast(const Point* p) const;
  // Whether a recorded segment (or an active overlay segment) ends at `p`, ignoring the flag.
  bool isPointVisitedSlow(const Point* p) const;
  // Recomputes the flag from the segments; used after a segment was taken off.
  void UpdatePointVisited(Point* p);

  // Records `e` itself (borrowed: it must outlive the board) and marks both ends visited.
  void AddEdge(Edge& e);
  // Records a new border segment owned by the board; valid for the board's lifetime.
  Edge& AddEdge(Point* p1, Point* p2);
  // Records a step of `player` owned by the board (an equal edge taken off before, else a new one);
  // valid for the board's lifetime.
  Edge& AddEdge(Point* p1, Point* p2, int player);
  // Records every non-null edge of the list (borrowed), then marks their ends visited.
  void AddEdges(const EdgeList& listEdges);
  // The newest recorded segment; null when none is recorded.
  Edge* LastEdge() const;
  // Takes the last recorded segment equivalent to `edge` off the list; false when none matches.
  // The edge object stays alive; visited flags are left for UpdatePointVisited.
  bool RemoveEdge(const Edge& edge);
  // How many edge objects the board has made so far; bounded by the distinct steps ever recorded at once.
  std::size_t OwnedEdgeCount() const { return arena_.size(); }

  // What the step point1 -> point2 by `player` means; changes nothing.
  MoveResult GetMoveResult(Point* point1, Point* point2, int player) const;

  // Replaces the overlay with `list` (borrowed edges that must outlive their time on the overlay).
  void SetBktEdges(EdgeList list);
  // Appends the segment from-to of `player` to the overlay; the edge is owned by the board until it is popped.
  void PushBktEdge(Point* from, Point* to, int player = 0);
  // Removes the newest overlay segment, if any.
  void PopBktEdge();

  // Cell-level queries for the computer's search; a cell names one of this board's points.
  // The cell of `p`, or -1 when `p` is null or not one of this board's points.
  int CellOf(const Point* p) const;
  // Number of cells, padding included; cells run from 0 to CellCount() - 1.
  int CellCount() const { return static_cast<int>(cellPoint_.size()); }
  // The point of a cell; null for padding cells.
  Point* PointAt(int cell) const { return cellPoint_[static_cast<std::size_t>(cell)]; }
  // The cell one step in direction `dir` (0-7) from `cell`.
  int CellStep(int cell, int dir) const { return cell + step_[static_cast<std::size_t>(dir)]; }
  // Directions from `cell` that lead to an existing point.
  std::uint8_t ExistingDirections(int cell) const { return exits_[static_cast<std::size_t>(cell)]; }
  // Directions from `cell` whose segment is drawn, overlay included while it is active.
  std::uint8_t DrawnDirections(int cell) const {
    const auto c = static_cast<std::size_t>(cell);
    return bktMap ? static_cast<std::uint8_t>(board_.mask[c] | overlay_.mask[c]) : board_.mask[c];
  }
  // isPointVisitedFast for a cell.
  bool TouchedFast(int cell) const {
    const auto c = static_cast<std::size_t>(cell);
    return cellPoint_[c]->visited || (bktMap && overlay_.touch[c] > 0);
  }
  // The result of the step from `cell` in direction `dir` to an existing point; the rules of GetMoveResult.
  MoveResult StepResult(int cell, int dir, int player) const;
  // PushBktEdge for the step from `cell` in direction `dir`.
  void PushBktStep(int cell, int dir, int player = 0);

  // A step overlay for the search: on an empty overlay, steps are pushed and popped on the index alone,
  // and bktEdges catches up with them when the overlay is closed. The steps must be distinct segments.
  // Starts a step overlay; the overlay must be empty.
  void OpenStepOverlay();
  // Pushes one step of `player` onto the open step overlay.
  void PushStep(int cell, int dir, int player);
  // Pops the newest step of the open step overlay.
  void PopStep();
  // Writes the open steps to bktEdges as board-owned edges, oldest first, and ends the step overlay.
  void CloseStepOverlay();

 private:
  // Per-cell counts of drawn segments by direction and of segment ends, for one list.
  struct Layer {
    std::vector<int> count;  // [cell * 8 + dir]
    std::vector<std::uint8_t> mask;
    std::vector<int> touch;
    void Reset(std::size_t cells);
  };
  // One pushed overlay segment; slots are reused stack-wise and never move.
  struct OverlaySlot {
    Edge edge{nullptr, nullptr};
    int cell = -1;  // with dir: the step it was pushed as; -1 when indexed through its points
    int dir = -1;
  };

  void BuildCells();
  void Index(Layer& layer, const Edge& e, int delta);
  void IndexStep(Layer& layer, int cell, int dir, int delta);
  int DirectionBetween(int cellA, int cellB) const;
  MoveResult LiteralMoveResult(Point* point1, Point* point2, int player) const;
  bool OverlayHas(Point* a, Point* b) const;
  OverlaySlot& PushOverlaySlot(Point* from, Point* to, int player);
  bool OwnsOverlaySlot(const Edge* e) const;
  void GrowSlots();

  // The ends and owner of an edge, which decide whether an edge taken off may serve a new step.
  struct EdgeKey {
    const Point* from;
    const Point* to;
    int player;
    bool operator==(const EdgeKey&) const = default;
  };
  struct EdgeKeyHash {
    std::size_t operator()(const EdgeKey& key) const;
  };
  static EdgeKey KeyOf(const Edge& e) { return {e.point1, e.point2, e.Player}; }
  // Puts `e` on the list; `owned` when it is one of arena_'s edges.
  void Record(Edge& e, bool owned);
  // An arena edge recorded again by reference leaves the spare edges; true when it was one of them.
  bool Reclaim(const Edge& e);
  // The owned edges of the list become spare, then the list is emptied.
  void ReleaseEdges();

  std::vector<Point> points_;  // grid [x * sizeY + y], then winPoint1, winPoint2; never resized after build
  std::vector<std::vector<Point*>> model_;
  EdgeArena arena_;
  EdgeList edges_;
  std::vector<bool> ownedEdges_;  // parallel to edges_: whether the entry is one of arena_'s edges
  std::unordered_multimap<EdgeKey, Edge*, EdgeKeyHash> spareEdges_;  // arena edges off every list
  std::optional<EdgeList> bktEdges_;
  struct OpenStep {
    int cell;
    int dir;
    int player;
  };

  std::vector<std::unique_ptr<OverlaySlot>> slots_;
  std::vector<OpenStep> openSteps_;
  std::size_t slotTop_ = 0;  // slots in use

  int width_ = 0;  // padded grid: one column each side, two rows below and above
  std::vector<Point*> cellPoint_;
  std::vector<int> pointCell_;  // by index into points_
  std::vector<std::uint8_t> exits_;
  std::array<int, kDirectionCount> step_{};
  int winCell1_ = -1;
  int winCell2_ = -1;
  Layer board_;
  Layer overlay_;
};

inline MoveResult Map::StepResult(int cell, int dir, int player) const {
  if ((DrawnDirections(cell) >> dir) & 1) return MoveResult::Rejected;
  const int to = CellStep(cell, dir);
  if (to == winCell2_ && player == 1) return MoveResult::Lose;
  if (to == winCell1_ && player == 2) return MoveResult::Lose;
  if (to == winCell2_ && player == 2) return MoveResult::Win;
  if (to == winCell1_ && player == 1) return MoveResult::Win;
  const unsigned back = 1u << OppositeDirection(dir);
  const bool blocked = (ExistingDirections(to) & ~(DrawnDirections(to) | back) & 0xFFu) == 0;
  // A dead end loses before the bounce test; a table keeps this unpredictable choice free of branches.
  static constexpr MoveResult kLanding[4] = {MoveResult::EndTurn, MoveResult::Accepted, MoveResult::Lose,
                                             MoveResult::Lose};
  return kLanding[(blocked ? 2 : 0) | (TouchedFast(to) ? 1 : 0)];
}

inline void Map::IndexStep(Layer& layer, int cell, int dir, int delta) {
  const auto bump = [&layer, delta](int c, int d) {
    int& n = layer.count[static_cast<std::size_t>(c * kDirectionCount + d)];
    n += delta;
    auto& mask = layer.mask[static_cast<std::size_t>(c)];
    const auto bit = static_cast<std::uint8_t>(1u << d);
    mask = static_cast<std::uint8_t>(n > 0 ? (mask | bit) : (mask & ~bit));
  };
  bump(cell, dir);
  bump(CellStep(cell, dir), OppositeDirection(dir));
}

inline Map::OverlaySlot& Map::PushOverlaySlot(Point* from, Point* to, int player) {
  if (!bktEdges_) bktEdges_.emplace();
  if (slotTop_ == slots_.size()) GrowSlots();
  OverlaySlot& slot = *slots_[slotTop_++];
  slot.edge.point1 = from;
  slot.edge.point2 = to;
  slot.edge.Player = player;
  bktEdges_->push_back(&slot.edge);
  return slot;
}

inline void Map::PushBktStep(int cell, int dir, int player) {
  const int to = CellStep(cell, dir);
  OverlaySlot& slot = PushOverlaySlot(PointAt(cell), PointAt(to), player);
  slot.cell = cell;
  slot.dir = dir;
  overlay_.touch[static_cast<std::size_t>(cell)] += 1;
  overlay_.touch[static_cast<std::size_t>(to)] += 1;
  IndexStep(overlay_, cell, dir, +1);
}

// Open steps are distinct segments on an overlay that was empty, so their bits need no counts.
inline void Map::PushStep(int cell, int dir, int player) {
  openSteps_.push_back({cell, dir, player});
  const auto from = static_cast<std::size_t>(cell);
  const auto to = static_cast<std::size_t>(CellStep(cell, dir));
  overlay_.touch[from] += 1;
  overlay_.touch[to] += 1;
  overlay_.mask[from] = static_cast<std::uint8_t>(overlay_.mask[from] | (1u << dir));
  overlay_.mask[to] = static_cast<std::uint8_t>(overlay_.mask[to] | (1u << OppositeDirection(dir)));
}

inline void Map::PopStep() {
  const OpenStep s = openSteps_.back();
  openSteps_.pop_back();
  const auto from = static_cast<std::size_t>(s.cell);
  const auto to = static_cast<std::size_t>(CellStep(s.cell, s.dir));
  overlay_.touch[from] -= 1;
  overlay_.touch[to] -= 1;
  overlay_.mask[from] = static_cast<std::uint8_t>(overlay_.mask[from] & ~(1u << s.dir));
  overlay_.mask[to] = static_cast<std::uint8_t>(overlay_.mask[to] & ~(1u << OppositeDirection(s.dir)));
}

inline void Map::PopBktEdge() {
  if (!bktEdges_ || bktEdges_->empty()) return;
  const Edge* last = bktEdges_->back();
  bktEdges_->pop_back();
  if (slotTop_ > 0 && last == &slots_[slotTop_ - 1]->edge) {
    const OverlaySlot& slot = *slots_[--slotTop_];
    if (slot.cell >= 0) {
      overlay_.touch[static_cast<std::size_t>(slot.cell)] -= 1;
      overlay_.touch[static_cast<std::size_t>(CellStep(slot.cell, slot.dir))] -= 1;
      IndexStep(overlay_, slot.cell, slot.dir, -1);
      return;
    }
  }
  if (last != nullptr) Index(overlay_, *last, -1);
}

}  // namespace ps
