// Player ratings by the Glicko-2 system: one rating period's update and the deviation's growth while idle.
#pragma once

#include <vector>

namespace ps::rooms {

struct Glicko2Config {
  double tau = 0.5;             // how far the volatility may move in one period
  double epsilon = 0.000001;    // the volatility iteration's tolerance
  double maxDeviation = 350.0;  // an unknown player's deviation; idle growth stops there
};

// A rating on the public scale.
struct Glicko2Rating {
  double rating = 1500.0;
  double deviation = 350.0;
  double volatility = 0.06;
};

// One game of the period: the opponent as rated at its start and this player's score (1 won, 0.5 drawn, 0 lost).
struct Glicko2Game {
  Glicko2Rating opponent;
  double score = 0.0;
};

// The rating after one period with `games`; with no games only the deviation grows.
Glicko2Rating Glicko2Update(const Glicko2Rating& player, const std::vector<Glicko2Game>& games,
                            const Glicko2Config& config = {});
// The rating after `periods` periods without games: the deviation grows, capped at `maxDeviation`.
Glicko2Rating Glicko2Idle(const Glicko2Rating& player, int periods, const Glicko2Config& config = {});

// Both players' ratings after one decided match between them (`scoreA`: 1 A won, 0.5 drawn, 0 B won).
struct Glicko2Pair {
  Glicko2Rating a;
  Glicko2Rating b;
};
Glicko2Pair Glicko2RateMatch(const Glicko2Rating& a, const Glicko2Rating& b, double scoreA,
                             const Glicko2Config& config = {});

}  // namespace ps::rooms
