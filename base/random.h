// The game's uniform random sources: each engine has its own (`Engine::random()`); code outside any engine shares
// the process's one.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

namespace ps {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A float drawn uniformly from [min, max], both ends included.
  virtual float Range(float min, float max) = 0;
  // An integer drawn uniformly from [min, max); min when the range is empty.
  virtual int Range(int min, int max) = 0;
};

// Mersenne twister with a fixed seed: the same seed gives the same draws on every machine.
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(std::uint64_t seed) : engine_(seed) {}
  float Range(float min, float max) override;
  int Range(int min, int max) override;

 private:
  std::mt19937_64 engine_;
};

// Every float draw returns `value` (clamped into the asked range); integer draws return min.
class FixedRandom final : public RandomSource {
 public:
  explicit FixedRandom(float value) : value_(value) {}
  float Range(float min, float max) override;
  int Range(int min, int max) override;

 private:
  float value_;
};

// The process's random source, for code outside any engine (tools, searches without a seat). Valid until replaced.
RandomSource& GameRandom();

// Replaces the process's random source and returns the previous one; a null source installs a freshly seeded one.
std::unique_ptr<RandomSource> SetGameRandom(std::unique_ptr<RandomSource> source);

}  // namespace ps
