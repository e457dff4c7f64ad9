// The game screen "Gameplay": the pitch in the middle, the two sides' flags with their turn frames and scores,
// the thinking timer, the undo and menu buttons, and the end, waiting, disconnected and review panels.
#pragma once

#include <memory>
#include <vector>

#include "base/geometry.h"
#include "common/navigation.h"
#include "match/computer_opponent.h"
#include "match/match_neighbours.h"
#include "platform/game_object.h"

namespace ps {

class BackTracker;
class ExpertHint;
class ExpertOpponent;
class LineRenderer;
class Camera;
class ConfirmDialog;
class PlayManager;
class Scene;
class Text;
class TextMesh;

struct GameplaySceneParams {
  int sizeX = 9;  // pitch size in points
  int sizeY = 11;
  bool useResult = true;      // the computer plays the turn its search chose
  double thinkSeconds = 1.0;  // the expert level's time per turn and per hint where it thinks on a worker
};

// Where there is no worker thread the expert thinks inside a frame, with at most this many seconds.
inline constexpr double kInPlaceThinkSeconds = 0.3;

class DrawScript;

// The pitch drawn as the game screen draws it.
struct PitchDrawing {
  Camera* camera = nullptr;
  GameObject* board = nullptr;      // the board's root, the kick-off point at its origin
  GameObject* decor = nullptr;      // the grass and its lines, in the board's point space
  GameObject* ballSpace = nullptr;  // the ball's parent, in the same space
  DrawScript* draw = nullptr;       // draws the shown match; its shownMatch is for the caller to link
};

// Builds the camera and the drawing of a sizeX by sizeY pitch into `scene`; the caller lays the camera out.
PitchDrawing BuildPitchDrawing(Scene& scene, int sizeX, int sizeY);

// Builds the game screen into `scene` (with the long-lived services, kept once).
void BuildGameplayScene(Scene& scene, const GameplaySceneParams& params = {});

// The computer opponent on the controller's object; it lives and dies with the screen. The three levels search
// within the controller's call; the expert searches on a job (a worker thread where the engine offers one)
// polled each frame, and so does the hint for the player to move.
class ComputerPlayer : public Component, public ComputerOpponent {
 public:
  ComputerPlayer();
  ~ComputerPlayer() override;

  bool useResult = true;
  double thinkSeconds = 1.0;
  LineRenderer* hintLine = nullptr;  // the line of the suggested turn; hidden while there is none
  GameObject* hintMarks = nullptr;   // a mark on each point the suggested turn reaches, under this object
  ObjectTemplate hintMarkPrefab;     // one such mark
  GameObject* hintButton = nullptr;  // shown where a hint may be asked for

  // The opponent of the three levels; null before wake-up.
  BackTracker* tracker() const { return tracker_.get(); }
  ExpertOpponent* expert() const { return expert_.get(); }
  ExpertHint* hint() const { return hint_.get(); }
  // Whether a hint is being searched.
  bool HintPending() const;

  // The level the controller asks for: the expert's job, or the three levels' search in this call.
  void StartBackTrack() override;
  // Asks the expert for a turn for the player to move; only while a person may act against the computer or
  // in the two-players mode.
  void RequestHint();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowHint(bool shown);
  // Puts a mark on each point of the suggested turn after the ball.
  void ShowHintMarks(const std::vector<Vector3>& points);

  std::unique_ptr<BackTracker> tracker_;
  std::unique_ptr<ExpertOpponent> expert_;
  std::unique_ptr<ExpertHint> hint_;
};

// The game screen's back key: closes an open question (the review question, the leave question); during a live
// match it asks before leaving; otherwise it leaves for the menu, as the back-to-menu button does.
class GameplayBackKey : public Component, public BackKeyHandler {
 public:
  ConfirmDialog* leaveDialog = nullptr;  // borrowed, may be null
  GameObject* reviewPanel = nullptr;
  void OnBackKey() override;
  // Leaves for the menu: a live match asks first, as the back key does.
  void Leave();
};

// The questions of the game screen: any dialog open on its canvas.
class GameplayQuestions : public Component, public MatchQuestions {
 public:
  bool QuestionOpen() const override;
};

// The help overlay's place on the game screen: shown while its object is active.
class HelpPanel : public Component, public HelpOverlay {
 public:
  bool IsShown() const override { return gameObject().activeInHierarchy(); }
};

// Places the camera, the flags and the scores for a portrait or a landscape screen; redone when the screen's
// shape changes.
class TurnSigns;

class GameplayLayout : public Component {
 public:
  Camera* camera = nullptr;
  GameObject* flagHolder1 = nullptr;
  GameObject* flagHolder2 = nullptr;
  TextMesh* score1 = nullptr;
  TextMesh* score2 = nullptr;
  Text* name1 = nullptr;  // the online nicknames, placed beside their flags
  Text* name2 = nullptr;
  TurnSigns* signs = nullptr;  // the attack arrows and turn lines, kept clear of the flags
  int sizeX = 9;
  int sizeY = 11;

  // Lays the screen out for a screen of `screenSize` pixels.
  void Apply(Vector2 screenSize);
  // Whether the last layout was the landscape one.
  bool landscape() const { return landscape_; }

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  // Puts a side's name label beside its flag: left of it upright; in landscape on its outer side, above the top one.
  void PlaceName(Text* name, const GameObject* flagHolder, Vector2 screenSize, bool top) const;

  Vector2 laidOutFor_{};
  bool landscape_ = false;
};

// The world position of board point (x, y) on a `sizeX` by `sizeY` board (the kick-off point is the origin).
Vector3 BoardToWorld(int sizeX, int sizeY, int x, int y);

}  // namespace ps
