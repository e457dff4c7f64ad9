// The archive's record of a match: step times kept in step with the log, and how the match ended.
#include "match/match_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "board/directions.h"

namespace ps {
namespace {

// Checks StepClock, which keeps one time per step in the match's log, and RecordOf, which joins
// match, clock and outside information into an ArchivedMatch. Each test restarts the clock first,
// then calls Sync after the steps so that new ones get their time.
void StepDir(Match& match, int dir) {
  const IntPair o = DirectionOffset(dir);
  ASSERT_TRUE(match.StepBy(o.x, o.y).recorded()) << dir;
}

TEST(MatchRecord, StepTimesFollowTheLogThroughUndo) {
  Match match;
  match.Begin();
  StepClock clock;
  clock.Restart(1000);
  StepDir(match, 0);
  clock.Sync(match, 1500);
  StepDir(match, 2);
  clock.Sync(match, 2000);
  clock.Sync(match, 2200);  // nothing new: the times stay
  // Times count from Restart: 1500 - 1000 = 500 and 2000 - 1000 = 1000.
  EXPECT_EQ(clock.times(), (std::vector<std::int64_t>{500, 1000}));
  match.UndoOne();
  // The log has two steps again, so its length alone does not show the change; the second time
  // must still become 3000 - 1000 = 2000.
  StepDir(match, 3);  // taken back and replaced within one frame
  clock.Sync(match, 3000);
  EXPECT_EQ(clock.times(), (std::vector<std::int64_t>{500, 2000}));
  match.UndoOne();
  clock.Sync(match, 3100);
  EXPECT_EQ(clock.times(), (std::vector<std::int64_t>{500}));
}

TEST(MatchRecord, RecordsHowAndWhoWon) {
  Match match;
  match.SetPlayerToMove(2);
  match.Begin();
  StepClock clock;
  clock.Restart(0);
  StepDir(match, 4);
  clock.Sync(match, 700);
  const ArchivedMatch open = RecordOf(match, {}, clock);
  EXPECT_EQ(open.winner, 0);
  EXPECT_EQ(open.how, "none");
  EXPECT_EQ(open.starter, 2);
  EXPECT_EQ(open.notation, "ps1-9x11-2-4.");
  ASSERT_EQ(open.steps.size(), 1u);
  EXPECT_EQ(open.steps[0].direction, 4);
  EXPECT_EQ(open.steps[0].player, 2);
  EXPECT_EQ(open.steps[0].millis, 700);

  match.Decide(2);
  MatchRecordInfo info;
  info.kind = "online";
  // The one step decides nothing, so "time" and the mark t2 come from this field.
  info.outside = MatchEnd::Time;
  const ArchivedMatch timed = RecordOf(match, info, clock);
  EXPECT_EQ(timed.kind, "online");
  EXPECT_EQ(timed.winner, 2);
  EXPECT_EQ(timed.how, "time");
  EXPECT_EQ(timed.notation, "ps1-9x11-2-4.-t2");

  Match goal(3, 3);
  goal.Begin();
  StepDir(goal, 4);
  StepDir(goal, 4);
  EXPECT_EQ(RecordOf(goal, info, StepClock{}).how, "goal") << "the steps decide over the outside end";
}

}  // namespace
}  // namespace ps
