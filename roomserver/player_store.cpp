#include "roomserver/player_store.h"

#include <algorithm>

namespace ps::rooms {

namespace {

Glicko2Rating Idled(const StoredPlayer& player, std::int64_t nowMs, const RatingBookConfig& config) {
  if (player.ratedMs <= 0 || config.periodMs <= 0) return player.rating;
  const std::int64_t idle = std::max<std::int64_t>(0, nowMs - player.ratedMs) / config.periodMs;
  // Past the cap more periods change nothing, so a huge gap is cut short.
  return Glicko2Idle(player.rating, static_cast<int>(std::min<std::int64_t>(idle, 100000)), config.glicko);
}

}  // namespace

RatedMatch RateStoredMatch(const MatchToRate& match, const StoredPlayer& winner, const StoredPlayer& loser,
                           const RatingBookConfig& config) {
  RatedMatch rated{match.id, match.winner, match.loser, match.reason, {}, {}, {}, {}};
  rated.winnerBefore = Idled(winner, match.nowMs, config);
  rated.loserBefore = Idled(loser, match.nowMs, config);
  const Glicko2Pair after = Glicko2RateMatch(rated.winnerBefore, rated.loserBefore, 1.0, config.glicko);
  rated.winnerAfter = after.a;
  rated.loserAfter = after.b;
  return rated;
}

std::optional<StoredPlayer> MemoryPlayerStore::Find(const std::string& id) {
  const auto it = players_.find(id);
  if (it == players_.end()) return std::nullopt;
  return it->second;
}

bool MemoryPlayerStore::Add(const StoredPlayer& player) { return players_.emplace(player.id, player).second; }

std::optional<RatedMatch> MemoryPlayerStore::Rate(const MatchToRate& match, const RatingBookConfig& config) {
  if (match.winner == match.loser || matches_.count(match.id) != 0) return std::nullopt;
  const auto winner = players_.find(match.winner);
  const auto loser = players_.find(match.loser);
  if (winner == players_.end() || loser == players_.end()) return std::nullopt;
  RatedMatch rated = RateStoredMatch(match, winner->second, loser->second, config);
  winner->second.rating = rated.winnerAfter;
  winner->second.ratedMs = match.nowMs;
  loser->second.rating = rated.loserAfter;
  loser->second.ratedMs = match.nowMs;
  matches_.emplace(match.id, rated);
  return rated;
}

}  // namespace ps::rooms
