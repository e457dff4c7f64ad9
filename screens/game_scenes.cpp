#include "screens/game_scenes.h"

#include <memory>
#include <string>

#include "base/log.h"
#include "board/directions.h"
#include "consent/gdpr_consent_panel.h"
#include "countries/country_manager.h"
#include "match/game_manager.h"
#include "match/play_manager.h"
#include "menus/main_menu_manager.h"
#include "online/tarvix_connect.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "screens/advert_cards.h"
#include "screens/game_services.h"
#include "screens/launch_reader.h"
#include "screens/main_menu_scene.h"
#include "screens/match_list.h"
#include "screens/replay_scene.h"

namespace ps {

void LaunchChoices::Awake() {
  if (TarvixConnect* connect = TarvixConnect::Instance.of(engine())) {
    connect->UseNicknameForThisRun(launch.nickname);
    if (!launch.room.empty()) {
      connect->isPrivateGame = true;
      connect->UsePrivateRoomForThisRun(launch.room);
    }
  }
  GameManager* settings = GameManager::Instance.of(engine());
  if (settings == nullptr) return;
  if (launch.mode) settings->gameType = *launch.mode;
  // Like every launch choice, the level lasts this run; the menu's choice is the one stored.
  if (launch.level) settings->UseDifficultyForThisRun(*launch.level);
  CountryManager* countries = settings->countryManager;
  if (countries == nullptr) return;
  const auto choose = [countries](const std::string& name, CountryInfo*& slot) {
    if (name.empty()) return;
    if (CountryInfo* country = countries->GetCountryByName(name)) {
      slot = country;
    } else {
      Log("Unknown country: " + name);
    }
  };
  choose(launch.country1, countries->selectedCountry1);
  choose(launch.country2, countries->selectedCountry2);
}

void LaunchChoices::Start() {
  if (launch.replayRefused.empty()) return;
  // A shared match that could not be opened: the list of matches says why.
  if (MainMenuManager* menu = MainMenuManager::Instance.of(engine())) {
    menu->SwitchToPanel(std::string_view{"Matches"}, false);
  }
  if (GameObject* panel = engine().Find("Matches", true)) {
    if (auto* list = panel->GetComponent<MatchList>()) list->ShowRefused(launch.replayRefused);
  }
}

void ScriptedSteps::Update() {
  PlayManager* pm = PlayManager::Instance.of(engine());
  if (directions.empty() || pm == nullptr || pm->gameEnded() || !pm->canControl) return;
  const int direction = directions.front();
  directions.pop_front();
  const IntPair step = DirectionOffset(direction);
  if (!pm->DirectionalMove(step.x, step.y)) Log("Scripted step refused: " + std::to_string(direction));
}

namespace {

// Chooses a shared match for the replay screen, then opens it.
class OpenSharedReplay : public Component {
 public:
  std::string notation;

 protected:
  void Start() override {
    if (GameManager* settings = GameManager::Instance.of(engine())) settings->replayMatch = SharedMatchRecord(notation);
    engine().LoadScene(kReplaySceneName);
  }
};

// An online launch on a first start: the menu asks about privacy (the room server sees the nickname), and the
// answer, whichever it is, goes on to the match.
class MatchAfterConsent : public Component {
 protected:
  void Update() override {
    const auto* consent = GDPR::GDPRConsentPanel::Instance.of(engine());
    if (consent == nullptr || !consent->answered()) return;
    SetEnabled(false);
    engine().LoadScene(kGameplaySceneName);
  }
};

}  // namespace

std::string RegisterGameScenes(Engine& engine, const GameLaunch& launch) {
  const bool askFirst = launch.mode == GameType::Online && engine.settings().GetInt(GDPR::kFirstTimeKey, 1) == 1;
  // The launch applies to whichever scene is built first, and only then.
  auto pending = std::make_shared<bool>(true);
  const auto addLaunch = [pending, launch, askFirst](Scene& scene) {
    if (!*pending) return;
    *pending = false;
    if (askFirst) scene.CreateObject("MatchAfterConsent").AddComponent<MatchAfterConsent>();
    scene.CreateObject("LaunchChoices").AddComponent<LaunchChoices>().launch = launch;
    if (!launch.script.empty()) {
      auto& steps = scene.CreateObject("ScriptedSteps").AddComponent<ScriptedSteps>();
      steps.directions.assign(launch.script.begin(), launch.script.end());
    }
  };
  UseOwnAdverts(engine);
  engine.AddScene(std::string(kStartupSceneName), [](Scene& scene) { BuildStartupScene(scene); });
  engine.AddScene(std::string(kMainMenuSceneName), [addLaunch](Scene& scene) {
    BuildMainMenuScene(scene);
    addLaunch(scene);
  });
  const GameplaySceneParams gameplay = launch.gameplay;
  engine.AddScene(std::string(kGameplaySceneName), [addLaunch, gameplay](Scene& scene) {
    BuildGameplayScene(scene, gameplay);
    addLaunch(scene);
  });
  const std::string replay = launch.replay;
  engine.AddScene(std::string(kReplaySceneName), [pending, replay](Scene& scene) {
    // A launch with a shared match opens its replay first: once the services are awake, with it chosen.
    if (*pending && !replay.empty()) {
      *pending = false;
      AddGameServices(scene);
      scene.CreateObject("OpenSharedReplay").AddComponent<OpenSharedReplay>().notation = replay;
      return;
    }
    BuildReplayScene(scene);
  });
  if (!launch.replay.empty()) return std::string(kReplaySceneName);
  return std::string(launch.mode && !askFirst ? kGameplaySceneName : kStartupSceneName);
}

}  // namespace ps
