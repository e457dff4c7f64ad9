// Shared fixtures of the search tests: scripted draws, a clock that moves on every read, fixed positions.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "base/random.h"
#include "base/stopwatch.h"

namespace ps::testing_support {

// Returns the scripted float draws in order (the last one repeats) and counts them.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<float> draws) : draws_(std::move(draws)) {}
  float Range(float, float) override {
    const float value = draws_[std::min(count_, draws_.size() - 1)];
    ++count_;
    return value;
  }
  int Range(int min, int) override { return min; }
  std::size_t count() const { return count_; }

 private:
  std::vector<float> draws_;
  std::size_t count_ = 0;
};

// Every reading moves time on by `step` milliseconds.
class TickingClock final : public MillisecondClock {
 public:
  explicit TickingClock(std::int64_t step) : step_(step) {}
  std::int64_t NowMilliseconds() const override { return now_ += step_; }

 private:
  std::int64_t step_;
  mutable std::int64_t now_ = 0;
};

// 9 by 11, player 2 to move on (7,4): every line of the Easy search bounces twice, so it finds nothing.
inline const std::vector<int> kEasyDeadEnd = {3, 6, 7, 7, 1, 4, 3, 2, 5, 4, 4, 7, 7, 4, 4, 1, 1, 3, 3, 6,
                                              3, 2, 7, 2, 7, 0, 1, 0, 2, 5, 6, 5, 3, 2, 1, 6, 4, 5, 0, 1,
                                              3, 5, 4, 1, 7, 7, 7, 7, 7, 2, 3, 0, 6, 4, 2, 4, 2, 0, 3, 4};

}  // namespace ps::testing_support
