// Two whole games in one process, each on its own engine and driven without naming a current one: every
// long-lived component, the controller, the input, the stored settings, the language and the random source
// belong to their engine, and a match played on one leaves the other alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/random.h"
#include "countries/country_info.h"
#include "countries/country_manager.h"
#include "input/direction_input.h"
#include "localization/language_manager.h"
#include "match/game_manager.h"
#include "match/play_manager.h"
#include "platform/engine_local.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "sound/sound_manager.h"
#include "stats/stats_manager.h"
#include "tests/game/game_screen.h"

namespace ps {
namespace {

const std::vector<int> kTowardsOwnGoal = {4, 5, 3, 6, 2, 7, 1, 0};

// Seeded draws, counted.
struct CountingRandom final : RandomSource {
  explicit CountingRandom(std::uint64_t seed) : draws(seed) {}
  float Range(float min, float max) override {
    ++count;
    return draws.Range(min, max);
  }
  int Range(int min, int max) override {
    ++count;
    return draws.Range(min, max);
  }
  SeededRandom draws;
  int count = 0;
};

// Installs a counting source on `engine` and returns it; it lives as long as the engine keeps it.
CountingRandom& CountDraws(Engine& engine, std::uint64_t seed) {
  auto source = std::make_unique<CountingRandom>(seed);
  CountingRandom& counter = *source;
  engine.SetRandom(std::move(source));
  return counter;
}

// One human step by drag on `game`; false once its match is decided or no step is left.
bool PlayOneStep(GameScreen& game) {
  if (game.pm().gameEnded()) return false;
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

  // A stored choice on one engine lands in that engine's settings only.
  GameManager::Instance.of(first.engine)->SetDifficulty(GameDifficulty::Hard);
  EXPECT_EQ(first.engine.settings().GetString("Difficulty"), "Hard");
  EXPECT_NE(second.engine.settings().GetString("Difficulty"), "Hard");
  EXPECT_EQ(GameManager::Instance.of(second.engine)->gameDifficulty, GameDifficulty::Easy);

  // Steps alternate between the two-player game and the game against the computer; each board only gets its own,
  // and each engine's kicks and computer draw from its own random source.
  CountingRandom& firstDraws = CountDraws(first.engine, 3);
  CountingRandom& secondDraws = CountDraws(second.engine, 11);
  ASSERT_TRUE(PlayOneStep(first));
  EXPECT_EQ(first.StepCount(), 1);
  EXPECT_EQ(second.StepCount(), 0);
  for (int i = 0; i < 400 && (!first.pm().gameEnded() || !second.pm().gameEnded()); ++i) {
    const int firstBefore = firstDraws.count;
    PlayOneStep(second);
    ASSERT_EQ(firstDraws.count, firstBefore) << "the second game drew from the first one's source";
    const int secondBefore = secondDraws.count;
    PlayOneStep(first);
    ASSERT_EQ(secondDraws.count, secondBefore) << "the first game drew from the second one's source";
  }
  EXPECT_GT(firstDraws.count, 0);
  EXPECT_GT(secondDraws.count, 0);
  ASSERT_TRUE(first.pm().gameEnded());
  ASSERT_TRUE(second.pm().gameEnded());
  EXPECT_NE(first.pm().GetWinPlayer(), 0);
  EXPECT_NE(second.pm().GetWinPlayer(), 0);
  ASSERT_TRUE(first.engine.StepUntil([&] { return first.Find("EndGamePanel").activeInHierarchy(); }));
  ASSERT_TRUE(second.engine.StepUntil([&] { return second.Find("EndGamePanel").activeInHierarchy(); }));
  EXPECT_EQ(first.pm().ScorePlayer1 + first.pm().ScorePlayer2, 1);
  EXPECT_EQ(second.pm().ScorePlayer1 + second.pm().ScorePlayer2, 1);
  // Only the match against the computer counts in that game's statistics; the two-player one counts nowhere.
  EXPECT_EQ(second.stats().total_wins + second.stats().total_loss, 1);
  EXPECT_EQ(first.stats().total_wins + first.stats().total_loss, 0);

  // A language switch on one engine changes, stores and redraws that engine's texts only.
  const std::string secondWinText = second.Find("WinText").GetComponent<Text>()->text;
  const std::string secondLanguage = LanguageManager::Instance.of(second.engine)->currentLang.name;
  ASSERT_NE(secondLanguage, "German");
  LanguageManager::SetLanguage(first.engine, 1);  // German
  EXPECT_EQ(LanguageManager::Instance.of(first.engine)->currentLang.name, "German");
  EXPECT_EQ(first.engine.settings().GetString("Language"), "German");
  EXPECT_NE(first.Find("WinText").GetComponent<Text>()->text.find("gewinnt"), std::string::npos);
  EXPECT_EQ(LanguageManager::Instance.of(second.engine)->currentLang.name, secondLanguage);
  EXPECT_NE(second.engine.settings().GetString("Language"), "German");
  EXPECT_EQ(second.Find("WinText").GetComponent<Text>()->text, secondWinText);
}

}  // namespace
}  // namespace ps
