// The end of a match made an occasion: the goal the ball went into lights up with rays of gold, and on the end
// panel rays turn slowly behind the winner's flag.
#pragma once

#include <vector>

#include "platform/drawing.h"
#include "platform/game_object.h"

namespace ps {

class PlayManager;
class RectTransform;
class UILine;

// Sits on the pitch's decoration (its origin on point (0, 0)). Once a match is decided by a goal and the ball's
// step has landed, that goal's net flashes and rays spread from it until the next match starts.
class GoalCelebration : public Component {
 public:
  PlayManager* game = nullptr;
  int sizeX = 9;
  int sizeY = 11;
  // The plain square the nets are drawn with.
  PictureHandle square;

  // The goal celebrated now: 1 the top goal, 2 the bottom one, 0 none.
  int celebrated() const { return celebrated_; }

  static constexpr int kRays = 10;
  // Seconds of one flash of the net.
  static constexpr float kFlashSeconds = 0.5F;

 protected:
  void Start() override;
  void Update() override;

 private:
  // The goal the ball lies in once the match is decided and the step has landed; 0 otherwise.
  int GoalReached() const;
  void Show(int goal);

  SpriteRenderer* nets_[2] = {nullptr, nullptr};
  std::vector<LineRenderer*> rays_;
  int celebrated_ = 0;
  float since_ = 0.0F;
};

// Rays behind the winner's flag on the end panel, turning slowly while the panel is open.
class WinnerRays : public Component {
 public:
  static constexpr int kRays = 12;
  static constexpr float kDegreesPerSecond = 20.0F;
  // Canvas units from the centre where the rays start and end.
  float inner = 100.0F;
  float outer = 175.0F;
  std::vector<UILine*> rays;
  // The flag the rays stand behind: its sibling under the same parent, whose placement they keep. May be null.
  const RectTransform* flag = nullptr;

  // Places the rays turned by `degrees`.
  void TurnTo(float degrees);

 protected:
  void Awake() override;
  void OnEnable() override { TurnTo(angle_); }
  void Update() override;

 private:
  float angle_ = 0.0F;
};

}  // namespace ps
