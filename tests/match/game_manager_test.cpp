// The game settings: recording decided matches, the stored difficulty, surviving scene loads, the back key.
#include "match/game_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/headless_engine.h"
#include "base/log.h"
#include "countries/country_manager.h"
#include "stats/stats_manager.h"

namespace ps {
namespace {

// Drives the game manager in a headless engine and reads the outcome from the stats component, the
// in-memory settings and the recording device. Three scenes all bring the game settings, so
// loading one after another also tests that the first manager is kept. A test sets `extra` first
// if it wants more objects in a scene, then calls Load, which steps the engine and refreshes
// `manager`. The fake components count the calls that the back key leads to.
struct FakeMenu final : Component, MenuNavigation {
  int active = 0;
  int backs = 0;
  int ActivePanelIndex() const override { return active; }
  void ShowPreviousPanel() override { ++backs; }
};

struct FakeGameScreen final : Component, BackKeyHandler {
  int backKeys = 0;
  // It counts the key and does not leave the scene, so the scene staying the same shows that the
  // manager left the decision to the handler.
  void OnBackKey() override { ++backKeys; }
};

// "MainMenu" and "Gameplay" both bring the game settings, as the game's scenes do; `extra` adds the
// scene's own objects.
class GameManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"MainMenu", "Gameplay", "Credits"}) {
      // The builder runs when a scene is loaded, not here, so it captures `this` and sees whatever
      // `extra` holds by then. `name` is copied and points to a string literal, which stays valid.
      engine.AddScene(name, [this, name](Scene& scene) {
        GameObject& settings = AddGameSettings(scene);
        settings.GetComponent<CountryManager>()->Countries = {CountryInfo{.name = "Italy"},
                                                              CountryInfo{.name = "Peru"}};
        // Calling an empty std::function throws, and most tests leave it empty.
        if (extra) extra(name, scene);
      });
    }
  }
  void Load(const char* scene) {
    engine.LoadScene(scene);
    engine.Step();
    // A fatal failure in a helper leaves the helper only; the test that called it carries on.
    ASSERT_NE(GameManager::Instance.of(engine), nullptr);
    manager = GameManager::Instance.of(engine);
  }

  std::function<void(const std::string& scene, Scene&)> extra;
  HeadlessEngine engine;
  // Not owned: the component belongs to the engine.
  GameManager* manager = nullptr;
};

using Counter = std::int32_t StatsManager::*;

TEST_F(GameManagerTest, AddToScoresCountsByModeAndDifficultyAndAlwaysSaves) {
  struct Row {
    const char* name;
    bool win;
    GameType type;
    GameDifficulty difficulty;
    // Pointers to members let a row name the fields that should go up by one; fields not named
    // must stay as they are.
    std::vector<Counter> counted;
  };
  // A single-player win on medium raises the single-player total, the medium count and the overall
  // total. A level outside the named ones skips the per-level count, championship and unknown
  // modes raise the overall total alone, and hotseat raises nothing.
  const Row rows[] = {
      {"SingleWinMedium",
       true,
       GameType::SinglePlayer,
       GameDifficulty::Medium,
       {&StatsManager::sp_total_wins, &StatsManager::sp_medium_wins, &StatsManager::total_wins}},
      {"SingleLossEasy",
       false,
       GameType::SinglePlayer,
       GameDifficulty::Easy,
       {&StatsManager::sp_total_loss, &StatsManager::sp_easy_loss, &StatsManager::total_loss}},
      {"SingleWinHard",
       true,
       GameType::SinglePlayer,
       GameDifficulty::Hard,
       {&StatsManager::sp_total_wins, &StatsManager::sp_hard_wins, &StatsManager::total_wins}},
      {"SingleWinExpert",
       true,
       GameType::SinglePlayer,
       GameDifficulty::Expert,
       {&StatsManager::sp_total_wins, &StatsManager::sp_expert_wins, &StatsManager::total_wins}},
      {"SingleLossExpert",
       false,
       GameType::SinglePlayer,
       GameDifficulty::Expert,
       {&StatsManager::sp_total_loss, &StatsManager::sp_expert_loss, &StatsManager::total_loss}},
      {"SingleLossNoLevel",
       false,
       GameType::SinglePlayer,
       static_cast<GameDifficulty>(0),
       {&StatsManager::sp_total_loss, &StatsManager::total_loss}},
      {"OnlineLoss",
       false,
       GameType::Online,
       GameDifficulty::Hard,
       {&StatsManager::mp_loss, &StatsManager::total_loss}},
      {"OnlineWin", true, GameType::Online, GameDifficulty::Easy, {&StatsManager::mp_wins, &StatsManager::total_wins}},
      {"ChampionshipWin", true, GameType::Championship, GameDifficulty::Easy, {&StatsManager::total_wins}},
      {"UnknownModeWin", true, static_cast<GameType>(9), GameDifficulty::Easy, {&StatsManager::total_wins}},
      {"HotseatWin", true, GameType::Hotseat, GameDifficulty::Medium, {}},
  };
  Load("MainMenu");
  StatsManager& stats = *manager->statsManager;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one stats object and their counts add up, so the expected values start from a
    // fresh snapshot in each row.
    PlayerStatsSaved before = stats.ToSaved();
    StatsManager expected;
    expected.FromSaved(before);
    for (Counter counter : row.counted) ++(expected.*counter);
    const int saves = engine.memorySettings().saveCount();

    manager->AddToScores(row.win, row.type, row.difficulty);
    // Comparing the whole saved form also catches a counter that moved when it should not have.
    EXPECT_EQ(stats.ToSaved(), expected.ToSaved());
    // Exactly one save is expected even for hotseat, where no counter changes.
    EXPECT_EQ(engine.memorySettings().saveCount(), saves + 1);
    EXPECT_EQ(engine.memorySettings().GetString("PlayerStats"), PlayerStatsToJson(stats.ToSaved()));
  }
  EXPECT_EQ(stats.ch_final_wins + stats.ch_final_loss, 0) << "finals are counted by the cup";
}

TEST_F(GameManagerTest, ACounterAtTheTopOfItsRangeStaysThere) {
  Load("MainMenu");
  StatsManager& stats = *manager->statsManager;
  // One more would overflow a signed 32-bit integer, which is undefined in C++, so the count has
  // to stop at 2147483647.
  stats.total_wins = std::numeric_limits<std::int32_t>::max();
  manager->AddToScores(true, GameType::Online, GameDifficulty::Easy);
  EXPECT_EQ(stats.total_wins, std::numeric_limits<std::int32_t>::max());
}

TEST_F(GameManagerTest, LoadDifficultyTakesOnlyExactNames) {
  struct Row {
    const char* stored;  // null: no key
    GameDifficulty before;
    GameDifficulty after;
  };
  // A missing key or an empty text resets the level to Easy, while unknown text leaves the current
  // level alone. The second "hard" row tells the two apart: it starts at Medium and stays there,
  // where a reset would give Easy.
  const Row rows[] = {{nullptr, GameDifficulty::Hard, GameDifficulty::Easy},
                      {"", GameDifficulty::Medium, GameDifficulty::Easy},
                      {"Easy", GameDifficulty::Hard, GameDifficulty::Easy},
                      {"Medium", GameDifficulty::Easy, GameDifficulty::Medium},
                      {"Hard", GameDifficulty::Easy, GameDifficulty::Hard},
                      {"Expert", GameDifficulty::Easy, GameDifficulty::Expert},
                      {"expert", GameDifficulty::Medium, GameDifficulty::Medium},
                      {"hard", GameDifficulty::Easy, GameDifficulty::Easy},
                      {"hard", GameDifficulty::Medium, GameDifficulty::Medium},
                      {"Extreme", GameDifficulty::Hard, GameDifficulty::Hard}};
  Load("MainMenu");
  for (const Row& row : rows) {
    // The stored name may be null, which must not be used as text, so the trace names that case
    // itself.
    SCOPED_TRACE(row.stored == nullptr ? "absent" : row.stored);
    // Clears the previous row's value; otherwise the row without a key would read an old one.
    engine.memorySettings().DeleteKey("Difficulty");
    if (row.stored != nullptr) engine.memorySettings().SetString("Difficulty", row.stored);
    // The field is set directly because SetDifficulty would also write the stored name that this
    // test controls.
    manager->gameDifficulty = row.before;
    manager->LoadDifficulty();
    EXPECT_EQ(manager->gameDifficulty, row.after);
  }
}

TEST(GameManagerDifficulty, NamesEveryLevelAndEasyForAnythingElse) {
  EXPECT_EQ(GameManager::GetDifficultyString(GameDifficulty::Easy), "Easy");
  EXPECT_EQ(GameManager::GetDifficultyString(GameDifficulty::Medium), "Medium");
  EXPECT_EQ(GameManager::GetDifficultyString(GameDifficulty::Hard), "Hard");
  EXPECT_EQ(GameManager::GetDifficultyString(GameDifficulty::Expert), "Expert");
  // Zero is not one of the named levels, so it takes the fallback.
  EXPECT_EQ(GameManager::GetDifficultyString(static_cast<GameDifficulty>(0)), "Easy");
}

TEST(GameManagerRestart, StartsEasyKeepsTheScreenAwakeAndRemembersTheDifficulty) {
  // Declared outside the block so that the saved values outlive the first engine, which is
  // destroyed before the second one starts.
  SettingsValues onDisk;
  {
    HeadlessEngine game;
    game.AddScene("MainMenu", [](Scene& scene) { AddGameSettings(scene); });
    game.LoadScene("MainMenu");
    game.Step();
    ASSERT_NE(GameManager::Instance.of(game), nullptr);
    EXPECT_EQ(GameManager::Instance.of(game)->gameDifficulty, GameDifficulty::Easy);
    EXPECT_TRUE(game.recordingDevice().keepScreenAwake());
    GameManager::Instance.of(game)->SetDifficulty(GameDifficulty::Hard);
    EXPECT_EQ(game.memorySettings().GetString("Difficulty"), "Hard");
    game.memorySettings().Save();  // what the game does when it closes
    // Takes what Save() wrote, so the restart sees what was saved and not just what was set.
    onDisk = game.memorySettings().savedValues();
  }
  HeadlessEngine restarted;
  // The values go back before the scene loads, because the manager takes up the stored level as it
  // starts. std::get throws if a saved value is not text, so this relies on the game saving
  // strings only.
  for (const auto& [key, value] : onDisk) restarted.memorySettings().SetString(key, std::get<std::string>(value));
  restarted.AddScene("MainMenu", [](Scene& scene) { AddGameSettings(scene); });
  restarted.LoadScene("MainMenu");
  restarted.Step();
  ASSERT_NE(GameManager::Instance.of(restarted), nullptr);
  EXPECT_EQ(GameManager::Instance.of(restarted)->gameDifficulty, GameDifficulty::Hard);
}

TEST_F(GameManagerTest, FirstInstanceSurvivesLaterLoadsOfItsScene) {
  Load("MainMenu");
  GameManager* first = manager;
  CountryManager* countries = CountryManager::Instance.of(engine);
  // Mode, level and country are moved off their starting values, so a fresh manager taking over
  // would show up in the checks below.
  manager->gameType = GameType::Hotseat;
  manager->SetDifficulty(GameDifficulty::Medium);
  countries->SetSelectedCountry("Peru", 1);

  // MainMenu comes twice in a row to cover reloading the scene that is already active.
  for (const char* scene : {"Gameplay", "MainMenu", "MainMenu"}) {
    SCOPED_TRACE(scene);
    Load(scene);
    EXPECT_EQ(engine.activeScene().name(), scene);
    EXPECT_EQ(GameManager::Instance.of(engine), first);
    EXPECT_EQ(CountryManager::Instance.of(engine), countries);
    // Each load brings another set of settings objects. One step later the extra set must be gone,
    // and the pointers compared above show that it is the first set that remains.
    EXPECT_EQ(engine.FindObjectsOfType<GameManager>().size(), 1U);
    EXPECT_EQ(engine.FindObjectsOfType<StatsManager>().size(), 1U);
    EXPECT_EQ(first->countryManager, countries);
    EXPECT_EQ(first->gameType, GameType::Hotseat);
    EXPECT_EQ(first->gameDifficulty, GameDifficulty::Medium);
    EXPECT_EQ(countries->selectedCountry1->name, "Peru");
  }
}

TEST_F(GameManagerTest, BackKeyGoesBackAPanelLeavesTheMatchOrQuits) {
  struct Row {
    const char* name;
    const char* scene;
    int menuPanel;  // -2: no menu navigation in the scene
    bool gameScreen;
    int backs;
    int backKeys;
    int quits;
    const char* sceneAfter;
  };
  // In the menu, panel 0 quits and other indexes, even -1, go back one panel. A match screen with
  // a handler gets the key; Gameplay without one returns to MainMenu, and another scene without
  // one quits.
  const Row rows[] = {
      {"MenuSubPanel", "MainMenu", 3, false, 1, 0, 0, "MainMenu"},
      {"MenuBeforeFirstSwitch", "MainMenu", -1, false, 1, 0, 0, "MainMenu"},
      {"MenuMainPanel", "MainMenu", 0, false, 0, 0, 1, "MainMenu"},
      {"GameScreen", "Gameplay", -2, true, 0, 1, 0, "Gameplay"},
      {"GameScreenWithoutHandler", "Gameplay", -2, false, 0, 0, 0, "MainMenu"},
      {"OtherSceneWithoutHandler", "Credits", -2, false, 0, 0, 1, "Credits"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    extra = [&row](const std::string& scene, Scene& built) {
      // When Gameplay has no handler the key loads MainMenu, and this builder runs again for it.
      // The check keeps the row's objects out of that second scene.
      if (scene != row.scene) return;
      if (row.menuPanel != -2) built.CreateObject("Menu").AddComponent<FakeMenu>().active = row.menuPanel;
      if (row.gameScreen) built.CreateObject("PlayManager").AddComponent<FakeGameScreen>();
    };
    Load(row.scene);
    // The recording device is shared by all the rows and its count keeps growing, so a row is
    // judged by the difference.
    const int quitsBefore = engine.recordingDevice().quitRequests();
    engine.StepFrames(3);  // no back key: nothing happens
    // Created after loading, so it counts only lines logged from the key press onwards.
    ScopedLogCapture log;
    engine.PressBack();
    // Several frames give a scene change time to finish and would reveal one press being handled
    // more than once.
    engine.StepFrames(3);

    // Looked up after the press, in whichever scene is active by then. Null means the scene has no
    // such object, and the checks below count that as zero calls.
    auto* menu = engine.FindObjectOfType<FakeMenu>();
    auto* screen = engine.FindObjectOfType<FakeGameScreen>();
    EXPECT_EQ(menu != nullptr ? menu->backs : 0, row.backs);
    EXPECT_EQ(screen != nullptr ? screen->backKeys : 0, row.backKeys);
    EXPECT_EQ(engine.recordingDevice().quitRequests() - quitsBefore, row.quits);
    EXPECT_EQ(log.Count("Quitting App"), row.quits);
    EXPECT_EQ(engine.activeScene().name(), row.sceneAfter);
  }
}

}  // namespace
}  // namespace ps
