/*
 * Runs the computer player on a real match controller and checks what it plays, what it logs and
 * what state it leaves behind. The fixture starts a match with a recording drawing attached, and a
 * test may then replay a position onto the board before it calls StartBackTrack. Steps the
 * computer plays reach the drawing through the controller, so the recorded list shows what was
 * really played, apart from what was merely searched. The cases cover a normal turn, a search
 * whose result is not used, a position without a candidate, and a redraw request.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ai/back_tracker.h"
#include "base/log.h"
#include "board/map.h"
#include "match/match_neighbours.h"
#include "match/play_manager.h"
#include "tests/ai/search_fixtures.h"
#include "tests/oracle/positions.h"

namespace ps {
namespace {

// Records the steps handed to the drawing and whether the computer was marked busy meanwhile.
class RecordingDrawing final : public MatchDrawing {
 public:
  explicit RecordingDrawing(const PlayManager& controller) : controller_(controller) {}
  void AddMoveToDraw(Edge& edge, bool ai) override {
    steps.push_back(&edge);
    // Both flags start true and one bad step clears them for good. With no steps they stay true,
    // so they mean something only beside a check on the number of steps.
    allAi = allAi && ai;
    // Read at the moment of the step, because the mark is already cleared when StartBackTrack
    // returns.
    allWhileEngaged = allWhileEngaged && controller_.aiEngaged;
  }
  bool DrawingMoves() const override { return false; }
  bool DrawingAIMoves() const override { return false; }
  void drawShoot(Point*, Point*) override {}
  void ReDrawAll() override { ++redraws; }

  std::vector<Edge*> steps;
  bool allAi = true;
  bool allWhileEngaged = true;
  int redraws = 0;

 private:
  const PlayManager& controller_;
};

class BackTrackerTest : public ::testing::Test {
 protected:
  BackTrackerTest() : drawing(controller) {
    controller.drawScript = &drawing;
    controller.StartMatch();
  }

  // Plays `dirs` from the kick-off straight onto the board and hands the ball to the controller.
  void SetUpPosition(const std::vector<int>& dirs, GameDifficulty difficulty) {
    // The replay is given only the map, so the ball and the player to move must be carried over to
    // the match afterwards; otherwise the search would start from the kick-off state.
    const oracle::Ball ball = oracle::Replay(*controller.gameMap, dirs);
    controller.match.PlaceBall(ball.point);
    controller.match.SetPlayerToMove(ball.player);
    controller.gameDifficulty = difficulty;
  }

  // Declared before the drawing, which binds a reference to it: members are built in this order.
  PlayManager controller{MatchSettings{}};
  RecordingDrawing drawing;
  ManualClock clock;
  FixedRandom topChoice{0.95f};
  ScopedLogCapture log;
};

TEST_F(BackTrackerTest, PlaysTheChosenFirstTurnOnly) {
  SetUpPosition(oracle::RandomPosition(11, 9, 11, 23).dirs, GameDifficulty::Hard);
  ASSERT_EQ(controller.PlayerNum, 2);
  BackTracker ai(controller, {&clock, &topChoice, true});
  // Counted after the replay and before the search, so the later difference is the played steps
  // alone; an explored edge left on the board would break the sum.
  const std::size_t before = controller.gameMap->edges.size();
  ai.StartBackTrack();

  EXPECT_FALSE(controller.aiEngaged);
  EXPECT_EQ(ai.maxDepth, 20);
  ASSERT_NE(ai.BestCandidate, nullptr);
  // The best candidate is the end of the whole explored line, while FirstTurnNode marks where the
  // computer's own turn ends in it. The depth of that node is therefore the number of steps to be
  // played.
  const bktNode* turnEnd = ai.BestCandidate->FirstTurnNode;
  EXPECT_GT(ai.BestCandidate->TotalEdges, turnEnd->depth);  // the explored reply is longer than what is played
  ASSERT_EQ(drawing.steps.size(), static_cast<std::size_t>(turnEnd->depth));
  EXPECT_EQ(controller.gameMap->edges.size(), before + drawing.steps.size());
  for (const Edge* e : drawing.steps) EXPECT_EQ(e->Player, 2);
  EXPECT_TRUE(drawing.allAi);
  EXPECT_TRUE(drawing.allWhileEngaged);
  EXPECT_EQ(controller.currentLocation, turnEnd->now);
  EXPECT_EQ(controller.PlayerNum, 1);
  EXPECT_TRUE(log.HasPrefix("Steps: "));
  EXPECT_FALSE(ai.usedFallback);
}

TEST_F(BackTrackerTest, WithoutUseResultItOnlySearchesAndLogs) {
  controller.SetCurrentPlayer(2);
  BackTracker ai(controller, {&clock, &topChoice, false});
  ai.StartBackTrack();
  // The full line can be compared because nothing moves the manual clock, hence 0 ms, and the
  // random value is fixed.
  EXPECT_EQ(log.Count("Steps: 9 Edges: 1 Time: 0 ms. Score: 19"), 1);
  EXPECT_TRUE(drawing.steps.empty());
  EXPECT_EQ(controller.PlayerNum, 2);
  EXPECT_EQ(controller.gameMap->edges.size(), 32u);
}

TEST_F(BackTrackerTest, NoCandidatePlaysAFallbackTurn) {
  SetUpPosition(testing_support::kEasyDeadEnd, GameDifficulty::Easy);
  Map& map = *controller.gameMap;
  Point* start = controller.currentLocation;
  // The rule picks, in neighbour order, the first exit that wins, else ends the turn, else bounces.
  std::vector<Point*> exits = map.GetValidNeighbors(start);
  // Worked out before the search, since the fallback turn changes the board. The outer loop goes
  // by result and the null check keeps the first match: exits giving Accepted, EndTurn, EndTurn
  // would yield the second one.
  Point* expectedFirst = nullptr;
  for (MoveResult wanted : {MoveResult::Win, MoveResult::EndTurn, MoveResult::Accepted}) {
    for (Point* p : exits) {
      if (expectedFirst == nullptr && map.GetMoveResult(start, p, 2) == wanted) expectedFirst = p;
    }
  }
  ASSERT_NE(expectedFirst, nullptr);

  BackTracker ai(controller, {&clock, &topChoice, true});
  ai.StartBackTrack();
  EXPECT_EQ(ai.BestCandidate, nullptr);
  EXPECT_TRUE(ai.usedFallback);
  EXPECT_EQ(log.Count("No candidate, fallback move"), 1);
  ASSERT_FALSE(drawing.steps.empty());
  EXPECT_EQ(drawing.steps.front()->point2, expectedFirst);
  EXPECT_TRUE(drawing.allAi);
  // The fallback turn may pass the move to player 1 or finish the match, and either is a complete
  // turn.
  EXPECT_TRUE(controller.PlayerNum == 1 || controller.gameEnded());
  EXPECT_FALSE(controller.aiEngaged);

  // With useResult clear the computer still plays nothing.
  SetUpPosition(testing_support::kEasyDeadEnd, GameDifficulty::Easy);
  drawing.steps.clear();
  BackTracker idle(controller, {&clock, &topChoice, false});
  idle.StartBackTrack();
  EXPECT_TRUE(drawing.steps.empty());
  EXPECT_FALSE(idle.usedFallback);
}

TEST_F(BackTrackerTest, ReDrawMapAsksTheDrawing) {
  BackTracker ai(controller, {&clock, &topChoice, false});
  // Compared with a count taken just before, so redraws asked for during the fixture's set-up do
  // not matter.
  const int before = drawing.redraws;
  ai.ReDrawMap();
  EXPECT_EQ(drawing.redraws, before + 1);
}

}  // namespace
}  // namespace ps
