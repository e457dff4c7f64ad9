// Which board point lies under the pointer, and the marks on the points the player may step to.
#pragma once

#include <vector>

#include "base/geometry.h"
#include "match/match_views.h"
#include "platform/game_object.h"

namespace ps {

class Camera;
class DrawScript;

// A component beside the board drawing: maps screen pixels to the drawn board through the camera, and shows a
// mark on each point the direction input says the player may step to (one under a hovering mouse, all of them
// while a finger is down).
class StepPointer : public Component, public BoardPointer {
 public:
  // The board drawing whose points are picked, and the camera that shows it; borrowed, linked by the screen.
  const DrawScript* drawing = nullptr;
  const Camera* camera = nullptr;
  // A mark on a point, made under `marks` at the point's position.
  ObjectTemplate markPrefab;
  // The container of the marks; made under the drawing's board root on first use when not linked.
  GameObject* marks = nullptr;

  IntPair NeighbourUnder(Vector2 pixel) const override;
  Vector2 ScreenOfOffset(IntPair offset) const override;
  void MarkSteps(const std::vector<IntPair>& offsets) override;

  // The offsets marked now.
  const std::vector<IntPair>& marked() const { return marked_; }

 private:
  // The board position (points at whole numbers) drawn at `pixel`; nothing without a drawing and camera.
  bool BoardAt(Vector2 pixel, Vector3& board) const;
  std::vector<IntPair> marked_;
};

}  // namespace ps
