// The launch choices given from outside the game (the desktop's options, the page's address), read by one reader so
// both take the same names and values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screens/game_scenes.h"
#include "services/match_archive.h"

namespace ps {

// The longest room name and nickname, in characters: as much as the menu's text fields take.
inline constexpr int kMaxLaunchNameLength = 24;
// The longest country name read, in characters.
inline constexpr int kMaxLaunchCountryLength = 64;
// The longest match notation read from outside, in characters; a whole match on the game's pitch takes under 900.
inline constexpr int kMaxSharedNotationLength = 4096;

// Whether `key` names a launch choice: "mode", "level", "country1", "country2", "room", "nickname" or "replay".
bool IsLaunchChoice(std::string_view key);

// Reads `value` as the launch choice `key` into `launch`; what was wrong (`launch` untouched then), empty when read.
// Modes and levels go by their lower-case names; a room name or a nickname is 1 to kMaxLaunchNameLength characters
// of UTF-8 without control characters, a country name 1 to kMaxLaunchCountryLength; a replay is a legal match in
// the game's notation.
std::string ReadLaunchChoice(std::string_view key, std::string_view value, GameLaunch& launch);

// What is wrong with the launch's countries given the catalogue's `known` names; empty when each is known or unset.
std::string CheckLaunchCountries(const GameLaunch& launch, const std::vector<std::string>& known);

// What is wrong with `text` as a shared match: too long, a character the notation never uses, or what the
// notation's reader refused (naming the first bad step); empty when it is a legal match.
std::string CheckSharedNotation(std::string_view text);

// A match pasted by the player: its notation (empty when refused) and what was wrong.
struct SharedMatch {
  std::string notation;
  std::string error;  // empty when read
};

// Reads a pasted text: a notation, or a link to the game's page whose query holds replay=...; blanks around it
// are dropped.
SharedMatch ReadSharedMatch(std::string_view text);

// The archive's kind of a match opened from a shared notation.
inline constexpr std::string_view kSharedMatchKind = "shared";
// The record the replay screen shows for the legal notation `notation`: its pitch, starter and result, no players.
ArchivedMatch SharedMatchRecord(std::string_view notation);

// One key or value of an address query with its percent escapes and '+' decoded; empty when an escape is broken.
std::optional<std::string> DecodeQueryPart(std::string_view part);

// `part` percent-escaped for an address query: every byte but letters, digits and "-._~" as %XX.
std::string EncodeQueryPart(std::string_view part);

// The link that opens the replay of `notation` on the page at `pageAddress` (its query and fragment dropped).
std::string ReplayLink(std::string_view pageAddress, std::string_view notation);

struct LaunchQuery {
  GameLaunch launch;
  std::vector<std::string> problems;  // what was wrong, one line each; with any, the menu starts instead
};

// Reads an address query ("?mode=online&room=Club%20A&nickname=Ann"): the launch choices among its keys, every
// other key ignored; a room needs mode=online, and a replay goes with no mode.
LaunchQuery ReadLaunchQuery(std::string_view query);

}  // namespace ps
