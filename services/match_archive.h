// The local archive of finished (and abandoned) matches: who played, how it ended, and every step with its time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine_local.h"
#include "platform/settings.h"

namespace ps {

// One step as archived.
struct ArchivedStep {
  int direction = 0;        // 0 (up) to 7, clockwise
  int player = 0;           // the mover, 1 or 2
  std::int64_t millis = 0;  // since the match began
};

// One match as archived.
struct ArchivedMatch {
  std::int64_t id = 0;     // given by the archive when added; 0 before
  std::string finishedAt;  // UTC, "2027-01-03T02:10:00Z"; the archive fills it in when empty
  std::string kind;        // "computer", "two players", "cup" or "online"
  int level = 0;           // the computer's level (1 to 4); 0 without a computer
  std::string player1;     // the role: "you", "computer", "player 1", "player 2"
  std::string player2;
  std::string nickname1;  // online: the name each player went by; empty otherwise, and in older records
  std::string nickname2;
  std::string country1;
  std::string country2;
  int sizeX = 9;
  int sizeY = 11;
  int starter = 1;       // who made the first step
  int winner = 0;        // 0 when the match was left undecided
  std::string how;       // "goal", "own goal", "stuck", "time", "left" or "none"
  std::string notation;  // the match in the game's notation
  std::vector<ArchivedStep> steps;
  std::string serverId;  // online: the room server's id of the match when it came from the server's archive
};

// Where the matches are kept; a backend decides how they persist.
class MatchArchive {
 public:
  virtual ~MatchArchive() = default;
  // Stores `match` whole or not at all; false (with a log line) when it could not.
  virtual bool Add(const ArchivedMatch& match) = 0;
  // The newest `limit` matches, newest first, steps included.
  virtual std::vector<ArchivedMatch> Recent(int limit) const = 0;
  // How many matches are kept.
  virtual int Count() const = 0;
  // Keeps `match`, still being played, where it outlives a game ended without another word: the archive adds it
  // when it opens next. The next Add or KeepUnfinished takes its place. A backend whose game always ends through
  // its scenes (they store the match as they go) needs none.
  virtual void KeepUnfinished(const ArchivedMatch& match) { (void)match; }
  // Forgets the match kept by KeepUnfinished (it was taken back to nothing).
  virtual void DropUnfinished() {}
};

// Raised by a backend when its game may end without another word (a browser's page hidden or closed): whoever
// plays a match keeps it at once with MatchArchive::KeepUnfinished.
struct GameMayEnd {};
inline const EngineEvent<GameMayEnd> onGameMayEnd;

// The current UTC time as an archive writes it ("2027-01-03T02:10:00Z").
std::string ArchiveTimeNow();
// `unixMillis` (milliseconds since 1970) as an archive writes a time.
std::string ArchiveTimeAt(std::int64_t unixMillis);
// Milliseconds since 1970 of a time an archive wrote; empty when `text` is not one.
std::optional<std::int64_t> ArchiveTimeMillis(const std::string& text);

// `match` as a table of named values, for archives that keep each match as one stored table; the steps go in
// one text, "direction,player,millis" per step joined by ";".
SettingsValues ArchivedMatchValues(const ArchivedMatch& match);
// The match of a table ArchivedMatchValues made; false (with `error` telling why) when a value is missing or bad.
// The nicknames and the server's id may be missing (older tables have none).
bool ArchivedMatchFromValues(const SettingsValues& values, ArchivedMatch& match, std::string& error);

}  // namespace ps
