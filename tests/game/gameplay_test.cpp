// Whole matches on the headless game screen: the computer's timing, the end of a match, play again, the
// statistics, the review question, the back key and the menu's entries.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ai/expert_job.h"
#include "base/log.h"
#include "board/directions.h"
#include "board/map.h"
#include "countries/country_info.h"
#include "localization/language_manager.h"
#include "localization/translated_text.h"
#include "match/game_manager.h"
#include "match/match_neighbours.h"
#include "match/play_manager.h"
#include "platform/draw_list.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "render/draw_script.h"
#include "stats/stats_manager.h"
#include "tests/game/game_screen.h"

namespace ps {
namespace {

// The human's way into a quick end: towards its own goal, else anything legal.
const std::vector<int> kTowardsOwnGoal = {4, 5, 3, 6, 2, 7, 1, 0};

// Plays human steps by drag until the match is decided; false when it did not end in time.
bool PlayUntilDecided(GameScreen& game) {
  // Settle comes first in each round, so the drag is made when the board is still and the computer
  // has replied. The computer's reply can decide the match itself, hence the second look at
  // gameEnded before a direction is picked. 200 rounds cap the loop.
  for (int turn = 0; turn < 200 && !game.pm().gameEnded(); ++turn) {
    if (!game.Settle()) return false;
    if (game.pm().gameEnded()) break;
    // Direction 4 is straight down, towards the goal the human defends: a ball in the top goal is
    // a win for player 1. The rest of the list fans out from there to straight up.
    const int dir = FirstLegalDirection(game.pm(), kTowardsOwnGoal);
    // A negative direction means none of the eight is open to the player. With the match still
    // undecided there is nothing left to drag, so the helper gives up.
    if (dir < 0) return false;
    game.DragStep(dir);
  }
  // The state is read again here because the last allowed drag may have been the one that decided
  // the match.
  return game.pm().gameEnded();
}

// An object switched on under a hidden parent counts as not shown, which is what a player would
// see.
bool Shown(GameScreen& game, const char* name) { return game.Find(name).activeInHierarchy(); }

// Notes the game time at which the controller decided its match.
struct DecisionClock : MatchScreen {
  // Hooks onto the controller of the scene loaded now. Declare the clock after its GameScreen, so
  // that it is destroyed first and can unhook while the controller still exists.
  explicit DecisionClock(GameScreen& g) : game(g) { game.pm().screen = this; }
  ~DecisionClock() override { game.pm().screen = nullptr; }
  void UpdateFlagHighlights() override {}
  // Runs at the decision itself, so the time is exact even when the test notices the end some
  // frames later. The value stays -1 until then.
  void MatchDecided(int) override { decidedAt = game.engine.time().time; }
  GameScreen& game;
  double decidedAt = -1.0;
};

// Follows one handover to the computer: the human's step, its animation, the 0.3 second wait and
// the computer's first step. The game clock is read at the end of the animation and again at that
// step.
TEST(GameplayTest, ComputerStartsOnlyAfterTheStepAnimatedAndTheTimerPoppedUp) {
  GameScreen game({.mode = GameType::SinglePlayer});
  ASSERT_TRUE(game.pm().canControl);
  // One step up from the kick-off reaches a fresh point, which ends the turn. The computer is
  // therefore due at once, and the human loses control before any frame has run.
  game.DragStep(0);
  ASSERT_EQ(game.StepCount(), 1);
  ASSERT_TRUE(game.pm().willStartAI);
  EXPECT_FALSE(game.pm().canControl);
  ASSERT_TRUE(game.engine.StepUntil([&] { return !game.draw().drawingMoves; }));
  // The wait is measured from the first frame on which nothing is being drawn, not from the drag,
  // so the length of the animation does not enter the bounds below.
  const double idle = game.engine.time().time;
  EXPECT_EQ(game.StepCount(), 1) << "the computer waits for the human's step to finish animating";
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.StepCount() > 1; }));
  const double searched = game.engine.time().time;
  // The tiny allowance absorbs rounding in the summed frame times. The upper bound allows three
  // frames of 1/60 second on top, so the first computer step must come between 0.3 and 0.35
  // seconds.
  EXPECT_GE(searched - idle, 0.3 - 1e-6);
  EXPECT_LE(searched - idle, 0.3 + 3.0 / 60.0);
  // The timer is still up on the frame where the first computer step is recorded.
  EXPECT_TRUE(game.Find("ThinkingTimer").GetComponent<Image>()->enabled());
  ASSERT_TRUE(game.Settle());
  EXPECT_EQ(game.pm().PlayerNum, 1);
}

// This seed draws Germany for the computer against the human's Italy, so the two winners look different.
constexpr std::uint64_t kTwoCountriesSeed = 3;

TEST(GameplayTest, AMatchEndsWithTheGoalThenTheEndPanelInTheCurrentLanguage) {
  GameScreen game({.mode = GameType::SinglePlayer, .seed = kTwoCountriesSeed});
  // With equal countries, the checks on the winner's flag and name could pass for the wrong side.
  ASSERT_NE(game.pm().countryPlayer1, game.pm().countryPlayer2);
  // Set before the match is decided, so the panel opens in German and does not have to be
  // translated while open.
  LanguageManager::SetLanguage(game.engine, 1);  // German
  // Drops what was recorded up to now, leaving the sounds of the match itself.
  game.engine.recordingAudio().ClearEvents();
  DecisionClock clock(game);
  ASSERT_TRUE(PlayUntilDecided(game));
  // Taken from the clock and not from the engine's present time: when the computer's step decides,
  // Settle may run further frames before the loop returns.
  const double decided = clock.decidedAt;
  const int winner = game.pm().GetWinPlayer();
  ASSERT_TRUE(winner == 1 || winner == 2);
  EXPECT_FALSE(Shown(game, "EndGamePanel"));
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.engine.recordingAudio().IsPlaying("goal score"); }));
  const double goal = game.engine.time().time;
  EXPECT_GE(goal, decided);
  ASSERT_TRUE(game.engine.StepUntil([&] { return Shown(game, "EndGamePanel"); }));
  // An upper bound is enough here. The goal sound may come some time after the decision while the
  // panel is timed from the decision, so the gap between the two can be shorter than a second.
  EXPECT_LE(game.engine.time().time - goal, 1.0 + 1.5 / 60.0);
  // The tolerance is a frame and a half, 0.025 seconds, since the panel can open no more finely
  // than frame by frame.
  EXPECT_NEAR(game.engine.time().time - decided, 1.0, 1.5 / 60.0) << "a second after the decision";

  const CountryInfo* country = winner == 1 ? game.pm().countryPlayer1 : game.pm().countryPlayer2;
  ASSERT_NE(country, nullptr);
  EXPECT_EQ(game.pm().LastWinner(), country);
  EXPECT_EQ(game.Find("WinFlag").GetComponent<Image>()->sprite, country->sprite);
  // Held by reference, so the same text object is read again after the language changes.
  const Text& line = *game.Find("WinText").GetComponent<Text>();
  // The expected German name is written out here and not looked up, so a wrong table entry would
  // show.
  const std::string german = country->name == "Italy"     ? "Italien"
                             : country->name == "Germany" ? "Deutschland"
                                                          : "Brasilien";
  EXPECT_EQ(line.text, german + " gewinnt!");
  // Switched back while the panel is open and without running a frame: the line has to be
  // rewritten by the language change itself.
  LanguageManager::SetLanguage(game.engine, 0);
  EXPECT_EQ(line.text, country->name + " wins!") << "an open end panel follows the language";
  EXPECT_EQ(game.Find(winner == 1 ? "Score1" : "Score2").GetComponent<TextMesh>()->text, "1");
}

// Steps received faster than they animate, then the decision: the end panel still opens a second after it.
TEST(GameplayTest, TheEndPanelComesASecondAfterTheDecisionBehindABacklogOfSteps) {
  GameScreen game({.mode = GameType::Hotseat});
  for (int i = 0; i < 8; ++i) {
    // Sideways is tried first, and straight up and straight down are left out, so the eight steps
    // wander about the pitch instead of running at a goal.
    const int dir = FirstLegalDirection(game.pm(), {2, 6, 1, 3, 5, 7});
    ASSERT_GE(dir, 0);
    // Calls the controller directly, with no frame between the calls. DragStep would spend frames
    // on the gesture and let the animation catch up, and then there would be no backlog.
    ASSERT_TRUE(game.pm().Move(game.pm().currentLocation->x + DirectionOffset(dir).x,
                               game.pm().currentLocation->y + DirectionOffset(dir).y, false, true));
  }
  // Without steps still being drawn at this moment, the rest would test an ordinary ending.
  ASSERT_TRUE(game.draw().drawingMoves);
  const double decided = game.engine.time().time;
  game.pm().WaitAndEnd(1);
  EXPECT_EQ(game.log.lines().back(), "Game ended won player:1");
  // Stops a frame and a half before the second is up, at about 0.975 seconds. The next wait is
  // limited to 3, so the panel is pinned from both sides.
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.engine.time().time >= decided + 1.0 - 1.5 / 60.0; }));
  EXPECT_FALSE(Shown(game, "EndGamePanel")) << "not before the second is up";
  ASSERT_TRUE(game.engine.StepUntil([&] { return Shown(game, "EndGamePanel"); }, 3));
  EXPECT_NEAR(game.engine.time().time - decided, 1.0, 1.5 / 60.0);
  // The goal sound is heard once for the decision, however many steps were waiting to be drawn.
  EXPECT_EQ(game.engine.recordingAudio().EventsFor("goal score").size(), 1u);
}

TEST(GameplayTest, PlayAgainStartsANewMatchAndKeepsTheScoresAndTheSides) {
  GameScreen game({.mode = GameType::SinglePlayer, .seed = kTwoCountriesSeed});
  // The countries are kept as pointers, so the later comparison demands the same catalogue entries
  // and not just equal names.
  const CountryInfo* country1 = game.pm().countryPlayer1;
  const CountryInfo* country2 = game.pm().countryPlayer2;
  ASSERT_TRUE(PlayUntilDecided(game));
  ASSERT_TRUE(game.engine.StepUntil([&] { return Shown(game, "EndGamePanel"); }));
  const int score1 = game.pm().ScorePlayer1;
  const int score2 = game.pm().ScorePlayer2;
  // Either side may win, so the sum is checked: one match gives one point.
  EXPECT_EQ(score1 + score2, 1);
  // No review question gets in the way: this is the first win at most, and the screen's default is
  // no internet connection.
  game.TapObject("PlayAgainButton");
  EXPECT_FALSE(game.pm().gameEnded());
  EXPECT_FALSE(Shown(game, "EndGamePanel"));
  EXPECT_EQ(game.StepCount(), 0);
  // The ball is back on the kick-off point (4,5), compared as the map's own point object.
  EXPECT_EQ(game.pm().currentLocation, game.pm().gameMap->getPoint(4, 5));
  EXPECT_EQ(game.pm().ScorePlayer1, score1);
  EXPECT_EQ(game.pm().ScorePlayer2, score2);
  EXPECT_EQ(game.pm().countryPlayer1, country1);
  EXPECT_EQ(game.pm().countryPlayer2, country2) << "the score stays next to the team that played";
  EXPECT_EQ(game.Find("Flag2").GetComponent<SpriteRenderer>()->sprite, country2->sprite);
  // A cleared board alone would not show that input works again, so a real drag is made.
  game.DragStep(0);
  EXPECT_EQ(game.StepCount(), 1) << "the new match is live";
}

// One row per mode: the countries each side must end up with, whatever the screen was asked for.
struct SidesCase {
  const char* name;
  GameType mode;
  const char* country1;  // empty: that side has no country and its flag is hidden
  const char* country2;
};

class Sides : public ::testing::TestWithParam<SidesCase> {};

TEST_P(Sides, EachModeDressesItsSidesAndHidesTheTurnClocks) {
  const SidesCase& c = GetParam();
  // Italy and Brazil are asked for in every mode. Two players get both, while against the computer
  // and in the championship side 2 is expected to be Germany, which shows that the second choice
  // is not used there.
  GameScreen game({.mode = c.mode, .country1 = "Italy", .country2 = "Brazil", .seed = kTwoCountriesSeed});
  const auto side = [&](const CountryInfo* country, const char* flag, const char* want) {
    SCOPED_TRACE(flag);
    const bool dressed = *want != '\0';
    // A failed assertion in this lambda leaves the lambda but not the test, so the other side and
    // the turn clocks are still checked.
    ASSERT_EQ(country != nullptr, dressed);
    GameObject& shown = game.Find(flag);
    EXPECT_EQ(shown.activeInHierarchy(), dressed) << "a side without a country shows no flag";
    // Without a country there is no name or sprite to compare, and the pointer is null.
    if (!dressed) return;
    EXPECT_EQ(country->name, want);
    EXPECT_EQ(shown.GetComponent<SpriteRenderer>()->sprite, country->sprite);
  };
  side(game.pm().countryPlayer1, "Flag1", c.country1);
  side(game.pm().countryPlayer2, "Flag2", c.country2);
  for (const char* clock : {"TurnTimer1", "TurnTimer1Fill", "TurnTimer2", "TurnTimer2Fill"}) {
    EXPECT_FALSE(game.Find(clock).GetComponent<Image>()->enabled()) << clock << " shows only in an online match";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Gameplay, Sides,
    ::testing::Values(SidesCase{"TwoPlayersTheirOwnChoices", GameType::Hotseat, "Italy", "Brazil"},
                      SidesCase{"ComputerADrawnCountry", GameType::SinglePlayer, "Italy", "Germany"},
                      SidesCase{"ChampionshipTheCupsOpponent", GameType::Championship, "Italy", "Germany"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(GameplayTest, TheTurnFrameFollowsThePlayerToMove) {
  GameScreen game({.mode = GameType::Hotseat});
  const auto framed = [&] {
    const bool one = game.Find("Flag1Frame").GetComponent<SpriteRenderer>()->enabled();
    const bool two = game.Find("Flag2Frame").GetComponent<SpriteRenderer>()->enabled();
    // Gives 0 when both frames are lit or neither is, so a result of 1 or 2 also proves that the
    // other frame is dark.
    return one && !two ? 1 : two && !one ? 2 : 0;
  };
  EXPECT_EQ(framed(), 1);
  game.DragStep(0);  // player 1 ends the turn on a fresh point
  EXPECT_EQ(framed(), 2);
  game.DragStep(1);
  EXPECT_EQ(framed(), 1);
  // Takes back player 2's step, so player 2 is to move again.
  game.TapObject("UndoButton");
  EXPECT_EQ(framed(), 2) << "an undo gives the turn and the frame back";
}

// The line beside the mover's goal says whose turn it is: the human's, the computer thinking, nothing once decided.
TEST(GameplayTest, TheTurnLineSaysWhoMovesAtTheMoversEnd) {
  GameScreen game({.mode = GameType::SinglePlayer});
  const auto line = [&](const char* name) { return game.Find(name).GetComponent<TextMesh>()->text; };
  // The lines are read after a frame has run, here and after each later change of turn, language
  // or result.
  game.engine.Step();
  EXPECT_EQ(line("TurnLine1"), "Your turn");
  EXPECT_EQ(line("TurnLine2"), "");
  game.DragStep(0);  // a fresh point: the turn passes to the computer
  ASSERT_EQ(game.pm().PlayerNum, 2);
  game.engine.Step();
  EXPECT_EQ(line("TurnLine1"), "");
  EXPECT_EQ(line("TurnLine2"), "Thinking...");
  ASSERT_TRUE(game.Settle());
  ASSERT_EQ(game.pm().PlayerNum, 1);
  EXPECT_EQ(line("TurnLine1"), "Your turn");
  EXPECT_EQ(line("TurnLine2"), "");
  LanguageManager::SetLanguage(game.engine, 1);  // German
  game.engine.Step();
  EXPECT_EQ(line("TurnLine1"), "Du bist dran");
  LanguageManager::SetLanguage(game.engine, 0);
  // Decides the match from outside, with the human to move. Both lines must go blank although
  // PlayerNum still names a player.
  game.pm().WaitAndEnd(1);
  game.engine.Step();
  EXPECT_EQ(line("TurnLine1"), "");
  EXPECT_EQ(line("TurnLine2"), "");
}

// Two players sharing a phone or tablet sit at its ends: the top player's turn line is drawn turned round for them.
// Before a desktop screen, and against the computer, both lines stay upright; a window resized follows.
TEST(GameplayTest, TheTurnLineFacesThePlayerWhoseTurnItIs) {
  struct Case {
    const char* name;
    GameType mode;
    int width, height;
    float turned;  // the top line's drawn rotation while it is player 2's turn
  };
  // Both ways of holding a phone are listed, so the turn cannot depend on portrait alone. The last
  // row has the size of the first and differs in mode, which shows that screen size is not the
  // whole rule.
  const Case cases[] = {
      {"two players, phone standing", GameType::Hotseat, 390, 844, 180.0F},
      {"two players, phone lying", GameType::Hotseat, 844, 390, 180.0F},
      {"two players, tablet", GameType::Hotseat, 820, 1180, 180.0F},
      {"two players, desktop", GameType::Hotseat, 1280, 800, 0.0F},
      {"against the computer, phone", GameType::SinglePlayer, 390, 844, 0.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameScreen game({.mode = c.mode, .width = c.width, .height = c.height});
    game.engine.Step();
    game.DragStep(0);  // a fresh point: the turn passes to player 2
    ASSERT_EQ(game.pm().PlayerNum, 2);
    game.engine.Step();
    game.engine.Step();
    // Reads the rotation from the draw list, so what reaches the screen is tested and not just a
    // setting on the object.
    const auto drawn = [&](const char* name) {
      const std::vector<const DrawItem*> items = FindDrawItems(game.engine.lastDrawList(), name);
      // -1 is neither of the expected rotations, 0 and 180, so a line that is missing or drawn
      // twice fails the comparison.
      return items.size() == 1 ? items[0]->rotation : -1.0F;
    };
    // Makes sure that the rotation is that of a line with words in it.
    EXPECT_FALSE(game.Find("TurnLine2").GetComponent<TextMesh>()->text.empty());
    EXPECT_EQ(drawn("TurnLine2"), c.turned);
    EXPECT_EQ(drawn("TurnLine1"), 0.0F);
    // An upright line would stay upright on the desktop size, so widening the window would show
    // nothing new.
    if (c.turned == 0.0F) continue;
    // The same window widened into a desktop's: upright again.
    game.engine.SetScreen(1280, 800, 160.0F);
    game.engine.Step();
    game.engine.Step();
    EXPECT_EQ(drawn("TurnLine2"), 0.0F);
  }
}

// A goal is celebrated at the goal the ball went into, once its step has landed; a dead end is not, and the
// next match puts the goal out again.
TEST(GameplayTest, TheGoalTheBallWentIntoLightsUpUntilTheNextMatch) {
  GameScreen game({.mode = GameType::Hotseat});
  const auto lit = [&](const char* name) { return game.Find(name).GetComponent<SpriteRenderer>()->enabled(); };
  game.engine.Step();
  EXPECT_FALSE(lit("GoalFlash1"));
  EXPECT_FALSE(lit("GoalFlash2"));
  // Straight up from the kick-off (4,5) into the top goal (4,11), the players taking turns.
  for (int i = 0; i < 6; ++i) {
    // Lets the previous step finish before the next drag starts.
    ASSERT_TRUE(game.Settle());
    game.DragStep(0);
  }
  // Steps one, three and five are player 1's, and the sixth, from (4,10) to (4,11), is player 2's.
  // The winner is still player 1: the goal the ball is in counts, not who moved it there.
  ASSERT_EQ(game.pm().GetWinPlayer(), 1);
  // The flash waits for the drawn ball to arrive, so the test waits for the drawing to end and
  // then gives the scene one more frame.
  ASSERT_TRUE(game.engine.StepUntil([&] { return !game.draw().DrawingMoves(); }));
  game.engine.Step();
  EXPECT_TRUE(lit("GoalFlash1"));
  EXPECT_FALSE(lit("GoalFlash2"));
  ASSERT_TRUE(game.engine.StepUntil([&] { return Shown(game, "EndGamePanel"); }));
  EXPECT_TRUE(lit("GoalFlash1")) << "still lit under the end panel";
  game.TapObject("PlayAgainButton");
  // The flash is looked at after a frame of the new match.
  game.engine.Step();
  EXPECT_FALSE(lit("GoalFlash1"));
  game.pm().WaitAndEnd(2);  // decided with the ball on the pitch, as by a dead end
  ASSERT_TRUE(game.engine.StepUntil([&] { return Shown(game, "EndGamePanel"); }));
  EXPECT_FALSE(lit("GoalFlash1"));
  EXPECT_FALSE(lit("GoalFlash2"));
}

// An online opponent's coordinator as far as the statistics need it: this device's number and the room's privacy.
struct StatsCoordinator : OnlineCoordinator {
  int myNumber = 1;
  bool privateRoom = false;
  int MyPlayerNumber() const override { return myNumber; }
  // Both players count as present from the start, so no test has to act out a meeting in a room.
  bool HasPlayersReady() const override { return true; }
  // Steps handed over for sending are dropped, as there is no other device.
  void MakeMoveMultiplayer(Point*, bool) override {}
  bool IsPrivateGame() const override { return privateRoom; }
};

// Online the opponent's turn is said by the nickname shown beside their flag, or in general words without one.
TEST(GameplayTest, OnlineTheTurnLineNamesTheOpponent) {
  // Starts as a match against the computer and is turned into an online one on the live
  // controller, which needs no room service.
  GameScreen game({.mode = GameType::SinglePlayer});
  StatsCoordinator coordinator;
  coordinator.myNumber = 1;
  game.pm().gameType = GameType::Online;
  game.pm().multiplayer = &coordinator;
  const auto line = [&](const char* name) { return game.Find(name).GetComponent<TextMesh>()->text; };
  game.engine.Step();
  EXPECT_EQ(line("TurnLine1"), "Your turn");
  // Passes the turn directly, without a step, since the wording is all that is tested.
  game.pm().SetCurrentPlayer(2);
  game.engine.Step();
  EXPECT_EQ(line("TurnLine2"), "Opponent's turn");
  // Now there is a nickname, which replaces the general words on the next frame.
  game.pm().UpdatePlayerName("Kasia", 2);
  game.engine.Step();
  EXPECT_EQ(line("TurnLine2"), "Kasia");
  EXPECT_EQ(line("TurnLine1"), "");
  // The coordinator is declared after the game and so destroyed before it. The controller's
  // borrowed pointer is cleared while both exist.
  game.pm().multiplayer = nullptr;
}

struct StatsCase {
  const char* name;
  GameType mode;
  int winner;
  int totalWins, totalLoss, spEasyWins;
  // Stands for two things that must agree: the statistics were written to the settings, and the
  // controller calls the match ranked.
  bool stored;
  int onlineNumber = 0;  // online: this device's player number; 0 for the local modes
  bool privateRoom = false;
};

class Statistics : public ::testing::TestWithParam<StatsCase> {};

TEST_P(Statistics, CountSinglePlayerAndPublicOnlineMatchesOnly) {
  const StatsCase& c = GetParam();
  // Online rows also start as a single-player match and are switched below. The level is the
  // default, Easy, which is why a single-player win shows up in sp_easy_wins.
  GameScreen game({.mode = c.onlineNumber != 0 ? GameType::SinglePlayer : c.mode});
  StatsCoordinator coordinator;
  if (c.onlineNumber != 0) {
    // A live online match; the coordinator itself comes with online play.
    coordinator.myNumber = c.onlineNumber;
    coordinator.privateRoom = c.privateRoom;
    game.pm().gameType = GameType::Online;
    game.pm().multiplayer = &coordinator;
  }
  // The winner is a player number, not "me" or "them". With this device as player 2, winner 2 adds
  // a win and winner 1 a loss, while the single-player counters stay at 0.
  game.pm().WaitAndEnd(c.winner);
  EXPECT_EQ(game.stats().total_wins, c.totalWins);
  EXPECT_EQ(game.stats().total_loss, c.totalLoss);
  EXPECT_EQ(game.stats().sp_easy_wins, c.spEasyWins);
  // An uncounted match must leave no key at all, not a record full of zeros.
  EXPECT_EQ(game.engine.settings().HasKey("PlayerStats"), c.stored);
  EXPECT_EQ(game.pm().RankedGame(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Gameplay, Statistics,
                         ::testing::Values(StatsCase{"SingleWon", GameType::SinglePlayer, 1, 1, 0, 1, true},
                                           StatsCase{"SingleLost", GameType::SinglePlayer, 2, 0, 1, 0, true},
                                           StatsCase{"HotseatNotCounted", GameType::Hotseat, 1, 0, 0, 0, false},
                                           StatsCase{"OnlineWonAsPlayerTwo", GameType::Online, 2, 1, 0, 0, true, 2},
                                           StatsCase{"OnlineLostAsPlayerTwo", GameType::Online, 1, 0, 1, 0, true, 2},
                                           StatsCase{"PrivateOnlineNotCounted", GameType::Online, 2, 0, 0, 0, false, 2,
                                                     true}),
                         [](const auto& row) { return std::string(row.param.name); });

struct ReviewCase {
  const char* name;
  // The count before the match; a win by player 1 adds one before the question is considered. The
  // row "Tenth" therefore starts from 9.
  int winsBefore;
  bool rated;
  InternetReachability reach;
  bool shown;
  int winner = 1;   // the human is player 1
  int askedAt = 0;  // the win count the question was last shown at, as stored
};

class Review : public ::testing::TestWithParam<ReviewCase> {};

TEST_P(Review, AskedOnQualifyingWinsAndPlayAgainWaitsForIt) {
  const ReviewCase& c = GetParam();
  GameScreen game({.mode = GameType::SinglePlayer, .reachability = c.reach});
  // The stored answers and the win count are put in place before the match is decided, so they are
  // there when the decision is handled.
  if (c.rated) game.engine.settings().SetInt("RatedApp", 1);
  if (c.askedAt != 0) game.engine.settings().SetInt("ReviewAskedAt", c.askedAt);
  game.stats().total_wins = c.winsBefore;
  game.pm().WaitAndEnd(c.winner);
  ASSERT_TRUE(game.engine.StepUntil([&] { return Shown(game, "EndGamePanel"); }));
  game.TapObject("PlayAgainButton");
  EXPECT_EQ(Shown(game, "AskForReviewPanel"), c.shown) << "wins now " << game.stats().total_wins;
  // While the question is open the old match stays decided; without the question the new match has
  // begun at once.
  EXPECT_EQ(game.pm().gameEnded(), c.shown) << "the new match waits for the question to close";
  if (!c.shown) return;
  // Some frames pass with the question open, to show that time alone does not start the new match.
  game.engine.StepFrames(5);
  EXPECT_TRUE(game.pm().gameEnded());
  // Closing the question carries on with the play again that was waiting; the button is not
  // pressed a second time.
  game.TapObject("ReviewCloseButton");
  game.engine.Step();
  EXPECT_FALSE(Shown(game, "AskForReviewPanel"));
  EXPECT_FALSE(game.pm().gameEnded());
}

constexpr InternetReachability kOnline = InternetReachability::LocalNetwork;
// After the win the question comes at 2, 5, 10, 20 and 90 wins, and not at 11, 15 or 100. A loss
// with 10 wins on record does not ask either. A stored 10 silences the tenth win but not the
// twentieth.
INSTANTIATE_TEST_SUITE_P(
    Gameplay, Review,
    ::testing::Values(ReviewCase{"Second", 1, false, kOnline, true}, ReviewCase{"Fifth", 4, false, kOnline, true},
                      ReviewCase{"Tenth", 9, false, kOnline, true}, ReviewCase{"Eleventh", 10, false, kOnline, false},
                      ReviewCase{"Fifteenth", 14, false, kOnline, false},
                      ReviewCase{"Twentieth", 19, false, kOnline, true},
                      ReviewCase{"Ninetieth", 89, false, kOnline, true},
                      ReviewCase{"Hundredth", 99, false, kOnline, false},
                      ReviewCase{"AlreadyRated", 9, true, kOnline, false},
                      ReviewCase{"Offline", 9, false, InternetReachability::NotReachable, false},
                      ReviewCase{"LostAtTen", 10, false, kOnline, false, 2},
                      ReviewCase{"TenthAskedBefore", 9, false, kOnline, false, 1, 10},
                      ReviewCase{"TwentiethAfterTheTenthWasAsked", 19, false, kOnline, true, 1, 10}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(GameplayTest, MenuButtonAsksDuringALiveMatchAndLeavesADecidedOneAtOnce) {
  GameScreen game({.mode = GameType::Hotseat});
  game.TapObject("MenuButton");
  // Frames are run before the scene's name is read, so that a scene change, had the tap asked for
  // one, would have happened.
  game.engine.StepFrames(2);
  ASSERT_EQ(game.engine.activeScene().name(), "Gameplay") << "a live match is not thrown away by one tap";
  EXPECT_TRUE(Shown(game, "LeaveDialog"));
  game.TapObject("LeaveDialogNo");
  EXPECT_FALSE(Shown(game, "LeaveDialog"));
  EXPECT_FALSE(game.pm().gameEnded());
  game.TapObject("MenuButton");
  game.TapObject("LeaveDialogYes");
  game.engine.StepFrames(2);
  EXPECT_EQ(game.engine.activeScene().name(), "MainMenu");
  // Leaving a match goes to the menu; it must not ask the device to close the game.
  EXPECT_EQ(game.engine.recordingDevice().quitRequests(), 0);

  // A separate game with its own engine, since the first one has moved on to the menu.
  GameScreen decided({.mode = GameType::Hotseat});
  decided.pm().WaitAndEnd(1);
  ASSERT_TRUE(decided.engine.StepUntil([&] { return Shown(decided, "EndGamePanel"); }));
  decided.TapObject("BackToMenuButton");
  decided.engine.StepFrames(2);
  EXPECT_EQ(decided.engine.activeScene().name(), "MainMenu");
}

TEST(GameplayTest, BackKeyAsksBeforeLeavingALiveMatch) {
  GameScreen game({.mode = GameType::Hotseat});
  // Presses the key and runs two frames, enough for the dialog to react or a scene to change.
  const auto back = [&] {
    game.engine.PressBack();
    game.engine.StepFrames(2);
  };
  back();
  ASSERT_EQ(game.engine.activeScene().name(), "Gameplay") << "a live match is not left at once";
  EXPECT_TRUE(Shown(game, "LeaveDialog"));
  back();
  EXPECT_FALSE(Shown(game, "LeaveDialog")) << "the key again means stay";
  // Opens the dialog a third time round, so that both ways of staying, the key and the No button,
  // are tried in one match.
  back();
  game.TapObject("LeaveDialogNo");
  EXPECT_FALSE(Shown(game, "LeaveDialog"));
  EXPECT_FALSE(game.pm().gameEnded());
  game.DragStep(0);
  EXPECT_EQ(game.StepCount(), 1) << "the match goes on";
  back();
  game.TapObject("LeaveDialogYes");
  game.engine.StepFrames(2);
  EXPECT_EQ(game.engine.activeScene().name(), "MainMenu");
  EXPECT_EQ(game.engine.recordingDevice().quitRequests(), 0);
}

TEST(GameplayTest, BackKeyClosesTheReviewQuestionThenLeavesADecidedMatchAtOnce) {
  GameScreen game({.mode = GameType::SinglePlayer, .reachability = InternetReachability::LocalNetwork});
  // The win below makes it 2, a count at which the question is asked; the connection set above is
  // needed for it too.
  game.stats().total_wins = 1;
  game.pm().WaitAndEnd(1);
  ASSERT_TRUE(game.engine.StepUntil([&] { return Shown(game, "EndGamePanel"); }));
  // The exit is held back by the question, just as play again is.
  game.TapObject("BackToMenuButton");
  ASSERT_TRUE(Shown(game, "AskForReviewPanel"));
  game.engine.PressBack();
  game.engine.StepFrames(3);
  EXPECT_EQ(game.engine.activeScene().name(), "MainMenu")
      << "the key closed the question, and the waiting exit went on";

  GameScreen decided({.mode = GameType::Hotseat});
  decided.pm().WaitAndEnd(2);
  // Pressed straight after the decision, before any frame has run and so before the end panel is
  // open. The match already counts as decided.
  decided.engine.PressBack();
  decided.engine.StepFrames(2);
  EXPECT_EQ(decided.engine.activeScene().name(), "MainMenu") << "nothing is lost by leaving a decided match";
}

TEST(GameplayTest, TheReviewQuestionClosedOnceDoesNotComeBackAtTheNextExit) {
  GameScreen game({.mode = GameType::SinglePlayer, .reachability = InternetReachability::LocalNetwork});
  // The win below makes it 10, and that number is what must be stored as the count last asked at.
  game.stats().total_wins = 9;
  game.pm().WaitAndEnd(1);
  ASSERT_TRUE(game.engine.StepUntil([&] { return Shown(game, "EndGamePanel"); }));
  game.TapObject("PlayAgainButton");
  ASSERT_TRUE(Shown(game, "AskForReviewPanel"));
  game.TapObject("ReviewCloseButton");
  game.engine.Step();
  ASSERT_FALSE(game.pm().gameEnded());
  EXPECT_EQ(game.engine.settings().GetInt("ReviewAskedAt"), 10) << "kept for the next runs";
  // The new match is live, so the leave dialog comes first. The total is still 10, a count that
  // would ask, and the stored 10 is what keeps the question away.
  game.TapObject("MenuButton");
  game.TapObject("LeaveDialogYes");
  game.engine.StepFrames(2);
  EXPECT_EQ(game.engine.activeScene().name(), "MainMenu") << "left at once, without the same question again";
}

TEST(GameplayTest, ButtonsClickWhenTheScreenReportsNoUsableDensity) {
  // Without a density the click threshold must not shrink to nothing, or every tap would count as a drag.
  for (const float dpi : {0.0F, -1.0F, 3.0F}) {
    SCOPED_TRACE(dpi);
    // Zero and a negative value cannot be a density, and 3 is far too small for a real screen.
    // Each must still leave a tap recognised as a tap.
    GameScreen game({.mode = GameType::Hotseat, .dpi = dpi});
    game.engine.StepFrames(2);
    game.TapObject("MenuButton");
    game.engine.StepFrames(2);
    EXPECT_TRUE(Shown(game, "LeaveDialog"));
  }
}

struct MenuCase {
  const char* name;
  // Object names, tapped in order. A button has to be on screen when its turn comes.
  std::vector<const char*> taps;  // from the menu's main panel
  GameType mode;
  GameDifficulty difficulty;
  bool undoShown;
};

class MenuEntry : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuEntry, StartsTheMatchItNames) {
  const MenuCase& c = GetParam();
  // No mode starts the game in the menu. The level is still the default, so the stored difficulty
  // is Easy.
  GameScreen game({.mode = std::nullopt});
  ASSERT_EQ(game.engine.activeScene().name(), "MainMenu");
  for (const char* tap : c.taps) {
    game.TapObject(tap);
    // Without this wait the next tap would be aimed at a button whose panel is still sliding.
    game.engine.StepSeconds(0.6);  // the panels' slide
  }
  game.engine.StepFrames(2);
  ASSERT_EQ(game.engine.activeScene().name(), "Gameplay");
  EXPECT_EQ(game.pm().gameType, c.mode);
  EXPECT_EQ(game.pm().gameDifficulty, c.difficulty);
  EXPECT_FALSE(game.pm().gameEnded());
  EXPECT_EQ(Shown(game, "UndoButton"), c.undoShown) << "undo only for two players";
}

// "Hard" is reached from the stored Easy with one press to the left. The two-player row expects
// Easy because nothing on its path changes the stored level.
INSTANTIATE_TEST_SUITE_P(Gameplay, MenuEntry,
                         ::testing::Values(MenuCase{"Easy",
                                                    {"PlayButton", "QuickGameButton", "StartSinglePlayer"},
                                                    GameType::SinglePlayer,
                                                    GameDifficulty::Easy,
                                                    false},
                                           MenuCase{
                                               "Hard",
                                               {"PlayButton", "QuickGameButton", "DifficultyLeft", "StartSinglePlayer"},
                                               GameType::SinglePlayer,
                                               GameDifficulty::Hard,
                                               false},
                                           MenuCase{"TwoPlayers",
                                                    {"PlayButton", "TwoPlayersButton", "StartHotseat"},
                                                    GameType::Hotseat,
                                                    GameDifficulty::Easy,
                                                    true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(GameplayTest, UndoButtonTakesBackTheLastTurn) {
  GameScreen game({.mode = GameType::Hotseat});
  game.DragStep(0);
  game.DragStep(1);
  ASSERT_EQ(game.StepCount(), 2);
  ASSERT_EQ(game.pm().PlayerNum, 1);
  // Player 1 is to move after two steps, so the turn taken back is player 2's: one step stays and
  // player 2 moves again.
  game.TapObject("UndoButton");
  EXPECT_EQ(game.StepCount(), 1);
  EXPECT_EQ(game.pm().PlayerNum, 2);
}

}  // namespace
}  // namespace ps

namespace ps {
namespace {

// The expert plays a whole turn a frame after it was handed the move, and the timer waits for it.
TEST(GameplayExpert, PlaysWholeTurnsAndCountsItsOwnStatistics) {
  // No job maker is given, so the search runs in place and Settle can wait for its result.
  GameScreen game({.mode = GameType::SinglePlayer, .level = GameDifficulty::Expert});
  EXPECT_EQ(game.pm().gameDifficulty, GameDifficulty::Expert);
  game.DragStep(0);
  ASSERT_TRUE(game.Settle());
  EXPECT_GT(game.StepCount(), 1);
  EXPECT_EQ(game.pm().PlayerNum, 1) << "the computer's turn was played to its end";
  EXPECT_TRUE(game.log.HasPrefix("Expert: depth"));
  // Decides for the computer, so a loss is counted for the human: once for the expert level, once
  // in the single-player total, and not under Hard.
  game.pm().WaitAndEnd(2);
  EXPECT_EQ(game.stats().sp_expert_loss, 1);
  EXPECT_EQ(game.stats().sp_total_loss, 1);
  EXPECT_EQ(game.stats().sp_hard_loss, 0);
}

// The hint draws the suggested turn from the ball for the player to move, plays nothing, and goes with a step.
TEST(GameplayExpert, HintShowsTheSuggestedTurnUntilTheNextStep) {
  GameScreen game({.mode = GameType::Hotseat});
  // The reference stays good through the test, as no other scene is loaded.
  GameObject& line = game.Find("HintLine");
  EXPECT_FALSE(line.activeSelf());
  ASSERT_TRUE(game.Find("HintButton").activeInHierarchy());
  game.TapObject("HintButton");
  ASSERT_TRUE(game.engine.StepUntil([&] { return line.activeSelf(); }));
  const auto& renderer = *line.GetComponent<LineRenderer>();
  // The ball's place and at least one point to go to.
  ASSERT_GE(renderer.positionCount(), 2);
  EXPECT_EQ(renderer.GetPosition(0).x, 4.0F) << "from the ball on the kick-off point";
  EXPECT_EQ(renderer.GetPosition(0).y, 5.0F);
  EXPECT_EQ(game.StepCount(), 0) << "a hint plays nothing";
  // Any legal step will do, whether or not it follows the hint.
  game.DragStep(FirstLegalDirection(game.pm(), {0, 1, 2}));
  game.engine.Step();
  EXPECT_FALSE(line.activeSelf()) << "the position it was found for is gone";
}

}  // namespace
}  // namespace ps

namespace ps {
namespace {

// Expert searches that finish only when the test lets them: a search that takes as long as it needs to.
struct HeldJobs : ExpertJobMaker {
  // Wraps a real in-place job and holds back its answer, so the moves played afterwards come from
  // a true search.
  struct Job : ExpertJob {
    // Keeps a reference to the maker's flag, not a copy, so clearing the flag also releases jobs
    // already handed out. The maker must therefore outlive its jobs.
    explicit Job(const bool& h) : held(h) {}
    void Start(ExpertBoard board, const ExpertSettings& settings) override { job.Start(std::move(board), settings); }
    // While held, the inner job is not even polled; the caller sees a search that has not finished
    // yet.
    std::optional<ExpertResult> Poll() override { return held ? std::nullopt : job.Poll(); }
    void Cancel() override { job.Cancel(); }
    bool Running() const override { return job.Running(); }
    const bool& held;
    InPlaceExpertJob job;
  };
  std::unique_ptr<ExpertJob> MakeJob() override { return std::make_unique<Job>(held); }
  bool held = true;
};

// While the expert thinks the timer's hand goes round, frame after frame; it is gone once the turn is played.
TEST(GameplayExpert, TheThinkingTimerMovesWhileTheExpertThinks) {
  // Declared before the game, and so destroyed after it: the screen borrows the maker, and the
  // jobs refer to its flag.
  HeldJobs jobs;
  GameScreen game({.mode = GameType::SinglePlayer, .level = GameDifficulty::Expert, .expertJobs = &jobs});
  game.DragStep(0);
  // Waits until the computer is at work, so the frames sampled below fall within its thinking
  // time.
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.pm().aiEngaged; }));
  const Image& hand = *game.Find("ThinkingProgress").GetComponent<Image>();
  std::vector<float> sweeps;
  // 90 frames are 1.5 seconds at 60 a second. A turn of 1.2 seconds takes 72 frames, so the hand
  // passes its start once.
  for (int frame = 0; frame < 90; ++frame) {
    game.engine.Step();
    ASSERT_TRUE(hand.enabled()) << "frame " << frame;
    sweeps.push_back(hand.fillAmount);
  }
  int moved = 0;
  int wrapped = 0;
  // Compares the 89 neighbouring pairs. A smaller value than before means that the hand began a
  // new turn; an equal one counts for neither.
  for (std::size_t i = 1; i < sweeps.size(); ++i) {
    moved += sweeps[i] > sweeps[i - 1] ? 1 : 0;
    wrapped += sweeps[i] < sweeps[i - 1] ? 1 : 0;
  }
  // With one of the 89 pairs used by the wrap, at most 88 can rise. 85 leaves room for a few
  // frames.
  EXPECT_GE(moved, 85) << "no two frames alike";
  EXPECT_EQ(wrapped, 1) << "a turn of the hand takes 1.2 s: once round in 1.5 s";
  EXPECT_EQ(game.StepCount(), 1);
  // Releases the search, after which Settle can run the computer's turn to its end.
  jobs.held = false;
  ASSERT_TRUE(game.Settle());
  EXPECT_GT(game.StepCount(), 1);
  game.engine.Step();
  EXPECT_FALSE(hand.enabled());
}

// The computer's steps wait behind the question whether to leave; its search may finish meanwhile.
class QuestionPause : public ::testing::TestWithParam<GameDifficulty> {};

TEST_P(QuestionPause, TheComputerPlaysOnlyOnceTheQuestionIsAnswered) {
  HeldJobs jobs;
  GameScreen game({.mode = GameType::SinglePlayer, .level = GetParam(), .expertJobs = &jobs});
  game.DragStep(0);
  ASSERT_EQ(game.StepCount(), 1);
  // The question is opened right after the human's step, before the computer has played anything.
  game.engine.PressBack();
  game.engine.Step();
  ASSERT_TRUE(Shown(game, "LeaveDialog"));
  // From here on the expert's answer can be collected, so the open question is what holds the
  // steps back, not an unfinished search.
  jobs.held = false;
  // Two seconds of game time, well past the 0.3 second wait that comes before a computer's move.
  game.engine.StepFrames(120);
  EXPECT_EQ(game.StepCount(), 1) << "nothing is played behind the question";
  EXPECT_EQ(game.pm().PlayerNum, 2);
  // The human must not get the computer's turn while it is held up.
  EXPECT_FALSE(game.pm().canControl);
  game.TapObject("LeaveDialogNo");
  ASSERT_TRUE(game.Settle());
  EXPECT_GT(game.StepCount(), 1) << "the answer lets the computer play";
  EXPECT_EQ(game.pm().PlayerNum, 1);
}

// Run for a level that searches without the job maker and for the expert, which uses it.
INSTANTIATE_TEST_SUITE_P(Gameplay, QuestionPause, ::testing::Values(GameDifficulty::Easy, GameDifficulty::Expert));

// A computer step already animating holds still while the question is open and goes on after it.
TEST(GameplayTest, AComputerStepHoldsStillBehindTheQuestion) {
  GameScreen game({.mode = GameType::SinglePlayer});
  game.DragStep(0);
  // Catches the computer in the middle of drawing a step; a pause before or after it would prove
  // nothing here.
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.draw().drawingAIMoves; }));
  game.engine.PressBack();
  game.engine.Step();
  ASSERT_TRUE(Shown(game, "LeaveDialog"));
  // A copy, not a reference, since the ball's position itself is what might change.
  const Vector3 held = game.draw().ball->transform().localPosition;
  game.engine.StepFrames(60);
  // Exact equality over 60 frames: even the smallest drift would fail.
  EXPECT_EQ(game.draw().ball->transform().localPosition, held);
  EXPECT_TRUE(game.draw().drawingAIMoves);
  game.TapObject("LeaveDialogNo");
  ASSERT_TRUE(game.Settle());
  EXPECT_FALSE(game.draw().drawingMoves);
}

// The hint shows that it is searching, then the whole suggested turn with a mark on every point it reaches:
// here the turn scores through a bounce on the goal line, so it has two steps.
TEST(GameplayExpert, TheHintShowsItsSearchThenTheWholeTurn) {
  HeldJobs jobs;
  GameScreen game({.mode = GameType::Hotseat, .expertJobs = &jobs});
  // Six steps from (4,5), taken by the players in turn, with all six reported as played. Player 2
  // makes the last one, from (4,10) back to (3,9), so player 1 moves next with the goal two steps
  // away.
  ASSERT_EQ(game.pm().ApplyStepsSilently({{4, 6}, {4, 7}, {4, 8}, {4, 9}, {4, 10}, {3, 9}}), 6);
  ASSERT_EQ(game.pm().PlayerNum, 1);
  game.engine.Step();
  const Image& progress = *game.Find("HintProgress").GetComponent<Image>();
  EXPECT_FALSE(progress.enabled());
  game.TapObject("HintButton");
  // The search is held, so the progress mark can be seen for as long as the test wishes.
  game.engine.StepFrames(3);
  EXPECT_TRUE(progress.enabled()) << "searching shows";
  EXPECT_FALSE(game.Find("HintLine").activeSelf());
  jobs.held = false;
  GameObject& line = game.Find("HintLine");
  ASSERT_TRUE(game.engine.StepUntil([&] { return line.activeSelf(); }));
  game.engine.Step();
  EXPECT_FALSE(progress.enabled());
  const auto& renderer = *line.GetComponent<LineRenderer>();
  // Three positions for two steps: the ball at (3,9), the bounce on row 10 and the goal at (4,11).
  ASSERT_EQ(renderer.positionCount(), 3);
  EXPECT_EQ(renderer.GetPosition(0), (Vector3{3, 9, 0}));
  // Only the row is fixed, as the scoring turn is defined by bouncing on the goal line and not by
  // a column.
  EXPECT_EQ(renderer.GetPosition(1).y, 10.0F) << "a bounce on the goal line";
  EXPECT_EQ(renderer.GetPosition(2), (Vector3{4, 11, 0}));
  EXPECT_GE(renderer.color.a, 0.9F) << "drawn to be seen";
  GameObject& marks = game.Find("HintMarks");
  ASSERT_TRUE(marks.activeSelf());
  // One mark for each point reached. The ball's own place has none, so the second mark is the last
  // point of the turn, in the goal.
  ASSERT_EQ(marks.childCount(), 2);
  EXPECT_EQ(marks.children()[1]->transform().localPosition, (Vector3{4, 11, 0}));
}

}  // namespace
}  // namespace ps

namespace ps {
namespace {

bool Overlap(const Rect& a, const Rect& b) {
  // Strict comparisons let rectangles touch: one that ends at x = 10 does not overlap one that
  // starts at x = 10.
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The online nicknames sit beside their flags, clear of them, on the screen; the hint button keeps clear of the
// pitch and the flags.
struct ScreenShape {
  int width;
  int height;
};
class SideLayout : public ::testing::TestWithParam<ScreenShape> {};

TEST_P(SideLayout, NicknamesBesideTheFlagsAndTheHintButtonClearOfThePitch) {
  GameScreen game({.mode = GameType::Hotseat, .width = GetParam().width, .height = GetParam().height});
  // The names are set directly, which shows the online labels without an online match. They are
  // long, to fill the space they are given.
  game.pm().UpdatePlayerName("Annabelle", 1);
  game.pm().UpdatePlayerName("Bartholomew", 2);
  game.engine.Step();
  const Rect screen{0, 0, static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)};
  const Rect hint = game.Find("HintButton").GetComponent<RectTransform>()->PixelRect();
  // An empty list would make front() below invalid, so a pitch that was not drawn stops the test
  // here.
  ASSERT_FALSE(game.engine.DrawnItems("Grass").empty());
  EXPECT_FALSE(Overlap(hint, game.engine.DrawnItems("Grass").front()->rect)) << "the hint button on the pitch";
  for (const char* side : {"1", "2"}) {
    EXPECT_FALSE(Overlap(hint, game.engine.DrawnItems(std::string("Flag") + side).front()->rect)) << side;
    const Rect name = game.Find(std::string("Player") + side + "Name").GetComponent<RectTransform>()->PixelRect();
    ASSERT_FALSE(game.engine.DrawnItems(std::string("Flag") + side).empty());
    const Rect flag = game.engine.DrawnItems(std::string("Flag") + side).front()->rect;
    EXPECT_FALSE(Overlap(name, flag)) << side;
    // A loop, because a frame that is not drawn gives no items and then there is nothing to keep
    // clear of.
    for (const DrawItem* frame : game.engine.DrawnItems(std::string("Flag") + side + "Frame")) {
      EXPECT_FALSE(Overlap(name, frame->rect)) << side;
    }
    EXPECT_GE(name.x, screen.x) << side;
    EXPECT_LE(name.x + name.width, screen.width) << side;
    EXPECT_GE(name.y, screen.y) << side;
    EXPECT_LE(name.y + name.height, screen.height) << side;
    // At 1080 pixels wide this asks for about 130 pixels per name, so a label cannot pass the
    // other checks by shrinking to nothing.
    EXPECT_GE(name.width, 0.12F * screen.width) << side << ": room for a name";
    // Beside its own flag: level with it upright, under it in landscape.
    if (screen.height > screen.width) {
      // The centres may differ by one pixel, which allows for rounding.
      EXPECT_NEAR(name.center().y, flag.center().y, 1.0F) << side;
    } else {
      // A square screen comes here too, because the upright case asks for a height greater than
      // the width.
      EXPECT_NEAR(name.center().x, flag.center().x, 1.0F) << side;
    }
  }
}

// Two upright sizes of the same shape at different scales, one landscape, and a square as the
// borderline between the two layouts.
INSTANTIATE_TEST_SUITE_P(Gameplay, SideLayout,
                         ::testing::Values(ScreenShape{1080, 1920}, ScreenShape{540, 960}, ScreenShape{1920, 1080},
                                           ScreenShape{800, 800}));

}  // namespace
}  // namespace ps
