// The match model on its own: answers to steps, the numbered log with owners, undo, and the match's states.
#include "match/match.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/contract.h"
#include "board/directions.h"
#include "board/edge.h"
#include "board/map.h"
#include "board/point.h"

namespace ps {
namespace {

// Drives a Match directly, with no controller around it, and checks what each step answers, what
// the log then holds and how undo rolls both back. StepDir turns a direction number into an offset
// and hands it to StepBy: 0 adds one to y, 2 adds one to x, 4 takes one from y, 6 takes one from
// x, and the odd numbers are the diagonals between them. Steps are recorded between Begin and the
// decision, so a test calls Begin before the steps it expects to count.
StepAnswer StepDir(Match& match, int dir) {
  const IntPair o = DirectionOffset(dir);
  return match.StepBy(o.x, o.y);
}

struct StepCase {
  const char* name;
  std::vector<int> dirs;  // the last one is judged
  MoveResult result;
  int playerAfter;
  // 0 while nobody has won.
  int winner;
  MatchState state;
};

class MatchSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(MatchSteps, AnswerTurnAndState) {
  const StepCase& c = GetParam();
  Match match;
  match.Begin();
  StepAnswer last;
  // Each answer overwrites the one before, so a refusal earlier in the row would not be reported
  // here.
  for (const int dir : c.dirs) last = StepDir(match, dir);
  EXPECT_EQ(last.result, c.result);
  EXPECT_EQ(last.recorded(), c.result != MoveResult::Rejected);
  EXPECT_EQ(last.winner, c.winner);
  EXPECT_EQ(match.playerToMove(), c.playerAfter);
  EXPECT_EQ(match.winner(), c.winner);
  EXPECT_EQ(match.state(), c.state);
}

// In OneScores the ball climbs from (4,5) to (4,9) in four turns. Player 1 then reaches the border
// at (3,10), which is a bounce, and the same player steps on to (4,11) and wins.
INSTANTIATE_TEST_SUITE_P(
    Match, MatchSteps,
    ::testing::Values(StepCase{"EndTurnPasses", {0}, MoveResult::EndTurn, 2, 0, MatchState::Playing},
                      StepCase{"BounceKeeps", {0, 3, 6}, MoveResult::Accepted, 1, 0, MatchState::Playing},
                      StepCase{"DrawnSegmentRefused", {0, 4}, MoveResult::Rejected, 2, 0, MatchState::Playing},
                      StepCase{"OffPitchRefused", {6, 6, 6, 6, 6}, MoveResult::Rejected, 2, 0, MatchState::Playing},
                      StepCase{"OneScores", {0, 0, 0, 0, 7, 1}, MoveResult::Win, 1, 1, MatchState::Decided},
                      StepCase{"OneOwnGoal", {4, 4, 4, 4, 5, 3}, MoveResult::Lose, 1, 2, MatchState::Decided},
                      StepCase{"TwoScores", {4, 4, 4, 4, 4, 4}, MoveResult::Win, 2, 2, MatchState::Decided}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MatchTest, StepsOnlyWhileLiveAndTheLogNumbersThemWithTheirOwners) {
  Match match(7, 9);
  EXPECT_EQ(match.state(), MatchState::Waiting);
  EXPECT_FALSE(StepDir(match, 0).recorded()) << "not begun";
  // The refused step left the ball on the kick-off point, the middle of a 7 by 9 pitch.
  EXPECT_EQ(match.ball(), match.board().getPoint(3, 4));
  EXPECT_TRUE(match.ball()->visited);

  match.Begin();
  ASSERT_TRUE(StepDir(match, 0).recorded());  // player 1 ends the turn
  ASSERT_TRUE(StepDir(match, 1).recorded());  // player 2 ends the turn
  ASSERT_EQ(match.steps().size(), 2u);
  EXPECT_EQ(match.steps()[0].number, 1);
  EXPECT_EQ(match.steps()[0].player, 1);
  EXPECT_EQ(match.steps()[1].number, 2);
  EXPECT_EQ(match.steps()[1].player, 2);
  EXPECT_EQ(match.steps()[1].edge, match.board().LastEdge());

  EXPECT_TRUE(match.Decide(2));
  EXPECT_FALSE(match.Decide(1)) << "only the first decision counts";
  EXPECT_EQ(match.winner(), 2);
  EXPECT_FALSE(StepDir(match, 2).recorded()) << "decided";
  EXPECT_EQ(match.steps().size(), 2u);
}

TEST(MatchTest, UndoTakesBackStepsAndTheirLogEntries) {
  Match match;
  match.Begin();
  // 1 ends player 1's turn, 6 ends player 2's, 4 is player 1's bounce back onto the kick-off point.
  for (const int dir : {1, 6, 4}) ASSERT_TRUE(StepDir(match, dir).recorded());
  // UndoFull stops where the turn last changed hands, so player 2's step before the bounce stays.
  EXPECT_EQ(match.UndoFull(), 1) << "only player 1's bounce";
  EXPECT_EQ(match.ball(), match.board().getPoint(4, 6));
  EXPECT_EQ(match.playerToMove(), 1);
  EXPECT_EQ(match.steps().size(), 2u);
  EXPECT_TRUE(match.UndoOne());
  EXPECT_EQ(match.ball(), match.board().getPoint(5, 6));
  EXPECT_EQ(match.playerToMove(), 2);
  // The mark has to go with the step, or a later step to (4,6) would count as a bounce instead of
  // ending the turn.
  EXPECT_FALSE(match.board().getPoint(4, 6)->visited);
  ASSERT_EQ(match.steps().size(), 1u);
  EXPECT_EQ(match.steps().back().player, 1);
  EXPECT_TRUE(match.UndoOne());
  EXPECT_TRUE(match.steps().empty());
  EXPECT_FALSE(match.UndoOne()) << "the border stays";
  EXPECT_EQ(match.UndoFull(), 0);

  match.Reset(9, 11);
  EXPECT_EQ(match.state(), MatchState::Waiting);
  EXPECT_EQ(match.board().edges.size(), 32u);
}

TEST(MatchTest, UndoingTheDecidingStepTakesBackTheDecision) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "UndoFull" : "UndoOne");
    Match match;
    match.Begin();
    // Straight down, one step a turn: player 2's sixth step scores.
    for (const int dir : {4, 4, 4, 4, 4, 4}) ASSERT_TRUE(StepDir(match, dir).recorded());
    ASSERT_EQ(match.winner(), 2);
    full ? match.UndoFull() : static_cast<int>(match.UndoOne());
    EXPECT_EQ(match.state(), MatchState::Playing);
    EXPECT_EQ(match.winner(), 0);
    EXPECT_EQ(match.playerToMove(), 2);
    // Undo leaves the ball on (4,0). One pass scores again with 4, the other goes sideways to
    // (5,0) with 2, so both a deciding and an ordinary step are tried.
    const StepAnswer again = StepDir(match, full ? 4 : 2);
    EXPECT_TRUE(again.recorded()) << "steps are taken again";
  }
  // A decision from outside the steps (a time-out) stays through undo.
  Match timedOut;
  timedOut.Begin();
  ASSERT_TRUE(StepDir(timedOut, 0).recorded());
  ASSERT_TRUE(timedOut.Decide(1));
  EXPECT_TRUE(timedOut.UndoOne());
  EXPECT_EQ(timedOut.state(), MatchState::Decided);
  EXPECT_EQ(timedOut.winner(), 1);
}

TEST(MatchDeathTest, ASeatOtherThanOneOrTwoOrABallOffTheBoardIsABrokenContract) {
  if (!PS_CONTRACTS) GTEST_SKIP() << "contracts are compiled out in this build";
  Match match;
  Match other;
  // The statement runs in a child process, so this match is unchanged for the checks that follow.
  EXPECT_DEATH(match.SetPlayerToMove(0), "expected player 1 or 2");
  EXPECT_DEATH(match.SetPlayerToMove(3), "expected player 1 or 2");
  // The other ball has the same coordinates, so the contract has to tell points apart by board and
  // not by position.
  EXPECT_DEATH(match.PlaceBall(other.ball()), "expected a point of this board");
  match.SetPlayerToMove(2);
  match.PlaceBall(match.board().getPoint(0, 0));
  EXPECT_EQ(match.playerToMove(), 2);
}

}  // namespace
}  // namespace ps
