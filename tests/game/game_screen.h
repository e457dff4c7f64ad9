// A headless game: the real scenes with a small country catalogue, string tables and clips in memory, and
// helpers that play by pointer drags and step the engine's clock.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/headless_engine.h"
#include "base/geometry.h"
#include "base/log.h"
#include "base/random.h"
#include "platform/settings.h"
#include "screens/game_scenes.h"

namespace ps {

class DrawScript;
class ExpertJobMaker;
class RoomService;
class PlayManager;
class StatsManager;

struct GameScreenParams {
  std::optional<GameType> mode = GameType::Hotseat;            // none: start in the menu
  std::optional<GameDifficulty> level = GameDifficulty::Easy;  // none: the stored level stays
  int width = 1080;
  int height = 1920;
  float dpi = 160.0F;
  std::string country1 = "Italy";
  std::string country2 = "Germany";
  InternetReachability reachability = InternetReachability::NotReachable;
  std::uint64_t seed = 7;
  SettingsNotice settingsNotice{};  // what the stored settings found wrong at start-up
  bool consentAnswered = true;      // false: a first start, when the privacy pop-up asks
  bool adverts = false;             // the game's own advert cards (the rate card, then the online one)
  std::string catalogue{};          // the country catalogue's text; empty: Italy, Germany and Brazil
  SettingsValues stored{};          // what the stored settings hold when the game starts (a restart)
  RoomService* rooms = nullptr;     // the room service of online play; borrowed, must outlive the screen
  std::string room{};               // online: a private room's name; empty plays a random opponent
  std::string nickname{};
  std::string replay{};                  // a shared match to open first
  std::string replayRefused{};           // why a shared match was refused, for the menu to say
  std::string links{};                   // the links file's text; empty: every address set (game.example)
  ExpertJobMaker* expertJobs = nullptr;  // the jobs the expert and the hint search on; borrowed, none: in place
};

// A catalogue of ten countries (enough for a championship), as catalogue text.
extern const char* const kTenCountries;

class GameScreen {
 public:
  explicit GameScreen(const GameScreenParams& params = {});
  ~GameScreen();
  GameScreen(const GameScreen&) = delete;
  GameScreen& operator=(const GameScreen&) = delete;

  // The game's log lines, kept out of the test output.
  ScopedLogCapture log;
  HeadlessEngine engine;

  // The live screen's pieces; valid until the next scene load.
  PlayManager& pm() const;
  DrawScript& draw();
  StatsManager& stats();
  GameObject& Find(const std::string& name);

  // A press at the screen's centre, moved by `delta` pixels over a few frames, then released.
  void Drag(Vector2 delta);
  // A drag of 250 pixels in direction `dir` (0 up, clockwise).
  void DragStep(int dir);
  // Taps the centre of the interface object `name`.
  void TapObject(const std::string& name);
  // Runs frames until nothing animates and the computer is neither due nor searching (at most `maxFrames`).
  bool Settle(int maxFrames = 2000);
  // The steps recorded so far (the border not counted).
  int StepCount() const;
  // The direction (0-7) of recorded step `index`.
  int StepDirection(int index) const;
};

// The first free direction from the ball that the controller's player may take, trying `preferred` in order.
int FirstLegalDirection(const PlayManager& pm, const std::vector<int>& preferred);

}  // namespace ps
