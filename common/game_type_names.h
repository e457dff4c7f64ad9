// The names players type for the modes and levels (command lines, the page's address), in one table each.
#pragma once

#include <optional>
#include <string_view>

#include "common/game_types.h"

namespace ps {

struct GameTypeName {
  GameType type;
  std::string_view name;
};

struct GameDifficultyName {
  GameDifficulty level;
  std::string_view name;
};

// The championship is reached through the menu only: it has no name here.
inline constexpr GameTypeName kGameTypeNames[] = {
    {GameType::SinglePlayer, "single"}, {GameType::Hotseat, "hotseat"}, {GameType::Online, "online"}};

inline constexpr GameDifficultyName kGameDifficultyNames[] = {{GameDifficulty::Easy, "easy"},
                                                              {GameDifficulty::Medium, "medium"},
                                                              {GameDifficulty::Hard, "hard"},
                                                              {GameDifficulty::Expert, "expert"}};

// The mode called `name` exactly (lower case); empty for any other text.
inline std::optional<GameType> GameTypeNamed(std::string_view name) {
  for (const GameTypeName& entry : kGameTypeNames) {
    if (entry.name == name) return entry.type;
  }
  return std::nullopt;
}

// The level called `name` exactly (lower case); empty for any other text.
inline std::optional<GameDifficulty> GameDifficultyNamed(std::string_view name) {
  for (const GameDifficultyName& entry : kGameDifficultyNames) {
    if (entry.name == name) return entry.level;
  }
  return std::nullopt;
}

}  // namespace ps
