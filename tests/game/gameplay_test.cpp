// Whole matches on the headless game screen: the computer's timing, the end of a match, play again, the
// statistics, the review question, the back key and the menu's entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/map.h"
#include "countries/country_info.h"
#include "localization/language_manager.h"
#include "localization/translated_text.h"
#include "match/game_manager.h"
#include "match/play_manager.h"
#include "platform/log.h"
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
  for (int turn = 0; turn < 200 && !game.pm().gameEnded; ++turn) {
    if (!game.Settle()) return false;
    if (game.pm().gameEnded) break;
    const int dir = FirstLegalDirection(game.pm(), kTowardsOwnGoal);
    if (dir < 0) return false;
    game.DragStep(dir);
  }
  return game.pm().gameEnded;
}

bool Shown(GameScreen& game, const char* name) { return game.Find(name).activeInHierarchy(); }

TEST(GameplayTest, ComputerStartsOnlyAfterTheStepAnimatedAndTheTimerPoppedUp) {
  GameScreen game({.mode = GameType::SinglePlayer});
  ASSERT_TRUE(game.pm().canControl);
  game.DragStep(0);
  ASSERT_EQ(game.StepCount(), 1);
  ASSERT_TRUE(game.pm().willStartAI);
  EXPECT_FALSE(game.pm().canControl);
  ASSERT_TRUE(game.engine.StepUntil([&] { return !game.draw().drawingMoves; }));
  const double idle = game.engine.time().time;
  EXPECT_EQ(game.StepCount(), 1) << "the computer waits for the human's step to finish animating";
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.StepCount() > 1; }));
  const double searched = game.engine.time().time;
  EXPECT_GE(searched - idle, 0.3 - 1e-6);
  EXPECT_LE(searched - idle, 0.3 + 3.0 / 60.0);
  EXPECT_TRUE(game.Find("ThinkingTimer").GetComponent<Image>()->enabled());
  ASSERT_TRUE(game.Settle());
  EXPECT_EQ(game.pm().PlayerNum, 1);
}

TEST(GameplayTest, AMatchEndsWithTheGoalThenTheEndPanelInTheCurrentLanguage) {
  GameScreen game({.mode = GameType::SinglePlayer});
  LanguageManager::SetLanguage(1);  // German
  game.engine.recordingAudio().ClearEvents();
  ASSERT_TRUE(PlayUntilDecided(game));
  const double decided = game.engine.time().time;
  const int winner = game.pm().GetWinPlayer();
  ASSERT_TRUE(winner == 1 || winner == 2);
  EXPECT_FALSE(Shown(game, "EndGamePanel"));
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.engine.recordingAudio().IsPlaying("goal score"); }));
  const double goal = game.engine.time().time;
  EXPECT_GE(goal, decided);
  ASSERT_TRUE(game.engine.StepUntil([&] { return Shown(game, "EndGamePanel"); }));
  EXPECT_NEAR(game.engine.time().time - goal, 1.0, 1.5 / 60.0);

  const CountryInfo* country = winner == 1 ? game.pm().countryPlayer1 : game.pm().countryPlayer2;
  ASSERT_NE(country, nullptr);
  EXPECT_EQ(game.pm().LastWinner(), country);
  EXPECT_EQ(game.Find("WinFlag").GetComponent<Image>()->sprite, country->sprite);
  const Text& line = *game.Find("WinText").GetComponent<Text>();
  const std::string german = country->name == "Italy" ? "Italien" : country->name == "Germany" ? "Deutschland" : "Brasilien";
  EXPECT_EQ(line.text, german + " gewinnt!");
  LanguageManager::SetLanguage(0);
  EXPECT_EQ(line.text, country->name + " wins!") << "an open end panel follows the language";
  EXPECT_EQ(game.Find(winner == 1 ? "Score1" : "Score2").GetComponent<TextMesh>()->text, "1");
}

TEST(GameplayTest, PlayAgainStartsANewMatchAndKeepsTheScores) {
  GameScreen game({.mode = GameType::SinglePlayer});
  ASSERT_TRUE(PlayUntilDecided(game));
  ASSERT_TRUE(game.engine.StepUntil([&] { return Shown(game, "EndGamePanel"); }));
  const int score1 = game.pm().ScorePlayer1;
  const int score2 = game.pm().ScorePlayer2;
  EXPECT_EQ(score1 + score2, 1);
  game.TapObject("PlayAgainButton");
  EXPECT_FALSE(game.pm().gameEnded);
  EXPECT_FALSE(Shown(game, "EndGamePanel"));
  EXPECT_EQ(game.StepCount(), 0);
  EXPECT_EQ(game.pm().currentLocation, game.pm().gameMap->getPoint(4, 5));
  EXPECT_EQ(game.pm().ScorePlayer1, score1);
  EXPECT_EQ(game.pm().ScorePlayer2, score2);
  game.DragStep(0);
  EXPECT_EQ(game.StepCount(), 1) << "the new match is live";
}

struct StatsCase {
  const char* name;
  GameType mode;
  int winner;
  int totalWins, totalLoss, spEasyWins;
  bool stored;
};

class Statistics : public ::testing::TestWithParam<StatsCase> {};

TEST_P(Statistics, CountSinglePlayerMatchesOnly) {
  const StatsCase& c = GetParam();
  GameScreen game({.mode = c.mode});
  game.pm().WaitAndEnd(c.winner);
  EXPECT_EQ(game.stats().total_wins, c.totalWins);
  EXPECT_EQ(game.stats().total_loss, c.totalLoss);
  EXPECT_EQ(game.stats().sp_easy_wins, c.spEasyWins);
  EXPECT_EQ(game.engine.settings().HasKey(kPlayerStatsKey), c.stored);
  EXPECT_EQ(game.pm().RankedGame(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Gameplay, Statistics,
                         ::testing::Values(StatsCase{"SingleWon", GameType::SinglePlayer, 1, 1, 0, 1, true},
                                           StatsCase{"SingleLost", GameType::SinglePlayer, 2, 0, 1, 0, true},
                                           StatsCase{"HotseatNotCounted", GameType::Hotseat, 1, 0, 0, 0, false}),
                         [](const auto& row) { return std::string(row.param.name); });

struct ReviewCase {
  const char* name;
  int winsBefore;
  bool rated;
  InternetReachability reach;
  bool shown;
};

class Review : public ::testing::TestWithParam<ReviewCase> {};

TEST_P(Review, AskedOnQualifyingWinsAndPlayAgainWaitsForIt) {
  const ReviewCase& c = GetParam();
  GameScreen game({.mode = GameType::SinglePlayer, .reachability = c.reach});
  if (c.rated) game.engine.settings().SetInt(kRatedAppKey, 1);
  game.stats().total_wins = c.winsBefore;
  game.pm().WaitAndEnd(1);
  ASSERT_TRUE(game.engine.StepUntil([&] { return Shown(game, "EndGamePanel"); }));
  game.TapObject("PlayAgainButton");
  EXPECT_EQ(Shown(game, "AskForReviewPanel"), c.shown) << "wins now " << game.stats().total_wins;
  EXPECT_EQ(game.pm().gameEnded, c.shown) << "the new match waits for the question to close";
  if (!c.shown) return;
  game.engine.StepFrames(5);
  EXPECT_TRUE(game.pm().gameEnded);
  game.TapObject("ReviewCloseButton");
  game.engine.Step();
  EXPECT_FALSE(Shown(game, "AskForReviewPanel"));
  EXPECT_FALSE(game.pm().gameEnded);
}

constexpr InternetReachability kOnline = InternetReachability::LocalNetwork;
INSTANTIATE_TEST_SUITE_P(Gameplay, Review,
                         ::testing::Values(ReviewCase{"Second", 1, false, kOnline, true},
                                           ReviewCase{"Fifth", 4, false, kOnline, true},
                                           ReviewCase{"Tenth", 9, false, kOnline, true},
                                           ReviewCase{"Eleventh", 10, false, kOnline, false},
                                           ReviewCase{"Fifteenth", 14, false, kOnline, false},
                                           ReviewCase{"Twentieth", 19, false, kOnline, true},
                                           ReviewCase{"Ninetieth", 89, false, kOnline, true},
                                           ReviewCase{"Hundredth", 99, false, kOnline, false},
                                           ReviewCase{"AlreadyRated", 9, true, kOnline, false},
                                           ReviewCase{"Offline", 9, false, InternetReachability::NotReachable, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(GameplayTest, BackKeyAndMenuButtonLeaveForTheMenu) {
  for (const bool button : {false, true}) {
    GameScreen game({.mode = GameType::Hotseat});
    if (button) {
      game.TapObject("MenuButton");
    } else {
      game.engine.PressBack();
    }
    game.engine.StepFrames(2);
    EXPECT_EQ(game.engine.activeScene().name(), "MainMenu") << (button ? "button" : "back key");
    EXPECT_EQ(game.engine.recordingDevice().quitRequests(), 0);
  }
}

TEST(GameplayTest, ButtonsClickWhenTheScreenReportsNoUsableDensity) {
  // Without a density the click threshold must not shrink to nothing, or every tap would count as a drag.
  for (const float dpi : {0.0F, -1.0F, 3.0F}) {
    SCOPED_TRACE(dpi);
    GameScreen game({.mode = GameType::Hotseat, .dpi = dpi});
    game.engine.StepFrames(2);
    game.TapObject("MenuButton");
    game.engine.StepFrames(2);
    EXPECT_EQ(game.engine.activeScene().name(), "MainMenu");
  }
}

struct MenuCase {
  const char* name;
  const char* button;
  GameType mode;
  GameDifficulty difficulty;
  bool undoShown;
};

class MenuEntry : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuEntry, StartsTheMatchItNames) {
  const MenuCase& c = GetParam();
  GameScreen game({.mode = std::nullopt});
  ASSERT_EQ(game.engine.activeScene().name(), "MainMenu");
  game.TapObject(c.button);
  game.engine.StepFrames(2);
  ASSERT_EQ(game.engine.activeScene().name(), "Gameplay");
  EXPECT_EQ(game.pm().gameType, c.mode);
  EXPECT_EQ(game.pm().gameDifficulty, c.difficulty);
  EXPECT_FALSE(game.pm().gameEnded);
  EXPECT_EQ(Shown(game, "UndoButton"), c.undoShown) << "undo only for two players";
}

INSTANTIATE_TEST_SUITE_P(
    Gameplay, MenuEntry,
    ::testing::Values(MenuCase{"Easy", "EasyButton", GameType::SinglePlayer, GameDifficulty::Easy, false},
                      MenuCase{"Hard", "HardButton", GameType::SinglePlayer, GameDifficulty::Hard, false},
                      MenuCase{"TwoPlayers", "TwoPlayersButton", GameType::Hotseat, GameDifficulty::Easy, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(GameplayTest, UndoButtonTakesBackTheLastTurn) {
  GameScreen game({.mode = GameType::Hotseat});
  game.DragStep(0);
  game.DragStep(1);
  ASSERT_EQ(game.StepCount(), 2);
  ASSERT_EQ(game.pm().PlayerNum, 1);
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
  GameScreen game({.mode = GameType::SinglePlayer, .level = GameDifficulty::Expert});
  EXPECT_EQ(game.pm().gameDifficulty, GameDifficulty::Expert);
  game.DragStep(0);
  ASSERT_TRUE(game.Settle());
  EXPECT_GT(game.StepCount(), 1);
  EXPECT_EQ(game.pm().PlayerNum, 1) << "the computer's turn was played to its end";
  EXPECT_TRUE(game.log.HasPrefix("Expert: depth"));
  game.pm().WaitAndEnd(2);
  EXPECT_EQ(game.stats().sp_expert_loss, 1);
  EXPECT_EQ(game.stats().sp_total_loss, 1);
  EXPECT_EQ(game.stats().sp_hard_loss, 0);
}

// The hint draws the suggested turn from the ball for the player to move, plays nothing, and goes with a step.
TEST(GameplayExpert, HintShowsTheSuggestedTurnUntilTheNextStep) {
  GameScreen game({.mode = GameType::Hotseat});
  GameObject& line = game.Find("HintLine");
  EXPECT_FALSE(line.activeSelf());
  ASSERT_TRUE(game.Find("HintButton").activeInHierarchy());
  game.TapObject("HintButton");
  ASSERT_TRUE(game.engine.StepUntil([&] { return line.activeSelf(); }));
  const auto& renderer = *line.GetComponent<LineRenderer>();
  ASSERT_GE(renderer.positionCount(), 2);
  EXPECT_EQ(renderer.GetPosition(0).x, 4.0F) << "from the ball on the kick-off point";
  EXPECT_EQ(renderer.GetPosition(0).y, 5.0F);
  EXPECT_EQ(game.StepCount(), 0) << "a hint plays nothing";
  game.DragStep(FirstLegalDirection(game.pm(), {0, 1, 2}));
  game.engine.Step();
  EXPECT_FALSE(line.activeSelf()) << "the position it was found for is gone";
}

}  // namespace
}  // namespace ps
