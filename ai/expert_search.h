// The expert level: alpha-beta over whole turns with iterative deepening, a transposition table keyed by the
// board's Zobrist hash, and an exact check for a goal within the turn. It works on its own copy of a position,
// reads no global state and stops on request, so a worker thread or a slice of a frame may run it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ai/expert_board.h"
#include "base/stopwatch.h"

namespace ps {

struct ExpertSettings {
  std::int64_t timeMs = 1000;  // soft budget per turn; 0 or less: no time limit
  std::int64_t maxNodes = 0;   // node budget; 0: none. With no time limit the search is deterministic.
  int maxDepth = 64;           // deepest iteration, in turns
  int minDepth = 2;            // iterations finished whatever the node budget says (the time cap and a stop
                               // request still end them)
  int hardTimePercent = 150;   // no turn takes longer than this share of the time budget, the first
                               // iterations and the finishing of the turn included
  int tableBits = 20;          // the transposition table holds 2^tableBits entries
  // A clock cutting an iteration short keeps its best first step so far; so does a node budget on several threads.
  bool useUnfinishedIteration = true;
  // A position at the horizon whose mover can reach the goal within its turn counts as won for the mover.
  bool goalAtHorizonWins = true;
  int threads = 1;  // threads sharing the table (SearchOnThreads), 1 to 8; 1 keeps a node budget
                    // deterministic
  // A learned value added to the hand-written one at the leaves; null: the hand-written value alone.
  std::shared_ptr<const ExpertNet> net;
  const MillisecondClock* clock = nullptr;  // null: the machine's steady clock
  const std::atomic<bool>* stop = nullptr;  // set from anywhere to end the search at the next check
};

// What a search found for the player to move.
struct ExpertResult {
  std::vector<int> turn;   // the directions of the whole chosen turn, in order; empty when no step is free
  int score = 0;           // from the mover's side; above kExpertDecided a forced win, below minus that a loss
  int depth = 0;           // turns of the deepest finished iteration
  std::int64_t nodes = 0;  // positions visited
  std::int64_t elapsedMs = 0;
  bool winsNow = false;  // the turn reaches the goal
};

inline constexpr int kExpertWinScore = 1000000;
// Scores beyond plus or minus this are won or lost positions; the nearer to kExpertWinScore, the fewer turns.
inline constexpr int kExpertDecided = kExpertWinScore - 100000;

// The transposition table: safe to share between searches on several threads without locks. A slot holds the
// key mixed with its data, so a slot torn by two writers at once reads as a miss, never as a wrong entry.
// Slots pair into buckets: the first keeps the deepest entry stored there, the second the newest. The table is
// kept from turn to turn: each search starts a new generation, and entries of an older one read as misses and
// give way to any new entry, so a kept table answers exactly as a cleared one without the clearing.
class ExpertTable {
 public:
  struct Entry {
    int value = 0;
    std::int16_t depth = -1;
    std::uint8_t bound = 0;
    std::uint8_t move = 0xFF;
  };

  explicit ExpertTable(int bits = 20);
  // Holds 2^bits entries (bits clamped to 10..26); the entries are forgotten when the size changes.
  void Resize(int bits);
  // Forgets every entry stored so far, at no cost but one clearing in 255 calls.
  void NewSearch();
  // The entry stored for `key` in this generation, if any.
  bool Probe(std::uint64_t key, Entry& out) const;
  void Store(std::uint64_t key, const Entry& entry);
  std::size_t size() const { return mask_ + 1; }

 private:
  struct Slot {
    std::atomic<std::uint64_t> check{0};  // key ^ data
    std::atomic<std::uint64_t> data{0};
  };
  std::unique_ptr<Slot[]> slots_;
  std::uint64_t mask_ = 0;
  std::uint8_t generation_ = 1;  // never 0, so a slot never written reads as a miss
};

class ExpertSearch {
 public:
  explicit ExpertSearch(const ExpertSettings& settings = {});
  // A search that reads and writes `shared` instead of a table of its own (the table outlives the search); the
  // table's owner starts its generations.
  ExpertSearch(const ExpertSettings& settings, ExpertTable& shared);

  // Searches `board` (left as it was) for its player to move; a table of its own starts a new generation.
  ExpertResult Search(ExpertBoard& board);
  // Deepens on `board` only to fill the shared table, until the stop flag is set; a helper of another search.
  // Odd helpers start one turn deeper, so the threads spread over two depths.
  std::int64_t Help(ExpertBoard& board, int helperIndex);

  // A turn of the player to move that reaches the goal within the turn, as few steps as can; empty when none
  // exists. Exact, and linear in the pitch's points.
  static std::vector<int> FindWinningTurn(ExpertBoard& board);
  // Whether the player to move can reach the goal within the turn.
  static bool CanWinThisTurn(ExpertBoard& board) { return !FindWinningTurn(board).empty(); }

  // Extends `turn` (legal steps of the player to move) until the turn ends, by the best immediate result.
  static void FinishTurn(ExpertBoard& b, std::vector<int>& turn);
  // The hand-written value of `board` for its player to move; what the network learns beside.
  static int HandWrittenValue(const ExpertBoard& board);

  const ExpertSettings& settings() const { return settings_; }
  void SetSettings(const ExpertSettings& settings);

 private:
  int Negamax(ExpertBoard& b, int depth, int alpha, int beta, int ply);
  // A won or lost node's distance from the root: turns count first, steps only within the same turn.
  int Distance(int depth, int ply) const { return (rootDepth_ - depth) * kTurnWeight + ply; }
  static constexpr int kTurnWeight = 512;  // more than the steps of any line
  // The position's value for the player to move, by the best point where its turn can end, and the network's;
  // a win at `distance` (the position's own) when the goal is in reach within the turn.
  int Evaluate(const ExpertBoard& b, int distance);
  // The hand-written part of Evaluate.
  int HandValue(const ExpertBoard& b);
  // Puts the settings' network on `board` when it is not there yet.
  void UseNet(ExpertBoard& board) const;
  static constexpr int kThreatBonus = 60;  // the goal in reach through bounce points: a threat to answer
  bool ShouldStop();
  bool StopRequested() const;
  void OrderMoves(const ExpertBoard& b, unsigned free, int ttMove, int* out, int& count) const;
  // The whole turn from the root along the principal line, finishing it by a search where the line stops.
  std::vector<int> CompleteTurn(ExpertBoard& b);

  ExpertSettings settings_;
  std::unique_ptr<ExpertTable> ownTable_;
  ExpertTable* table_ = nullptr;
  std::vector<std::uint8_t> pv_;  // triangular: [ply * kMaxPly + i]
  std::vector<int> pvLength_;
  Stopwatch watch_;
  std::int64_t nodes_ = 0;
  bool aborted_ = false;
  bool completing_ = false;  // finishing a turn: only a stop request ends the search
  int iterationDepth_ = 1;
  int rootDepth_ = 1;  // the depth the running Negamax was called with at the root
  bool tieOrderReversed_ = false;
  int tieRotation_ = 0;                 // helpers past the first two also start their ties at another direction
  int rootBest_ = 0;                    // the best value at the root in the running iteration
  std::vector<std::uint32_t> reached_;  // stamps of the cells seen by the evaluation's walk
  std::vector<int> frontier_;
  std::uint32_t reachStamp_ = 0;
  bool goalInReach_ = false;  // the last HandValue's walk reached the goal
};

}  // namespace ps
