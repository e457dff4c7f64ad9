/*
 * Flattens a match board into byte masks per cell, then plays and takes back steps on them while
 * keeping the hash and the network sums in step. Each drawn segment sets a bit at both of its
 * ends. The hash is an XOR of segment, ball and side terms, so Play and Undo toggle the same
 * terms. Undo works strictly newest first, from history_.
 */
#include "ai/expert_board.h"

#include "board/directions.h"
#include "board/edge.h"
#include "board/map.h"
#include "board/point.h"

namespace ps {
namespace {

// Fixed pseudo-random keys, so hashes (and searches) are the same in every run.
std::uint64_t SplitMix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace

ExpertBoard::ExpertBoard(const Map& map, const Point* ball, int player)
    : sizeX_(map.sizeX), sizeY_(map.sizeY), cols_(map.sizeX + 2), player_(player == 2 ? 2 : 1) {
  // Two spare rows at each end and a spare column at each side keep the neighbours of pitch and
  // goal points inside the arrays; a 9 by 11 pitch gets 11 * 15 = 165 cells.
  const int rows = sizeY_ + 4;
  const auto cells = static_cast<std::size_t>(cols_ * rows);
  exits_.assign(cells, 0);
  drawn_.assign(cells, 0);
  mark_.assign(cells, 0);
  keys_.resize(cells * 4);
  ballKeys_.resize(cells);
  // Segment keys take small odd inputs and ball keys complements near 2^64, so no input is shared,
  // and SplitMix maps different inputs to different keys.
  for (std::size_t i = 0; i < keys_.size(); ++i) keys_[i] = SplitMix(i * 2 + 1);
  for (std::size_t i = 0; i < cells; ++i) ballKeys_[i] = SplitMix(~i);
  for (int d = 0; d < kDirectionCount; ++d) {
    const IntPair o = DirectionOffset(d);
    step_[d] = o.y * cols_ + o.x;
  }
  win1_ = CellAt(sizeX_ / 2, sizeY_);
  win2_ = CellAt(sizeX_ / 2, -1);
  for (int x = 0; x < sizeX_; ++x) {
    for (int y = 0; y < sizeY_; ++y) {
      const int cell = CellAt(x, y);
      const Point* p = map.getPoint(x, y);
      mark_[Idx(cell)] = p != nullptr && p->visited ? 1 : 0;
      for (int d = 0; d < kDirectionCount; ++d) {
        const IntPair o = DirectionOffset(d);
        if (map.getPoint(x + o.x, y + o.y) != nullptr) exits_[Idx(cell)] |= static_cast<std::uint8_t>(1u << d);
      }
    }
  }
  for (const int goal : {win1_, win2_}) {
    for (int d = 0; d < kDirectionCount; ++d) {
      const int n = Neighbor(goal, d);
      const int x = CellX(n);
      const int y = CellY(n);
      if (x >= 0 && x < sizeX_ && y >= 0 && y < sizeY_) exits_[Idx(goal)] |= static_cast<std::uint8_t>(1u << d);
    }
  }
  for (const Edge* e : map.edges) {
    if (e == nullptr || e->point1 == nullptr || e->point2 == nullptr) continue;
    const int d = DirectionOf(e->point2->x - e->point1->x, e->point2->y - e->point1->y);
    if (d < 0) continue;
    const int a = CellAt(e->point1->x, e->point1->y);
    // A repeated record would XOR its key a second time and cancel it.
    if ((drawn_[Idx(a)] >> d & 1u) != 0) continue;
    drawn_[Idx(a)] |= static_cast<std::uint8_t>(1u << d);
    drawn_[Idx(Neighbor(a, d))] |= static_cast<std::uint8_t>(1u << OppositeDirection(d));
    hash_ ^= SegmentKey(a, d);
  }
  ball_ = ball != nullptr ? CellAt(ball->x, ball->y) : CellAt(sizeX_ / 2, sizeY_ / 2);
  hash_ ^= ballKeys_[Idx(ball_)];
  if (player_ == 2) hash_ ^= kExpertSideKey;
}

std::uint64_t ExpertBoard::SegmentKey(int cell, int dir) const {
  // Both ends must give a segment the same key: direction 6 from a cell uses slot 2 of its
  // neighbour.
  if (dir >= 4) return keys_[Idx(Neighbor(cell, dir)) * 4 + static_cast<unsigned>(dir - 4)];
  return keys_[Idx(cell) * 4 + static_cast<unsigned>(dir)];
}

void ExpertBoard::AttachNet(std::shared_ptr<const ExpertNet> net) {
  net_ = net && net->Fits(*this) ? std::move(net) : nullptr;
  // Update only shifts the sums, so they must first be built from the segments already drawn.
  if (net_) net_->Refresh(*this, sums_.data());
}

MoveResult ExpertBoard::Play(int dir) {
  // Judged first, while the segment is still free and ball_ is still its start.
  const MoveResult result = Result(dir);
  const int to = Neighbor(ball_, dir);
  history_.push_back({ball_, static_cast<std::uint8_t>(dir), static_cast<std::uint8_t>(player_)});
  drawn_[Idx(ball_)] |= static_cast<std::uint8_t>(1u << dir);
  drawn_[Idx(to)] |= static_cast<std::uint8_t>(1u << ((dir + 4) & 7));
  hash_ ^= SegmentKey(ball_, dir) ^ ballKeys_[Idx(ball_)] ^ ballKeys_[Idx(to)];
  if (net_) net_->Update(sums_.data(), ball_, dir, 1);
  ball_ = to;
  // After Win or Lose, player_ is still the one who made the step.
  if (result == MoveResult::EndTurn) {
    player_ = 3 - player_;
    hash_ ^= kExpertSideKey;
  }
  return result;
}

void ExpertBoard::Undo() {
  const Played_ last = history_.back();
  history_.pop_back();
  const int dir = last.dir;
  drawn_[Idx(last.from)] &= static_cast<std::uint8_t>(~(1u << dir));
  // ball_ is still the far end here, so it is reset last.
  drawn_[Idx(ball_)] &= static_cast<std::uint8_t>(~(1u << ((dir + 4) & 7)));
  hash_ ^= SegmentKey(last.from, dir) ^ ballKeys_[Idx(ball_)] ^ ballKeys_[Idx(last.from)];
  if (net_) net_->Update(sums_.data(), last.from, dir, -1);
  if (player_ != last.player) hash_ ^= kExpertSideKey;
  player_ = last.player;
  ball_ = last.from;
}

}  // namespace ps
