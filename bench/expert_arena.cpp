// Self-play arena for the expert level: whole games between two players (hard, or expert with a time budget),
// in pairs that share a random opening with the starts swapped, several games at once (--jobs). Prints the
// score of the first player with a 95% interval, and the expert's nodes per second and time per turn.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ai/backtrack_search.h"
#include "ai/expert_board.h"
#include "ai/expert_net.h"
#include "ai/expert_search.h"
#include "ai/expert_worker.h"
#include "backends/files/usable_processors.h"
#include "base/log.h"
#include "base/option_number.h"
#include "base/random.h"
#include "bench/expert_net_file.h"
#include "board/directions.h"
#include "board/map.h"
#include "board/point.h"
#include "match/match.h"

namespace ps {
namespace {

// One side of the arena, as ParseSpec reads it. While `expert` is false, ChooseTurn plays the hard
// level and looks at none of the other fields.
struct PlayerSpec {
  bool expert = false;
  // Counts only while `nodes` is 0.
  double seconds = 0.1;
  std::int64_t nodes = 0;  // a node budget instead of the clock: the same games on any machine
  int threads = 1;
  bool wholeIterations = false;  // a cut iteration's best step never counts
  bool flatHorizon = false;      // a goal in reach at the horizon is valued as a threat, not a win
  std::string netPath;           // the learned value's weights file; empty: the hand-written value alone
  std::shared_ptr<const ExpertNet> net;
  std::string Name() const {
    if (!expert) return "hard";
    const std::string on = (threads != 1 ? "x" + std::to_string(threads) : "") + (wholeIterations ? "-whole" : "") +
                           (flatHorizon ? "-flat" : "") + (net ? "+" + netPath : "");
    return nodes > 0 ? "expert@" + std::to_string(nodes) + "nodes" + on
                     : "expert@" + std::to_string(seconds).substr(0, 5) + "s" + on;
  }
};

// Figures shared by all workers. The counters change only under `lock`; `trace` is set before the
// workers start and just read afterwards.
struct Totals {
  std::mutex lock;
  int games = 0;
  int winsA = 0;
  int stepsCap = 0;  // games stopped by the step cap, counted as draws
  std::int64_t expertNodes = 0;
  std::int64_t expertMs = 0;
  std::int64_t expertTurns = 0;
  std::int64_t maxTurnMs = 0;
  std::int64_t maxSearchMs = 0;  // by the search's own clock, from its start to its answer
  bool trace = false;            // every expert turn on the error stream
};

// A player's whole turn for the player to move, as directions; an expert searches on `table`, its own for the game.
std::vector<int> ChooseTurn(const PlayerSpec& spec, Match& match, RandomSource& random, Totals& totals,
                            std::unique_ptr<ExpertTable>* table = nullptr) {
  if (spec.expert) {
    ExpertSettings settings;
    // A node budget switches the clock off, so that machine speed does not decide where the search
    // stops. Otherwise 0.1 s becomes 100 ms.
    settings.timeMs = spec.nodes > 0 ? 0 : static_cast<std::int64_t>(spec.seconds * 1000.0);
    settings.maxNodes = spec.nodes;
    settings.threads = spec.threads;
    settings.useUnfinishedIteration = !spec.wholeIterations;
    settings.goalAtHorizonWins = !spec.flatHorizon;
    settings.net = spec.net;
    ExpertBoard board(match.board(), match.ball(), match.playerToMove());
    const auto start = std::chrono::steady_clock::now();
    // The table is built on the expert's first turn and reused on its later ones. `start` is taken
    // before this, so the building time counts in `ms`.
    if (table != nullptr && !*table) *table = std::make_unique<ExpertTable>(settings.tableBits);
    const ExpertResult result =
        table != nullptr ? SearchOnThreads(board, settings, **table) : SearchOnThreads(board, settings);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // Taken only after the search, so that games on other workers can search at the same time.
    std::lock_guard<std::mutex> hold(totals.lock);
    totals.expertNodes += result.nodes;
    totals.expertMs += ms;
    totals.expertTurns += 1;
    totals.maxTurnMs = std::max<std::int64_t>(totals.maxTurnMs, ms);
    totals.maxSearchMs = std::max(totals.maxSearchMs, result.elapsedMs);
    if (totals.trace) {
      std::fprintf(stderr, "  player %d: score %d depth %d nodes %lld %lld ms\n", match.playerToMove(), result.score,
                   result.depth, static_cast<long long>(result.nodes), static_cast<long long>(ms));
    }
    return result.turn;
  }
  BacktrackSearch search({nullptr, &random, false});
  std::vector<int> turn;
  if (search.Search(match.board(), match.ball(), match.playerToMove(), GameDifficulty::Hard)) {
    // The search answers with edges; the offset between the two ends of each one gives its
    // direction.
    for (const Edge& e : search.ChosenTurn())
      turn.push_back(DirectionOf(e.point2->x - e.point1->x, e.point2->y - e.point1->y));
    return turn;
  }
  // The game's own fallback: the best immediate result among the free exits.
  ExpertBoard board(match.board(), match.ball(), match.playerToMove());
  // `turn` is still empty here. If it stays empty, PlayGame counts the game as lost for the player
  // to move.
  ExpertSearch::FinishTurn(board, turn);
  return turn;
}

// A random turn that neither scores nor loses where it can help it, for the opening.
void RandomTurn(Match& match, RandomSource& random) {
  // One turn can take several steps, so the loop goes on until the other player is to move or the
  // match is decided. The guard stops it after 50 steps at the latest.
  const int mover = match.playerToMove();
  for (int guard = 0; guard < 50 && match.state() != MatchState::Decided && match.playerToMove() == mover; ++guard) {
    ExpertBoard board(match.board(), match.ball(), mover);
    std::vector<int> calm;
    std::vector<int> any;
    for (int d = 0; d < kDirectionCount; ++d) {
      const MoveResult r = board.Result(d);
      if (r == MoveResult::Rejected) continue;
      any.push_back(d);
      // Results other than these two are legal steps too, but they are used only when no calm step
      // exists.
      if (r == MoveResult::EndTurn || r == MoveResult::Accepted) calm.push_back(d);
    }
    const std::vector<int>& from = calm.empty() ? any : calm;
    if (from.empty()) return;
    const int d = from[static_cast<std::size_t>(random.Range(0, static_cast<int>(from.size()) - 1))];
    const IntPair o = DirectionOffset(d);
    match.StepBy(o.x, o.y);
  }
}

// One game; true when player `a` won. `aStarts`: a is player 1.
int PlayGame(const PlayerSpec& a, const PlayerSpec& b, std::uint64_t openingSeed, bool aStarts, int openingTurns,
             Totals& totals) {
  Match match(9, 11);
  match.Reset(9, 11);
  match.Begin();
  SeededRandom opening(openingSeed);
  for (int t = 0; t < openingTurns && match.state() != MatchState::Decided; ++t) RandomTurn(match, opening);
  // Hard players draw from a source apart from the opening's, so both games of a pair open alike
  // but differ afterwards: opening seed 100003 gives 700022 when A starts and 700023 when B does.
  SeededRandom hardRandom(openingSeed * 7 + (aStarts ? 1 : 2));
  std::unique_ptr<ExpertTable> tables[2];  // each expert keeps its table through the game, as the game's does
  for (int turns = 0; match.state() != MatchState::Decided; ++turns) {
    // Returns -1 for a game without a winner, which main counts as half a point. The opening turns
    // are not counted: turns 0 to 400 are played, then the game stops.
    if (turns > 400) return -1;
    // Player 1 is A exactly when A starts. With B starting and player 2 to move, both sides are
    // false, so A moves.
    const bool aMoves = (match.playerToMove() == 1) == aStarts;
    const std::vector<int> turn = ChooseTurn(aMoves ? a : b, match, hardRandom, totals, &tables[aMoves ? 0 : 1]);
    // A player who finds no step loses. Without this the loop would ask the same player again
    // until the cap.
    if (turn.empty()) {
      match.Decide(OtherPlayer(match.playerToMove()));
      break;
    }
    const int mover = match.playerToMove();
    for (int d : turn) {
      const IntPair o = DirectionOffset(d);
      // A step the match does not record loses the game for the mover; the outer loop then ends
      // because the match is decided.
      if (!match.StepBy(o.x, o.y).recorded()) {
        match.Decide(OtherPlayer(mover));
        break;
      }
      // Directions left over after the turn has passed must not be played for the opponent. If the
      // list runs out while the mover still has the turn, the outer loop asks the same player
      // again.
      if (match.state() == MatchState::Decided || match.playerToMove() != mover) break;
    }
  }
  const int aPlayer = aStarts ? 1 : 2;
  return match.winner() == aPlayer ? 1 : 0;
}

// Takes a specification apart from its right end, so the order of the suffixes matters.
// "expert:0.5/4-whole-flat@w" gives the file w, then flat, then whole, then 4 threads, and leaves
// "expert:0.5". With "-flat-whole" the "-flat" would stay in the body and the text would be
// refused. False means the caller shows the usage text.
bool ParseSpec(const char* text, PlayerSpec& spec) {
  std::string body = text;
  // Clears what main preset or an earlier option set; otherwise "--a hard" would leave A an
  // expert.
  spec = PlayerSpec{};
  // The file is cut off first, so its path may itself contain a slash or end in "-flat".
  if (const std::size_t at = body.find('@'); at != std::string::npos) {
    spec.netPath = body.substr(at + 1);
    body.resize(at);
    spec.net = ReadNetFile(spec.netPath);
    if (!spec.net) return false;
  }
  for (const auto& [suffix, flag] : {std::pair{std::string_view("-flat"), &spec.flatHorizon},
                                     std::pair{std::string_view("-whole"), &spec.wholeIterations}}) {
    if (body.size() > suffix.size() && std::string_view(body).substr(body.size() - suffix.size()) == suffix) {
      *flag = true;
      body.resize(body.size() - suffix.size());
    }
  }
  if (const std::size_t slash = body.find('/'); slash != std::string::npos) {
    const std::optional<int> threads = ParseInteger(std::string_view(body).substr(slash + 1), 0, 1024);
    if (!threads) return false;
    spec.threads = *threads;
    body.resize(slash);
    // Zero is resolved here, so both the search settings and Name see the actual thread count.
    if (spec.threads == 0) spec.threads = UsableProcessors();
  }
  if (body == "hard") return true;
  spec.expert = true;
  if (body.rfind("nodes:", 0) == 0) {
    const std::optional<std::int64_t> nodes =
        ParseInteger<std::int64_t>(std::string_view(body).substr(6), 1, INT64_MAX);
    spec.nodes = nodes.value_or(0);
    return nodes.has_value();
  }
  // A bare "expert" keeps the default of 0.1 s.
  if (body == "expert") return true;
  if (body.rfind("expert:", 0) != 0) return false;
  const std::optional<double> seconds = ParseDecimal(std::string_view(body).substr(7), 0.001, 1e6);
  spec.seconds = seconds.value_or(0.0);
  return seconds.has_value();
}

// The search's cost to a fixed depth on positions from games of hard against itself: total nodes and time.
// The same positions every run, so a change to the ordering or the table shows in the node count.
int DepthBench(int depth, int positions, std::uint64_t seed, int threads) {
  // ChooseTurn needs this argument, but hard turns add nothing to it.
  Totals totals;
  std::int64_t nodes = 0;
  std::int64_t ms = 0;
  for (int g = 0; g < positions; ++g) {
    Match match(9, 11);
    match.Reset(9, 11);
    match.Begin();
    SeededRandom random(seed * 7919 + static_cast<std::uint64_t>(g));
    for (int t = 0; t < 2; ++t) RandomTurn(match, random);
    // The upper end is excluded, so hard plays 0 to 29 turns after the two random ones. That
    // spreads the positions from early to late in a game.
    const int hardTurns = random.Range(0, 30);
    for (int t = 0; t < hardTurns && match.state() != MatchState::Decided; ++t) {
      const int mover = match.playerToMove();
      for (int d : ChooseTurn(PlayerSpec{}, match, random, totals)) {
        const IntPair o = DirectionOffset(d);
        if (!match.StepBy(o.x, o.y).recorded() || match.state() == MatchState::Decided || match.playerToMove() != mover)
          break;
      }
    }
    // A finished game has no position to search and adds neither nodes nor time.
    if (match.state() == MatchState::Decided) continue;
    ExpertSettings settings;
    // With the clock off, a slow machine reaches the same depth as a fast one.
    settings.timeMs = 0;
    settings.maxDepth = depth;
    settings.threads = threads;
    ExpertBoard board(match.board(), match.ball(), match.playerToMove());
    const auto start = std::chrono::steady_clock::now();
    // No table is handed from one position to the next, unlike in PlayGame, where an expert keeps
    // its own.
    const ExpertResult result = SearchOnThreads(board, settings);
    ms += std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    nodes += result.nodes;
  }
  std::printf("depth %d on %d positions: %lld nodes, %lld ms\n", depth, positions, static_cast<long long>(nodes),
              static_cast<long long>(ms));
  return 0;
}

// Returns the exit code 2, the same one a bad number ends with in NumberOrExit.
int Usage() {
  std::fprintf(
      stderr,
      "usage: ps_expert_arena [--a SPEC] [--b SPEC] [--games N] [--jobs J] [--opening T] [--seed S] [--trace 1]\n"
      "                       [--game G]   (plays only game G of the N, as the output numbers them)\n"
      "       ps_expert_arena [--games N] [--seed S] --depth-bench DEPTH   (nodes to a fixed depth on N positions;\n"
      "         --a expert/T before it searches on T threads)\n"
      "  SPEC: hard, expert:SECONDS, or nodes:N (expert with a node budget and no clock; default --a expert:0.1 --b "
      "hard),\n"
      "        expert specs may end in /T to search on T threads (0: all the machine has), then in -whole (a cut\n"
      "        iteration's best step never counts), then in -flat (a goal in reach at the horizon is not a win),\n"
      "        then in @FILE to add the learned value of the weights FILE\n"
      "  games come in pairs that share a random opening of T turns (default 2) with the starts swapped\n");
  return 2;
}

}  // namespace
}  // namespace ps

int main(int argc, char** argv) {
  using namespace ps;
  PlayerSpec a;
  // The defaults match the usage text: A is expert:0.1 and B is hard.
  a.expert = true;
  PlayerSpec b;
  int games = 200;
  int jobs = 2;
  int openingTurns = 2;
  std::uint64_t seed = 1;
  bool trace = false;
  int onlyGame = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Every option takes a value, so a last argument standing alone is an error.
    if (i + 1 >= argc) return Usage();
    const char* v = argv[++i];
    // A bad number ends the process inside this call, so the branches below need no check of their
    // own.
    const auto number = [&](int min, int max) { return OptionNumber("ps_expert_arena", arg, v, min, max); };
    if (arg == "--a") {
      if (!ParseSpec(v, a)) return Usage();
    } else if (arg == "--b") {
      if (!ParseSpec(v, b)) return Usage();
    } else if (arg == "--depth-bench") {
      // A sink that does nothing drops the log lines; an empty sink would send them to standard
      // error.
      SetLogSink([](std::string_view) {});
      // Runs at once, so --games, --seed and --a take effect only when they come before this
      // option.
      return DepthBench(number(1, 64), games, seed, a.threads);
    } else if (arg == "--game") {
      onlyGame = number(1, 1000000);
    } else if (arg == "--trace") {
      trace = number(0, 1) != 0;
    } else if (arg == "--games") {
      games = number(2, 1000000);
    } else if (arg == "--jobs") {
      jobs = number(1, 1024);
    } else if (arg == "--opening") {
      openingTurns = number(0, 1000);
    } else if (arg == "--seed") {
      seed = OptionNumber<std::uint64_t>("ps_expert_arena", arg, v, 0, UINT64_MAX);
    } else {
      return Usage();
    }
  }
  // Installed before the workers start, because the sink has no lock.
  SetLogSink([](std::string_view) {});
  Totals totals;
  totals.trace = trace;
  // With --game 5 the counter starts at 4 and `games` drops to 5, so the loop plays just index 4.
  // Its seed and starting side are the same as in the full run.
  std::atomic<int> next{onlyGame > 0 ? onlyGame - 1 : 0};
  if (onlyGame > 0) games = std::min(games, onlyGame);
  std::vector<std::thread> workers;
  for (int j = 0; j < jobs; ++j) {
    workers.emplace_back([&] {
      // The atomic increment gives each index to one worker, so no game is played twice.
      for (int g = next++; g < games; g = next++) {
        // Indexes 0 and 1 share pair 0 and so the opening, with A starting the even one. For seed
        // 1, pair 0 opens from 100003 and pair 1 from 100004.
        const int outcome =
            PlayGame(a, b, seed * 100003 + static_cast<std::uint64_t>(g / 2), g % 2 == 0, openingTurns, totals);
        // Must not be held during PlayGame: ChooseTurn locks the same mutex, which cannot be taken
        // twice by one thread.
        std::lock_guard<std::mutex> hold(totals.lock);
        totals.games += 1;
        if (outcome == 1) totals.winsA += 1;
        if (outcome < 0) totals.stepsCap += 1;
        std::fprintf(stderr, "game %d: %s\n", g + 1, outcome == 1 ? "A" : outcome == 0 ? "B" : "capped");
      }
    });
  }
  // After the joins no worker is left, so the totals are read without the lock.
  for (std::thread& t : workers) t.join();
  const double n = totals.games;
  // A capped game counts half: 110 wins and 10 capped out of 200 give 0.575.
  const double score = (totals.winsA + 0.5 * totals.stepsCap) / n;
  // Wilson interval of the win rate at 95%.
  const double z = 1.96;
  // For 0.575 over 200 games the centre is about 0.574 and the half-width 0.068, printed as 50.6%
  // to 64.1%. The centre is drawn towards one half, more strongly the fewer games there are.
  const double centre = (score + z * z / (2 * n)) / (1 + z * z / n);
  const double half = z * std::sqrt(score * (1 - score) / n + z * z / (4 * n * n)) / (1 + z * z / n);
  // The first percentage is the score with its half points, so it can exceed the plain share of
  // games won.
  std::printf("A %s vs B %s: %d games, A won %d (%.1f%%, 95%% interval %.1f%%-%.1f%%), capped %d\n", a.Name().c_str(),
              b.Name().c_str(), totals.games, totals.winsA, 100 * score, 100 * (centre - half), 100 * (centre + half),
              totals.stepsCap);
  // Skipped when both sides are hard, which would divide by zero. With two experts the figures
  // cover both together.
  if (totals.expertTurns > 0) {
    std::printf("expert turns %lld, mean %.0f ms, max %lld ms (%lld ms by the search's clock), %.0f nodes/s\n",
                static_cast<long long>(totals.expertTurns),
                static_cast<double>(totals.expertMs) / static_cast<double>(totals.expertTurns),
                static_cast<long long>(totals.maxTurnMs), static_cast<long long>(totals.maxSearchMs),
                totals.expertMs > 0
                    ? 1000.0 * static_cast<double>(totals.expertNodes) / static_cast<double>(totals.expertMs)
                    : 0.0);
  }
  return 0;
}
