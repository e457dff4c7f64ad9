// The statistics record: its exact JSON form, the championship mapping, old and damaged stored values.
#include "stats/stats_manager.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/headless/headless_engine.h"
#include "platform/log.h"

namespace ps {
namespace {

constexpr const char* kFreshRecord =
    R"({"sp_easy_wins":0,"sp_easy_loss":0,"sp_medium_wins":0,"sp_medium_loss":0,"sp_hard_wins":0,)"
    R"("sp_hard_loss":0,"sp_total_wins":0,"sp_total_loss":0,"mp_wins":0,"mp_loss":0,"ch_wins":0,"ch_loss":0,)"
    R"("total_wins":0,"total_loss":0})";

// An engine whose stored settings hold `stored` under "PlayerStats" (nothing when null) and a started
// statistics component.
class StatsManagerTest : public testing::Test {
 protected:
  StatsManager& Start(const char* stored) {
    if (stored != nullptr) engine.memorySettings().SetString(kPlayerStatsKey, stored);
    StatsManager& stats = engine.CreateObject("GameManager").AddComponent<StatsManager>();
    engine.Step();  // Start loads
    return stats;
  }
  std::string Stored() { return engine.memorySettings().GetString(kPlayerStatsKey); }

  HeadlessEngine engine;
};

TEST(StatsRecord, WritesTheCompactFormInFieldOrder) {
  PlayerStatsSaved record;
  record.sp_easy_wins = 3;
  record.sp_easy_loss = 1;
  record.sp_total_wins = 3;
  record.sp_total_loss = 1;
  record.total_wins = 5;
  record.total_loss = 2;
  EXPECT_EQ(PlayerStatsToJson(record),
            R"({"sp_easy_wins":3,"sp_easy_loss":1,"sp_medium_wins":0,"sp_medium_loss":0,"sp_hard_wins":0,)"
            R"("sp_hard_loss":0,"sp_total_wins":3,"sp_total_loss":1,"mp_wins":0,"mp_loss":0,"ch_wins":0,)"
            R"("ch_loss":0,"total_wins":5,"total_loss":2})");
  PlayerStatsSaved extremes;
  extremes.mp_wins = 2147483647;
  extremes.mp_loss = -2147483647 - 1;
  PlayerStatsSaved back;
  std::string error;
  ASSERT_TRUE(PlayerStatsFromJson(PlayerStatsToJson(extremes), back, error)) << error;
  EXPECT_EQ(back, extremes);
}

TEST_F(StatsManagerTest, FreshInstallLoadsNothingAndTheFirstSaveWritesEveryMemberAndFlushes) {
  StatsManager& stats = Start(nullptr);
  EXPECT_FALSE(engine.memorySettings().HasKey(kPlayerStatsKey));
  EXPECT_EQ(stats.ToSaved(), PlayerStatsSaved{});
  stats.Save();
  EXPECT_EQ(Stored(), kFreshRecord);
  EXPECT_EQ(engine.memorySettings().saveCount(), 1);
  EXPECT_EQ(std::get<std::string>(engine.memorySettings().savedValues().at("PlayerStats")), kFreshRecord);
}

TEST_F(StatsManagerTest, ChampionshipMembersMapOntoTheFinalCountersAndBack) {
  StatsManager& stats = Start(R"({"ch_wins":4,"ch_loss":2,"total_wins":9})");
  EXPECT_EQ(stats.ch_final_wins, 4);
  EXPECT_EQ(stats.ch_final_loss, 2);
  EXPECT_EQ(stats.total_wins, 9);
  stats.Save();
  EXPECT_NE(Stored().find(R"("ch_wins":4,"ch_loss":2,"total_wins":9,)"), std::string::npos) << Stored();
}

TEST_F(StatsManagerTest, MissingMembersStayZeroAndUnknownOnesAreIgnored) {
  StatsManager& stats = Start(R"({ "sp_hard_wins" : 7, "streak": "long", "total_loss": 1, "nested": {"x": [1.5]} })");
  PlayerStatsSaved expected;
  expected.sp_hard_wins = 7;
  expected.total_loss = 1;
  EXPECT_EQ(stats.ToSaved(), expected);
}

struct Damaged {
  const char* name;
  const char* stored;
};
void PrintTo(const Damaged& row, std::ostream* os) { *os << row.name; }

class StatsManagerDamaged : public StatsManagerTest, public testing::WithParamInterface<Damaged> {};

TEST_P(StatsManagerDamaged, KeepsZeroLogsOnceAndIsReplacedByTheNextSave) {
  ScopedLogCapture log;
  StatsManager& stats = Start(GetParam().stored);
  EXPECT_EQ(stats.ToSaved(), PlayerStatsSaved{});
  ASSERT_EQ(log.lines().size(), 1U);
  EXPECT_TRUE(log.HasPrefix("PlayerStats is unreadable (")) << log.lines()[0];
  EXPECT_EQ(Stored(), GetParam().stored);  // left alone until the next save
  stats.Save();
  EXPECT_EQ(Stored(), kFreshRecord);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StatsManagerDamaged,
    testing::Values(Damaged{"NotJson", "three wins"}, Damaged{"Truncated", R"({"total_wins":5)"},
                    Damaged{"Array", "[1,2,3]"}, Damaged{"Number", "12"},
                    Damaged{"TextMember", R"({"sp_easy_wins":1,"total_wins":"5"})"},
                    Damaged{"FractionMember", R"({"sp_easy_wins":1,"total_wins":1.5})"},
                    Damaged{"NullMember", R"({"total_wins":null})"},
                    Damaged{"TooLarge", R"({"sp_easy_wins":1,"total_wins":2147483648})"},
                    Damaged{"TooSmall", R"({"total_loss":-2147483649})"}),
    [](const testing::TestParamInfo<Damaged>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace ps
