// Lasting players and their rated matches: the interface the rooms rate through, a hasher for the players'
// secrets, and a store in memory for tests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "roomserver/rating_book.h"

namespace ps::rooms {

// One player as stored: never the secret itself, only its salted hash.
struct StoredPlayer {
  std::string id;
  std::string secretHash;  // hex
  std::string salt;        // hex
  std::string nick;
  Glicko2Rating rating{};
  std::int64_t ratedMs = 0;  // when its last match was rated; 0: never
};

// A decided match offered for the archive; `id` is unique per match.
struct MatchToRate {
  std::string id;
  std::string winner;
  std::string loser;
  std::string reason;
  std::int64_t nowMs = 0;  // wall clock, milliseconds since 1970
  bool rated = true;       // false: archived with both ratings as they stand
  std::string record;      // the judge's record of the match (JSON text): its steps and their times
};

// An archived match: both players' ratings before and after (the same when it was not rated).
struct RatedMatch {
  std::string id;
  std::string winner;
  std::string loser;
  std::string reason;
  Glicko2Rating winnerBefore, winnerAfter, loserBefore, loserAfter;
  std::int64_t atMs = 0;
  bool rated = true;
  std::string winnerNick, loserNick;  // as they were when the match was decided
  std::string record;
};

// One line of the leaderboard: players with at least one rated match, the highest rating first.
struct RankedPlayer {
  int rank = 0;  // 1 for the best; players of equal rating share a rank
  std::string id;
  std::string nick;
  Glicko2Rating rating{};
};

// Both players' ratings after `match`, their idle periods counted first; unchanged when it is not rated.
RatedMatch RateStoredMatch(const MatchToRate& match, const StoredPlayer& winner, const StoredPlayer& loser,
                           const RatingBookConfig& config);

// A store's answer: the value asked for, or none. `failed` says the store could not be read or written, so the
// same question may be answered later; an unknown player or a refused write is an answer, not a failure.
template <typename T>
struct StoreAnswer : std::optional<T> {
  using std::optional<T>::optional;
  StoreAnswer() = default;
  StoreAnswer(std::optional<T> value) : std::optional<T>(std::move(value)) {}
  // No value, because the store could not be read or written.
  static StoreAnswer Failed() {
    StoreAnswer answer;
    answer.failed = true;
    return answer;
  }
  bool failed = false;
};

class PlayerStore {
 public:
  virtual ~PlayerStore() = default;
  // The player `id`; empty when unknown, failed when the store cannot be read or holds the player incomplete.
  virtual StoreAnswer<StoredPlayer> Find(const std::string& id) = 0;
  // Adds a new player; false when the id is taken or the write failed.
  virtual bool Add(const StoredPlayer& player) = 0;
  // Rates `match` in one step: both players and the match row, or nothing. Empty when the match was rated before
  // or a player is unknown (offered again, it is refused again); failed when the write could not be made.
  virtual StoreAnswer<RatedMatch> Rate(const MatchToRate& match, const RatingBookConfig& config) = 0;
  // Stores `nick` as the player's name; false when unknown or the write failed.
  virtual bool Rename(const std::string& id, const std::string& nick) = 0;
  // The best `count` rated players, best first.
  virtual std::vector<RankedPlayer> Top(int count) = 0;
  // The player's rank among rated players; empty when it has no rated match or is unknown.
  virtual std::optional<int> RankOf(const std::string& id) = 0;
  // The player's last `count` archived matches, newest first, without their records.
  virtual std::vector<RatedMatch> MatchesOf(const std::string& id, int count) = 0;
  // The archived match `id` with its record; empty when unknown.
  virtual std::optional<RatedMatch> FindMatch(const std::string& id) = 0;
};

// Hashes the players' secrets with their salts; compares in constant time.
class SecretHasher {
 public:
  virtual ~SecretHasher() = default;
  // The hash of `secret` with `salt` (hex).
  virtual std::string Hash(std::string_view salt, std::string_view secret) const = 0;
  // True when `secret` hashes with `salt` to `hash`; its time does not depend on where they differ.
  virtual bool Matches(std::string_view salt, std::string_view secret, std::string_view hash) const = 0;
};

// Players and matches in memory, for tests and servers that keep nothing.
class MemoryPlayerStore final : public PlayerStore {
 public:
  StoreAnswer<StoredPlayer> Find(const std::string& id) override;
  bool Add(const StoredPlayer& player) override;
  StoreAnswer<RatedMatch> Rate(const MatchToRate& match, const RatingBookConfig& config) override;
  bool Rename(const std::string& id, const std::string& nick) override;
  std::vector<RankedPlayer> Top(int count) override;
  std::optional<int> RankOf(const std::string& id) override;
  std::vector<RatedMatch> MatchesOf(const std::string& id, int count) override;
  std::optional<RatedMatch> FindMatch(const std::string& id) override;

 private:
  std::map<std::string, StoredPlayer> players_;
  std::map<std::string, std::size_t> matchIndex_;  // position in matches_ by id
  std::vector<RatedMatch> matches_;                // oldest first
};

}  // namespace ps::rooms
