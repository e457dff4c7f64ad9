// The game settings that outlive scene changes: the next match's mode and difficulty, the links to the
// countries and the statistics, the device's back key and the recording of decided matches.
#pragma once

#include <optional>
#include <string_view>

#include "common/game_types.h"
#include "common/navigation.h"
#include "match/championship.h"
#include "platform/engine_local.h"
#include "platform/game_object.h"
#include "services/match_archive.h"

namespace ps {

class CountryManager;
class Scene;
class StatsManager;

// Stored-settings key of the chosen difficulty ("Easy", "Medium", "Hard" or "Expert").
inline constexpr std::string_view kDifficultyKey = "Difficulty";
// A long-lived component under the first-instance rule.
class GameManager : public Component {
 public:
  // The single live instance; null when there is none.
  static const EngineInstance<GameManager> Instance;
  // Linked by the scene's setup (see AddGameSettings); borrowed, may be null.
  CountryManager* countryManager = nullptr;
  StatsManager* statsManager = nullptr;
  // The mode of the next match; the menu's entries set it.
  GameType gameType = GameType::SinglePlayer;
  // The computer's strength; loaded from the stored settings when the component starts.
  GameDifficulty gameDifficulty = GameDifficulty::Easy;
  // The match the replay screen shows next; "Watch again" and the list of past matches choose it.
  ArchivedMatch replayMatch;

  // "Medium", "Hard", "Expert", or "Easy" for Easy and any other value.
  static std::string_view GetDifficultyString(GameDifficulty difficulty);
  // Sets the difficulty and stores its text under "Difficulty".
  void SetDifficulty(GameDifficulty diff);
  // Reads "Difficulty": empty or "Easy", "Medium", "Hard", "Expert" (exact); any other text changes nothing.
  void LoadDifficulty();
  // Plays at `level` for this run only (a launch choice): the stored choice stays until the player picks one.
  void UseDifficultyForThisRun(GameDifficulty level);
  // Acts on a release of the back key in this frame: back one menu panel, leave the match, or quit on the
  // menu's main panel (and on a scene with no handler) after logging "Quitting App"; a scene that asks before
  // quitting (QuitConfirmation) is asked instead.
  void HandleBackButton();
  // Logs "Quitting App" and quits the application.
  void QuitApp();
  // Counts one decided match for the player on this device (`win`) and saves the statistics.
  void AddToScores(bool win, GameType scoreGameType, GameDifficulty scoreGameDifficulty);

  // The championship cup in progress or the last one played; read from the stored settings when the
  // component starts.
  Championship championship;
  // Reads the stored cup; a damaged record is logged and replaced by a new cup.
  void LoadChampionship();
  // A new cup: the player's country and seven others drawn from the catalogue; false without enough countries.
  bool StartNewChampionship();
  // Records the player's match of the cup's current round, counts a final in the statistics and stores both.
  void RecordChampionshipResult(bool win);
  // Writes the cup under "Championship" and flushes the stored settings.
  void StoreChampionship();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  // The launch's level, kept over the stored one when the component starts.
  std::optional<GameDifficulty> runDifficulty_;
};

// Makes the root object "GameManager" of `scene` carrying GameManager, CountryManager and StatsManager,
// linked together; for the setup of every scene that may be the first one loaded. The copy a later load
// brings is destroyed at wake-up, keeping the first one.
GameObject& AddGameSettings(Scene& scene);

}  // namespace ps
