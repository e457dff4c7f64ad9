// Search timings for every difficulty, from the kick-off and from fixed mid-game positions,
// for the game's search and the reference search; `--signature` prints the behaviour signature.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "ai/backtrack_search.h"
#include "base/log.h"
#include "tests/oracle/literal_search.h"
#include "tests/oracle/positions.h"
#include "tests/oracle/signature.h"

namespace ps {
namespace {

// Steps from the kick-off; 0 is the fresh board.
oracle::Position BenchPosition(int plies) { return oracle::RandomPosition(oracle::kMidGameSeed, 9, 11, plies); }

// The position is replayed and the search object built outside the timed loop, so the timing
// covers repeated searches of one position. The fixed random value and a clock that nothing here
// advances keep the iterations alike.
void FastSearch(benchmark::State& state) {
  const oracle::Position position = BenchPosition(static_cast<int>(state.range(1)));
  Map map(position.sizeX, position.sizeY);
  const oracle::Ball ball = oracle::Replay(map, position.dirs);
  ManualClock clock;
  FixedRandom random(0.5f);
  BacktrackSearch search({&clock, &random, false});
  ScopedLogCapture quiet;
  for (auto _ : state) {
    search.Search(map, ball.point, ball.player, static_cast<GameDifficulty>(state.range(0)));
    benchmark::DoNotOptimize(search.BestCandidate);
  }
  state.counters["steps"] = search.steps;
  state.counters["candidates"] = static_cast<double>(search.CandidateNodes.size());
}

// Takes the same position, random value and arguments as FastSearch, so rows with equal arguments
// can be compared directly.
void LiteralSearch(benchmark::State& state) {
  const oracle::Position position = BenchPosition(static_cast<int>(state.range(1)));
  oracle::LiteralMap map(position.sizeX, position.sizeY);
  const oracle::Ball ball = oracle::Replay(map, position.dirs);
  ManualClock clock;
  FixedRandom random(0.5f);
  oracle::LiteralSearch search(random, clock);
  for (auto _ : state) {
    search.Run(map, ball.point, ball.player, static_cast<GameDifficulty>(state.range(0)));
    benchmark::DoNotOptimize(search.BestCandidate);
  }
  state.counters["steps"] = search.steps;
  state.counters["candidates"] = static_cast<double>(search.CandidateNodes.size());
}

// Difficulty 1-3, then the number of steps played before the search (0: fresh board).
void Cases(benchmark::internal::Benchmark* b) {
  // Three difficulties by three positions make nine cases. The order of Args matters: both
  // benchmarks read the difficulty from range(0) and the plies from range(1).
  for (int difficulty = 1; difficulty <= 3; ++difficulty) {
    for (int plies : {0, oracle::kMidGamePlies, oracle::kLateGamePlies}) b->Args({difficulty, plies});
  }
  b->ArgNames({"difficulty", "plies"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(FastSearch)->Apply(Cases);
BENCHMARK(LiteralSearch)->Apply(Cases);

}  // namespace
}  // namespace ps

int main(int argc, char** argv) {
  // Handled before the benchmark library sees the arguments, as it would report this option as
  // unrecognized. It counts only as the first argument.
  if (argc > 1 && std::strcmp(argv[1], "--signature") == 0) {
    ps::ScopedLogCapture quiet;
    const ps::oracle::Signature s = ps::oracle::ComputeSignature();
    std::printf("searches %d nodes %lld turns %016llx\n", s.searches, static_cast<long long>(s.nodes),
                static_cast<unsigned long long>(s.turnHash));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  // Initialize removes the options it knows, so whatever remains is an error and nothing is run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
