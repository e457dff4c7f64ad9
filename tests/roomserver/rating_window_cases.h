// Waiting hosts' ratings and waits against one joiner rated 1500: both sides of each window's edge.
#pragma once

#include <cstdint>

namespace ps::rooms::testing {

struct RatingWindowCase {
  double host;
  std::int64_t waitedMs;
  bool admitted;
};

inline constexpr double kJoinerRating = 1500.0;

// At once ±150, after 20 s ±400, after 40 s anyone.
inline constexpr RatingWindowCase kRatingWindowCases[] = {
    {1500.0, 0, true},      {1650.0, 0, true},      {1651.0, 0, false},     {1350.0, 0, true},
    {1349.0, 0, false},     {1900.0, 19999, false}, {1650.0, 19999, true},  {1900.0, 20000, true},
    {1901.0, 20000, false}, {1100.0, 20000, true},  {1099.0, 20000, false}, {2600.0, 39999, false},
    {2600.0, 40000, true},  {400.0, 40000, true},
};

}  // namespace ps::rooms::testing
