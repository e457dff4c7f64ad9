// The processor share: control-group quota texts, and how a quota cuts the processors the process may run on.
#include "backends/files/usable_processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <optional>
#include <string_view>

namespace ps {
namespace {

// Checks how control-group quota texts become a number of cores, and how that number and the
// allowed processors combine into a usable count. The first two tests feed fixed values and do not
// depend on the machine; the last asks the real system, so it can only check bounds.
TEST(UsableProcessorsTest, ReadsQuotasOfBothControlGroupFormats) {
  struct Case {
    std::string_view text;
    std::optional<double> cores;
  };
  const Case cpuMax[] = {{"150000 100000\n", 1.5},    {"200000 100000", 2.0},    {"max 100000\n", std::nullopt},
                         {"", std::nullopt},          {"100000", std::nullopt},  {"0 100000", std::nullopt},
                         {"-5 100000", std::nullopt}, {"50000 0", std::nullopt}, {"5x 100000", std::nullopt}};
  for (const Case& c : cpuMax) EXPECT_EQ(QuotaFromCpuMax(c.text), c.cores) << "'" << c.text << "'";
  // The quota and its period come as two texts here: 400000 / 100000 is 4 cores, and -1 means no
  // limit.
  EXPECT_EQ(QuotaFromCfs("400000\n", "100000\n"), 4.0);
  EXPECT_EQ(QuotaFromCfs("-1\n", "100000\n"), std::nullopt);
  EXPECT_EQ(QuotaFromCfs("", ""), std::nullopt);
}

TEST(UsableProcessorsTest, AQuotaCutsTheAllowedProcessorsToTheNearestWholeOne) {
  struct Case {
    int allowed;
    std::optional<double> quota;
    int usable;
  };
  // Halves round up (1.5 gives 2, 1.4 gives 1). The result never falls below 1, even for a quota
  // of 0.25 or for 0 allowed processors.
  const Case cases[] = {{15, std::nullopt, 15}, {15, 2.0, 2}, {15, 1.5, 2},        {15, 1.4, 1},
                        {15, 0.25, 1},          {2, 6.0, 2},  {0, std::nullopt, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(CombineProcessorLimits(c.allowed, c.quota), c.usable) << c.allowed << " allowed";
  }
}

TEST(UsableProcessorsTest, ThisProcessGetsAtLeastOneAndNoMoreThanItMayRunOn) {
  cpu_set_t set;
  CPU_ZERO(&set);
  ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
  const int usable = UsableProcessors();
  EXPECT_GE(usable, 1);
  EXPECT_LE(usable, CPU_COUNT(&set));
}

}  // namespace
}  // namespace ps
