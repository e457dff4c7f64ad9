// The text engine's entry point: options, then the line protocol or a game against the computer.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "apps/engine/engine_options.h"
#include "apps/engine/engine_session.h"
#include "apps/engine/play_loop.h"
#include "backends/files/usable_processors.h"
#include "base/log.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ps::EngineOptionsResult parsed = ps::ParseEngineOptions(args);
  if (!parsed.error.empty()) {
    std::cerr << "paper-soccer-engine: " << parsed.error << '\n';
    return 2;
  }
  ps::EngineOptions options = parsed.options;
  if (options.help) {
    std::cout << ps::EngineUsage();
    return 0;
  }
  // Bots read standard error for real failures; the search's own lines would drown them. Without --quiet the
  // engine shows them: they are what a tool driving it looks at.
  if (options.quiet) {
    ps::SetLogSink([](std::string_view) {});
  } else {
    ps::SetLogLevel(ps::LogLevel::Debug);
  }
  ps::ApplyRandomOptions(options);
  // Without --threads the expert searches on every processor the system grants, as in the game.
  if (options.threads == 0) options.threads = ps::UsableProcessors();
  if (options.playLevel) return ps::RunPlay(std::cin, std::cout, options, *options.playLevel);
  return ps::RunEngine(std::cin, std::cout, options);
}
