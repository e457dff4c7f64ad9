// The game's scenes (the start-up scene, "MainMenu", "Gameplay" and "Replay") registered with an engine, with the
// choices of the command line.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "common/game_types.h"
#include "platform/game_object.h"
#include "screens/gameplay_scene.h"

namespace ps {

class Engine;

// What the command line chose for the first scene.
struct GameLaunch {
  std::optional<GameType> mode;         // start in "Gameplay" with this mode; none: the menu
  std::optional<GameDifficulty> level;  // this run's computer strength; none keeps the stored choice
  std::string country1;                 // this run's countries; empty keeps the stored choice
  std::string country2;
  std::vector<int> script;      // directions played as the human's first steps
  std::string room{};           // online: this run's private room; empty plays a random opponent
  std::string nickname{};       // online: this run's nickname; empty keeps the stored or generated one
  std::string replay{};         // a legal match notation: open its replay first, instead of the menu
  std::string replayRefused{};  // why a shared match was not opened: the menu shows it in the list of matches
  GameplaySceneParams gameplay{};
};

// Registers the start-up scene (build index 0), "MainMenu" (1), "Gameplay" (2) and "Replay" (3), and the game's own
// advert source unless the engine has one; the launch choices apply to the first of the menu and the match screen
// built. Returns the name of the scene to load first: the start-up scene, "Replay" for a launch's shared match, or
// "Gameplay" for a chosen mode (an online one on a first start goes through the menu, which asks about privacy
// and then opens the match).
std::string RegisterGameScenes(Engine& engine, const GameLaunch& launch);

// Applies the launch's mode, level and countries once the game settings have woken; on the menu, a refused
// shared match opens the list of matches with the reason.
class LaunchChoices : public Component {
 public:
  GameLaunch launch;

 protected:
  void Awake() override;
  void Start() override;
};

// Plays queued directions as human steps whenever the human may act.
class ScriptedSteps : public Component {
 public:
  std::deque<int> directions;

 protected:
  void Update() override;
};

}  // namespace ps
