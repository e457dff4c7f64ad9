#include "ai/expert_search.h"

#include <algorithm>
#include <cstdlib>

#include "board/directions.h"

namespace ps {
namespace {

constexpr int kMaxPly = 512;
constexpr int kInfinity = kExpertWinScore + 1;
constexpr int kDecided = kExpertDecided;
constexpr std::uint8_t kExact = 1;
constexpr std::uint8_t kLower = 2;
constexpr std::uint8_t kUpper = 3;
constexpr std::int64_t kCheckStride = 1024;  // nodes between two looks at the clock and the stop flag
constexpr int kBounceBonus = 8;              // a step that keeps the turn goes first: such lines cut off the most

// Decided scores are stored relative to the node, so a stored win keeps its distance wherever it is read.
int ToTable(int v, int distance) { return v > kDecided ? v + distance : v < -kDecided ? v - distance : v; }
int FromTable(int v, int distance) { return v > kDecided ? v - distance : v < -kDecided ? v + distance : v; }

int Chebyshev(int x1, int y1, int x2, int y2) { return std::max(std::abs(x1 - x2), std::abs(y1 - y2)); }

}  // namespace

ExpertTable::ExpertTable(int bits) { Resize(bits); }

void ExpertTable::Resize(int bits) {
  const std::size_t size = std::size_t{1} << std::clamp(bits, 10, 26);
  if (slots_ && size == mask_ + 1) return;
  slots_ = std::make_unique<Slot[]>(size);
  mask_ = size - 1;
  generation_ = 1;
}

void ExpertTable::NewSearch() {
  if (++generation_ != 0) return;
  // Once the generations come round, entries as old as the new one's number are cleared for good.
  for (std::size_t i = 0; i <= mask_; ++i) {
    slots_[i].check.store(0, std::memory_order_relaxed);
    slots_[i].data.store(0, std::memory_order_relaxed);
  }
  generation_ = 1;
}

namespace {

// The value in 24 bits (scores stay within plus or minus kInfinity), the generation, the depth, bound and move.
std::uint64_t PackEntry(const ExpertTable::Entry& entry, std::uint8_t generation) {
  return std::uint64_t{static_cast<std::uint32_t>(entry.value) & 0xFFFFFFu} | std::uint64_t{generation} << 24 |
         std::uint64_t{static_cast<std::uint16_t>(entry.depth)} << 32 | std::uint64_t{entry.bound} << 48 |
         std::uint64_t{entry.move} << 56;
}

int PackedValue(std::uint64_t data) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(data << 8)) >> 8; }
int PackedDepth(std::uint64_t data) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(data >> 32)); }
std::uint8_t PackedGeneration(std::uint64_t data) { return static_cast<std::uint8_t>(data >> 24); }

}  // namespace

bool ExpertTable::Probe(std::uint64_t key, Entry& out) const {
  const Slot* bucket = &slots_[key & mask_ & ~std::uint64_t{1}];
  for (int i = 0; i < 2; ++i) {
    const std::uint64_t data = bucket[i].data.load(std::memory_order_relaxed);
    if ((bucket[i].check.load(std::memory_order_relaxed) ^ data) != key || PackedGeneration(data) != generation_)
      continue;
    out.value = PackedValue(data);
    out.depth = static_cast<std::int16_t>(PackedDepth(data));
    out.bound = static_cast<std::uint8_t>(data >> 48);
    out.move = static_cast<std::uint8_t>(data >> 56);
    return true;
  }
  return false;
}

void ExpertTable::Store(std::uint64_t key, const Entry& entry) {
  const std::uint64_t data = PackEntry(entry, generation_);
  Slot* bucket = &slots_[key & mask_ & ~std::uint64_t{1}];
  // The first slot keeps the deepest entry, the second the newest: deep results survive a busy bucket.
  const std::uint64_t kept = bucket[0].data.load(std::memory_order_relaxed);
  const bool sameKey = (bucket[0].check.load(std::memory_order_relaxed) ^ kept) == key;
  const bool stale = PackedGeneration(kept) != generation_;
  Slot& slot = sameKey || stale || entry.depth >= PackedDepth(kept) ? bucket[0] : bucket[1];
  slot.check.store(key ^ data, std::memory_order_relaxed);
  slot.data.store(data, std::memory_order_relaxed);
}

ExpertSearch::ExpertSearch(const ExpertSettings& settings) { SetSettings(settings); }

ExpertSearch::ExpertSearch(const ExpertSettings& settings, ExpertTable& shared) : table_(&shared) {
  SetSettings(settings);
}

void ExpertSearch::SetSettings(const ExpertSettings& settings) {
  settings_ = settings;
  if (table_ == nullptr || ownTable_) {
    if (!ownTable_) ownTable_ = std::make_unique<ExpertTable>(settings_.tableBits);
    ownTable_->Resize(settings_.tableBits);
    table_ = ownTable_.get();
  }
  // Every row of the line is written before it is read: a search kept from turn to turn need not clear it.
  pv_.resize(static_cast<std::size_t>(kMaxPly) * kMaxPly);
  pvLength_.resize(kMaxPly + 1);
  watch_ = Stopwatch(settings_.clock != nullptr ? *settings_.clock : SteadyClock());
}

std::vector<int> ExpertSearch::FindWinningTurn(ExpertBoard& board) {
  // Within a turn the ball goes on only through points touched before it (a fresh point ends the turn), so the
  // goal is in reach exactly when a path of free segments leads to it through such points; the shortest one,
  // found breadth first, is a winning turn that uses each segment once. Linear in the pitch, however rich in
  // bounces the position is.
  const int target = board.WinCell(board.player());
  const int own = board.WinCell(3 - board.player());
  const auto cells = static_cast<std::size_t>((board.sizeX() + 2) * (board.sizeY() + 4));
  std::vector<int> from(cells, -1);
  std::vector<std::uint8_t> via(cells, 0);
  std::vector<int> queue{board.ball()};
  from[static_cast<std::size_t>(board.ball())] = board.ball();
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const int cell = queue[head];
    unsigned free = board.FreeDirections(cell);
    while (free != 0) {
      const int dir = __builtin_ctz(free);
      free &= free - 1;
      const int to = board.Neighbor(cell, dir);
      if (to == target) {
        std::vector<int> path{dir};
        for (int at = cell; at != board.ball(); at = from[static_cast<std::size_t>(at)]) {
          path.push_back(via[static_cast<std::size_t>(at)]);
        }
        std::reverse(path.begin(), path.end());
        return path;
      }
      const auto next = static_cast<std::size_t>(to);
      if (to == own || from[next] >= 0 || !board.Touched(to)) continue;
      from[next] = cell;
      via[next] = static_cast<std::uint8_t>(dir);
      queue.push_back(to);
    }
  }
  return {};
}

bool ExpertSearch::StopRequested() const {
  return settings_.stop != nullptr && settings_.stop->load(std::memory_order_relaxed);
}

bool ExpertSearch::ShouldStop() {
  if (StopRequested()) return true;
  const std::int64_t elapsed = settings_.timeMs > 0 ? watch_.ElapsedMilliseconds() : 0;
  if (settings_.timeMs > 0 && elapsed * 100 >= settings_.timeMs * std::max(settings_.hardTimePercent, 100)) return true;
  if (completing_ || iterationDepth_ <= settings_.minDepth) return false;
  if (settings_.maxNodes > 0 && nodes_ >= settings_.maxNodes) return true;
  return settings_.timeMs > 0 && elapsed >= settings_.timeMs;
}

int ExpertSearch::HandWrittenValue(const ExpertBoard& board) {
  ExpertSettings small;
  small.tableBits = 10;
  ExpertSearch search(small);
  return search.HandValue(board);
}

void ExpertSearch::UseNet(ExpertBoard& board) const {
  if (settings_.net && board.net() != settings_.net.get()) board.AttachNet(settings_.net);
}

int ExpertSearch::Evaluate(const ExpertBoard& b, int distance) {
  const int hand = HandValue(b);
  // The walk found the goal in reach within the mover's turn: won, as a search one turn deeper would find.
  if (goalInReach_ && settings_.goalAtHorizonWins) return kExpertWinScore - distance - 1;
  if (b.net() == nullptr) return hand;
  // The network's part stays far from the scores of won and lost lines.
  return hand + std::clamp(b.NetValue(), -20000, 20000);
}

int ExpertSearch::HandValue(const ExpertBoard& b) {
  const int me = b.player();
  const int target = b.WinCell(me);
  const int own = b.WinCell(3 - me);
  const int tx = b.CellX(target), ty = b.CellY(target);
  const int ox = b.CellX(own), oy = b.CellY(own);
  const auto place = [&](int cell) {
    const int x = b.CellX(cell);
    const int y = b.CellY(cell);
    // Rows count most; closeness to the goal mouth adds to them.
    return 10 * (Chebyshev(x, y, ox, oy) - Chebyshev(x, y, tx, ty)) + 6 * (std::abs(y - oy) - std::abs(y - ty));
  };
  // The mover may bounce on through touched points before the turn ends: the value is that of the best point
  // where the turn can end, found on the points that bounce (segments used on the way are not followed).
  const auto cells = static_cast<std::size_t>((b.sizeX() + 2) * (b.sizeY() + 4));
  if (reached_.size() < cells) {
    reached_.assign(cells, 0);
    frontier_.resize(cells);
  }
  if (++reachStamp_ == 0) {
    std::fill(reached_.begin(), reached_.end(), 0);
    reachStamp_ = 1;
  }
  int best = place(b.ball());
  bool threat = false;
  int size = 0;
  frontier_[static_cast<std::size_t>(size++)] = b.ball();
  reached_[static_cast<std::size_t>(b.ball())] = reachStamp_;
  while (size > 0) {
    const int cell = frontier_[static_cast<std::size_t>(--size)];
    unsigned free = b.FreeDirections(cell);
    while (free != 0) {
      const int dir = __builtin_ctz(free);
      free &= free - 1;
      const int to = b.Neighbor(cell, dir);
      if (to == target) threat = true;
      if (to == target || to == own || reached_[static_cast<std::size_t>(to)] == reachStamp_) continue;
      reached_[static_cast<std::size_t>(to)] = reachStamp_;
      if (b.Touched(to)) {
        frontier_[static_cast<std::size_t>(size++)] = to;
      } else {
        best = std::max(best, place(to));
      }
    }
  }
  const int exits = __builtin_popcount(b.FreeDirections(b.ball()));
  goalInReach_ = threat;
  return best + exits + (threat ? kThreatBonus : 0);
}

void ExpertSearch::OrderMoves(const ExpertBoard& b, unsigned free, int ttMove, int* out, int& count) const {
  const int target = b.WinCell(b.player());
  const int tx = b.CellX(target);
  const int ty = b.CellY(target);
  int keys[kDirectionCount];
  count = 0;
  for (int n = 0; n < kDirectionCount; ++n) {
    // Helpers take ties the other way round, so they reach other lines first and share what they find there.
    const int turned = (n + tieRotation_) % kDirectionCount;
    const int dir = tieOrderReversed_ ? kDirectionCount - 1 - turned : turned;
    if ((free >> dir & 1u) == 0) continue;
    const int to = b.Neighbor(b.ball(), dir);
    int key = -4 * Chebyshev(b.CellX(to), b.CellY(to), tx, ty);
    if (b.Touched(to)) key += kBounceBonus;
    if (dir == ttMove) key = 1 << 20;
    // Insertion by key, highest first; ties keep the order taken.
    int i = count++;
    while (i > 0 && keys[i - 1] < key) {
      keys[i] = keys[i - 1];
      out[i] = out[i - 1];
      --i;
    }
    keys[i] = key;
    out[i] = dir;
  }
}

int ExpertSearch::Negamax(ExpertBoard& b, int depth, int alpha, int beta, int ply) {
  ++nodes_;
  if (nodes_ % kCheckStride == 0 && ShouldStop()) aborted_ = true;
  if (aborted_) return 0;
  pvLength_[static_cast<std::size_t>(ply)] = ply;
  if (ply >= kMaxPly - 1) return Evaluate(b, Distance(depth, ply));

  const int alphaStart = alpha;
  ExpertTable::Entry entry;
  int ttMove = -1;
  const int distance = Distance(depth, ply);
  if (table_->Probe(b.hash(), entry)) {
    ttMove = entry.move == 0xFF ? -1 : entry.move;
    // Only an entry whose horizon falls on the same side to move ends the search here: the value at the horizon
    // leans towards the player to move, and values of both leanings would be compared at the root.
    if (ply > 0 && entry.depth >= depth && (entry.depth - depth) % 2 == 0) {
      const int v = FromTable(entry.value, distance);
      if (entry.bound == kExact) return v;
      if (entry.bound == kLower) alpha = std::max(alpha, v);
      if (entry.bound == kUpper) beta = std::min(beta, v);
      if (alpha >= beta) return v;
    }
  }

  const unsigned free = b.FreeDirections(b.ball());
  if (free == 0) return -(kExpertWinScore - distance);
  int moves[kDirectionCount];
  int count = 0;
  OrderMoves(b, free, ttMove, moves, count);

  int best = -kInfinity;
  int bestMove = -1;
  for (int i = 0; i < count; ++i) {
    const int dir = moves[i];
    const MoveResult r = b.Result(dir);
    const auto next = static_cast<std::size_t>(ply + 1);
    pvLength_[next] = ply + 1;
    int v = 0;
    if (r == MoveResult::Win) {
      v = kExpertWinScore - distance - 1;
    } else if (r == MoveResult::Lose) {
      v = -(kExpertWinScore - distance - 1);
    } else if (r == MoveResult::Accepted) {
      b.Play(dir);
      v = Negamax(b, depth, alpha, beta, ply + 1);
      b.Undo();
    } else {
      b.Play(dir);
      v = depth <= 1 ? -Evaluate(b, Distance(depth - 1, ply + 1)) : -Negamax(b, depth - 1, -beta, -alpha, ply + 1);
      b.Undo();
    }
    if (aborted_) return 0;
    if (v > best) {
      best = v;
      bestMove = dir;
      if (v > alpha) {
        alpha = v;
        if (ply == 0) rootBest_ = v;
        std::uint8_t* row = &pv_[static_cast<std::size_t>(ply) * kMaxPly];
        const std::uint8_t* child = &pv_[next * kMaxPly];
        row[ply] = static_cast<std::uint8_t>(dir);
        const int length = pvLength_[next];
        for (int j = ply + 1; j < length; ++j) row[j] = child[j];
        pvLength_[static_cast<std::size_t>(ply)] = std::max(length, ply + 1);
      }
    }
    if (alpha >= beta) break;
  }

  entry.value = ToTable(best, distance);
  entry.depth = static_cast<std::int16_t>(depth);
  entry.bound = best <= alphaStart ? kUpper : best >= beta ? kLower : kExact;
  entry.move = static_cast<std::uint8_t>(bestMove);
  table_->Store(b.hash(), entry);
  return best;
}

std::vector<int> ExpertSearch::CompleteTurn(ExpertBoard& b) {
  std::vector<int> turn;
  bool done = false;
  int made = 0;
  const auto step = [&](int dir) {
    const MoveResult r = b.Play(dir);
    ++made;
    turn.push_back(dir);
    done = r != MoveResult::Accepted;
  };
  const auto follow = [&] {
    const int length = pvLength_[0];
    for (int i = 0; i < length && !done; ++i) step(pv_[static_cast<std::size_t>(i)]);
    return length > 0;
  };
  bool progress = follow();
  // A line cut short by the table inside the turn goes on by the steps the table holds, which the deep search
  // chose (on several threads most cuts are entries a helper stored); only past those is the rest of the turn
  // finished by a search of its own.
  completing_ = true;
  ExpertTable::Entry entry;
  while (!done && progress) {
    if (table_->Probe(b.hash(), entry) && entry.bound != kUpper && entry.move < kDirectionCount &&
        (b.FreeDirections(b.ball()) >> entry.move & 1u) != 0) {
      step(entry.move);
      continue;
    }
    aborted_ = false;
    rootDepth_ = 1;
    Negamax(b, 1, -kInfinity, kInfinity, 0);
    progress = !aborted_ && follow();
  }
  completing_ = false;
  for (; made > 0; --made) b.Undo();
  return turn;
}

void ExpertSearch::FinishTurn(ExpertBoard& b, std::vector<int>& turn) {
  int made = 0;
  bool open = true;
  for (const int dir : turn) {
    open = b.Play(dir) == MoveResult::Accepted;
    ++made;
  }
  // A line cut short by a limit goes on by the best immediate result, so the turn is always whole.
  while (open) {
    int pick = -1;
    for (const MoveResult wanted : {MoveResult::Win, MoveResult::EndTurn, MoveResult::Accepted, MoveResult::Lose}) {
      for (int d = 0; d < kDirectionCount && pick < 0; ++d) {
        if (b.Result(d) == wanted) pick = d;
      }
      if (pick >= 0) break;
    }
    if (pick < 0) break;
    turn.push_back(pick);
    open = b.Play(pick) == MoveResult::Accepted;
    ++made;
  }
  for (; made > 0; --made) b.Undo();
}

std::int64_t ExpertSearch::Help(ExpertBoard& board, int helperIndex) {
  UseNet(board);
  tieOrderReversed_ = helperIndex % 2 == 0;
  tieRotation_ = (helperIndex / 2 * 3) % kDirectionCount;
  watch_.Restart();
  nodes_ = 0;
  completing_ = false;
  for (int depth = 1 + (helperIndex % 2); depth <= std::max(settings_.maxDepth, 1); ++depth) {
    iterationDepth_ = depth;
    rootDepth_ = depth;
    aborted_ = false;
    const int v = Negamax(board, depth, -kInfinity, kInfinity, 0);
    if (aborted_ || std::abs(v) > kDecided) break;
  }
  return nodes_;
}

ExpertResult ExpertSearch::Search(ExpertBoard& board) {
  ExpertResult result;
  if (ownTable_) table_->NewSearch();
  UseNet(board);
  watch_.Restart();
  nodes_ = 0;
  completing_ = false;
  if (std::vector<int> win = FindWinningTurn(board); !win.empty()) {
    result.turn = std::move(win);
    result.score = kExpertWinScore - static_cast<int>(result.turn.size());
    result.winsNow = true;
    result.elapsedMs = watch_.ElapsedMilliseconds();
    return result;
  }
  // A node budget on one thread searches whole iterations only, so its answer does not hang on where the budget
  // fell; a clock, or helpers, make the answer hang on timing anyway.
  const bool keepCut = settings_.useUnfinishedIteration && (settings_.timeMs > 0 || settings_.threads > 1);
  for (int depth = 1; depth <= std::max(settings_.maxDepth, 1); ++depth) {
    iterationDepth_ = depth;
    rootDepth_ = depth;
    aborted_ = false;
    rootBest_ = -kInfinity;
    const int v = Negamax(board, depth, -kInfinity, kInfinity, 0);
    if (aborted_) {
      // The best first step of the cut-off iteration, found after the last one's best was searched first. The
      // time cap may cut one of the first iterations: a step searched through them is the better founded.
      const bool stopped = StopRequested();
      const bool keep = keepCut || depth <= settings_.minDepth;
      if (keep && !stopped && pvLength_[0] > 0 && (rootBest_ > -kDecided || result.turn.empty())) {
        result.score = rootBest_;
        result.turn = CompleteTurn(board);
      }
      break;
    }
    result.score = v;
    result.depth = depth;
    result.turn = CompleteTurn(board);
    if (std::abs(v) > kDecided) break;
    if (depth >= settings_.minDepth) {
      if (settings_.maxNodes > 0 && nodes_ >= settings_.maxNodes) break;
      // The next iteration costs several times this one; start it only with most of the budget left, or half
      // when a cut iteration's best step still counts.
      const std::int64_t share = keepCut ? 2 : 3;
      if (settings_.timeMs > 0 && watch_.ElapsedMilliseconds() * share >= settings_.timeMs) break;
    }
  }
  // Without a finished iteration (a stop request, or a turn too rich for the hard limit) the first free steps
  // are played below; the budgets hold in every case.
  FinishTurn(board, result.turn);
  result.nodes = nodes_;
  result.elapsedMs = watch_.ElapsedMilliseconds();
  return result;
}

}  // namespace ps
