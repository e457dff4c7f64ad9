/*
 * Rates decided matches and keeps players and matches in memory. RateStoredMatch works out the
 * outcome without touching a store; MemoryPlayerStore::Rate checks the match, calls it and writes
 * the result. Matches are only appended, so the positions held in matchIndex_ stay valid. Idle
 * growth enters through RateStoredMatch alone, while lookups and rankings use the ratings as
 * stored.
 */
#include "roomserver/player_store.h"

#include <algorithm>

namespace ps::rooms {

namespace {

Glicko2Rating Idled(const StoredPlayer& player, std::int64_t nowMs, const RatingBookConfig& config) {
  // A player never rated has no start to count from, and a period of 0 would divide by zero.
  if (player.ratedMs <= 0 || config.periodMs <= 0) return player.rating;
  // Only whole periods count: with a period of 24 hours, a gap of 47 hours is 1. A clock behind
  // ratedMs counts as 0.
  const std::int64_t idle = std::max<std::int64_t>(0, nowMs - player.ratedMs) / config.periodMs;
  // Past the cap more periods change nothing, so a huge gap is cut short.
  return Glicko2Idle(player.rating, static_cast<int>(std::min<std::int64_t>(idle, 100000)), config.glicko);
}

}  // namespace

RatedMatch RateStoredMatch(const MatchToRate& match, const StoredPlayer& winner, const StoredPlayer& loser,
                           const RatingBookConfig& config) {
  RatedMatch rated;
  rated.id = match.id;
  rated.winner = match.winner;
  rated.loser = match.loser;
  rated.reason = match.reason;
  rated.atMs = match.nowMs;
  rated.rated = match.rated;
  rated.winnerNick = winner.nick;
  rated.loserNick = loser.nick;
  rated.record = match.record;
  rated.winnerBefore = Idled(winner, match.nowMs, config);
  rated.loserBefore = Idled(loser, match.nowMs, config);
  // An unrated match returns with these, so before and after are equal, idle growth included in
  // both.
  rated.winnerAfter = rated.winnerBefore;
  rated.loserAfter = rated.loserBefore;
  if (!match.rated) return rated;
  const Glicko2Pair after = Glicko2RateMatch(rated.winnerBefore, rated.loserBefore, 1.0, config.glicko);
  rated.winnerAfter = after.a;
  rated.loserAfter = after.b;
  return rated;
}

StoreAnswer<StoredPlayer> MemoryPlayerStore::Find(const std::string& id) {
  const auto it = players_.find(id);
  if (it == players_.end()) return std::nullopt;
  return it->second;
}

bool MemoryPlayerStore::Add(const StoredPlayer& player) { return players_.emplace(player.id, player).second; }

StoreAnswer<RatedMatch> MemoryPlayerStore::Rate(const MatchToRate& match, const RatingBookConfig& config) {
  // A repeated id would move both ratings twice, and a player against itself would have the
  // winner's rating overwritten by the loser's.
  if (match.winner == match.loser || matchIndex_.count(match.id) != 0) return std::nullopt;
  const auto winner = players_.find(match.winner);
  const auto loser = players_.find(match.loser);
  if (winner == players_.end() || loser == players_.end()) return std::nullopt;
  RatedMatch rated = RateStoredMatch(match, winner->second, loser->second, config);
  // An unrated match leaves ratedMs alone too, so idle time still counts from the last rated
  // match.
  if (match.rated) {
    winner->second.rating = rated.winnerAfter;
    winner->second.ratedMs = match.nowMs;
    loser->second.rating = rated.loserAfter;
    loser->second.ratedMs = match.nowMs;
  }
  // The size before push_back is the position the match is about to get, so the index is written
  // first.
  matchIndex_.emplace(match.id, matches_.size());
  matches_.push_back(rated);
  return rated;
}

bool MemoryPlayerStore::Rename(const std::string& id, const std::string& nick) {
  const auto it = players_.find(id);
  if (it == players_.end()) return false;
  it->second.nick = nick;
  return true;
}

std::vector<RankedPlayer> MemoryPlayerStore::Top(int count) {
  std::vector<const StoredPlayer*> rated;
  for (const auto& [id, player] : players_)
    if (player.ratedMs > 0) rated.push_back(&player);
  // players_ is ordered by id and the sort is stable, so equal ratings are listed by id.
  std::stable_sort(rated.begin(), rated.end(),
                   [](const StoredPlayer* a, const StoredPlayer* b) { return a->rating.rating > b->rating.rating; });
  std::vector<RankedPlayer> top;
  for (std::size_t i = 0; i < rated.size() && static_cast<int>(i) < count; ++i) {
    // Ratings 1700, 1650, 1650, 1600 get ranks 1, 2, 2, 4.
    const int rank =
        i > 0 && rated[i]->rating.rating == rated[i - 1]->rating.rating ? top.back().rank : static_cast<int>(i) + 1;
    top.push_back({rank, rated[i]->id, rated[i]->nick, rated[i]->rating});
  }
  return top;
}

std::optional<int> MemoryPlayerStore::RankOf(const std::string& id) {
  const auto it = players_.find(id);
  if (it == players_.end() || it->second.ratedMs <= 0) return std::nullopt;
  // Counting only strictly higher ratings gives the same shared ranks as Top: behind a single
  // 1700, both players at 1650 get 2.
  int better = 0;
  for (const auto& [other, player] : players_)
    if (player.ratedMs > 0 && player.rating.rating > it->second.rating.rating) ++better;
  return better + 1;
}

std::vector<RatedMatch> MemoryPlayerStore::MatchesOf(const std::string& id, int count) {
  std::vector<RatedMatch> last;
  for (auto it = matches_.rbegin(); it != matches_.rend() && static_cast<int>(last.size()) < count; ++it) {
    if (it->winner != id && it->loser != id) continue;
    last.push_back(*it);
    // Only the copy loses its record; the archived match keeps it for FindMatch.
    last.back().record.clear();
  }
  return last;
}

std::optional<RatedMatch> MemoryPlayerStore::FindMatch(const std::string& id) {
  const auto it = matchIndex_.find(id);
  if (it == matchIndex_.end()) return std::nullopt;
  return matches_[it->second];
}

}  // namespace ps::rooms
