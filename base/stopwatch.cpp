/*
 * Keeps finished runs in `accumulated_` and adds the time since `startedAt_` while running. Start
 * and Stop do nothing when already in the state asked for, so a repeated call neither loses nor
 * doubles time.
 */
#include "base/stopwatch.h"

#include <chrono>

namespace ps {
namespace {

class SystemSteadyClock final : public MillisecondClock {
 public:
  std::int64_t NowMilliseconds() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};

}  // namespace

const MillisecondClock& SteadyClock() {
  static const SystemSteadyClock clock;
  return clock;
}

void Stopwatch::Start() {
  if (running_) return;
  startedAt_ = clock_->NowMilliseconds();
  running_ = true;
}

void Stopwatch::Stop() {
  if (!running_) return;
  accumulated_ += clock_->NowMilliseconds() - startedAt_;
  running_ = false;
}

void Stopwatch::Reset() {
  accumulated_ = 0;
  // Restart relies on this: Start returns early while `running_` is true.
  running_ = false;
}

void Stopwatch::Restart() {
  Reset();
  Start();
}

std::int64_t Stopwatch::ElapsedMilliseconds() const {
  return accumulated_ + (running_ ? clock_->NowMilliseconds() - startedAt_ : 0);
}

}  // namespace ps
