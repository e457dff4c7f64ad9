/*
 * Holds each rated player's last rating with its time; idle growth is worked out on reading and
 * stored only when the next match is recorded.
 */
#include "roomserver/rating_book.h"

#include <algorithm>
#include <limits>

namespace ps::rooms {

Glicko2Rating RatingBook::RatingOf(const std::string& user, std::int64_t nowMs) const {
  const auto it = entries_.find(user);
  if (it == entries_.end()) return config_.newcomer;
  const std::int64_t idle =
      config_.periodMs > 0 ? std::max<std::int64_t>(0, nowMs - it->second.ratedMs) / config_.periodMs : 0;
  // Past the cap more periods change nothing, so a huge gap is cut short.
  const int periods = static_cast<int>(std::min<std::int64_t>(idle, 100000));
  return Glicko2Idle(it->second.rating, periods, config_.glicko);
}

void RatingBook::Record(const std::string& winner, const std::string& loser, std::int64_t nowMs) {
  if (winner == loser) return;
  // Both ratings are read before either entry is written, so each side is rated against the
  // other's rating from before the match.
  const Glicko2Pair rated = Glicko2RateMatch(RatingOf(winner, nowMs), RatingOf(loser, nowMs), 1.0, config_.glicko);
  entries_[winner] = {rated.a, nowMs};
  entries_[loser] = {rated.b, nowMs};
}

}  // namespace ps::rooms
