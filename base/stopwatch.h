// Millisecond stopwatch on an injectable clock, so tests drive time instead of sleeping.
#pragma once

#include <cstdint>

namespace ps {

class MillisecondClock {
 public:
  virtual ~MillisecondClock() = default;
  // Milliseconds since an arbitrary fixed origin; never goes backwards.
  virtual std::int64_t NowMilliseconds() const = 0;
};

// The machine's monotonic clock.
const MillisecondClock& SteadyClock();

// A clock that moves only when told; for tests.
class ManualClock final : public MillisecondClock {
 public:
  std::int64_t NowMilliseconds() const override { return now_; }
  void Advance(std::int64_t ms) { now_ += ms; }

 private:
  std::int64_t now_ = 0;
};

class Stopwatch {
 public:
  // The clock is borrowed and must outlive the stopwatch.
  explicit Stopwatch(const MillisecondClock& clock = SteadyClock()) : clock_(&clock) {}

  void Start();
  void Stop();
  void Reset();    // stops and sets the elapsed time to 0
  void Restart();  // Reset, then Start
  bool IsRunning() const { return running_; }
  std::int64_t ElapsedMilliseconds() const;

 private:
  const MillisecondClock* clock_;
  std::int64_t accumulated_ = 0;
  std::int64_t startedAt_ = 0;
  bool running_ = false;
};

}  // namespace ps
