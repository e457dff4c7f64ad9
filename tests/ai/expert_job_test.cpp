// The expert's jobs and its seat at a match: the worker gives the same turn as the search in place, a cancel
// drops a running search, and the opponent plays only into the position it was asked about.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "ai/expert_job.h"
#include "ai/expert_player.h"
#include "ai/expert_worker.h"
#include "board/map.h"
#include "match/match.h"
#include "match/match_views.h"
#include "tests/ai/expert_fixtures.h"

namespace ps {
namespace {

using testing_support::NodeBudget;

std::optional<ExpertResult> WaitFor(ExpertJob& job) {
  for (;;) {
    if (std::optional<ExpertResult> r = job.Poll()) return r;
    std::this_thread::yield();
  }
}

TEST(ExpertJobTest, WorkerGivesTheTurnOfTheSearchInPlaceAndCancelDropsIt) {
  Match match;
  match.Begin();
  const ExpertBoard board(match.board(), match.ball(), 1);
  InPlaceExpertJob inPlace;
  EXPECT_FALSE(inPlace.Poll()) << "nothing was started";
  inPlace.Start(board, NodeBudget(50000));
  EXPECT_TRUE(inPlace.Running());
  const std::optional<ExpertResult> expected = inPlace.Poll();
  ASSERT_TRUE(expected);
  EXPECT_FALSE(inPlace.Running());

  ThreadedExpertJob worker;
  worker.Start(board, NodeBudget(50000));
  const std::optional<ExpertResult> got = WaitFor(worker);
  EXPECT_EQ(got->turn, expected->turn);
  EXPECT_EQ(got->nodes, expected->nodes);
  EXPECT_FALSE(worker.Poll()) << "a result is handed out once";

  // A search without limits ends only by the cancel.
  ExpertSettings endless = NodeBudget(0);
  endless.minDepth = 99;
  worker.Start(board, endless);
  EXPECT_TRUE(worker.Running());
  worker.Cancel();
  EXPECT_FALSE(worker.Running());
  EXPECT_FALSE(worker.Poll());

  // On two threads the helper ends with the lead, by its budget or by the cancel.
  ThreadedExpertJob pair(2);
  pair.Start(board, NodeBudget(50000));
  const std::optional<ExpertResult> shared = WaitFor(pair);
  EXPECT_FALSE(shared->turn.empty());
  pair.Start(board, endless);
  EXPECT_TRUE(pair.Running());
  pair.Cancel();
  EXPECT_FALSE(pair.Running());
  EXPECT_FALSE(pair.Poll());
}

class TestSeat : public ComputerSeat {
 public:
  Match match;
  bool thinking = false;
  int played = 0;
  Match& SeatMatch() override { return match; }
  GameDifficulty SeatDifficulty() const override { return GameDifficulty::Expert; }
  void SetComputerThinking(bool on) override { thinking = on; }
  bool PlayComputerStep(Point* next) override {
    ++played;
    return match.Step(next).recorded();
  }
  void RedrawBoard() override {}
};

TEST(ExpertOpponentTest, PlaysItsTurnOnPollAndNothingIntoAMatchThatMovedOn) {
  TestSeat seat;
  seat.match.Begin();
  ExpertOpponent expert(seat, std::make_unique<InPlaceExpertJob>(), NodeBudget(20000));
  expert.StartBackTrack();
  EXPECT_TRUE(seat.thinking);
  EXPECT_EQ(seat.played, 0) << "nothing is played in the call that starts the search";
  EXPECT_TRUE(expert.Poll());
  EXPECT_FALSE(seat.thinking);
  EXPECT_GT(seat.played, 0);
  EXPECT_EQ(seat.match.playerToMove(), 2) << "a whole turn";

  const int before = seat.played;
  expert.StartBackTrack();
  seat.match.UndoFull();  // the position changes while the computer thinks
  EXPECT_TRUE(expert.Poll());
  EXPECT_EQ(seat.played, before);
  EXPECT_FALSE(seat.thinking);
}

}  // namespace
}  // namespace ps
