// The replay screen "Replay": the pitch of a past match at any of its steps, with step, turn, play and slider
// controls, keys, mouse and touch.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "common/navigation.h"
#include "match/match_replay.h"
#include "match/match_views.h"
#include "platform/game_object.h"
#include "platform/ui.h"
#include "services/match_archive.h"

namespace ps {

class Camera;
class Canvas;
struct CountryInfo;
class DrawScript;
class Text;
class RectTransform;

// Walks the chosen match (GameManager's replayMatch) and redraws the pitch at each change. Keys: left and right
// a step, down and up a turn, space plays or pauses.
class ReplayViewer : public Component, public ShownMatch, public BackKeyHandler {
 public:
  DrawScript* draw = nullptr;            // borrowed
  Text* stepText = nullptr;              // "12 / 40"
  Text* playersText = nullptr;           // who played
  Text* speedText = nullptr;             // the speed button's caption
  Button* playButton = nullptr;          // captioned play or pause
  RectTransform* sliderThumb = nullptr;  // moved along its parent, the slider's track

  // Shows `match` from its kick-off; false (logged) when its notation is refused.
  bool Show(const ArchivedMatch& match);
  const MatchReplay& replay() const { return replay_; }

  void SeekTo(int steps) { Changed(replay_.SeekTo(steps)); }
  void StepForward() { Changed(replay_.StepForward()); }
  void StepBack() { Changed(replay_.StepBack()); }
  void TurnForward() { Changed(replay_.TurnForward()); }
  void TurnBack() { Changed(replay_.TurnBack()); }
  // Shows the step at `fraction` (0 to 1) of the match.
  void SeekFraction(float fraction);
  void TogglePlay();
  // The next of the speeds 1, 2, 4 and 8 steps a second, round again.
  void NextSpeed();

  const Match* CurrentMatch() const override { return &replay_.match(); }
  const CountryInfo* SideCountry(int player) const override { return player == 1 ? country1_ : country2_; }
  // The name shown for `player`: the country, or the player's name without one.
  const std::string& SideName(int player) const { return names_[player == 1 ? 0 : 1]; }
  // Back to the menu.
  void OnBackKey() override;

 protected:
  void Start() override;
  void Update() override;

 private:
  // Redraws the pitch and the controls when `moved`; the play caption always.
  void Changed(bool moved);
  void ShowControls();

  MatchReplay replay_;
  const CountryInfo* country1_ = nullptr;
  const CountryInfo* country2_ = nullptr;
  std::string names_[2];
  double speed_ = 2.0;
  bool shownPlaying_ = false;
};

// The slider over the whole match: a press or a drag on its track seeks.
class ReplaySlider : public Selectable {
 public:
  ReplayViewer* viewer = nullptr;
  void OnPointerPress() override;

 protected:
  void Update() override;

 private:
  void SeekToPointer();
  bool dragging_ = false;
};

// Copies the match shown to the clipboard: as a link to its replay where the game is a page, else as its notation.
// The caption says "copied" for a moment after.
class ReplayShare : public Component {
 public:
  Button* button = nullptr;
  float copiedSeconds = 2.0F;  // how long the caption says so
  // What Copy puts on the clipboard.
  std::string SharedText() const;
  void Copy();

 protected:
  void Start() override;
  void Update() override;

 private:
  void Caption(std::string_view key);
  float copiedLeft_ = 0.0F;
};

// Lays the screen out for its shape: standing, the step buttons above the pitch and the graph, the summary and
// the other buttons below it; on a lying screen all of them in a column beside it; on a screen too square for
// either, the buttons in the pitch's corners beside the goals. The pitch keeps its share of the short side.
class ReplayLayout : public Component {
 public:
  Camera* camera = nullptr;
  const Canvas* canvas = nullptr;
  int sizeX = 9;
  int sizeY = 11;
  // Above the pitch (or on top of the column): turn back, step back, play, step forward, turn forward.
  std::vector<RectTransform*> topRow;
  // Below it (or at the column's foot), at their built widths.
  std::vector<RectTransform*> bottomRow;
  RectTransform* stepText = nullptr;  // in the bottom row, or beside the summary where the buttons take corners
  RectTransform* graph = nullptr;
  RectTransform* players = nullptr;  // the names line, in the summary's place
  RectTransform* summary1 = nullptr;
  RectTransform* summary2 = nullptr;
  // Lays the screen out for a screen of `screenSize` pixels.
  void Apply(Vector2 screenSize);

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  Vector2 laidOutFor_{};
  std::map<const RectTransform*, float> builtWidths_;
};

// Builds the replay screen into `scene`.
void BuildReplayScene(Scene& scene);

}  // namespace ps
