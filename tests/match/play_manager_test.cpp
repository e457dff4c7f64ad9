// The match controller against small fake neighbours: steps, turns, control, decisions and undo.
#include "match/play_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/log.h"
#include "board/directions.h"
#include "board/map.h"
#include "countries/country_info.h"
#include "match/computer_opponent.h"
#include "match/match_neighbours.h"

namespace ps {
namespace {

struct FakeDrawing : MatchDrawing {
  struct Queued {
    Edge* edge;
    bool ai;
    bool decidedBefore;  // the match was already decided when the step was queued
  };
  // Asked at the moment a step is queued. While it is null, decidedBefore is recorded as false.
  const PlayManager* controller = nullptr;
  std::vector<Queued> queued;
  std::vector<std::pair<Point*, Point*>> shots;
  int redraws = 0;
  // Set by hand. The fake does not end an animation by itself, so it lasts until the test clears
  // the flag.
  bool moves = false;
  bool aiMoves = false;

  void AddMoveToDraw(Edge& edge, bool ai) override {
    queued.push_back({&edge, ai, controller != nullptr && controller->gameEnded()});
  }
  bool DrawingMoves() const override { return moves; }
  bool DrawingAIMoves() const override { return aiMoves; }
  void drawShoot(Point* from, Point* to) override { shots.emplace_back(from, to); }
  void ReDrawAll() override { ++redraws; }
};

struct FakeTimer : ThinkingTimer {
  // The callback is kept instead of run, so a test can look at the state before the timer is up
  // and then fire it.
  std::function<void()> pending;
  void PlayTimerAnimation(std::function<void()> callback) override { pending = std::move(callback); }
};

struct FakeHelp : HelpOverlay {
  bool shown = false;
  bool IsShown() const override { return shown; }
};

struct FakeCoordinator : OnlineCoordinator {
  int myNumber = 1;
  bool ready = true;
  std::vector<std::pair<Point*, bool>> sent;
  int MyPlayerNumber() const override { return myNumber; }
  bool HasPlayersReady() const override { return ready; }
  void MakeMoveMultiplayer(Point* point, bool endturn) override { sent.emplace_back(point, endturn); }
};

struct FakeScreen : MatchScreen {
  int highlights = 0;
  // A list and not just the last winner, so that a match announced twice shows up.
  std::vector<int> decided;
  void UpdateFlagHighlights() override { ++highlights; }
  void MatchDecided(int winPlayer) override { decided.push_back(winPlayer); }
};

struct FakeOpponent : ComputerOpponent {
  // A search is counted but makes no step, so the turn stays with the computer afterwards.
  int searches = 0;
  void StartBackTrack() override { ++searches; }
};

// Table rows print as their names.
template <typename Case>
auto operator<<(std::ostream& os, const Case& row) -> decltype(row.name, os) {
  // The return type names row.name, which takes this overload out of consideration for types
  // without such a member. The comma then makes the type that of os.
  return os << row.name;
}

// Names each table row after its case.
struct {
  // A template call operator lets the one object name the rows of all the suites, whose case types
  // differ.
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& row) const {
    return row.param.name;
  }
} CaseName;

class PlayManagerTest : public ::testing::Test {
 protected:
  // The fakes are connected before StartMatch so that its redraw and highlight reach them. The
  // closing Frame works out control for the first step.
  void Start(GameType mode) {
    pm.gameType = mode;
    pm.drawScript = &drawing;
    pm.screen = &screen;
    pm.widgets.uiHelp = &help;
    pm.backTracker = &opponent;
    drawing.controller = &pm;
    pm.StartMatch();
    Frame();
  }
  // The computer check comes first because it may clear willStartAI, which the control check
  // reads.
  void Frame() {
    pm.StartAiChecker();
    pm.StartControlableChecker();
  }
  // Plays the directions as computer steps, which the controller accepts in every mode.
  void Setup(const std::vector<int>& dirs) {
    // The ASSERT leaves Setup alone and not the calling test, so after a failed setup step the
    // caller still runs on.
    for (const int dir : dirs) {
      const IntPair o = DirectionOffset(dir);
      ASSERT_TRUE(pm.Move(pm.gameMap->getPoint(pm.currentLocation->x + o.x, pm.currentLocation->y + o.y), true, false))
          << "setup step " << dir;
    }
  }
  bool Human(int dir) {
    const IntPair o = DirectionOffset(dir);
    return pm.DirectionalMove(o.x, o.y);
  }
  Point* At(int x, int y) const { return pm.gameMap->getPoint(x, y); }
  // The board keeps its border in the same list as the steps. The subtraction is unsigned and fits
  // the 9 by 11 pitch, so it must not be used with another size.
  std::size_t StepCount() const { return pm.gameMap->edges.size() - kBorderSegments; }

  static constexpr std::size_t kBorderSegments = 32;  // 9 by 11 pitch
  // Declared before the controller so that capture is already running when the controller is
  // built.
  ScopedLogCapture log;
  PlayManager pm;
  FakeDrawing drawing;
  FakeScreen screen;
  FakeHelp help;
  FakeOpponent opponent;
};

TEST_F(PlayManagerTest, StartMatchMakesAFreshLiveMatch) {
  Start(GameType::Hotseat);
  // A finished match gives StartMatch a winner, a moved ball and extra segments to clear away.
  Setup({0, 0, 0, 0, 7, 1});  // player 1 scores
  // Kept for comparing addresses and not to be read through once StartMatch has run.
  const Map* oldMap = pm.gameMap.get();
  const int redraws = drawing.redraws;
  const int highlights = screen.highlights;
  pm.StartMatch();
  EXPECT_NE(pm.gameMap.get(), oldMap);
  EXPECT_EQ(pm.gameMap->edges.size(), kBorderSegments);
  EXPECT_EQ(pm.currentLocation, At(4, 5));
  EXPECT_TRUE(pm.currentLocation->visited);
  EXPECT_EQ(pm.PlayerNum, 1);
  EXPECT_EQ(pm.GetWinPlayer(), 0);
  EXPECT_FALSE(pm.gameEnded());
  EXPECT_EQ(drawing.redraws, redraws + 1);
  EXPECT_EQ(screen.highlights, highlights + 1);

  pm.gameType = GameType::Online;
  pm.StartMatch();
  // gameEnded answers true for a match that has not begun as well as for one that is decided.
  EXPECT_TRUE(pm.gameEnded()) << "an online match goes live only when the coordinator says so";
}

struct HumanStepsCase {
  const char* name;
  GameType mode;
  std::vector<int> dirs;
  std::vector<bool> made;
  int playerAfter;
  int ballX, ballY;
  bool willStartAI;
  bool canControl;
};

class HumanSteps : public PlayManagerTest, public ::testing::WithParamInterface<HumanStepsCase> {};

TEST_P(HumanSteps, ResultTurnAndControl) {
  const HumanStepsCase& c = GetParam();
  Start(c.mode);
  std::vector<bool> made;
  for (std::size_t i = 0; i < c.dirs.size(); ++i) {
    // Frame runs between steps but not after the last one, so willStartAI and canControl are seen
    // as the step itself left them. That is why SinglePlayerEndTurnHandsOver expects willStartAI
    // true, while in SinglePlayerWaitsForComputer the Frame before the second step has already
    // cleared it.
    if (i > 0) Frame();
    made.push_back(Human(c.dirs[i]));
  }
  EXPECT_EQ(made, c.made);
  EXPECT_EQ(pm.PlayerNum, c.playerAfter);
  EXPECT_EQ(pm.currentLocation, At(c.ballX, c.ballY));
  EXPECT_EQ(pm.willStartAI, c.willStartAI);
  EXPECT_EQ(pm.canControl, c.canControl);
  const auto madeCount = static_cast<std::size_t>(std::count(made.begin(), made.end(), true));
  // Refused steps must leave no segment behind, so the board grows by the accepted ones alone.
  EXPECT_EQ(StepCount(), madeCount);
  EXPECT_EQ(drawing.queued.size(), madeCount) << "only recorded steps are drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Controller, HumanSteps,
    ::testing::Values(
        HumanStepsCase{"EndTurnSwitches", GameType::Hotseat, {0}, {true}, 2, 4, 6, false, true},
        HumanStepsCase{"BounceKeepsPlayer", GameType::Hotseat, {0, 3, 6}, {true, true, true}, 1, 4, 5, false, true},
        HumanStepsCase{"DrawnSegmentRefused", GameType::Hotseat, {0, 4}, {true, false}, 2, 4, 6, false, true},
        HumanStepsCase{
            "BorderRefused", GameType::Hotseat, {6, 6, 6, 6, 0}, {true, true, true, true, false}, 2, 0, 5, false, true},
        HumanStepsCase{"OffPitchRefused",
                       GameType::Hotseat,
                       {6, 6, 6, 6, 6},
                       {true, true, true, true, false},
                       2,
                       0,
                       5,
                       false,
                       true},
        HumanStepsCase{"SinglePlayerEndTurnHandsOver", GameType::SinglePlayer, {0}, {true}, 2, 4, 6, true, false},
        HumanStepsCase{
            "SinglePlayerWaitsForComputer", GameType::SinglePlayer, {0, 0}, {true, false}, 2, 4, 6, false, false},
        HumanStepsCase{"ChampionshipEndTurnHandsOver", GameType::Championship, {0}, {true}, 2, 4, 6, true, false}),
    CaseName);

TEST_F(PlayManagerTest, ComputerAndRemoteStepsApplyWhileHumanIsHeldBack) {
  Start(GameType::SinglePlayer);
  ASSERT_TRUE(Human(0));
  ASSERT_FALSE(pm.canControl);
  // Neither flag is set, so this counts as a human step and is held back. The same target passes
  // as a computer step two lines on.
  EXPECT_FALSE(pm.Move(At(5, 7), false, false));
  EXPECT_EQ(StepCount(), 1u);
  EXPECT_TRUE(pm.Move(At(5, 7), true, false));
  // The last argument marks a step from the other device, which passes without control just as a
  // computer step does.
  EXPECT_TRUE(pm.Move(5, 8, false, true));
  EXPECT_FALSE(pm.Move(5, 99, false, true)) << "no point there";
  EXPECT_EQ(StepCount(), 3u);
  ASSERT_EQ(drawing.queued.size(), 3u);
  EXPECT_EQ(drawing.queued[1].ai, true);
  EXPECT_EQ(drawing.queued[2].ai, false);
  // The computer's step to (5,7) ended player 2's turn, so the remote step belongs to player 1.
  EXPECT_EQ(drawing.queued[2].edge->Player, 1);
}

TEST_F(PlayManagerTest, StepToTheSamePointIsRefused) {
  Start(GameType::Hotseat);
  // Played as a computer step, so the refusal comes from the target and not from missing control.
  EXPECT_FALSE(pm.Move(pm.currentLocation, true, false));
  EXPECT_FALSE(pm.DirectionalMove(0, 0));
  EXPECT_EQ(StepCount(), 0u);
  EXPECT_TRUE(drawing.queued.empty());
}

struct ControlCase {
  const char* name;
  GameType mode;
  int playerNum;
  bool coordinator;
  int myNumber;
  bool ready;
  bool helpShown;
  bool aiEngaged;
  bool drawingAI;
  bool drawingHuman;
  bool willStartAI;
  bool gameEnded;
  bool expected;
};

class Control : public PlayManagerTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(Control, CanControl) {
  const ControlCase& c = GetParam();
  Start(c.mode);
  FakeCoordinator coordinator;
  coordinator.myNumber = c.myNumber;
  coordinator.ready = c.ready;
  pm.multiplayer = c.coordinator ? &coordinator : nullptr;
  // Set on the model directly, which puts either seat on turn without playing steps that would
  // change the board.
  pm.match.SetPlayerToMove(c.playerNum);
  help.shown = c.helpShown;
  pm.aiEngaged = c.aiEngaged;
  drawing.aiMoves = c.drawingAI;
  // A computer animation is a move animation too, so the general flag is raised with it.
  // HumanAnimating raises the general flag alone and control stays.
  drawing.moves = c.drawingAI || c.drawingHuman;
  pm.willStartAI = c.willStartAI;
  pm.BeginMatch();  // online, as the coordinator does once both players are ready; others are live already
  // Comes after BeginMatch, so that a running match is what gets decided.
  if (c.gameEnded) pm.match.Decide(1);
  // The flags above take effect on canControl when the checker runs, so it has to come after all
  // of them.
  pm.StartControlableChecker();
  EXPECT_EQ(pm.canControl, c.expected);
}

// Most rows start from a setting that grants control and change one condition. SearchRunning uses
// hotseat, where player 2 would otherwise have control, so the refusal comes from aiEngaged.
INSTANTIATE_TEST_SUITE_P(
    Controller, Control,
    ::testing::Values(
        //          name                     mode                   P  coord me ready help   ai     dAI    dHum   willAI
        //          ended  expected
        ControlCase{"SingleHuman", GameType::SinglePlayer, 1, false, 0, false, false, false, false, false, false, false,
                    true},
        ControlCase{"SingleComputer", GameType::SinglePlayer, 2, false, 0, false, false, false, false, false, false,
                    false, false},
        ControlCase{"HumanAnimating", GameType::SinglePlayer, 1, false, 0, false, false, false, false, true, false,
                    false, true},
        ControlCase{"ComputerAnimating", GameType::SinglePlayer, 1, false, 0, false, false, false, true, false, false,
                    false, false},
        ControlCase{"ComputerDue", GameType::SinglePlayer, 1, false, 0, false, false, false, false, false, true, false,
                    false},
        ControlCase{"SearchRunning", GameType::Hotseat, 2, false, 0, false, false, true, false, false, false, false,
                    false},
        ControlCase{"HelpShown", GameType::Hotseat, 1, false, 0, false, true, false, false, false, false, false, false},
        ControlCase{"HotseatEitherPlayer", GameType::Hotseat, 2, false, 0, false, false, false, false, false, false,
                    false, true},
        ControlCase{"Ended", GameType::Hotseat, 1, false, 0, false, false, false, false, false, false, true, false},
        ControlCase{"ChampionshipHuman", GameType::Championship, 1, false, 0, false, false, false, false, false, false,
                    false, true},
        ControlCase{"ChampionshipComputer", GameType::Championship, 2, false, 0, false, false, false, false, false,
                    false, false, false},
        ControlCase{"OnlineMyTurn", GameType::Online, 2, true, 2, true, false, false, false, false, false, false, true},
        ControlCase{"OnlineTheirTurn", GameType::Online, 1, true, 2, true, false, false, false, false, false, false,
                    false},
        ControlCase{"OnlineNotReady", GameType::Online, 2, true, 2, false, false, false, false, false, false, false,
                    false},
        ControlCase{"OnlineNoCoordinator", GameType::Online, 1, false, 1, true, false, false, false, false, false,
                    false, false}),
    CaseName);

struct DecisionCase {
  const char* name;
  std::vector<int> dirs;  // the last one decides
  int winner;
  // The log line made of the number of the player who took the last step and how it ended for that
  // player, which need not be the winner's number.
  const char* moverLine;
};

class Decision : public PlayManagerTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(Decision, EndsTheMatchOnceBeforeTheStepIsDrawn) {
  const DecisionCase& c = GetParam();
  Start(GameType::Hotseat);
  Setup(c.dirs);
  EXPECT_TRUE(pm.gameEnded());
  EXPECT_FALSE(pm.canControl);
  EXPECT_EQ(pm.GetWinPlayer(), c.winner);
  EXPECT_EQ(screen.decided, std::vector<int>{c.winner});
  EXPECT_EQ(log.Count("Game ended won player:" + std::to_string(c.winner)), 1);
  EXPECT_EQ(log.Count(c.moverLine), 1);
  ASSERT_EQ(drawing.queued.size(), c.dirs.size()) << "the deciding step is recorded and drawn";
  // The result has to be settled before the drawing gets the step, so that a drawing which asks
  // the controller already sees a finished match.
  EXPECT_TRUE(drawing.queued.back().decidedBefore);
  EXPECT_EQ(StepCount(), c.dirs.size());

  // A later decision, or an undo, changes nothing about the result.
  pm.WaitAndEnd(c.winner == 1 ? 2 : 1);
  pm.UndoOne();
  Frame();
  EXPECT_EQ(pm.GetWinPlayer(), c.winner);
  EXPECT_EQ(screen.decided.size(), 1u);
  EXPECT_TRUE(log.HasPrefix("Game ended won player:"));
  // The later call named the other player, so a second decision would have logged that number.
  EXPECT_EQ(log.Count("Game ended won player:" + std::to_string(c.winner == 1 ? 2 : 1)), 0);
  EXPECT_TRUE(pm.gameEnded());
  EXPECT_FALSE(Human(0));
}

// Six steps straight up make player 2 take the sixth, into its own goal at (4,11), so player 1
// wins and the line is 2Lose. In OneIntoDeadCorner player 1 makes the fifth step, from (1,1) to
// (0,0), and loses there without a goal.
INSTANTIATE_TEST_SUITE_P(Controller, Decision,
                         ::testing::Values(DecisionCase{"OneScores", {0, 0, 0, 0, 7, 1}, 1, "1Win"},
                                           DecisionCase{"TwoScoresOwnGoal", {0, 0, 0, 0, 0, 0}, 1, "2Lose"},
                                           DecisionCase{"OneOwnGoal", {4, 4, 4, 4, 5, 3}, 2, "1Lose"},
                                           DecisionCase{"TwoScores", {4, 4, 4, 4, 4, 4}, 2, "2Win"},
                                           DecisionCase{"OneIntoDeadCorner", {5, 5, 5, 4, 5}, 2, "1Lose"}),
                         CaseName);

struct OnlineCase {
  const char* name;
  std::vector<int> setup;
  int lastDir;
  bool remote;
  bool sent;
  bool endturn;
};

class OnlineSend : public PlayManagerTest, public ::testing::WithParamInterface<OnlineCase> {};

TEST_P(OnlineSend, LocalStepsAreSentRemoteOnesNot) {
  const OnlineCase& c = GetParam();
  Start(GameType::Hotseat);
  Setup(c.setup);
  FakeCoordinator coordinator;
  // The device takes the seat that is on turn after the setup, so the last step counts as local.
  coordinator.myNumber = pm.PlayerNum;
  // The setup ran in hotseat because an online match would still be waiting for BeginMatch. The
  // mode changes on the live match, and the Frame below works control out again under the online
  // rules.
  pm.gameType = GameType::Online;
  pm.multiplayer = &coordinator;
  Frame();
  const IntPair o = DirectionOffset(c.lastDir);
  // Looked up before the step, since currentLocation moves with it.
  Point* target = At(pm.currentLocation->x + o.x, pm.currentLocation->y + o.y);
  ASSERT_TRUE(c.remote ? pm.Move(target->x, target->y, false, true) : Human(c.lastDir));
  if (!c.sent) {
    EXPECT_TRUE(coordinator.sent.empty());
    return;
  }
  ASSERT_EQ(coordinator.sent.size(), 1u);
  EXPECT_EQ(coordinator.sent[0].first, target);
  // True just for a step that passes the turn. A bounce, a win and a loss are all sent with false.
  EXPECT_EQ(coordinator.sent[0].second, c.endturn);
}

// In Bounce the ball goes from (4,5) to (4,6) and (5,5), and the last step returns it to the
// touched kick-off point, so the turn is kept.
INSTANTIATE_TEST_SUITE_P(Controller, OnlineSend,
                         ::testing::Values(OnlineCase{"EndTurn", {}, 0, false, true, true},
                                           OnlineCase{"Bounce", {0, 3}, 6, false, true, false},
                                           OnlineCase{"Win", {0, 0, 0, 0, 7}, 1, false, true, false},
                                           OnlineCase{"Lose", {4, 4, 4, 4, 5}, 3, false, true, false},
                                           OnlineCase{"RemoteNotSentBack", {}, 0, true, false, false}),
                         CaseName);

TEST_F(PlayManagerTest, RefusedStepsAreNotSent) {
  Start(GameType::Online);
  FakeCoordinator coordinator;
  pm.multiplayer = &coordinator;
  pm.BeginMatch();  // as the coordinator does once both players are ready
  Frame();
  ASSERT_TRUE(Human(0));
  Frame();
  EXPECT_FALSE(Human(0)) << "not this device's turn";
  // Now the device owns the turn, so the next refusal comes from the drawn segment and not from
  // missing control.
  coordinator.myNumber = 2;
  Frame();
  EXPECT_FALSE(Human(4)) << "drawn segment";
  EXPECT_EQ(coordinator.sent.size(), 1u);
}

// The coordinator's view: an online match is live only from BeginMatch, a forfeit decides it once, and the
// sides it sets are what the board and the flags show.
TEST_F(PlayManagerTest, OnlineSeatBeginsForfeitsAndSetsTheSides) {
  Start(GameType::Online);
  EXPECT_TRUE(pm.gameEnded());
  // The argument is the player who wins by the forfeit, not the one who gives up.
  pm.Forfeit(2);
  EXPECT_EQ(pm.GetWinPlayer(), 0) << "a match that has not begun is not forfeited";
  pm.BeginMatch();
  EXPECT_FALSE(pm.gameEnded());
  EXPECT_EQ(pm.match.state(), MatchState::Playing);

  CountryInfo home;
  home.name = "Peru";
  CountryInfo away;
  away.name = "Chile";
  const int redraws = drawing.redraws;
  pm.SetSides(&home, &away, "Anna", "");
  EXPECT_EQ(pm.SideCountry(1), &home);
  EXPECT_EQ(pm.SideCountry(2), &away);
  EXPECT_EQ(drawing.redraws, redraws + 1);

  pm.Forfeit(2);
  // The second forfeit names the other player, and the first result has to stand.
  pm.Forfeit(1);
  EXPECT_TRUE(pm.gameEnded());
  EXPECT_EQ(pm.GetWinPlayer(), 2);
  EXPECT_EQ(screen.decided, std::vector<int>{2});
  EXPECT_EQ(pm.match.winner(), 2);
}

struct UndoCase {
  const char* name;
  std::vector<int> dirs;
  bool full;
  int ballX, ballY;
  int player;
  std::size_t stepsLeft;
  std::vector<std::pair<int, int>> freshAgain;  // points that lose their touched mark
  std::vector<std::pair<int, int>> stillTouched;
  // Expected redraws. With no steps to take back, UndoOne leaves this at 0 while UndoFull still
  // redraws once.
  int redraws;
};

class Undo : public PlayManagerTest, public ::testing::WithParamInterface<UndoCase> {};

// In FullGivesTurnBack player 2 bounces on (4,6) and ends on (3,6). UndoFull removes those two of
// the six steps and puts the ball on (3,5) with player 2 to move. Point (3,6) is fresh again, but
// (4,6) stays touched because an earlier step had reached it.
TEST_P(Undo, TakesBackSteps) {
  const UndoCase& c = GetParam();
  Start(GameType::Hotseat);
  Setup(c.dirs);
  const int redraws = drawing.redraws;
  const int highlights = screen.highlights;
  c.full ? pm.UndoFull() : pm.UndoOne();
  EXPECT_EQ(pm.currentLocation, At(c.ballX, c.ballY));
  EXPECT_EQ(pm.PlayerNum, c.player);
  EXPECT_EQ(StepCount(), c.stepsLeft);
  for (const auto& [x, y] : c.freshAgain) EXPECT_FALSE(At(x, y)->visited) << x << "," << y;
  // The kick-off point was touched before the first step, so it stays marked even when the step
  // that came back to it is undone.
  for (const auto& [x, y] : c.stillTouched) EXPECT_TRUE(At(x, y)->visited) << x << "," << y;
  EXPECT_EQ(drawing.redraws - redraws, c.redraws);
  EXPECT_EQ(screen.highlights - highlights, c.redraws) << "the highlight follows every undo that redraws";
}

// 1 6 4 6 1 6: player 1 ends, player 2 ends, player 1 bounces and ends, player 2 bounces and ends.
INSTANTIATE_TEST_SUITE_P(
    Controller, Undo,
    ::testing::Values(UndoCase{"OneWithBorderOnly", {}, false, 4, 5, 1, 0, {}, {{4, 5}}, 0},
                      UndoCase{"OneAfterEndTurn", {0}, false, 4, 5, 1, 0, {{4, 6}}, {{4, 5}}, 1},
                      UndoCase{"OneAfterBounce", {1, 6, 4}, false, 4, 6, 1, 2, {}, {{4, 5}, {4, 6}}, 1},
                      UndoCase{"FullWithBorderOnly", {}, true, 4, 5, 1, 0, {}, {}, 1},
                      UndoCase{"FullMidTurn", {1, 6, 4}, true, 4, 6, 1, 2, {}, {{4, 5}}, 1},
                      UndoCase{
                          "FullGivesTurnBack", {1, 6, 4, 6, 1, 6}, true, 3, 5, 2, 4, {{3, 6}}, {{4, 6}, {3, 5}}, 1},
                      UndoCase{"FullOfPlayerTwoTurn", {1, 6}, true, 5, 6, 2, 1, {{4, 6}}, {{5, 6}}, 1}),
    CaseName);

struct AimCase {
  const char* name;
  bool control;
  int dx, dy;
  bool shown;  // drawShoot was called
  int toX, toY;
  bool cleared;  // drawShoot was called with no target
};

class Aim : public PlayManagerTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(Aim, DrawPossibleMove) {
  const AimCase& c = GetParam();
  Start(GameType::Hotseat);
  Setup({6, 6, 6, 6});  // ball on the left touch line
  // Set by hand after the setup. A Frame after this line would work the flag out again and
  // overwrite it.
  pm.canControl = c.control;
  pm.DrawPossibleMove(c.dx, c.dy);
  if (!c.shown) {
    EXPECT_TRUE(drawing.shots.empty());
    return;
  }
  ASSERT_EQ(drawing.shots.size(), 1u);
  EXPECT_EQ(drawing.shots[0].first, pm.currentLocation);
  EXPECT_EQ(drawing.shots[0].second, c.cleared ? nullptr : At(c.toX, c.toY));
}

// The ball stands on (0,5), so the offset (1,1) aims at (1,6) and (-1,0) leaves the pitch. An
// impossible aim clears the drawn one, while an aim without control does not touch it.
INSTANTIATE_TEST_SUITE_P(Controller, Aim,
                         ::testing::Values(AimCase{"Shows", true, 1, 1, true, 1, 6, false},
                                           AimCase{"ZeroClears", true, 0, 0, true, 0, 0, true},
                                           AimCase{"OffPitchClears", true, -1, 0, true, 0, 0, true},
                                           AimCase{"WithheldLeavesIt", false, 1, 1, false, 0, 0, false},
                                           AimCase{"WithheldZeroLeavesIt", false, 0, 0, false, 0, 0, false}),
                         CaseName);

struct AiStartCase {
  const char* name;
  bool willStartAI;
  bool drawingMoves;
  bool timer;
  int searchesNow;
  bool willStartAIAfter;
  int searchesAfterTimer;
};

class AiStart : public PlayManagerTest, public ::testing::WithParamInterface<AiStartCase> {};

TEST_P(AiStart, StartAiChecker) {
  const AiStartCase& c = GetParam();
  Start(GameType::SinglePlayer);
  FakeTimer timer;
  pm.widgets.TimerUI = c.timer ? &timer : nullptr;
  // Set after Start, whose Frame has already run the computer check and would have used the flag
  // up.
  pm.willStartAI = c.willStartAI;
  drawing.moves = c.drawingMoves;
  pm.StartAiChecker();
  EXPECT_EQ(opponent.searches, c.searchesNow);
  EXPECT_EQ(pm.willStartAI, c.willStartAIAfter);
  // Fires the timer by hand. In the rows without a timer the function is empty and must not be
  // called.
  if (timer.pending) timer.pending();
  EXPECT_EQ(opponent.searches, c.searchesAfterTimer);
}

// The flag is cleared as soon as the timer starts, not when it is up, so later frames cannot start
// a second timer or search. During an animation it stays set, and a later frame tries again.
INSTANTIATE_TEST_SUITE_P(Controller, AiStart,
                         ::testing::Values(AiStartCase{"NotDue", false, false, false, 0, false, 0},
                                           AiStartCase{"WaitsForAnimation", true, true, false, 0, true, 0},
                                           AiStartCase{"NoTimerStartsAtOnce", true, false, false, 1, false, 1},
                                           AiStartCase{"TimerStartsWhenUp", true, false, true, 0, false, 1}),
                         CaseName);

TEST_F(PlayManagerTest, SetCurrentPlayerAndSwitchRefreshTheHighlight) {
  // An online match that has not begun still accepts a change of seat.
  Start(GameType::Online);
  const int highlights = screen.highlights;
  pm.SetCurrentPlayer(2);
  EXPECT_EQ(pm.PlayerNum, 2);
  pm.SwitchPlayer();
  EXPECT_EQ(pm.PlayerNum, 1);
  EXPECT_EQ(screen.highlights - highlights, 2);
}

TEST_F(PlayManagerTest, StepsAppliedSilentlyRedrawOnceAndSendNothing) {
  Start(GameType::Hotseat);
  FakeCoordinator coordinator;
  pm.multiplayer = &coordinator;
  const int redraws = drawing.redraws;
  // Three steps end on fresh points; the fourth goes back along a drawn segment and stops the replay.
  EXPECT_EQ(pm.ApplyStepsSilently({{4, 6}, {5, 7}, {4, 8}, {5, 7}}), 3);
  EXPECT_EQ(StepCount(), 3u);
  // The fourth target, (5,7), was reached before and the segment between is drawn, so the ball
  // stays on (4,8).
  EXPECT_EQ(pm.currentLocation, At(4, 8));
  // Players 1, 2 and 1 made the three steps, so player 2 is next.
  EXPECT_EQ(pm.PlayerNum, 2);
  EXPECT_TRUE(drawing.queued.empty()) << "nothing animates";
  EXPECT_EQ(drawing.redraws - redraws, 1);
  EXPECT_TRUE(coordinator.sent.empty());

  // A replayed decision ends the match without the end sequence.
  pm.StartMatch();
  // The count includes the deciding step. Player 1 makes steps one, three and five, and player 2
  // the sixth.
  EXPECT_EQ(pm.ApplyStepsSilently({{4, 6}, {4, 7}, {4, 8}, {4, 9}, {4, 10}, {4, 11}}), 6);
  EXPECT_TRUE(pm.gameEnded());
  EXPECT_EQ(pm.GetWinPlayer(), 1) << "player 2 stepped into the top goal, its own";
  EXPECT_TRUE(screen.decided.empty());
  EXPECT_FALSE(log.HasPrefix("Game ended won player:"));
}

TEST(PlayManagerWithoutNeighbours, PlaysAWholeMatch) {
  ScopedLogCapture log;
  PlayManager pm(MatchSettings{7, 9, GameType::Hotseat, GameDifficulty::Easy});
  EXPECT_FALSE(pm.DirectionalMove(0, 1)) << "no match yet";
  pm.StartMatch();
  pm.DrawPossibleMove(0, 1);
  // From (3,4) the fifth step reaches the goal at (3,9), and with turns alternating it is player
  // 1's.
  for (int i = 0; i < 5; ++i) {
    // Both checks run before each step as they do in a frame. They have to cope with no drawing,
    // timer or opponent being set.
    pm.StartAiChecker();
    pm.StartControlableChecker();
    ASSERT_TRUE(pm.DirectionalMove(0, 1)) << i;
  }
  EXPECT_EQ(pm.GetWinPlayer(), 1) << "player 1 scored straight up the middle";
  // Undo after the decision must not reopen the match.
  pm.UndoFull();
  pm.UndoOne();
  EXPECT_TRUE(pm.gameEnded());
}

}  // namespace
}  // namespace ps
