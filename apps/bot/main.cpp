// paper-soccer-bot: a headless online player for tests, load and anyone without a friend at hand.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "apps/bot/bot_loop.h"
#include "apps/bot/bot_runner.h"
#include "apps/bot/option_number.h"
#include "base/log.h"
#include "base/parse_int.h"
#include "net/native/net_rooms.h"

namespace {

constexpr const char* kUsage =
    "Usage: paper-soccer-bot [--server URL] [--room NAME] [--level easy|medium|hard] [--matches N]\n"
    "                        [--nickname NAME] [--time-scale N] [--seed N] [--max-seconds N] [--verbose]\n"
    "Joins a random room (or the private room NAME) and plays N matches with the computer choosing the steps;\n"
    "prints one line per decided match. --server defaults to $PS_ROOM_SERVER, else ws://127.0.0.1:7777.\n";

}  // namespace

// Reads the options, builds one bot and runs it while printing what it records. Returns 0 when all
// the matches were played or help was asked for, 1 when time ran out and 2 for a bad option.
int main(int argc, char** argv) {
  ps::BotParams params;
  params.nickname = "Bot";
  std::string server;
  double maxSeconds = 24.0 * 3600.0;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Only a look ahead: the branch that uses the value moves i past it. At the end of the line it
    // is empty, so an option such as --room with nothing after it falls through to the bad-option
    // branch.
    const std::string_view value = i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
    // Moves i past the value itself, so the numeric branches must not. The value was read before
    // that and is not affected.
    const auto number = [&](int min, int max) {
      ++i;
      return ps::OptionNumber("paper-soccer-bot", arg, value, min, max);
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (arg == "--verbose") {
      verbose = true;
    } else if (arg == "--server" && !value.empty()) {
      server = std::string(value);
      ++i;
    } else if (arg == "--room" && !value.empty()) {
      params.room = std::string(value);
      ++i;
    } else if (arg == "--nickname" && !value.empty()) {
      params.nickname = std::string(value);
      // An unknown level name fails this condition and ends up as a bad option.
      ++i;
    } else if (arg == "--level" && ps::BotLevel(value)) {
      params.level = *ps::BotLevel(value);
      ++i;
    } else if (arg == "--matches") {
      params.matches = number(1, 1000000);
    } else if (arg == "--time-scale") {
      params.timeScale = static_cast<float>(number(1, 100));
    } else if (arg == "--seed") {
      params.seed = static_cast<std::uint64_t>(number(0, 2147483647));
    } else if (arg == "--max-seconds") {
      maxSeconds = number(1, 2147483647);
    } else {
      std::cerr << "paper-soccer-bot: bad option \"" << arg << "\"\n" << kUsage;
      return 2;
    }
  }
  // Resolved after the loop, so that `server` is still empty here if no --server was given.
  params.serverUrl = ps::ResolveRoomServerUrl(server);
  if (verbose) {
    ps::SetLogLevel(ps::LogLevel::Debug);
  } else {
    // Without --verbose, log lines go to a sink that drops them.
    ps::SetLogSink([](std::string_view) {});
  }
  ps::BotRunner bot(params);
  // These counters are the index of the first entry not yet printed. The bot only appends to its
  // lists, so report can run any number of times and print each entry once.
  std::size_t reported = 0;
  std::size_t ratingsReported = 0;
  const auto report = [&] {
    for (; ratingsReported < bot.ratings().size(); ++ratingsReported) {
      const auto [before, after] = bot.ratings()[ratingsReported];
      std::printf("rating %.1f -> %.1f\n", before, after);
      // Flushed line by line, so a reader on a pipe sees each result as it happens.
      std::fflush(stdout);
    }
    for (; reported < bot.matches().size(); ++reported) {
      const ps::BotMatch& m = bot.matches()[reported];
      // BoardText ends each step with a semicolon, so a board of "4,5>5,6:1;5,6>5,7:2;" counts 2
      // steps.
      const auto steps = static_cast<std::size_t>(std::count(m.board.begin(), m.board.end(), ';'));
      std::printf("match %zu: %s (player %d, winner %d%s, %zu steps)\n", reported + 1,
                  m.winner == m.me ? "won" : "lost", m.me, m.winner, m.opponentPresent ? "" : ", opponent left", steps);
      std::fflush(stdout);
    }
  };
  const bool finished = ps::RunBots(
      {&bot},
      [&] {
        // Reporting inside the condition prints results during the run instead of all at the end.
        report();
        return bot.Done();
      },
      maxSeconds);
  // Prints whatever was recorded after the condition was last checked, for instance when time ran
  // out.
  report();
  if (!finished) {
    std::cerr << "paper-soccer-bot: time is up after " << bot.matches().size() << " matches\n";
    return 1;
  }
  return 0;
}
