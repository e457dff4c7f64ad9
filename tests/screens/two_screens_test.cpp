// Two whole games in one process, each on its own engine: every long-lived component, the controller, the input
// and the language notification belong to their engine, and a match played on one leaves the other alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "countries/country_info.h"
#include "countries/country_manager.h"
#include "input/direction_input.h"
#include "localization/language_manager.h"
#include "match/game_manager.h"
#include "match/play_manager.h"
#include "platform/engine_local.h"
#include "sound/sound_manager.h"
#include "stats/stats_manager.h"
#include "tests/game/game_screen.h"

namespace ps {
namespace {

const std::vector<int> kTowardsOwnGoal = {4, 5, 3, 6, 2, 7, 1, 0};

// One human step by drag on `game`; false once its match is decided or no step is left.
bool PlayOneStep(GameScreen& game) {
  if (game.pm().gameEnded) return false;
  EXPECT_TRUE(game.Settle());
  const int dir = FirstLegalDirection(game.pm(), kTowardsOwnGoal);
  if (dir < 0) return false;
  game.DragStep(dir);
  return true;
}

TEST(TwoScreensTest, EachEngineKeepsItsOwnComponentsAndPlaysItsOwnMatch) {
  GameScreen first({.mode = GameType::Hotseat, .country1 = "Italy", .country2 = "Germany"});
  GameScreen second({.mode = GameType::SinglePlayer, .country1 = "Brazil", .seed = 11});

  const auto distinct = [&](const auto& instance) {
    auto* a = instance.of(first.engine);
    auto* b = instance.of(second.engine);
    return a != nullptr && b != nullptr && a != b;
  };
  EXPECT_TRUE(distinct(PlayManager::Instance));
  EXPECT_TRUE(distinct(GameManager::Instance));
  EXPECT_TRUE(distinct(LanguageManager::Instance));
  EXPECT_TRUE(distinct(SoundManager::Instance));
  EXPECT_TRUE(distinct(CountryManager::Instance));
  EXPECT_TRUE(distinct(DirectionInput::instance)) << "the second screen's input and controller survive";
  EXPECT_EQ(first.pm().countryPlayer1->name, "Italy");
  EXPECT_EQ(second.pm().countryPlayer1->name, "Brazil");

  // Steps alternate between the two-player game and the game against the computer; each board only gets its own.
  ASSERT_TRUE(PlayOneStep(first));
  EXPECT_EQ(first.StepCount(), 1);
  EXPECT_EQ(second.StepCount(), 0);
  for (int i = 0; i < 400 && (!first.pm().gameEnded || !second.pm().gameEnded); ++i) {
    PlayOneStep(second);
    PlayOneStep(first);
  }
  ASSERT_TRUE(first.pm().gameEnded);
  ASSERT_TRUE(second.pm().gameEnded);
  EXPECT_NE(first.pm().GetWinPlayer(), 0);
  EXPECT_NE(second.pm().GetWinPlayer(), 0);
  ASSERT_TRUE(first.engine.StepUntil([&] { return first.Find("EndGamePanel").activeInHierarchy(); }));
  ASSERT_TRUE(second.engine.StepUntil([&] { return second.Find("EndGamePanel").activeInHierarchy(); }));
  EXPECT_EQ(first.pm().ScorePlayer1 + first.pm().ScorePlayer2, 1);
  EXPECT_EQ(second.pm().ScorePlayer1 + second.pm().ScorePlayer2, 1);
  // Only the match against the computer counts in that game's statistics; the two-player one counts nowhere.
  EXPECT_EQ(second.stats().total_wins + second.stats().total_loss, 1);
  EXPECT_EQ(first.stats().total_wins + first.stats().total_loss, 0);

  // A language switch on one engine notifies that engine only.
  const std::string secondLanguage = LanguageManager::Instance.of(second.engine)->currentLang.name;
  const std::string firstLanguage = LanguageManager::Instance.of(first.engine)->currentLang.name;
  {
    EngineScope scope(first.engine);
    LanguageManager::NextLanguage();
  }
  EXPECT_NE(LanguageManager::Instance.of(first.engine)->currentLang.name, firstLanguage);
  EXPECT_EQ(LanguageManager::Instance.of(second.engine)->currentLang.name, secondLanguage);
}

}  // namespace
}  // namespace ps
