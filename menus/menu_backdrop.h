// The menu's background picture: a chalk pitch of points over the whole screen behind every panel, and on the
// main panel a few steps of a match played in its lower part.
#pragma once

#include <vector>

#include "base/geometry.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace ps {

// Sits on a rectangle that fills the canvas; draws itself again whenever that rectangle changes size.
class MenuBackdrop : public Component {
 public:
  // Canvas units between two points of the grid, and from the screen's edge to the pitch's border.
  static constexpr float kCell = 120.0F;
  static constexpr float kMargin = 60.0F;
  PictureHandle ball;

  // Builds the picture for a rectangle of `size` canvas units.
  void Draw(Vector2 size);

 protected:
  void LateUpdate() override;

 private:
  Vector2 drawnFor_{};
  GameObject* picture_ = nullptr;
  GameObject* play_ = nullptr;  // the played steps and the ball, shown with the main panel
};

// Adds the backdrop as the canvas's first child, so every panel draws over it.
MenuBackdrop& AddMenuBackdrop(GameObject& canvas, PictureHandle ball);

}  // namespace ps
