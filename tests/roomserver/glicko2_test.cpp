// Glicko-2 ratings: the published worked example, idle growth of the deviation, and convergence on known strengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "roomserver/glicko2.h"
#include "roomserver/rating_book.h"

namespace ps::rooms {
namespace {

// Rounds to `places` decimals, as the example prints its figures.
double Printed(double value, int places) {
  const double scale = std::pow(10.0, places);
  return std::round(value * scale) / scale;
}

TEST(Glicko2, PublishedExampleToItsPrintedPrecision) {
  const Glicko2Rating player{1500.0, 200.0, 0.06};
  const std::vector<Glicko2Game> games{
      {{1400.0, 30.0, 0.06}, 1.0},
      {{1550.0, 100.0, 0.06}, 0.0},
      {{1700.0, 300.0, 0.06}, 0.0},
  };
  const Glicko2Rating after = Glicko2Update(player, games, {.tau = 0.5});
  // The example rounds its steps as it goes: its internal figures match when rounded, and its final
  // ones lie within one unit of the last printed place.
  EXPECT_EQ(Printed((after.rating - 1500.0) / 173.7178, 4), -0.2069);
  EXPECT_EQ(Printed(after.deviation / 173.7178, 4), 0.8722);
  EXPECT_NEAR(after.rating, 1464.06, 0.01);
  EXPECT_NEAR(after.deviation, 151.52, 0.01);
  EXPECT_NEAR(after.volatility, 0.05999, 0.00001);
  EXPECT_LT(after.volatility, 0.06);
}

TEST(Glicko2, DeviationGrowsWhileIdleUpToTheCap) {
  const Glicko2Rating player{1500.0, 200.0, 0.06};
  // One idle period: sqrt(phi^2 + sigma^2) = sqrt(1.151292^2 + 0.06^2) = 1.152855 on the internal scale.
  const Glicko2Rating once = Glicko2Idle(player, 1);
  EXPECT_EQ(Printed(once.deviation / 173.7178, 6), 1.152855);
  EXPECT_EQ(Printed(once.deviation, 2), 200.27);
  EXPECT_EQ(once.rating, 1500.0);
  EXPECT_EQ(once.volatility, 0.06);
  EXPECT_EQ(Glicko2Update(player, {}).deviation, once.deviation);  // a period without games is an idle one
  EXPECT_GT(Glicko2Idle(player, 100).deviation, Glicko2Idle(player, 10).deviation);
  EXPECT_EQ(Glicko2Idle(player, 1000000).deviation, 350.0);
  EXPECT_EQ(Glicko2Idle({1500.0, 400.0, 0.06}, 3).deviation, 400.0);  // never shrinks by idling
  EXPECT_EQ(Glicko2Idle(player, 0).deviation, 200.0);
}

TEST(Glicko2, AMatchMovesBothPlayersOppositeWays) {
  const Glicko2Pair after = Glicko2RateMatch({1500.0, 350.0, 0.06}, {1500.0, 350.0, 0.06}, 1.0);
  EXPECT_GT(after.a.rating, 1500.0);
  EXPECT_LT(after.b.rating, 1500.0);
  EXPECT_NEAR(after.a.rating - 1500.0, 1500.0 - after.b.rating, 1e-9);
  EXPECT_LT(after.a.deviation, 350.0);
  const Glicko2Pair drawn = Glicko2RateMatch({1500.0, 350.0, 0.06}, {1500.0, 350.0, 0.06}, 0.5);
  EXPECT_NEAR(drawn.a.rating, 1500.0, 1e-9);
}

TEST(Glicko2, AThousandSeededMatchesOrderPlayersByTheirStrength) {
  const std::vector<double> strength{1100.0, 1300.0, 1500.0, 1700.0, 1900.0, 2100.0};
  // Everyone starts equal, in an order unrelated to strength.
  std::vector<Glicko2Rating> rated(strength.size());
  std::mt19937 random(20270103);  // its raw output is the same with every standard library
  for (int match = 0; match < 1000; ++match) {
    const std::size_t a = random() % strength.size();
    std::size_t b = random() % (strength.size() - 1);
    if (b >= a) ++b;
    const double aWins = 1.0 / (1.0 + std::pow(10.0, (strength[b] - strength[a]) / 400.0));
    const double score = static_cast<double>(random()) / 4294967296.0 < aWins ? 1.0 : 0.0;
    const Glicko2Pair after = Glicko2RateMatch(rated[a], rated[b], score);
    rated[a] = after.a;
    rated[b] = after.b;
  }
  std::vector<std::size_t> order(strength.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](std::size_t x, std::size_t y) { return rated[x].rating < rated[y].rating; });
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  for (const Glicko2Rating& r : rated) EXPECT_LT(r.deviation, 120.0);  // hundreds of games each leave it narrow
}

}  // namespace
}  // namespace ps::rooms

namespace ps::rooms {
namespace {

TEST(RatingBook, AMatchRatesBothAndIdlePeriodsWidenTheDeviation) {
  constexpr std::int64_t kDay = 86400000;  // one rating period
  RatingBook book;
  EXPECT_EQ(book.RatingOf("ann", 0).rating, 1500.0);
  EXPECT_EQ(book.RatingOf("ann", 0).deviation, 350.0);
  book.Record("ann", "bob", 1000);
  const Glicko2Pair expected = Glicko2RateMatch({}, {}, 1.0);
  const Glicko2Rating ann = book.RatingOf("ann", 1000);
  EXPECT_EQ(ann.rating, expected.a.rating);
  EXPECT_EQ(book.RatingOf("bob", 1000).rating, expected.b.rating);
  EXPECT_GT(ann.rating, 1500.0);
  EXPECT_LT(ann.deviation, 350.0);
  // A whole period without a match widens it once; a moment less does not.
  EXPECT_EQ(book.RatingOf("ann", 1000 + kDay - 1).deviation, ann.deviation);
  EXPECT_EQ(book.RatingOf("ann", 1000 + kDay).deviation, Glicko2Idle(ann, 1).deviation);
  EXPECT_EQ(book.RatingOf("ann", 1000 + 30 * kDay).deviation, Glicko2Idle(ann, 30).deviation);
  EXPECT_EQ(book.RatingOf("ann", 1000 + 30 * kDay).rating, ann.rating);
  // The next match starts from the widened deviation.
  const Glicko2Rating bob = book.RatingOf("bob", 1000 + 30 * kDay);
  book.Record("bob", "ann", 1000 + 30 * kDay);
  EXPECT_EQ(book.RatingOf("ann", 1000 + 30 * kDay).rating, Glicko2Update(Glicko2Idle(ann, 30), {{bob, 0.0}}).rating);
}

}  // namespace
}  // namespace ps::rooms
