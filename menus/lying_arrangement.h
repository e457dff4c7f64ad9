// Pieces of the interface placed one way while the screen stands and another while it lies, as the menu's fold
// chooses; the lists and pop-ups that cannot simply be folded get their own arrangement for a low screen this way.
#pragma once

#include <functional>
#include <vector>

#include "base/geometry.h"
#include "menus/screen_builders.h"
#include "platform/game_object.h"

namespace ps {

class Canvas;
class RectTransform;

// Re-places its pieces whenever the screen turns between standing and lying (or changes size); with `canvas` set,
// that canvas is scaled against `lyingReference` while the screen lies and against its own reference otherwise.
class LyingArrangement : public Component {
 public:
  Canvas* canvas = nullptr;
  Vector2 lyingReference{};
  // Runs after the pieces moved, told whether the screen lies.
  std::function<void(bool lying)> arranged;

  // Adds `object`'s rectangle: where it sits now is its standing place, `lying` the other.
  void Add(GameObject& object, const RectPlacement& lying);
  // Whether the pieces are in their lying places.
  bool lying() const { return lying_; }
  // Places the pieces for the screen as it is now.
  void Apply();

 protected:
  // Shown again after the screen changed while hidden: placed for the screen as it is.
  void OnEnable() override { LateUpdate(); }
  void LateUpdate() override;

 private:
  struct Piece {
    RectTransform* rect = nullptr;
    RectPlacement standing;
    RectPlacement lying;
  };
  std::vector<Piece> pieces_;
  Vector2 standingReference_{};
  Vector2 appliedFor_{};
  bool lying_ = false;
};

}  // namespace ps
