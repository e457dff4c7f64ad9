// Whole-number and level options of the bot tools: a bad number stops the tool with a message and exit code 2.
#pragma once

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>

#include "common/game_type_names.h"
#include "platform/parse_int.h"

namespace ps {

// The number `value` holds for option `arg` of `tool`, from `min` to `max`; otherwise says so and exits with 2.
inline int OptionNumber(std::string_view tool, std::string_view arg, std::string_view value, int min, int max) {
  const auto n = ParseInteger(value, min, max);
  if (!n) {
    std::cerr << tool << ": " << arg << " needs a whole number from " << min << " to " << max << '\n';
    std::exit(2);
  }
  return *n;
}

// One of the three search levels the bots play by name ("easy", "medium", "hard"); empty for anything else.
inline std::optional<GameDifficulty> BotLevel(std::string_view value) {
  const std::optional<GameDifficulty> level = GameDifficultyNamed(value);
  if (level == GameDifficulty::Expert) return std::nullopt;
  return level;
}

}  // namespace ps
