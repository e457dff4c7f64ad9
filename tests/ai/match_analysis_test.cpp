// The Expert's analysis of a match: a turn that leaves an open goal is a blunder with a turn that does not, the
// chances of decided positions are 0 and 1, and a node budget gives the same analysis on the thread and in place.
#include "ai/match_analysis.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ai/expert_worker.h"
#include "board/directions.h"
#include "match/match.h"
#include "match/match_notation.h"

namespace ps {
namespace {

// Both players step straight down, one step a turn, until player 1 steps onto the point in front of the goal
// player 2 attacks; player 2 walks in.
constexpr const char* kOpenGoal = "ps1-9x11-1-4.4.4.4.4.4-g2";

NotationReading Read(const std::string& text) {
  Match match;
  NotationReading reading = ReadNotation(text, match);
  EXPECT_TRUE(reading.ok) << reading.error;
  return reading;
}

AnalysisParams Budget() {
  AnalysisParams params;
  params.thinkSeconds = 0;
  params.maxNodes = 20000;
  params.tableBits = 16;
  return params;
}

// Whether the player to move of `match` can reach the goal within this turn, by the match's own rules.
bool CanScore(Match& match) {
  const int mover = match.playerToMove();
  for (int dir = 0; dir < kDirectionCount; ++dir) {
    const IntPair o = DirectionOffset(dir);
    const StepAnswer a = match.StepBy(o.x, o.y);
    if (!a.recorded()) continue;
    const bool scores = a.winner == mover || (a.winner == 0 && !a.endsTurn() && CanScore(match));
    match.UndoOne();
    if (scores) return true;
  }
  return false;
}

// The match of `reading` played for its first `steps` steps and then `turn`.
void PlayTo(Match& match, const NotationReading& reading, int steps, const std::vector<int>& turn) {
  match.Reset(reading.sizeX, reading.sizeY);
  match.SetPlayerToMove(reading.starter);
  match.Begin();
  std::vector<int> all(reading.directions.begin(), reading.directions.begin() + steps);
  all.insert(all.end(), turn.begin(), turn.end());
  for (const int dir : all) {
    const IntPair o = DirectionOffset(dir);
    ASSERT_TRUE(match.StepBy(o.x, o.y).recorded());
  }
}

TEST(MatchAnalysisTest, AnOpenGoalIsABlunderWithABetterTurnAndDecidedPositionsAreSure) {
  const NotationReading reading = Read(kOpenGoal);
  MatchAnalysis analysis(std::make_unique<InPlaceExpertJob>());
  ASSERT_TRUE(analysis.Start(reading, Budget()));
  EXPECT_EQ(analysis.turnCount(), 6);
  EXPECT_DOUBLE_EQ(analysis.Progress(), 0.0);
  double progress = 0.0;
  while (analysis.Running()) {
    analysis.Poll();
    EXPECT_GE(analysis.Progress(), progress);
    progress = analysis.Progress();
  }
  EXPECT_TRUE(analysis.Finished());
  EXPECT_DOUBLE_EQ(analysis.Progress(), 1.0);
  const std::vector<TurnAnalysis>& turns = analysis.turns();
  ASSERT_EQ(turns.size(), 6U);

  const TurnAnalysis& blunder = turns[4];
  EXPECT_EQ(blunder.mover, 1);
  EXPECT_EQ(blunder.firstStep, 4);
  EXPECT_EQ(blunder.played, std::vector<int>{4});
  EXPECT_EQ(blunder.mark, TurnMark::Blunder);
  EXPECT_DOUBLE_EQ(blunder.after, 0.0) << "the opponent scores in their turn: a decided loss";
  EXPECT_GT(blunder.before, 0.0);
  ASSERT_FALSE(blunder.better.empty());
  EXPECT_NE(blunder.better, blunder.played);
  // By the match's rules: the played turn hands over the goal, the better one does not.
  Match match;
  PlayTo(match, reading, 4, blunder.played);
  EXPECT_TRUE(CanScore(match));
  PlayTo(match, reading, 4, blunder.better);
  EXPECT_EQ(match.winner(), 0);
  EXPECT_FALSE(CanScore(match));

  for (int i : {0, 1, 2, 3}) {
    EXPECT_NE(turns[static_cast<std::size_t>(i)].mark, TurnMark::Blunder) << i;
  }
  const TurnAnalysis& goal = turns[5];
  EXPECT_EQ(goal.mover, 2);
  EXPECT_DOUBLE_EQ(goal.before, 1.0);
  EXPECT_DOUBLE_EQ(goal.after, 1.0);
  EXPECT_EQ(goal.mark, TurnMark::None);
  EXPECT_TRUE(goal.better.empty());

  const std::vector<double> chances = analysis.Player1Chances();
  ASSERT_EQ(chances.size(), 7U);
  EXPECT_GT(chances[4], 0.0);
  EXPECT_DOUBLE_EQ(chances[5], 0.0);
  EXPECT_DOUBLE_EQ(chances[6], 0.0);
  EXPECT_EQ(analysis.Summary(1).blunders, 1);
  EXPECT_EQ(analysis.Summary(1).turns, 3);
  EXPECT_EQ(analysis.Summary(2).blunders, 0);
  EXPECT_LT(analysis.Summary(1).accuracy, analysis.Summary(2).accuracy);
}

TEST(MatchAnalysisTest, ScoresMapToChances) {
  EXPECT_DOUBLE_EQ(WinChance(0), 0.5);
  EXPECT_NEAR(WinChance(100), 0.731059, 1e-6);
  EXPECT_NEAR(WinChance(-100), 0.268941, 1e-6);
  EXPECT_DOUBLE_EQ(WinChance(kExpertWinScore - 3), 1.0);
  EXPECT_DOUBLE_EQ(WinChance(-(kExpertWinScore - 3)), 0.0);
  EXPECT_STREQ(TurnMarkName(TurnMark::Blunder), "blunder");
  EXPECT_STREQ(TurnMarkName(TurnMark::None), "");
}

void ExpectSameTurns(const std::vector<TurnAnalysis>& a, const std::vector<TurnAnalysis>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].played, b[i].played) << i;
    EXPECT_DOUBLE_EQ(a[i].before, b[i].before) << i;
    EXPECT_DOUBLE_EQ(a[i].after, b[i].after) << i;
    EXPECT_EQ(a[i].mark, b[i].mark) << i;
    EXPECT_EQ(a[i].better, b[i].better) << i;
  }
}

TEST(MatchAnalysisTest, ANodeBudgetGivesTheSameAnalysisOnTheWorkerAndACancelKeepsWhatIsKnown) {
  // A longer match of bounces, decided by time after a turn left unfinished.
  const NotationReading reading = Read("ps1-9x11-1-1.3.1.35.70.24.17.55.0-t2");
  MatchAnalysis inPlace(std::make_unique<InPlaceExpertJob>());
  ASSERT_TRUE(inPlace.Start(reading, Budget()));
  inPlace.Finish();
  EXPECT_EQ(inPlace.turns().size(), 8U) << "the unfinished turn is not judged";

  auto job = std::make_unique<ThreadedExpertJob>();
  ThreadedExpertJob* worker = job.get();
  MatchAnalysis threaded(std::move(job));
  ASSERT_TRUE(threaded.Start(reading, Budget()));
  threaded.Finish([worker] { worker->Wait(); });
  ExpectSameTurns(inPlace.turns(), threaded.turns());

  // A cancel part of the way keeps the turns known and searches no more.
  ASSERT_TRUE(threaded.Start(reading, Budget()));
  while (threaded.turns().size() < 3) {
    worker->Wait();
    threaded.Poll();
  }
  threaded.Cancel();
  EXPECT_FALSE(threaded.Running());
  EXPECT_FALSE(threaded.Finished());
  EXPECT_LT(threaded.Progress(), 1.0);
  EXPECT_FALSE(threaded.Poll());
  std::vector<TurnAnalysis> known = threaded.turns();
  std::vector<TurnAnalysis> expected(inPlace.turns().begin(),
                                     inPlace.turns().begin() + static_cast<long>(known.size()));
  ExpectSameTurns(expected, known);
}

}  // namespace
}  // namespace ps
