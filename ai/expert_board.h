// A compact copy of one position for the expert search: drawn directions per cell, the ball, the side to move
// and a Zobrist hash; it owns its data, so a search may run on it away from the match's board.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ai/expert_net.h"

#include "board/move_result.h"

namespace ps {

class Map;
class Point;

class ExpertBoard {
 public:
  // An empty board; Load fills it.
  ExpertBoard() = default;
  // Copies the recorded segments, the touched marks, `ball` (a point of `map`) and the player to move.
  ExpertBoard(const Map& map, const Point* ball, int player);

  int sizeX() const { return sizeX_; }
  int sizeY() const { return sizeY_; }
  int ball() const { return ball_; }
  int player() const { return player_; }
  std::uint64_t hash() const { return hash_; }
  // The cell of point (x, y) (goal points included); cells outside the pitch have no exits.
  int CellAt(int x, int y) const { return (y + 2) * cols_ + (x + 1); }
  int CellX(int cell) const { return cell % cols_ - 1; }
  int CellY(int cell) const { return cell / cols_ - 2; }
  int WinCell(int player) const { return player == 1 ? win1_ : win2_; }
  // Directions from `cell` whose segment is still free.
  unsigned FreeDirections(int cell) const {
    return exits_[Idx(cell)] & ~static_cast<unsigned>(drawn_[Idx(cell)]) & 0xFFu;
  }
  int Neighbor(int cell, int dir) const { return cell + step_[static_cast<unsigned>(dir)]; }
  bool Touched(int cell) const { return mark_[Idx(cell)] != 0 || drawn_[Idx(cell)] != 0; }
  // Directions from `cell` whose segment is drawn, the pitch border included.
  unsigned DrawnDirections(int cell) const { return drawn_[Idx(cell)]; }

  // Keeps `net`'s running sums from now on (null, or a network of another pitch: none).
  void AttachNet(std::shared_ptr<const ExpertNet> net);
  const ExpertNet* net() const { return net_.get(); }
  // The learned value for the player to move; only with a network attached.
  int NetValue() const { return net_->Evaluate(*this, sums_.data()); }

  // What the step from the ball in direction `dir` means for the player to move, by the board's rules.
  MoveResult Result(int dir) const;
  // Draws the step from the ball in `dir` (which must be free) and moves the ball; a step onto a fresh point
  // passes the turn. Returns the result it had.
  MoveResult Play(int dir);
  // Takes back the newest step played with Play.
  void Undo();
  // Steps played since the copy was made.
  int Played() const { return static_cast<int>(history_.size()); }

 private:
  struct Played_ {
    int from;
    std::uint8_t dir;
    std::uint8_t player;
  };
  static unsigned Idx(int cell) { return static_cast<unsigned>(cell); }
  std::uint64_t SegmentKey(int cell, int dir) const;

  int sizeX_ = 0;
  int sizeY_ = 0;
  int cols_ = 0;
  int ball_ = 0;
  int player_ = 1;
  int win1_ = 0;
  int win2_ = 0;
  std::uint64_t hash_ = 0;
  int step_[8] = {};
  std::vector<std::uint8_t> exits_;
  std::vector<std::uint8_t> drawn_;
  std::vector<std::uint8_t> mark_;
  std::vector<std::uint64_t> keys_;  // [cell * 4 + dir] for directions 0-3; the others use the far end
  std::vector<std::uint64_t> ballKeys_;
  std::vector<Played_> history_;
  std::shared_ptr<const ExpertNet> net_;
  alignas(32) std::array<std::int16_t, 2 * kExpertNetHidden> sums_{};
};

// The hash term of the player to move being player 2.
inline constexpr std::uint64_t kExpertSideKey = 0x9E3779B97F4A7C15ULL;

inline MoveResult ExpertBoard::Result(int dir) const {
  const unsigned from = Idx(ball_);
  if (((exits_[from] & ~drawn_[from]) >> dir & 1u) == 0) return MoveResult::Rejected;
  const int to = Neighbor(ball_, dir);
  if (to == win2_) return player_ == 2 ? MoveResult::Win : MoveResult::Lose;
  if (to == win1_) return player_ == 1 ? MoveResult::Win : MoveResult::Lose;
  const unsigned back = 1u << ((dir + 4) & 7);
  if ((exits_[Idx(to)] & ~(drawn_[Idx(to)] | back) & 0xFFu) == 0) return MoveResult::Lose;
  return Touched(to) ? MoveResult::Accepted : MoveResult::EndTurn;
}

}  // namespace ps
