// The expert search against an exhaustive solver on the reference board: the same rules at every step of every
// turn, a goal within the turn always found, no turn that hands the opponent a goal when another does not, and
// the same answer for the same node budget.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_set>
#include <vector>

#include "ai/expert_board.h"
#include "ai/expert_player.h"
#include "ai/expert_search.h"
#include "ai/expert_worker.h"
#include "backends/files/file_resources.h"
#include "board/directions.h"
#include "board/map.h"
#include "tests/ai/expert_fixtures.h"
#include "tests/ai/search_fixtures.h"
#include "tests/oracle/literal_map.h"
#include "tests/oracle/positions.h"
#include "tests/oracle/signature.h"

namespace ps {
namespace {

using testing_support::NodeBudget;

using oracle::LiteralMap;

// Plain recursion over every step sequence on the reference board, with its overlay holding the line.
class Solver {
 public:
  explicit Solver(LiteralMap& map) : map_(map) {
    map_.bktEdges.emplace();
    map_.bktMap = true;
  }
  ~Solver() { map_.bktMap = false; }

  // Whether `player` on `ball` reaches the goal within the turn.
  bool CanWin(Point* ball, int player) {
    for (Point* next : map_.GetAllNeighbors(ball)) {
      const MoveResult r = map_.GetMoveResult(ball, next, player);
      if (r == MoveResult::Win) return true;
      if (r != MoveResult::Accepted) continue;
      Push(ball, next);
      const bool won = CanWin(next, player);
      Pop();
      if (won) return true;
    }
    return false;
  }

  // What the best turn of `player` achieves: 2 a goal, 1 a turn after which the opponent cannot score at once,
  // 0 every turn loses or leaves the opponent a goal.
  int BestTurn(Point* ball, int player) {
    int best = 0;
    for (Point* next : map_.GetAllNeighbors(ball)) {
      const MoveResult r = map_.GetMoveResult(ball, next, player);
      if (r == MoveResult::Win) return 2;
      if (r == MoveResult::Rejected || r == MoveResult::Lose || r == MoveResult::None) continue;
      Push(ball, next);
      const int v = r == MoveResult::Accepted ? BestTurn(next, player) : (CanWin(next, 3 - player) ? 0 : 1);
      Pop();
      best = std::max(best, v);
      if (best == 2) return 2;
    }
    return best;
  }

  // Every step of every turn of `player` (and, with `reply`, of the opponent's answers): the expert board, kept
  // in step, gives each of the eight directions the reference board's result. Returns the turns counted.
  // Positions already compared (by the expert board's hash) are passed over.
  int CompareRules(ExpertBoard& board, Point* ball, int player, bool reply) {
    if (!compared_.insert(board.hash() ^ (reply ? 1u : 0u)).second) return 0;
    int turns = 0;
    for (int d = 0; d < kDirectionCount; ++d) {
      const IntPair o = DirectionOffset(d);
      Point* next = map_.getPoint(ball->x + o.x, ball->y + o.y);
      const MoveResult expected = next == nullptr ? MoveResult::Rejected : map_.GetMoveResult(ball, next, player);
      EXPECT_EQ(MoveResultName(board.Result(d)), std::string(MoveResultName(expected)))
          << ball->ToString() << " dir " << d << " player " << player;
      if (expected != MoveResult::Accepted && expected != MoveResult::EndTurn) {
        if (expected == MoveResult::Win || expected == MoveResult::Lose) ++turns;
        continue;
      }
      board.Play(d);
      Push(ball, next);
      if (expected == MoveResult::Accepted) {
        turns += CompareRules(board, next, player, reply);
      } else {
        ++turns;
        EXPECT_EQ(board.player(), 3 - player);
        if (reply) CompareRules(board, next, 3 - player, false);
      }
      Pop();
      board.Undo();
    }
    return turns;
  }

  // Plays `turn` for `player` from `ball` onto the overlay; the ball's point after it, null if a step is refused.
  Point* PlayOnOverlay(Point* ball, int player, const std::vector<int>& turn, MoveResult& last) {
    for (int d : turn) {
      const IntPair o = DirectionOffset(d);
      Point* next = map_.getPoint(ball->x + o.x, ball->y + o.y);
      if (next == nullptr) return nullptr;
      last = map_.GetMoveResult(ball, next, player);
      if (last == MoveResult::Rejected || last == MoveResult::None) return nullptr;
      Push(ball, next);
      ball = next;
    }
    return ball;
  }

 private:
  void Push(Point* a, Point* b) { map_.bktEdges->push_back(&store_.emplace_back(a, b)); }
  void Pop() {
    map_.bktEdges->pop_back();
    store_.pop_back();
  }

  LiteralMap& map_;
  std::deque<Edge> store_;
  std::unordered_set<std::uint64_t> compared_;
};

// One position on both boards.
struct TwoBoards {
  explicit TwoBoards(const oracle::Position& position)
      : literal(position.sizeX, position.sizeY),
        map(position.sizeX, position.sizeY),
        literalBall(oracle::Replay(literal, position.dirs)),
        ball(oracle::Replay(map, position.dirs)) {}
  ExpertBoard Board() const { return ExpertBoard(map, ball.point, ball.player); }

  LiteralMap literal;
  Map map;
  oracle::Ball literalBall;
  oracle::Ball ball;
};

struct PositionCase {
  int sizeX;
  int sizeY;
  std::uint64_t seed;
  int plies;
};

TEST(ExpertBoardTest, EveryStepOfEveryTurnAndReplyFollowsTheRules) {
  const PositionCase cases[] = {{5, 5, 1, 4},  {5, 5, 2, 12}, {5, 7, 3, 16},
                                {7, 7, 4, 20}, {7, 9, 5, 30}, {9, 11, 6, 12}};
  for (const PositionCase& c : cases) {
    TwoBoards s(oracle::RandomPosition(c.seed, c.sizeX, c.sizeY, c.plies));
    ExpertBoard board = s.Board();
    const std::uint64_t hash = board.hash();
    Solver solver(s.literal);
    // The replies too on the small pitches; the reference board is too slow for every reply on the large ones.
    const int turns = solver.CompareRules(board, s.literalBall.point, s.literalBall.player, c.plies == 12);
    EXPECT_GT(turns, 0) << c.seed;
    EXPECT_EQ(board.hash(), hash) << "undo restores the position";
    EXPECT_EQ(board.Played(), 0);
  }
}

TEST(ExpertBoardTest, HashIsThePositionNotThePath) {
  // Two orders of the same bounce chain meet in one position with one hash.
  Map map(9, 11);
  Point* ball = oracle::Replay(map, {}).point;
  ExpertBoard a(map, ball, 1);
  ExpertBoard b(map, ball, 1);
  const std::uint64_t start = a.hash();
  a.Play(0);  // up to a fresh point: the turn passes
  EXPECT_NE(a.hash(), start);
  EXPECT_EQ(a.player(), 2);
  a.Undo();
  EXPECT_EQ(a.hash(), start);
  EXPECT_EQ(a.player(), 1);
  // A triangle walked both ways round ends on the same segments and ball.
  for (int d : {0, 3, 6}) a.Play(d);
  for (int d : {2, 7, 4}) b.Play(d);
  EXPECT_EQ(a.ball(), b.ball());
  EXPECT_EQ(a.hash(), b.hash());
}

// The win finder against the exhaustive solver on many small positions, winning or not.
TEST(ExpertSearchTest, FindsAGoalWithinTheTurnExactlyWhenOneExists) {
  int wins = 0;
  int positions = 0;
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    for (const auto& [sx, sy] : {std::pair{5, 5}, std::pair{5, 7}}) {
      TwoBoards s(oracle::RandomPosition(seed, sx, sy, static_cast<int>(seed % 23) + 4));
      if (s.ball.ended) continue;
      ExpertBoard board = s.Board();
      Solver solver(s.literal);
      const bool canWin = solver.CanWin(s.literalBall.point, s.literalBall.player);
      const std::vector<int> turn = ExpertSearch::FindWinningTurn(board);
      ++positions;
      ASSERT_EQ(!turn.empty(), canWin) << "seed " << seed << " " << sx << "x" << sy;
      if (!canWin) continue;
      ++wins;
      MoveResult last = MoveResult::None;
      ASSERT_NE(solver.PlayOnOverlay(s.literalBall.point, s.literalBall.player, turn, last), nullptr);
      EXPECT_EQ(last, MoveResult::Win) << "seed " << seed;
    }
  }
  EXPECT_GT(wins, 5) << "the table should hold winning positions";
  EXPECT_GT(positions - wins, 5) << "and positions without a goal";
}

// The tactics suite: the search's turn is as good as the best turn the exhaustive solver finds.
TEST(ExpertSearchTest, TacticsSuite) {
  struct Tactic {
    PositionCase position;
    int expected;  // 2 a goal within the turn, 1 some turn leaves the opponent no goal, 0 every turn loses
  };
  const Tactic suite[] = {
      {{5, 5, 1, 7}, 2},  {{5, 5, 4, 17}, 2},  {{5, 7, 1, 21}, 2}, {{5, 5, 3, 7}, 1},
      {{5, 5, 7, 21}, 1}, {{5, 7, 2, 17}, 1},  {{5, 7, 4, 24}, 1}, {{5, 5, 2, 9}, 0},
      {{5, 5, 16, 9}, 0}, {{5, 5, 20, 10}, 0}, {{5, 7, 6, 17}, 0},
  };
  // One thread, and three sharing the table, where the helpers' entries must not mislead the lead.
  for (const int threads : {1, 3})
    for (const Tactic& t : suite) {
      const PositionCase& c = t.position;
      const std::string where = std::to_string(c.sizeX) + "x" + std::to_string(c.sizeY) + " seed " +
                                std::to_string(c.seed) + " threads " + std::to_string(threads);
      TwoBoards s(oracle::RandomPosition(c.seed, c.sizeX, c.sizeY, c.plies));
      Solver solver(s.literal);
      ASSERT_EQ(solver.BestTurn(s.literalBall.point, s.literalBall.player), t.expected) << where;
      ExpertBoard board = s.Board();
      ExpertSettings settings = NodeBudget(20000);
      settings.threads = threads;
      const ExpertResult result = SearchOnThreads(board, settings);
      ASSERT_FALSE(result.turn.empty()) << where;
      MoveResult last = MoveResult::None;
      Point* end = solver.PlayOnOverlay(s.literalBall.point, s.literalBall.player, result.turn, last);
      ASSERT_NE(end, nullptr) << where;
      if (t.expected == 2) {
        EXPECT_TRUE(result.winsNow) << where;
        EXPECT_EQ(last, MoveResult::Win) << where;
      } else if (t.expected == 1) {
        EXPECT_EQ(last, MoveResult::EndTurn) << where << ": a whole turn, neither a goal nor a dead end";
        EXPECT_FALSE(solver.CanWin(end, 3 - s.literalBall.player)) << where << ": the opponent scores at once";
      } else {
        EXPECT_LT(result.score, -(kExpertWinScore - 1000)) << where << ": the search sees the loss";
      }
    }
}

// A search only one turn deep already sees the goal it would hand over: where the opponent can score at the
// horizon, the leaf is lost, not merely threatened.
TEST(ExpertSearchTest, OneTurnDeepTheOpponentsGoalAtTheHorizonIsALoss) {
  const struct {
    PositionCase position;
    bool safeTurnExists;
  } cases[] = {
      {{5, 5, 3, 7}, true},  {{5, 5, 7, 21}, true},  {{5, 7, 2, 17}, true},   {{5, 7, 4, 24}, true},
      {{5, 5, 2, 9}, false}, {{5, 5, 16, 9}, false}, {{5, 5, 20, 10}, false}, {{5, 7, 6, 17}, false},
  };
  for (const auto& c : cases) {
    const PositionCase& p = c.position;
    const std::string where =
        std::to_string(p.sizeX) + "x" + std::to_string(p.sizeY) + " seed " + std::to_string(p.seed);
    TwoBoards s(oracle::RandomPosition(p.seed, p.sizeX, p.sizeY, p.plies));
    Solver solver(s.literal);
    ASSERT_EQ(solver.BestTurn(s.literalBall.point, s.literalBall.player), c.safeTurnExists ? 1 : 0) << where;
    ExpertBoard board = s.Board();
    ExpertSettings settings = NodeBudget(0);
    settings.maxDepth = 1;
    settings.minDepth = 1;
    const ExpertResult result = ExpertSearch(settings).Search(board);
    ASSERT_EQ(result.depth, 1) << where;
    MoveResult last = MoveResult::None;
    Point* end = solver.PlayOnOverlay(s.literalBall.point, s.literalBall.player, result.turn, last);
    ASSERT_NE(end, nullptr) << where;
    if (c.safeTurnExists) {
      EXPECT_GT(result.score, -kExpertDecided) << where;
      EXPECT_FALSE(solver.CanWin(end, 3 - s.literalBall.player)) << where << ": the opponent scores at once";
    } else {
      EXPECT_LT(result.score, -kExpertDecided) << where << ": the loss is seen one turn deep";
    }
  }
}

// Whether some turn of the player to move ends normally with no goal in reach for the opponent, on the expert
// board (its rules and win finder are checked against the reference above; the reference is too slow here).
bool SomeTurnKeepsTheGoalSafe(ExpertBoard& b, std::unordered_set<std::uint64_t>& seen) {
  for (int d = 0; d < kDirectionCount; ++d) {
    const MoveResult r = b.Result(d);
    if (r != MoveResult::Accepted && r != MoveResult::EndTurn) continue;
    b.Play(d);
    const bool safe = seen.insert(b.hash()).second &&
                      (r == MoveResult::EndTurn ? !ExpertSearch::CanWinThisTurn(b) : SomeTurnKeepsTheGoalSafe(b, seen));
    b.Undo();
    if (safe) return true;
  }
  return false;
}

// On the game's pitch with the shipped network the same promises hold: every goal within the turn is taken,
// and no turn hands the opponent a goal when another turn does not.
TEST(ExpertSearchTest, TheShippedNetworkKeepsThePromisesOnTheFullPitch) {
  FileResourcesParams params;
  params.assetFolder = PS_ASSET_DIR;
  FileResources files(params);
  ExpertSettings settings = NodeBudget(20000);
  settings.net = LoadExpertNet(files);
  ASSERT_NE(settings.net, nullptr);
  int wins = 0;
  int safe = 0;
  // Positions 3 and 8, and many past 25, hold bounce chains that take the exhaustive check seconds.
  for (std::uint64_t seed = 1; seed <= 25; ++seed) {
    if (seed == 3 || seed == 8) continue;
    TwoBoards s(oracle::RandomPosition(seed, 9, 11, 20 + static_cast<int>(seed % 3) * 10));
    if (s.ball.ended) continue;
    ExpertBoard board = s.Board();
    const bool canWin = ExpertSearch::CanWinThisTurn(board);
    std::unordered_set<std::uint64_t> seen;
    const bool canKeepSafe = !canWin && SomeTurnKeepsTheGoalSafe(board, seen);
    const ExpertResult result = ExpertSearch(settings).Search(board);
    MoveResult last = MoveResult::None;
    for (const int d : result.turn) last = board.Play(d);
    if (canWin) {
      ++wins;
      EXPECT_EQ(MoveResultName(last), std::string(MoveResultName(MoveResult::Win))) << "seed " << seed;
    } else if (canKeepSafe) {
      ++safe;
      EXPECT_EQ(MoveResultName(last), std::string(MoveResultName(MoveResult::EndTurn))) << "seed " << seed;
      EXPECT_FALSE(ExpertSearch::CanWinThisTurn(board)) << "seed " << seed << ": the opponent scores at once";
    }
    for (std::size_t i = 0; i < result.turn.size(); ++i) board.Undo();
  }
  EXPECT_GT(wins, 0) << "positions with a goal within the turn";
  EXPECT_GT(safe, 10) << "positions where a turn keeps the opponent from scoring";
}

// The shared table keeps each field of an entry whole, signs included, and a key it does not hold is a miss.
TEST(ExpertTableTest, EntriesComeBackWholeAndOtherKeysMiss) {
  ExpertTable table(10);
  const ExpertTable::Entry entries[] = {
      {-(kExpertWinScore - 7), 3, 3, 7},
      {kExpertWinScore - 2, 0, 1, 0},
      {-1, 40, 2, 0xFF},
  };
  std::uint64_t key = 0x1234567812345678ULL;
  for (const ExpertTable::Entry& e : entries) {
    table.Store(key, e);
    ExpertTable::Entry got;
    ASSERT_TRUE(table.Probe(key, got));
    EXPECT_EQ(got.value, e.value);
    EXPECT_EQ(got.depth, e.depth);
    EXPECT_EQ(got.bound, e.bound);
    EXPECT_EQ(got.move, e.move);
    // The same slot under another key, and an empty slot, hold nothing for it.
    EXPECT_FALSE(table.Probe(key + table.size(), got));
    EXPECT_FALSE(table.Probe(key + 1, got));
    key += 0x9E3779B9ULL;
  }
}

TEST(ExpertTableTest, ABucketKeepsItsDeepestEntryBesideTheNewest) {
  ExpertTable table(10);
  const std::uint64_t key = 0x1234567812345678ULL;
  const auto keyOf = [&](std::uint64_t n) { return key + n * table.size(); };  // all in one bucket
  const auto depthOf = [&](std::uint64_t k) {
    ExpertTable::Entry got;
    return table.Probe(k, got) ? static_cast<int>(got.depth) : -1;
  };
  table.Store(keyOf(0), {10, 5, 1, 0});
  table.Store(keyOf(1), {11, 2, 1, 1});
  EXPECT_EQ(depthOf(keyOf(0)), 5);
  EXPECT_EQ(depthOf(keyOf(1)), 2);
  table.Store(keyOf(2), {12, 1, 1, 2});
  EXPECT_EQ(depthOf(keyOf(0)), 5) << "a shallower entry does not push out the deepest";
  EXPECT_EQ(depthOf(keyOf(1)), -1) << "the newest replaces the one before it";
  EXPECT_EQ(depthOf(keyOf(2)), 1);
  table.Store(keyOf(3), {13, 7, 1, 3});
  EXPECT_EQ(depthOf(keyOf(3)), 7);
  EXPECT_EQ(depthOf(keyOf(0)), -1) << "a deeper one takes the deepest's place";
  EXPECT_EQ(depthOf(keyOf(2)), 1);
  table.Store(keyOf(3), {14, 0, 1, 3});
  EXPECT_EQ(depthOf(keyOf(3)), 0) << "the same position is always brought up to date";
}

// A table kept from search to search forgets the last one's entries, its deep ones included, however many
// searches came before: once its generations come round it is cleared for good.
TEST(ExpertTableTest, ANewSearchForgetsTheEntriesBeforeIt) {
  ExpertTable table(10);
  const std::uint64_t key = 0x1234567812345678ULL;
  const auto keyOf = [&](std::uint64_t n) { return key + n * table.size(); };  // all in one bucket
  ExpertTable::Entry got;
  table.Store(keyOf(0), {10, 9, 1, 0});
  table.Store(keyOf(1), {11, 8, 1, 1});
  table.NewSearch();
  EXPECT_FALSE(table.Probe(keyOf(0), got));
  EXPECT_FALSE(table.Probe(keyOf(1), got));
  table.Store(keyOf(2), {12, 1, 1, 2});
  table.Store(keyOf(3), {13, 0, 1, 3});
  ASSERT_TRUE(table.Probe(keyOf(2), got)) << "the old deepest gives way to a shallow new entry";
  EXPECT_EQ(got.depth, 1);
  EXPECT_TRUE(table.Probe(keyOf(3), got));
  for (int i = 0; i < 255; ++i) table.NewSearch();
  EXPECT_FALSE(table.Probe(keyOf(2), got)) << "an entry as old as the generations go round";
  EXPECT_FALSE(table.Probe(keyOf(3), got));
}

// A search that keeps its table answers each position as a new search does, whatever it searched before (the
// turns before it, whose searches went through the positions it meets): its own table, and one the caller keeps.
TEST(ExpertSearchTest, AKeptTableAnswersAsANewOne) {
  TwoBoards s(oracle::RandomPosition(oracle::kMidGameSeed, 9, 11, 8));
  ExpertBoard board = s.Board();
  ExpertSearch kept(NodeBudget(30000));
  ExpertTable shared;
  for (int turn = 0; turn < 4; ++turn) {
    const ExpertResult fresh = ExpertSearch(NodeBudget(30000)).Search(board);
    const ExpertResult again = kept.Search(board);
    EXPECT_EQ(again.turn, fresh.turn) << "turn " << turn;
    EXPECT_EQ(again.score, fresh.score) << "turn " << turn;
    EXPECT_EQ(again.nodes, fresh.nodes) << "turn " << turn;
    const ExpertResult onShared = SearchOnThreads(board, NodeBudget(30000), shared);
    EXPECT_EQ(onShared.turn, fresh.turn) << "turn " << turn;
    EXPECT_EQ(onShared.nodes, fresh.nodes) << "turn " << turn;
    ASSERT_FALSE(fresh.winsNow);
    for (const int d : fresh.turn) board.Play(d);
  }
}

TEST(ExpertSearchTest, SameBudgetSameAnswerAndTheBoardIsLeftAsItWas) {
  TwoBoards s(oracle::RandomPosition(oracle::kMidGameSeed, 9, 11, 8));
  ExpertBoard board = s.Board();
  const std::uint64_t hash = board.hash();
  ExpertSearch first(NodeBudget(30000));
  ExpertSearch second(NodeBudget(30000));
  const ExpertResult a = first.Search(board);
  const ExpertResult b = second.Search(board);
  EXPECT_EQ(board.hash(), hash);
  EXPECT_EQ(board.Played(), 0);
  EXPECT_EQ(a.turn, b.turn);
  EXPECT_EQ(a.score, b.score);
  EXPECT_EQ(a.nodes, b.nodes);
  EXPECT_GE(a.depth, 2) << "the first two turns are always searched through";
  // A bigger budget goes deeper.
  ExpertSearch deeper(NodeBudget(2000000));
  EXPECT_GT(deeper.Search(board).depth, a.depth);
}

TEST(ExpertSearchTest, StopsOnRequestAndOnItsClockWithAWholeTurn) {
  TwoBoards s(oracle::RandomPosition(oracle::kMidGameSeed, 9, 11, oracle::kMidGamePlies));
  ExpertBoard board = s.Board();
  Solver solver(s.literal);
  const auto expectWholeTurn = [&](const ExpertResult& r, const char* what) {
    MoveResult last = MoveResult::None;
    ASSERT_NE(solver.PlayOnOverlay(s.literalBall.point, s.literalBall.player, r.turn, last), nullptr) << what;
    EXPECT_NE(last, MoveResult::Accepted) << what << ": the turn is played to its end";
  };
  std::atomic<bool> stop{true};
  ExpertSettings stopped = NodeBudget(0);
  stopped.stop = &stop;
  const ExpertResult early = ExpertSearch(stopped).Search(board);
  EXPECT_LE(early.nodes, 1024 + 1) << "stopped at the first check";
  expectWholeTurn(early, "stopped");
  // Every clock reading moves 5 ms on: a 200 ms budget ends after a few checks.
  testing_support::TickingClock clock(5);
  const ExpertResult r = ExpertSearch(testing_support::ClockBudget(200, clock)).Search(board);
  EXPECT_GE(r.depth, 1);
  EXPECT_LE(r.elapsedMs, 300 + 5) << "the time cap holds before the second iteration is through";
  EXPECT_LT(r.nodes, 1024 * 400) << "the clock ended the search";
  expectWholeTurn(r, "timed");
}

// Lost whatever it does: one turn runs into a dead end after 17 steps, others end normally and let the opponent
// score in its next turn. A loss one turn later is the better of the two, however many steps either takes.
TEST(ExpertSearchTest, InALostPositionTheLossComesAsLateAsTurnsAllow) {
  oracle::Position lost{5, 5, {4, 2, 1, 6, 1, 6, 6, 1, 4, 7, 4, 7, 5, 2, 0, 2, 5, 3, 0, 5, 0, 5, 2, 2}};
  TwoBoards s(lost);
  Solver solver(s.literal);
  ASSERT_EQ(solver.BestTurn(s.literalBall.point, s.literalBall.player), 0) << "every turn loses";
  ExpertBoard board = s.Board();
  const ExpertResult result = ExpertSearch(NodeBudget(20000)).Search(board);
  MoveResult last = MoveResult::None;
  ASSERT_NE(solver.PlayOnOverlay(s.literalBall.point, s.literalBall.player, result.turn, last), nullptr);
  EXPECT_EQ(MoveResultName(last), std::string(MoveResultName(MoveResult::EndTurn))) << "not the loss at once";
  EXPECT_LT(result.score, -kExpertDecided) << "the loss is still seen";
}

// A turn never runs past one and a half times its budget, however rich the position: every clock reading moves
// 5 ms on, a 10 ms budget allows 15, and the two first iterations of this position take far more than that.
TEST(ExpertSearchTest, TheClockCapsEveryTurnAtOneAndAHalfTimesItsBudget) {
  TwoBoards s(oracle::RandomPosition(oracle::kMidGameSeed, 9, 11, oracle::kMidGamePlies));
  ExpertBoard board = s.Board();
  ExpertSettings free = NodeBudget(0);
  free.maxDepth = 2;
  const ExpertResult full = ExpertSearch(free).Search(board);
  ASSERT_GT(full.nodes, 1024 * 8) << "the first two iterations cost more than the cap allows";
  testing_support::TickingClock clock(5);
  const ExpertResult r = ExpertSearch(testing_support::ClockBudget(10, clock)).Search(board);
  EXPECT_LE(r.elapsedMs, 15 + 5) << "the cap, and the one reading that ends the search";
  EXPECT_LT(r.nodes, 1024 * 4);
  Solver solver(s.literal);
  MoveResult last = MoveResult::None;
  ASSERT_NE(solver.PlayOnOverlay(s.literalBall.point, s.literalBall.player, r.turn, last), nullptr);
  EXPECT_NE(last, MoveResult::Accepted) << "the turn is played to its end";
}

}  // namespace

}  // namespace ps
