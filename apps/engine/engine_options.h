// Command-line options of the text engine, parsed without touching any global state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/game_types.h"

namespace ps {

// Smallest and largest pitch side, in points, that the engine accepts.
inline constexpr int kMinPitchSide = 3;
inline constexpr int kMaxPitchSide = 99;

struct EngineOptions {
  int width = 9;
  int height = 11;
  std::optional<std::uint64_t> seed;        // --seed: a seeded game random source
  std::optional<float> draw;                // --draw: every uniform draw returns this value
  std::optional<GameDifficulty> playLevel;  // --play: a person plays against the computer
  bool help = false;                        // --help: print the usage and exit
  bool quiet = false;                       // --quiet: the log lines of the game logic are dropped
  double thinkSeconds = 1.0;                // --think: the expert level's time per turn
  int threads = 0;                          // --threads: the expert's search threads; 0: not given
};

struct EngineOptionsResult {
  EngineOptions options;
  std::string error;  // empty when the arguments were valid
};

// Parses the arguments after the program name; on a bad argument `error` says what was wrong.
EngineOptionsResult ParseEngineOptions(const std::vector<std::string>& args);

// The usage text printed by --help, several lines ending in a newline.
std::string EngineUsage();

// Parses a pitch side "3".."99"; empty when the text is anything else.
std::optional<int> ParsePitchSide(const std::string& text);

// Parses "easy", "medium", "hard" or "expert"; empty otherwise.
std::optional<GameDifficulty> ParseDifficulty(const std::string& text);

// Installs the game random source the options ask for; without --seed or --draw nothing changes.
void ApplyRandomOptions(const EngineOptions& options);

}  // namespace ps
