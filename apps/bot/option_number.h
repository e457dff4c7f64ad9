// Whole-number and level options of the bot tools: a bad number stops the tool with a message and exit code 2.
#pragma once

#include <optional>
#include <string_view>

#include "base/option_number.h"
#include "common/game_type_names.h"

namespace ps {

// One of the three search levels the bots play by name ("easy", "medium", "hard"); empty for anything else.
inline std::optional<GameDifficulty> BotLevel(std::string_view value) {
  const std::optional<GameDifficulty> level = GameDifficultyNamed(value);
  if (level == GameDifficulty::Expert) return std::nullopt;
  return level;
}

}  // namespace ps
