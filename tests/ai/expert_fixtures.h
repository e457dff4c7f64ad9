// Settings of the expert tests: a fixed node budget and no clock, so every run gives the same answer.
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

}  // namespace ps::testing_support
