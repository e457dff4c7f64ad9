#include "ai/expert_search.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "board/directions.h"

namespace ps {
namespace {

constexpr int kMaxPly = 512;
constexpr int kInfinity = kExpertWinScore + 1;
constexpr int kDecided = kExpertWinScore - 10000;  // scores beyond this are won or lost positions
constexpr std::uint8_t kExact = 1;
constexpr std::uint8_t kLower = 2;
constexpr std::uint8_t kUpper = 3;
constexpr std::int64_t kCheckStride = 1024;  // nodes between two looks at the clock and the stop flag

// Decided scores are stored relative to the node, so a stored win keeps its distance wherever it is read.
int ToTable(int v, int ply) { return v > kDecided ? v + ply : v < -kDecided ? v - ply : v; }
int FromTable(int v, int ply) { return v > kDecided ? v - ply : v < -kDecided ? v + ply : v; }

int Chebyshev(int x1, int y1, int x2, int y2) { return std::max(std::abs(x1 - x2), std::abs(y1 - y2)); }

bool FindWin(ExpertBoard& b, std::unordered_set<std::uint64_t>& seen, std::vector<int>& path) {
  unsigned free = b.FreeDirections(b.ball());
  for (int dir = 0; dir < kDirectionCount; ++dir) {
    if ((free >> dir & 1u) == 0) continue;
    const MoveResult r = b.Result(dir);
    if (r == MoveResult::Win) {
      path.push_back(dir);
      return true;
    }
    if (r != MoveResult::Accepted) continue;
    b.Play(dir);
    const bool fresh = seen.insert(b.hash()).second;
    path.push_back(dir);
    const bool won = fresh && FindWin(b, seen, path);
    b.Undo();
    if (won) return true;
    path.pop_back();
  }
  return false;
}

}  // namespace

ExpertSearch::ExpertSearch(const ExpertSettings& settings) { SetSettings(settings); }

void ExpertSearch::SetSettings(const ExpertSettings& settings) {
  settings_ = settings;
  const int bits = std::clamp(settings_.tableBits, 10, 26);
  if (table_.size() != (std::size_t{1} << bits)) {
    table_.assign(std::size_t{1} << bits, Entry{});
    tableMask_ = (std::uint64_t{1} << bits) - 1;
  }
  pv_.assign(static_cast<std::size_t>(kMaxPly) * kMaxPly, 0);
  pvLength_.assign(kMaxPly + 1, 0);
  watch_ = Stopwatch(settings_.clock != nullptr ? *settings_.clock : SteadyClock());
}

std::vector<int> ExpertSearch::FindWinningTurn(ExpertBoard& board) {
  std::unordered_set<std::uint64_t> seen;
  std::vector<int> path;
  if (FindWin(board, seen, path)) return path;
  return {};
}

bool ExpertSearch::ShouldStop() {
  if (settings_.stop != nullptr && settings_.stop->load(std::memory_order_relaxed)) return true;
  const std::int64_t elapsed = settings_.timeMs > 0 ? watch_.ElapsedMilliseconds() : 0;
  if (completing_ || iterationDepth_ <= settings_.minDepth) {
    return settings_.timeMs > 0 && elapsed >= settings_.timeMs * std::max<std::int64_t>(settings_.hardTimeFactor, 1);
  }
  if (settings_.maxNodes > 0 && nodes_ >= settings_.maxNodes) return true;
  return settings_.timeMs > 0 && elapsed >= settings_.timeMs;
}

int ExpertSearch::Evaluate(const ExpertBoard& b) const {
  const int me = b.player();
  const int x = b.CellX(b.ball());
  const int y = b.CellY(b.ball());
  const int target = b.WinCell(me);
  const int own = b.WinCell(3 - me);
  const int toTarget = Chebyshev(x, y, b.CellX(target), b.CellY(target));
  const int toOwn = Chebyshev(x, y, b.CellX(own), b.CellY(own));
  // Rows count most; a few free exits more give the mover more ways on.
  const int rowsTarget = std::abs(y - b.CellY(target));
  const int rowsOwn = std::abs(y - b.CellY(own));
  const int exits = __builtin_popcount(b.FreeDirections(b.ball()));
  return 10 * (toOwn - toTarget) + 6 * (rowsOwn - rowsTarget) + exits;
}

void ExpertSearch::OrderMoves(const ExpertBoard& b, unsigned free, int ttMove, int* out, int& count) const {
  const int target = b.WinCell(b.player());
  const int tx = b.CellX(target);
  const int ty = b.CellY(target);
  int keys[kDirectionCount];
  count = 0;
  for (int dir = 0; dir < kDirectionCount; ++dir) {
    if ((free >> dir & 1u) == 0) continue;
    const int to = b.Neighbor(b.ball(), dir);
    int key = -4 * Chebyshev(b.CellX(to), b.CellY(to), tx, ty);
    if (b.Touched(to)) key += 2;
    if (dir == ttMove) key = 1 << 20;
    // Insertion by key, highest first; ties keep the direction order.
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
  if (ply >= kMaxPly - 1) return Evaluate(b);

  const int alphaStart = alpha;
  Entry& entry = table_[b.hash() & tableMask_];
  int ttMove = -1;
  if (entry.key == b.hash()) {
    ttMove = entry.move == 0xFF ? -1 : entry.move;
    if (ply > 0 && entry.depth >= depth) {
      const int v = FromTable(entry.value, ply);
      if (entry.bound == kExact) return v;
      if (entry.bound == kLower) alpha = std::max(alpha, v);
      if (entry.bound == kUpper) beta = std::min(beta, v);
      if (alpha >= beta) return v;
    }
  }

  const unsigned free = b.FreeDirections(b.ball());
  if (free == 0) return -(kExpertWinScore - ply);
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
      v = kExpertWinScore - ply - 1;
    } else if (r == MoveResult::Lose) {
      v = -(kExpertWinScore - ply - 1);
    } else if (r == MoveResult::Accepted) {
      b.Play(dir);
      v = Negamax(b, depth, alpha, beta, ply + 1);
      b.Undo();
    } else {
      b.Play(dir);
      v = depth <= 1 ? -Evaluate(b) : -Negamax(b, depth - 1, -beta, -alpha, ply + 1);
      b.Undo();
    }
    if (aborted_) return 0;
    if (v > best) {
      best = v;
      bestMove = dir;
      if (v > alpha) {
        alpha = v;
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

  entry.key = b.hash();
  entry.value = ToTable(best, ply);
  entry.depth = static_cast<std::int16_t>(depth);
  entry.bound = best <= alphaStart ? kUpper : best >= beta ? kLower : kExact;
  entry.move = static_cast<std::uint8_t>(bestMove);
  return best;
}

std::vector<int> ExpertSearch::CompleteTurn(ExpertBoard& b) {
  std::vector<int> turn;
  bool done = false;
  int made = 0;
  const auto follow = [&] {
    const int length = pvLength_[0];
    for (int i = 0; i < length && !done; ++i) {
      const int dir = pv_[static_cast<std::size_t>(i)];
      const MoveResult r = b.Play(dir);
      ++made;
      turn.push_back(dir);
      done = r != MoveResult::Accepted;
    }
    return length > 0;
  };
  bool progress = follow();
  // A line cut short by the table inside the turn is finished by a search of the rest of the turn alone.
  completing_ = true;
  while (!done && progress) {
    aborted_ = false;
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

ExpertResult ExpertSearch::Search(ExpertBoard& board) {
  ExpertResult result;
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
  for (int depth = 1; depth <= std::max(settings_.maxDepth, 1); ++depth) {
    iterationDepth_ = depth;
    aborted_ = false;
    const int v = Negamax(board, depth, -kInfinity, kInfinity, 0);
    if (aborted_) break;
    result.score = v;
    result.depth = depth;
    result.turn = CompleteTurn(board);
    if (std::abs(v) > kDecided) break;
    if (depth >= settings_.minDepth) {
      if (settings_.maxNodes > 0 && nodes_ >= settings_.maxNodes) break;
      // The next iteration costs several times this one; start it only with most of the budget left.
      if (settings_.timeMs > 0 && watch_.ElapsedMilliseconds() * 3 >= settings_.timeMs) break;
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
