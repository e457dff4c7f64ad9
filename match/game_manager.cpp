#include "match/game_manager.h"

#include <limits>
#include <string>

#include "countries/country_manager.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/single_instance.h"
#include "stats/stats_manager.h"

namespace ps {
namespace {

// One (win, loss) pair of counters.
struct CounterPair {
  std::int32_t StatsManager::*win;
  std::int32_t StatsManager::*loss;
};

// A counter read from a hand-edited record may already be at the top: it stays there instead of overflowing.
void Count(StatsManager& stats, CounterPair pair, bool win) {
  std::int32_t& counter = stats.*(win ? pair.win : pair.loss);
  if (counter < std::numeric_limits<std::int32_t>::max()) ++counter;
}

}  // namespace

const EngineInstance<GameManager> GameManager::Instance;

void GameManager::Awake() { ClaimInstance(Instance, *this); }

void GameManager::Start() {
  LoadDifficulty();
  engine().device().SetKeepScreenAwake(true);
}

void GameManager::Update() { HandleBackButton(); }

std::string_view GameManager::GetDifficultyString(GameDifficulty difficulty) {
  switch (difficulty) {
    case GameDifficulty::Medium:
      return "Medium";
    case GameDifficulty::Hard:
      return "Hard";
    case GameDifficulty::Expert:
      return "Expert";
    case GameDifficulty::Easy:
      break;
  }
  return "Easy";
}

void GameManager::SetDifficulty(GameDifficulty diff) {
  gameDifficulty = diff;
  engine().settings().SetString(kDifficultyKey, GetDifficultyString(diff));
}

void GameManager::LoadDifficulty() {
  const std::string stored = engine().settings().GetString(kDifficultyKey);
  if (stored.empty() || stored == "Easy") {
    gameDifficulty = GameDifficulty::Easy;
  } else if (stored == "Medium") {
    gameDifficulty = GameDifficulty::Medium;
  } else if (stored == "Hard") {
    gameDifficulty = GameDifficulty::Hard;
  } else if (stored == "Expert") {
    gameDifficulty = GameDifficulty::Expert;
  }
}

void GameManager::HandleBackButton() {
  Engine& game = engine();
  if (!game.input().backPressed()) return;
  if (MenuNavigation* menu = game.FindObjectOfType<MenuNavigation>()) {
    if (menu->ActivePanelIndex() != 0) {
      menu->ShowPreviousPanel();
      return;
    }
  } else if (BackKeyHandler* handler = game.FindObjectOfType<BackKeyHandler>()) {
    handler->OnBackKey();
    return;
  } else if (game.activeScene().name() == kGameplaySceneName) {
    // A game screen without its own handler still leaves the match rather than the game.
    game.LoadScene(kMainMenuSceneName);
    return;
  }
  Log("Quitting App");
  game.device().Quit();
}

void GameManager::AddToScores(bool win, GameType scoreGameType, GameDifficulty scoreGameDifficulty) {
  if (statsManager == nullptr) return;
  StatsManager& stats = *statsManager;
  if (scoreGameType == GameType::SinglePlayer) {
    Count(stats, {&StatsManager::sp_total_wins, &StatsManager::sp_total_loss}, win);
    switch (scoreGameDifficulty) {
      case GameDifficulty::Expert:
        Count(stats, {&StatsManager::sp_expert_wins, &StatsManager::sp_expert_loss}, win);
        break;
      case GameDifficulty::Hard:
        Count(stats, {&StatsManager::sp_hard_wins, &StatsManager::sp_hard_loss}, win);
        break;
      case GameDifficulty::Medium:
        Count(stats, {&StatsManager::sp_medium_wins, &StatsManager::sp_medium_loss}, win);
        break;
      case GameDifficulty::Easy:
        Count(stats, {&StatsManager::sp_easy_wins, &StatsManager::sp_easy_loss}, win);
        break;
    }
  }
  if (scoreGameType != GameType::Hotseat) Count(stats, {&StatsManager::total_wins, &StatsManager::total_loss}, win);
  stats.Save();
}

GameObject& AddGameSettings(Scene& scene) {
  GameObject& object = scene.CreateObject("GameManager");
  auto& settings = object.AddComponent<GameManager>();
  settings.countryManager = &object.AddComponent<CountryManager>();
  settings.statsManager = &object.AddComponent<StatsManager>();
  return object;
}

}  // namespace ps
