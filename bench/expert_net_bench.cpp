// The learned value's cost: one evaluation from the running sums, a step and its take-back with and without
// the sums, and the expert search's positions per second with and without the network, on mid-game positions.
#include <benchmark/benchmark.h>

#include <memory>

#include "ai/expert_board.h"
#include "ai/expert_net.h"
#include "ai/expert_search.h"
#include "ai/expert_worker.h"
#include "bench/expert_net_file.h"
#include "board/map.h"
#include "tests/oracle/positions.h"
#include "tests/oracle/signature.h"

namespace ps {
namespace {

std::shared_ptr<const ExpertNet> ShippedNet() {
  static const std::shared_ptr<const ExpertNet> net = ReadNetFile(PS_ASSET_DIR "/Expert/value_net.bin");
  return net;
}

struct Position {
  Map map{9, 11};
  ExpertBoard board;
  explicit Position(int plies, std::uint64_t seed = oracle::kMidGameSeed) {
    const oracle::Ball ball = oracle::Replay(map, oracle::RandomPosition(seed, 9, 11, plies).dirs);
    board = ExpertBoard(map, ball.point, ball.player);
  }
};

void NetValue(benchmark::State& state) {
  Position p(oracle::kMidGamePlies);
  p.board.AttachNet(ShippedNet());
  if (p.board.net() == nullptr) return state.SkipWithError("no network");
  for (auto _ : state) benchmark::DoNotOptimize(p.board.NetValue());
}

void StepAndTakeBack(benchmark::State& state) {
  Position p(oracle::kMidGamePlies);
  if (state.range(0) != 0) p.board.AttachNet(ShippedNet());
  int dir = 0;
  while (p.board.Result(dir) == MoveResult::Rejected) ++dir;
  for (auto _ : state) {
    p.board.Play(dir);
    p.board.Undo();
    benchmark::DoNotOptimize(p.board.hash());
  }
}

void Search(benchmark::State& state) {
  Position p(static_cast<int>(state.range(1)));
  ExpertSettings settings;
  settings.timeMs = 0;
  settings.maxNodes = 2000000;
  if (state.range(0) != 0) settings.net = ShippedNet();
  std::int64_t nodes = 0;
  for (auto _ : state) {
    ExpertSearch search(settings);
    nodes += search.Search(p.board).nodes;
  }
  state.counters["positions/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

// A short turn (a node budget past the first iteration), on a table made for the turn or on one kept from the turn
// before (the positions differ but the answer does not: a kept table forgets the last turn's entries without clearing
// them).
void ShortTurn(benchmark::State& state) {
  Position p(8);
  ExpertSettings settings;
  settings.timeMs = 0;
  settings.maxNodes = state.range(1);
  settings.minDepth = 1;
  settings.net = ShippedNet();
  ExpertTable kept(settings.tableBits);
  for (auto _ : state) {
    const ExpertResult r =
        state.range(0) != 0 ? SearchOnThreads(p.board, settings, kept) : SearchOnThreads(p.board, settings);
    benchmark::DoNotOptimize(r.nodes);
  }
}

// The check for a goal within the turn on random play's positions, rich in bounces: on the second an
// exhaustive walk over the turn's positions took 51 s, on the third 1.2 s.
void WinningTurn(benchmark::State& state) {
  Position p(static_cast<int>(state.range(1)), static_cast<std::uint64_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ExpertSearch::FindWinningTurn(p.board));
}

BENCHMARK(NetValue);
BENCHMARK(WinningTurn)->ArgNames({"seed", "plies"})->Args({4, 80})->Args({9, 50})->Args({10, 65});
BENCHMARK(ShortTurn)
    ->ArgNames({"kept", "nodes"})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Args({0, 30000})
    ->Args({1, 30000})
    ->Args({0, 300000})
    ->Args({1, 300000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StepAndTakeBack)->ArgName("net")->Arg(0)->Arg(1);
BENCHMARK(Search)
    ->ArgNames({"net", "plies"})
    ->Args({0, 8})
    ->Args({1, 8})
    ->Args({0, oracle::kMidGamePlies})
    ->Args({1, oracle::kMidGamePlies})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ps

BENCHMARK_MAIN();
