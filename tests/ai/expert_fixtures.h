// Settings of the expert tests: a fixed node budget and no clock, so every run gives the same answer, or a
// budget on a clock the test drives.
#pragma once

#include <cstdint>

#include "ai/expert_search.h"

namespace ps::testing_support {

inline ExpertSettings NodeBudget(std::int64_t nodes) {
  ExpertSettings settings;
  settings.timeMs = 0;
  settings.maxNodes = nodes;
  settings.tableBits = 16;
  return settings;
}

// A time budget on `clock` (borrowed), which the test drives.
inline ExpertSettings ClockBudget(std::int64_t ms, const MillisecondClock& clock) {
  ExpertSettings settings;
  settings.timeMs = ms;
  settings.clock = &clock;
  settings.tableBits = 16;
  return settings;
}

}  // namespace ps::testing_support
