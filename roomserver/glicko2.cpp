/*
 * Computes a player's new rating, deviation and volatility from one period's games, and widens the
 * deviation of one who did not play. Ratings and deviations are converted to an internal scale
 * centred on zero and back; volatility stays on that scale throughout. The update sums up the
 * games, then finds the volatility, the deviation and the rating in that order, since each needs
 * the one before.
 */
#include "roomserver/glicko2.h"

#include <algorithm>
#include <cmath>

namespace ps::rooms {

namespace {

constexpr double kScale = 173.7178;  // public rating points per unit of the internal scale
constexpr double kCentre = 1500.0;
constexpr double kPi = 3.14159265358979323846;

// Weighs a game by how well the opponent's rating is known: 1 at a deviation of 0, about 0.669 at
// 350.
double G(double phi) { return 1.0 / std::sqrt(1.0 + 3.0 * phi * phi / (kPi * kPi)); }

double Expected(double mu, double muOpponent, double phiOpponent) {
  return 1.0 / (1.0 + std::exp(-G(phiOpponent) * (mu - muOpponent)));
}

// The new volatility: the root of f by the Illinois variant of regula falsi.
double NewVolatility(double phi, double sigma, double v, double delta, const Glicko2Config& config) {
  const double a = std::log(sigma * sigma);
  const double tau2 = config.tau * config.tau;
  auto f = [&](double x) {
    const double ex = std::exp(x);
    const double d = phi * phi + v + ex;
    return ex * (delta * delta - phi * phi - v - ex) / (2.0 * d * d) - (x - a) / tau2;
  };
  double lo = a;
  double hi = 0.0;
  if (delta * delta > phi * phi + v) {
    hi = std::log(delta * delta - phi * phi - v);
  } else {
    // Here f(a) is negative, so `hi` walks down from a until f no longer is. At tau 0.5 one step
    // is enough: it adds 2, while the first term stays above -0.5.
    int k = 1;
    while (f(a - k * config.tau) < 0.0 && k < 1000) ++k;
    hi = a - k * config.tau;
  }
  double fLo = f(lo);
  double fHi = f(hi);
  // A bound on the steps keeps a degenerate input from spinning; the root is found in a few dozen.
  for (int step = 0; step < 200 && std::abs(hi - lo) > config.epsilon; ++step) {
    const double c = lo + (lo - hi) * fLo / (fHi - fLo);
    const double fC = f(c);
    if (fC * fHi <= 0.0) {
      lo = hi;
      fLo = fHi;
    } else {
      // Halving the kept end's value stops the same `lo` from being held step after step.
      fLo /= 2.0;
    }
    hi = c;
    fHi = fC;
  }
  // x is the logarithm of the squared volatility, hence the half.
  return std::exp(lo / 2.0);
}

}  // namespace

Glicko2Rating Glicko2Update(const Glicko2Rating& player, const std::vector<Glicko2Game>& games,
                            const Glicko2Config& config) {
  // Without games vInverse would be 0 and v infinite.
  if (games.empty()) return Glicko2Idle(player, 1, config);
  const double mu = (player.rating - kCentre) / kScale;
  const double phi = player.deviation / kScale;
  double vInverse = 0.0;
  double improvement = 0.0;
  for (const Glicko2Game& game : games) {
    const double muJ = (game.opponent.rating - kCentre) / kScale;
    const double phiJ = game.opponent.deviation / kScale;
    const double g = G(phiJ);
    const double e = Expected(mu, muJ, phiJ);
    vInverse += g * g * e * (1.0 - e);
    improvement += g * (game.score - e);
  }
  const double v = 1.0 / vInverse;
  const double delta = v * improvement;
  const double sigma = NewVolatility(phi, player.volatility, v, delta, config);
  const double phiStar = std::sqrt(phi * phi + sigma * sigma);
  const double phiNew = 1.0 / std::sqrt(1.0 / (phiStar * phiStar) + 1.0 / v);
  // For two players at the defaults, a win gives e 0.5 and v about 8.94, so the winner ends near
  // 1662 with deviation 290.
  const double muNew = mu + phiNew * phiNew * improvement;
  return {kCentre + kScale * muNew, kScale * phiNew, sigma};
}

Glicko2Rating Glicko2Idle(const Glicko2Rating& player, int periods, const Glicko2Config& config) {
  Glicko2Rating out = player;
  double phi = player.deviation / kScale;
  const double cap = config.maxDeviation / kScale;
  for (int i = 0; i < periods && phi < cap; ++i) phi = std::sqrt(phi * phi + player.volatility * player.volatility);
  // The max keeps a deviation already above the cap from being lowered.
  out.deviation = std::max(player.deviation, std::min(phi, cap) * kScale);
  return out;
}

Glicko2Pair Glicko2RateMatch(const Glicko2Rating& a, const Glicko2Rating& b, double scoreA,
                             const Glicko2Config& config) {
  // Both updates read the ratings passed in, so neither sees the other's result.
  return {Glicko2Update(a, {{b, scoreA}}, config), Glicko2Update(b, {{a, 1.0 - scoreA}}, config)};
}

}  // namespace ps::rooms
