// paper-soccer-soak: starts the room server on a free port, optionally a proxy that delays, jitters and cuts
// connections, and pairs of bots that meet in private rooms; then checks that every match decided on both sides
// has the same board and the same winner on both, and prints the counts.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apps/bot/bot_loop.h"
#include "apps/bot/bot_runner.h"
#include "apps/bot/option_number.h"
#include "apps/bot/tcp_proxy.h"
#include "base/log.h"
#include "base/parse_int.h"
#include "net/process/child_server.h"

namespace {

// Goes to standard output for --help, with exit code 0, and to standard error for a bad option or
// a missing --server-bin, with exit code 2, so a script can tell a wrong call from a failed run,
// which gives 1.
constexpr const char* kUsage =
    "Usage: paper-soccer-soak --server-bin PATH [--pairs N] [--matches N] [--level easy|medium|hard]\n"
    "                         [--delay-ms N] [--jitter-ms N] [--cut-every-s N] [--time-scale N] [--seed N]\n"
    "                         [--max-seconds N]\n"
    "Plays --matches matches decided on both sides for every pair of bots (through a proxy when a delay,\n"
    "jitter or cut is asked for) and exits 1 unless each of them has one board and one winner on both sides;\n"
    "when --max-seconds run out first, prints each pair's count and where its two bots stand.\n";

// Counts for one pair, or summed over the pairs. A match is identical only after both sides
// decided it, so agreed <= identical <= the smaller of decidedA and decidedB; leftWins adds up
// both sides.
struct PairCount {
  std::size_t decidedA = 0;  // decided with the opponent present, as each side saw it
  std::size_t decidedB = 0;
  std::size_t identical = 0;  // decided on both sides with the same board
  std::size_t agreed = 0;     // ... and the same winner
  std::size_t leftWins = 0;   // won because the opponent left or dropped out
};

// Matches up the two sides' lists by board, not by position, so a match that only one side has
// recorded so far does not shift the rest. It counts from scratch on each call and keeps nothing
// in between.
PairCount Count(const ps::BotRunner& a, const ps::BotRunner& b) {
  PairCount count;
  // Decided matches of b that have not yet found their partner in a.
  std::vector<const ps::BotMatch*> others;
  for (const ps::BotMatch& m : b.matches()) {
    if (m.opponentPresent) {
      others.push_back(&m);
      ++count.decidedB;
    } else {
      ++count.leftWins;
    }
  }
  for (const ps::BotMatch& m : a.matches()) {
    if (!m.opponentPresent) {
      ++count.leftWins;
      continue;
    }
    ++count.decidedA;
    for (auto it = others.begin(); it != others.end(); ++it) {
      if ((*it)->board != m.board) continue;
      ++count.identical;
      if ((*it)->winner == m.winner) ++count.agreed;
      // One match of b answers for one match of a: when a has the same board twice and b has it
      // once, identical grows by 1. The erase makes the iterator invalid, so the loop must end
      // right after it.
      others.erase(it);
      break;
    }
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  std::string serverBin;
  int pairs = 2;
  int matches = 3;
  ps::GameDifficulty level = ps::GameDifficulty::Easy;
  ps::ProxyParams proxyParams;
  int timeScale = 4;
  int seed = 1;
  double maxSeconds = 600.0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Empty when the option is the last argument; --server-bin then falls through to the
    // bad-option branch.
    const std::string_view value = i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
    // Takes the option's value and steps over it. value was read before ++i, so it still holds the
    // argument that follows arg.
    const auto number = [&](int min, int max) {
      ++i;
      return ps::OptionNumber("paper-soccer-soak", arg, value, min, max);
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--server-bin" && !value.empty()) {
      serverBin = std::string(value);
      ++i;
    } else if (arg == "--pairs") {
      pairs = number(1, 64);
    } else if (arg == "--matches") {
      matches = number(1, 100000);
    } else if (arg == "--level" && ps::BotLevel(value)) {
      // Holds a level here because the branch condition has tested it; "expert" fails that test
      // and ends as a bad option.
      level = *ps::BotLevel(value);
      ++i;
    } else if (arg == "--delay-ms") {
      proxyParams.delayMs = number(0, 10000);
    } else if (arg == "--jitter-ms") {
      proxyParams.jitterMs = number(0, 10000);
    } else if (arg == "--cut-every-s") {
      proxyParams.cutEverySeconds = number(0, 100000);
    } else if (arg == "--time-scale") {
      timeScale = number(1, 100);
    } else if (arg == "--seed") {
      seed = number(0, 1000000);
    } else if (arg == "--max-seconds") {
      maxSeconds = number(1, 1000000);
    } else {
      std::cerr << "paper-soccer-soak: bad option \"" << arg << "\"\n" << kUsage;
      return 2;
    }
  }
  if (serverBin.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  // Writing to a socket whose other end is gone then fails with an error instead of ending the
  // process, which matters in a run that cuts connections on purpose.
  signal(SIGPIPE, SIG_IGN);
  ps::SetLogSink([](std::string_view) {});
  // Port 0 lets the system choose a free port; the one to connect to comes back in started.port.
  const ps::ChildServer started =
      ps::StartChildServer({serverBin, {"--bind", "127.0.0.1", "--port", "0", "--log-level", "error"}});
  const pid_t server = started.pid;
  const int serverPort = started.port;
  // The child may be running although no port came back; it is then killed so that it does not
  // outlive this tool.
  if (server <= 0 || serverPort <= 0) {
    std::cerr << "paper-soccer-soak: the server did not start\n";
    if (server > 0) kill(server, SIGKILL);
    return 1;
  }
  // Stays null when no delay, jitter or cut is asked for; the bots then connect straight to the
  // server and both proxy counts print as 0.
  std::unique_ptr<ps::TcpProxy> proxy;
  int port = serverPort;
  if (proxyParams.delayMs > 0 || proxyParams.jitterMs > 0 || proxyParams.cutEverySeconds > 0.0) {
    // The proxy copies its parameters when it is built, so the port and the seed must be set
    // before that.
    proxyParams.targetPort = serverPort;
    proxyParams.seed = static_cast<std::uint64_t>(seed);
    proxy = std::make_unique<ps::TcpProxy>(proxyParams);
    port = proxy->port();
  }
  const std::string url = "ws://127.0.0.1:" + std::to_string(port);

  // bots owns the runners, and running lists the same ones for RunBots. Pair p sits at 2p and 2p +
  // 1, so pair 3 is bots 6 and 7; the counting below relies on that order.
  std::vector<std::unique_ptr<ps::BotRunner>> bots;
  std::vector<ps::BotRunner*> running;
  for (int p = 0; p < pairs; ++p) {
    for (int side = 0; side < 2; ++side) {
      ps::BotParams params;
      params.serverUrl = url;
      // Both sides of a pair get the same room name and so meet there: with seed 1, pair 0 shares
      // "soak-1-0".
      params.room = "soak-" + std::to_string(seed) + "-" + std::to_string(p);
      params.nickname = "Bot" + std::to_string(p) + (side == 0 ? "a" : "b");
      params.level = level;
      params.matches = 1000000;  // the run decides when to stop
      params.timeScale = static_cast<float>(timeScale);
      // Differs for each bot: with seed 1, the second side of pair 3 gets 1007. 64 pairs add at
      // most 127, so runs with different seeds share no bot seed, and the largest value,
      // 1000000127, still fits an int.
      params.seed = static_cast<std::uint64_t>(seed * 1000 + p * 2 + side);
      bots.push_back(std::make_unique<ps::BotRunner>(params));
      running.push_back(bots.back().get());
    }
  }
  const auto total = [&] {
    PairCount sum;
    for (int p = 0; p < pairs; ++p) {
      const PairCount c = Count(*bots[static_cast<std::size_t>(2 * p)], *bots[static_cast<std::size_t>(2 * p + 1)]);
      sum.decidedA += c.decidedA;
      sum.decidedB += c.decidedB;
      sum.identical += c.identical;
      sum.agreed += c.agreed;
      sum.leftWins += c.leftWins;
    }
    return sum;
  };
  // Asks pair by pair, because a sum would let a quick pair hide a slow one: with 3 matches
  // wanted, counts of 5 and 1 add up to 6, yet the second pair is not done.
  const auto enough = [&] {
    for (int p = 0; p < pairs; ++p) {
      if (Count(*bots[static_cast<std::size_t>(2 * p)], *bots[static_cast<std::size_t>(2 * p + 1)]).identical <
          static_cast<std::size_t>(matches)) {
        return false;
      }
    }
    return true;
  };
  const auto start = std::chrono::steady_clock::now();
  auto lastReport = start;
  // The callback prints progress when more than 30 seconds have passed since the last line, and
  // its result says whether the pairs are done. finished stays false when the time runs out first.
  const bool finished = ps::RunBots(
      running,
      [&] {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastReport > std::chrono::seconds(30)) {
          lastReport = now;
          const PairCount so = total();
          std::fprintf(stderr, "%.0f s: %zu identical boards, %zu agreed winners, %zu won by a leave, %d cuts\n",
                       std::chrono::duration<double>(now - start).count(), so.identical, so.agreed, so.leftWins,
                       proxy ? proxy->cuts() : 0);
        }
        return enough();
      },
      maxSeconds);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Taken while the bots still exist, since the counts are read from their match lists.
  const PairCount sum = total();
  if (!finished) {
    // Which pairs fell short, and where each of their sides stands.
    for (int p = 0; p < pairs; ++p) {
      const ps::BotRunner& a = *bots[static_cast<std::size_t>(2 * p)];
      const ps::BotRunner& b = *bots[static_cast<std::size_t>(2 * p + 1)];
      const PairCount c = Count(a, b);
      std::printf("pair %d: %zu identical boards of %d, %zu agreed, %zu and %zu decided, %zu won by a leave\n", p,
                  c.identical, matches, c.agreed, c.decidedA, c.decidedB, c.leftWins);
      std::printf("  %s\n  %s\n", a.Status().c_str(), b.Status().c_str());
    }
  }
  // Read before the proxy is destroyed a few lines down.
  const int connections = proxy ? proxy->connections() : 0;
  const int cuts = proxy ? proxy->cuts() : 0;
  // Taken down from the outside in: the bots, the proxy they connect to, then the server behind
  // it. The pointers in running dangle from here on.
  bots.clear();
  proxy.reset();
  kill(server, SIGTERM);
  // Waits for the child to end and collects it, so it does not stay behind as a zombie.
  waitpid(server, nullptr, 0);

  std::printf("pairs %d, %.0f s, proxy delay %d ms, jitter %d ms, a cut every %d s on average\n", pairs, seconds,
              proxyParams.delayMs, proxyParams.jitterMs, static_cast<int>(proxyParams.cutEverySeconds));
  std::printf("decided with both players present: %zu on the first sides, %zu on the second sides\n", sum.decidedA,
              sum.decidedB);
  std::printf("decided on both sides with identical boards: %zu; of these with one agreed winner: %zu\n", sum.identical,
              sum.agreed);
  std::printf("won because the opponent left or dropped out: %zu\n", sum.leftWins);
  std::printf("connections through the proxy: %d, cut: %d\n", connections, cuts);
  // One board with two different winners fails the run, however many other matches agree. With 2
  // pairs and 3 matches, at least 6 identical boards are needed.
  const bool ok = finished && sum.agreed == sum.identical && sum.identical >= static_cast<std::size_t>(pairs * matches);
  if (!finished) std::printf("time is up before every pair had %d matches\n", matches);
  return ok ? 0 : 1;
}
