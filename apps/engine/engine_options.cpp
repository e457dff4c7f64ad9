/*
 * Turns the command-line words into an options record in one left-to-right pass, and holds the
 * usage text and the step that applies the random options. Parsing only fills the result, so a bad
 * argument can be reported before anything global has changed. The first bad argument ends the
 * pass with its message in the error field, and callers must look at that field before they use
 * the options. The pitch side and level parsers are also what the session's commands use, so both
 * places accept the same values. Installing the random source is a separate, later call.
 */
#include "apps/engine/engine_options.h"

#include <memory>
#include <system_error>

#include "ai/expert_worker.h"
#include "base/escaped_text.h"
#include "base/parse_int.h"
#include "base/random.h"
#include "common/game_type_names.h"

namespace ps {

namespace {

template <typename Int>
std::optional<Int> ParseWhole(const std::string& text) {
  return ParseInteger<Int>(text);
}

}  // namespace

// Text that is no number and a number out of range give the same empty result: "abc", "2" and
// "100" are all refused, "3" and "99" pass.
std::optional<int> ParsePitchSide(const std::string& text) {
  const std::optional<int> side = ParseWhole<int>(text);
  if (!side || *side < kMinPitchSide || *side > kMaxPitchSide) return std::nullopt;
  return side;
}

std::optional<GameDifficulty> ParseDifficulty(const std::string& text) { return GameDifficultyNamed(text); }

EngineOptionsResult ParseEngineOptions(const std::vector<std::string>& args) {
  EngineOptionsResult result;
  EngineOptions& options = result.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Only a word starting with "--" is split, at its first '='. "--width=9" becomes name
    // "--width" and value "9"; "--width=" has an empty value, which still counts as given, so the
    // next word is not taken for it.
    if (const std::size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (name == "--help") {
      if (value) return {options, "--help takes no value"};
      options.help = true;
      continue;
    }
    if (name == "--quiet") {
      if (value) return {options, "--quiet takes no value"};
      options.quiet = true;
      continue;
    }
    const bool known = name == "--width" || name == "--height" || name == "--seed" || name == "--draw" ||
                       name == "--play" || name == "--think" || name == "--threads";
    // Tested before the value is fetched, so an unknown last option is reported as unknown and not
    // as lacking a value.
    if (!known) return {options, "unknown option '" + EscapeUnprintable(args[i]) + "' (try --help)"};
    if (!value) {
      if (i + 1 >= args.size()) return {options, name + " needs a value"};
      // Takes the next word whatever it looks like and skips it in the loop: in "--seed --draw"
      // the seed's value is "--draw", which then fails to parse.
      value = args[++i];
    }
    if (name == "--width" || name == "--height") {
      const std::optional<int> side = ParsePitchSide(*value);
      if (!side)
        return {options, name + " must be a whole number from 3 to 99, not '" + EscapeUnprintable(*value) + "'"};
      (name == "--width" ? options.width : options.height) = *side;
    } else if (name == "--seed") {
      const auto seed = ParseWhole<std::uint64_t>(*value);
      if (!seed) return {options, "--seed must be a whole number from 0 up, not '" + EscapeUnprintable(*value) + "'"};
      options.seed = *seed;
    } else if (name == "--draw") {
      const std::optional<double> draw = ParseDecimal(*value, 0.0, 1.0);
      if (!draw) return {options, "--draw must be a number from 0 to 1, not '" + EscapeUnprintable(*value) + "'"};
      options.draw = static_cast<float>(*draw);
    } else if (name == "--think") {
      const std::optional<double> seconds = ParseDecimal(*value, 0.01, 600.0);
      if (!seconds) {
        return {options,
                "--think must be a number of seconds from 0.01 to 600, not '" + EscapeUnprintable(*value) + "'"};
      }
      options.thinkSeconds = *seconds;
    } else if (name == "--threads") {
      // The range starts at 1, so a thread count of 0 can only mean that the option was not given.
      const std::optional<int> threads = ParseInteger<int>(*value, 1, kMaxExpertThreads);
      if (!threads)
        return {options, "--threads must be a whole number from 1 to 8, not '" + EscapeUnprintable(*value) + "'"};
      options.threads = *threads;
    } else {
      const std::optional<GameDifficulty> level = ParseDifficulty(*value);
      if (!level)
        return {options, "--play must be easy, medium, hard or expert, not '" + EscapeUnprintable(*value) + "'"};
      options.playLevel = *level;
    }
  }
  // Checked after the loop so that the order of the two options does not matter.
  if (options.seed && options.draw) return {options, "--seed and --draw cannot be used together"};
  return result;
}

std::string EngineUsage() {
  return "usage: paper-soccer-engine [options]\n"
         "Plays paper soccer through a line protocol on standard input and output\n"
         "(type 'help' for the commands), or against a person with --play.\n"
         "  --width W     pitch width in points, 3 to 99 (default 9)\n"
         "  --height H    pitch height in points, 3 to 99 (default 11)\n"
         "  --seed N      seed of the game's random source\n"
         "  --draw U      every random draw returns U (0 to 1)\n"
         "  --play LEVEL  play against the computer: easy, medium, hard or expert\n"
         "  --think S     seconds the expert level thinks per turn (default 1)\n"
         "  --threads N   threads the expert level searches on, 1 to 8 (default: one per processor, at most 8)\n"
         "  --quiet       no log lines of the game logic (the computer's search) on standard error\n"
         "  --help        print this text\n";
}

void ApplyRandomOptions(const EngineOptions& options) {
  if (options.seed) SetGameRandom(std::make_unique<SeededRandom>(*options.seed));
  if (options.draw) SetGameRandom(std::make_unique<FixedRandom>(*options.draw));
}

}  // namespace ps
