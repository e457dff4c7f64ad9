// The statistics record: its exact JSON form, the championship mapping, old and damaged stored values.
#include "stats/stats_manager.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "backends/headless/headless_engine.h"
#include "base/log.h"

namespace ps {
namespace {

// All sixteen counters at zero. Tests compare it with the stored string character for character,
// so a change in member order or spacing, or a new member, fails them even when the JSON means the
// same. The expert pair comes last, after the totals.
constexpr const char* kFreshRecord =
    R"({"sp_easy_wins":0,"sp_easy_loss":0,"sp_medium_wins":0,"sp_medium_loss":0,"sp_hard_wins":0,)"
    R"("sp_hard_loss":0,"sp_total_wins":0,"sp_total_loss":0,"mp_wins":0,"mp_loss":0,"ch_wins":0,"ch_loss":0,)"
    R"("total_wins":0,"total_loss":0,"sp_expert_wins":0,"sp_expert_loss":0})";

// An engine whose stored settings hold `stored` under "PlayerStats" (nothing when null) and a started
// statistics component.
class StatsManagerTest : public testing::Test {
 protected:
  // The setting has to be in place before the step, because loading happens in the component's
  // Start. A test that checks log output must create its ScopedLogCapture before calling this. The
  // returned reference points into the fixture's engine.
  StatsManager& Start(const char* stored) {
    if (stored != nullptr) engine.memorySettings().SetString("PlayerStats", stored);
    StatsManager& stats = engine.CreateObject("GameManager").AddComponent<StatsManager>();
    engine.Step();  // Start loads
    return stats;
  }
  std::string Stored() { return engine.memorySettings().GetString("PlayerStats"); }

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
            R"("ch_loss":0,"total_wins":5,"total_loss":2,"sp_expert_wins":0,"sp_expert_loss":0})");
  // Both ends of the 32-bit range must survive a round trip. The minimum is spelled as a
  // subtraction because 2147483648 does not fit in a 32-bit int, so negating that literal would
  // not give an int expression.
  PlayerStatsSaved extremes;
  extremes.mp_wins = 2147483647;
  extremes.mp_loss = -2147483647 - 1;
  PlayerStatsSaved back;
  std::string error;
  std::vector<std::string> dropped;
  ASSERT_TRUE(PlayerStatsFromJson(PlayerStatsToJson(extremes), back, error, dropped)) << error;
  EXPECT_EQ(back, extremes);
  EXPECT_TRUE(dropped.empty());
}

TEST_F(StatsManagerTest, FreshInstallLoadsNothingAndTheFirstSaveWritesEveryMemberAndFlushes) {
  StatsManager& stats = Start(nullptr);
  EXPECT_FALSE(engine.memorySettings().HasKey("PlayerStats"));
  EXPECT_EQ(stats.ToSaved(), PlayerStatsSaved{});
  stats.Save();
  EXPECT_EQ(Stored(), kFreshRecord);
  // A count of exactly one also shows that loading did not flush anything by itself.
  EXPECT_EQ(engine.memorySettings().saveCount(), 1);
  EXPECT_EQ(std::get<std::string>(engine.memorySettings().savedValues().at("PlayerStats")), kFreshRecord);
}

TEST_F(StatsManagerTest, ChampionshipMembersMapOntoTheFinalCountersAndBack) {
  StatsManager& stats = Start(R"({"ch_wins":4,"ch_loss":2,"total_wins":9})");
  EXPECT_EQ(stats.ch_final_wins, 4);
  EXPECT_EQ(stats.ch_final_loss, 2);
  EXPECT_EQ(stats.total_wins, 9);
  stats.Save();
  // The comma after 9 pins the whole number: a stored 90 would not match.
  EXPECT_NE(Stored().find(R"("ch_wins":4,"ch_loss":2,"total_wins":9,)"), std::string::npos) << Stored();
}

TEST_F(StatsManagerTest, MissingMembersStayZeroAndUnknownOnesAreIgnored) {
  // Unknown members are skipped whatever their type: the 1.5 inside "nested" does not count as a
  // badly typed counter. The spaces around names and colons are accepted too.
  StatsManager& stats = Start(R"({ "sp_hard_wins" : 7, "streak": "long", "total_loss": 1, "nested": {"x": [1.5]} })");
  PlayerStatsSaved expected;
  expected.sp_hard_wins = 7;
  expected.total_loss = 1;
  EXPECT_EQ(stats.ToSaved(), expected);
}

TEST_F(StatsManagerTest, ExpertCountersLoadAndSaveBesideTheOthers) {
  StatsManager& stats = Start(R"({"sp_hard_wins":2,"sp_expert_wins":4,"sp_expert_loss":6})");
  EXPECT_EQ(stats.sp_expert_wins, 4);
  EXPECT_EQ(stats.sp_expert_loss, 6);
  EXPECT_EQ(stats.sp_hard_wins, 2);
  // Changing 6 to 7 after the load shows that Save writes the live fields, not the text that was
  // read.
  stats.sp_expert_loss = 7;
  stats.Save();
  EXPECT_NE(Stored().find(R"("total_loss":0,"sp_expert_wins":4,"sp_expert_loss":7})"), std::string::npos) << Stored();
}

struct Damaged {
  const char* name;
  const char* stored;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Damaged.
void PrintTo(const Damaged& row, std::ostream* os) { *os << row.name; }

class StatsManagerDamaged : public StatsManagerTest, public testing::WithParamInterface<Damaged> {};

TEST_P(StatsManagerDamaged, KeepsZeroAndACopyLogsOnceAndIsReplacedByTheNextSave) {
  ScopedLogCapture log;
  StatsManager& stats = Start(GetParam().stored);
  // Holds for the truncated row as well: its total_wins of 5 comes before the break, yet nothing
  // from it is kept.
  EXPECT_EQ(stats.ToSaved(), PlayerStatsSaved{});
  // A fatal check, since the lines below index the first entry.
  ASSERT_EQ(log.lines().size(), 1U);
  EXPECT_TRUE(log.HasPrefix("PlayerStats is unreadable (")) << log.lines()[0];
  EXPECT_NE(log.lines()[0].find("PlayerStatsUnreadable"), std::string::npos) << log.lines()[0];
  EXPECT_EQ(Stored(), GetParam().stored);  // left alone until the next save
  stats.Save();
  EXPECT_EQ(Stored(), kFreshRecord);
  EXPECT_EQ(engine.memorySettings().GetString("PlayerStatsUnreadable"), GetParam().stored);
}

// The first two values are not valid JSON; the other three are, but their top level is not an
// object. The names become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Values, StatsManagerDamaged,
                         testing::Values(Damaged{"NotJson", "three wins"}, Damaged{"Truncated", R"({"total_wins":5)"},
                                         Damaged{"Array", "[1,2,3]"}, Damaged{"Number", "12"},
                                         Damaged{"Text", R"("wins")"}),
                         [](const testing::TestParamInfo<Damaged>& row) { return std::string(row.param.name); });

TEST_F(StatsManagerTest, ABadlyTypedMemberIsDroppedAloneAndNamed) {
  // Being a whole number is not enough: 5.0 is rejected for its form. 2147483648 and -2147483649
  // each lie one step outside the 32-bit range.
  struct Case {
    const char* bad;  // the bad member of total_wins, between good members
  } cases[] = {{R"("5")"},      {"1.5"},  {"5.0"}, {"null"},      {"2147483648"},
               {"-2147483649"}, {"true"}, {"[5]"}, {R"({"n":5})"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad);
    // A new engine for each case, so a copy kept by an earlier case cannot satisfy the checks of a
    // later one.
    HeadlessEngine fresh;
    // For the case 1.5 this gives
    // {"sp_easy_wins":3,"total_wins":1.5,"total_loss":-2,"ch_wins":2147483647}. Good members on
    // both sides show that reading goes on past the bad one, and ch_wins shows that the upper
    // limit itself is accepted.
    const std::string stored =
        std::string(R"({"sp_easy_wins":3,"total_wins":)") + c.bad + R"(,"total_loss":-2,"ch_wins":2147483647})";
    fresh.memorySettings().SetString("PlayerStats", stored);
    ScopedLogCapture log;
    StatsManager& stats = fresh.CreateObject("GameManager").AddComponent<StatsManager>();
    fresh.Step();
    PlayerStatsSaved expected;
    expected.sp_easy_wins = 3;
    expected.total_loss = -2;
    expected.ch_wins = 2147483647;
    EXPECT_EQ(stats.ToSaved(), expected);
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_TRUE(log.HasPrefix("PlayerStats member total_wins ")) << log.lines()[0];
    // The copy is the entire original record, not just the rejected member.
    EXPECT_EQ(fresh.memorySettings().GetString("PlayerStatsUnreadable"), stored) << "the dropped value is kept";
    stats.Save();
    EXPECT_NE(fresh.memorySettings().GetString("PlayerStats").find(R"("sp_easy_wins":3,)"), std::string::npos);
  }
}

TEST_F(StatsManagerTest, EveryBadMemberIsNamedOnItsOwnLine) {
  ScopedLogCapture log;
  // Two bad members surround a good one, so mp_loss must still load as 4.
  StatsManager& stats = Start(R"({"mp_wins":"x","mp_loss":4,"sp_hard_loss":0.5})");
  EXPECT_EQ(stats.mp_loss, 4);
  EXPECT_EQ(log.Count("PlayerStats member sp_hard_loss is not a 32-bit integer; it reads as 0; a copy is kept under "
                      "\"PlayerStatsUnreadable\""),
            1);
  EXPECT_TRUE(log.HasPrefix("PlayerStats member mp_wins "));
  // Exactly one line per bad member, with no extra line for the record as a whole.
  EXPECT_EQ(log.lines().size(), 2U);
}

TEST_F(StatsManagerTest, AGoodRecordLeavesNoCopy) {
  ScopedLogCapture log;
  Start(R"({"total_wins":2})");
  EXPECT_FALSE(engine.memorySettings().HasKey("PlayerStatsUnreadable"));
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace ps
