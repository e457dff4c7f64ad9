// Players' ratings kept in memory: each decided match rates both sides, and a player's deviation grows for every
// whole rating period without a match.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "roomserver/glicko2.h"

namespace ps::rooms {

struct RatingBookConfig {
  Glicko2Config glicko{};
  std::int64_t periodMs = 24LL * 60 * 60 * 1000;  // one rating period: a day
  Glicko2Rating newcomer{};                       // the rating of a player never rated
};

class RatingBook {
 public:
  explicit RatingBook(RatingBookConfig config = {}) : config_(config) {}

  // `user`'s rating at `nowMs` (a clock that never goes back), grown for the idle periods since its last match.
  Glicko2Rating RatingOf(const std::string& user, std::int64_t nowMs) const;
  // Rates the match `winner` won against `loser` at `nowMs`.
  void Record(const std::string& winner, const std::string& loser, std::int64_t nowMs);

 private:
  struct Entry {
    Glicko2Rating rating;
    std::int64_t ratedMs = 0;  // when its last match was rated
  };

  RatingBookConfig config_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace ps::rooms
