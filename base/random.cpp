/*
 * Draws numbers from a seeded engine or a fixed value, and owns the process-wide source. That
 * source is created on first use; SetGameRandom hands the old one to its caller.
 */
#include "base/random.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ps {

float SeededRandom::Range(float min, float max) {
  // Negated so that a NaN bound also returns early.
  if (!(min < max)) return min;
  // 24 random bits map onto [0, 1] with both ends reachable, as the game's draws require.
  const auto bits = static_cast<std::uint32_t>(engine_() >> 40);
  // The divisor is the largest 24-bit value, 16777215, so the top draw gives exactly 1.
  const float unit = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
  return std::clamp(min + (max - min) * unit, min, max);
}

int SeededRandom::Range(int min, int max) {
  if (max <= min) return min;
  // This distribution includes both ends: Range(0, 8) asks for 0 to 7.
  std::uniform_int_distribution<int> dist(min, max - 1);
  return dist(engine_);
}

float FixedRandom::Range(float min, float max) {
  if (!(min < max)) return min;
  return std::clamp(value_, min, max);
}

int FixedRandom::Range(int min, int /*max*/) { return min; }

namespace {

std::unique_ptr<RandomSource>& Current() {
  static std::unique_ptr<RandomSource> source = std::make_unique<SeededRandom>(std::random_device{}());
  return source;
}

}  // namespace

RandomSource& GameRandom() { return *Current(); }

std::unique_ptr<RandomSource> SetGameRandom(std::unique_ptr<RandomSource> source) {
  if (!source) source = std::make_unique<SeededRandom>(std::random_device{}());
  return std::exchange(Current(), std::move(source));
}

}  // namespace ps
