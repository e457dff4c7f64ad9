/*
 * Keeps the difficulty and the cup in step with the stored settings, acts on the back key and
 * counts decided matches. Start loads the difficulty, puts a level chosen for this run over it,
 * and then loads the cup, replacing a record that cannot be used. From then on, changes to the cup
 * made here are stored as they happen. The links to countries and statistics may be null, so the
 * methods that use them test them first.
 */
#include "match/game_manager.h"

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/log.h"
#include "base/random.h"
#include "countries/country_manager.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/single_instance.h"
#include "stats/stats_manager.h"

namespace ps {
namespace {

// One (win, loss) pair of counters.
struct CounterPair {
  // Pointers to members name the fields without an object; Count applies them to the statistics it
  // is given.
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
  // This must follow LoadDifficulty, which would otherwise overwrite the level for this run. With
  // "Easy" stored and Hard chosen for the run, the game plays at Hard and the stored text stays
  // "Easy".
  if (runDifficulty_) gameDifficulty = *runDifficulty_;
  LoadChampionship();
  engine().device().SetKeepScreenAwake(true);
}

void GameManager::Update() { HandleBackButton(); }

std::string_view GameManager::GetDifficultyString(GameDifficulty difficulty) {
  switch (difficulty) {
    case GameDifficulty::Medium: return "Medium";
    case GameDifficulty::Hard: return "Hard";
    case GameDifficulty::Expert: return "Expert";
    case GameDifficulty::Easy: break;
  }
  return "Easy";
}

void GameManager::SetDifficulty(GameDifficulty diff) {
  gameDifficulty = diff;
  // The player's own choice ends the run-only level, so Start can no longer put that level over
  // the stored one.
  runDifficulty_.reset();
  engine().settings().SetString(kDifficultyKey, GetDifficultyString(diff));
}

void GameManager::UseDifficultyForThisRun(GameDifficulty level) {
  gameDifficulty = level;
  runDifficulty_ = level;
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

// Finds the first taker for the key: a menu, then a scene's own handler, then the gameplay scene's
// way back to the main menu. Each branch that acts returns at once, because running on would reach
// the quit code at the end.
void GameManager::HandleBackButton() {
  Engine& game = engine();
  if (!game.input().backPressed()) return;
  if (MenuNavigation* menu = game.FindObjectOfType<MenuNavigation>()) {
    // On panel 0 nothing returns here, so control skips the other branches and goes on to the quit
    // question.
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
  if (QuitConfirmation* ask = game.FindObjectOfType<QuitConfirmation>(); ask != nullptr && ask->AskBeforeQuitting())
    return;
  QuitApp();
}

void GameManager::QuitApp() {
  Log("Quitting App");
  engine().device().Quit();
}

// A single-player win at Hard raises three counters: sp_total_wins, sp_hard_wins and total_wins.
// The difficulty matters in single player alone. An online match raises its own pair and the
// total, a cup match the total, and a hotseat match none.
void GameManager::AddToScores(bool win, GameType scoreGameType, GameDifficulty scoreGameDifficulty) {
  if (statsManager == nullptr) return;
  StatsManager& stats = *statsManager;
  if (scoreGameType == GameType::SinglePlayer) {
    Count(stats, {&StatsManager::sp_total_wins, &StatsManager::sp_total_loss}, win);
    switch (scoreGameDifficulty) {
      case GameDifficulty::Expert:
        Count(stats, {&StatsManager::sp_expert_wins, &StatsManager::sp_expert_loss}, win);
        break;
      case GameDifficulty::Hard: Count(stats, {&StatsManager::sp_hard_wins, &StatsManager::sp_hard_loss}, win); break;
      case GameDifficulty::Medium:
        Count(stats, {&StatsManager::sp_medium_wins, &StatsManager::sp_medium_loss}, win);
        break;
      case GameDifficulty::Easy: Count(stats, {&StatsManager::sp_easy_wins, &StatsManager::sp_easy_loss}, win); break;
    }
  }
  // Online results are kept apart too (private rooms never reach here).
  if (scoreGameType == GameType::Online) Count(stats, {&StatsManager::mp_wins, &StatsManager::mp_loss}, win);
  if (scoreGameType != GameType::Hotseat) Count(stats, {&StatsManager::total_wins, &StatsManager::total_loss}, win);
  stats.Save();
}

// An empty setting means there is no cup to load and leaves the member untouched. A record that
// does not decode and one naming an unknown country are handled alike: both are logged and
// replaced.
void GameManager::LoadChampionship() {
  StoredSettings& settings = engine().settings();
  const std::string stored = settings.GetString(kChampionshipKey);
  if (stored.empty()) return;
  std::optional<Championship> cup = Championship::Decode(stored);
  // A cup whose teams are no longer in the catalogue cannot be played on.
  if (cup && countryManager != nullptr) {
    for (const std::string& team : cup->teams) {
      if (countryManager->GetCountryByName(team) == nullptr) cup.reset();
      // The loop walks a vector inside the cup, which reset() has just destroyed, so it must be
      // left before its next step.
      if (!cup) break;
    }
  }
  if (cup) {
    championship = std::move(*cup);
    // A lost cup kept from before its rest was drawn at once gets its champion now.
    if (championship.stage == Championship::Stage::Lost && championship.round() < Championship::kRounds) {
      championship.PlayOut(engine().random());
      // Storing the drawn rounds keeps the champion the same at the next load instead of drawing
      // another.
      StoreChampionship();
    }
    return;
  }
  Log("Championship record damaged, a new cup starts: " + stored);
  // Cleared first, because StartNewChampionship leaves the member alone when it fails. The key is
  // then deleted, so the damaged text is not read again at the next start.
  championship = {};
  if (!StartNewChampionship()) settings.DeleteKey(kChampionshipKey);
}

bool GameManager::StartNewChampionship() {
  if (countryManager == nullptr || countryManager->selectedCountry1 == nullptr) return false;
  std::vector<std::string> others;
  // The player's own country is in this list too; Championship::Start skips it as a duplicate.
  for (const CountryInfo& country : countryManager->Countries) others.push_back(country.name);
  // A shuffle by the engine's random source, so a seeded test draws the same teams every time.
  RandomSource& random = engine().random();
  // Each pass fixes the last open place: with four names, i runs 4, 3, 2, and index i - 1 is
  // swapped with a drawn index below i. Drawing the same index leaves the name in place. The names
  // are copies, so the catalogue keeps its order.
  for (std::size_t i = others.size(); i > 1; --i) {
    const auto j = static_cast<std::size_t>(random.Range(0, static_cast<int>(i)));
    std::swap(others[i - 1], others[j]);
  }
  Championship cup;
  // The new cup is built apart, so a failure here leaves the current one in place and stored.
  if (!cup.Start(countryManager->selectedCountry1->name, others)) return false;
  championship = std::move(cup);
  StoreChampionship();
  return true;
}

void GameManager::StoreChampionship() {
  engine().settings().SetString(kChampionshipKey, championship.Encode());
  engine().settings().Save();
}

void GameManager::RecordChampionshipResult(bool win) {
  if (championship.stage != Championship::Stage::Playing) return;
  // Must be read before RecordResult, which appends the round and may change the stage. In the
  // final round() is 2 before the call and 3 after it, when NextIsFinal would answer false.
  const bool final = championship.NextIsFinal();
  championship.RecordResult(win, engine().random());
  if (final && statsManager != nullptr) {
    Count(*statsManager, {&StatsManager::ch_final_wins, &StatsManager::ch_final_loss}, win);
    statsManager->Save();
  }
  StoreChampionship();
}

GameObject& AddGameSettings(Scene& scene) {
  GameObject& object = scene.CreateObject("GameManager");
  auto& settings = object.AddComponent<GameManager>();
  // The links are set after GameManager is added, so they are still null while that first
  // AddComponent runs.
  settings.countryManager = &object.AddComponent<CountryManager>();
  settings.statsManager = &object.AddComponent<StatsManager>();
  return object;
}

}  // namespace ps
