// The launch choices given from outside the game (the desktop's options, the page's address), read by one reader so
// both take the same names and values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screens/game_scenes.h"

namespace ps {

// The longest room name and nickname, in characters: as much as the menu's text fields take.
inline constexpr int kMaxLaunchNameLength = 24;
// The longest country name read, in characters.
inline constexpr int kMaxLaunchCountryLength = 64;

// Whether `key` names a launch choice: "mode", "level", "country1", "country2", "room" or "nickname".
bool IsLaunchChoice(std::string_view key);

// Reads `value` as the launch choice `key` into `launch`; what was wrong (`launch` untouched then), empty when read.
// Modes and levels go by their lower-case names; a room name or a nickname is 1 to kMaxLaunchNameLength characters
// of UTF-8 without control characters, a country name 1 to kMaxLaunchCountryLength.
std::string ReadLaunchChoice(std::string_view key, std::string_view value, GameLaunch& launch);

// What is wrong with the launch's countries given the catalogue's `known` names; empty when each is known or unset.
std::string CheckLaunchCountries(const GameLaunch& launch, const std::vector<std::string>& known);

// One key or value of an address query with its percent escapes and '+' decoded; empty when an escape is broken.
std::optional<std::string> DecodeQueryPart(std::string_view part);

struct LaunchQuery {
  GameLaunch launch;
  std::vector<std::string> problems;  // what was wrong, one line each; with any, the menu starts instead
};

// Reads an address query ("?mode=online&room=Club%20A&nickname=Ann"): the launch choices among its keys, every
// other key ignored; a room needs mode=online.
LaunchQuery ReadLaunchQuery(std::string_view query);

}  // namespace ps
