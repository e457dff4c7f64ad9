// The menu's panels on a screen lying on its side: each standing column folded in two, its upper half on the left
// and its lower half on the right (or, on a screen nearly square, one column with its gaps closed), so the buttons
// keep a finger's size on a low screen.
#pragma once

#include <vector>

#include "base/geometry.h"
#include "platform/game_object.h"
#include "platform/layout.h"
#include "platform/ui.h"

namespace ps {

// Sits on the menu's canvas; folds `panels` when the screen's layout class is a lying one and unfolds them when it
// stands again, choosing again whenever the screen changes size.
class LyingLayout : public Component {
 public:
  Vector2 column{1080.0F, 1920.0F};  // the standing design every panel is drawn for
  float gap = 80.0F;                 // canvas units between the two halves
  float margin = 24.0F;              // canvas units kept free around the folded panels
  std::vector<GameObject*> panels;
  // Panels with an arrangement of their own for a lying screen (not folded), and the canvas reference each wants.
  struct Arranged {
    GameObject* panel = nullptr;
    Vector2 reference;
  };
  std::vector<Arranged> arranged;

  // Whether a screen of `pixels` at `dpi` gets the folded panels.
  static bool Folds(Vector2 pixels, float dpi);
  // Scales the canvas for `panel` on show now (a panel not folded, or none, as the column stands).
  void Show(GameObject* panel);
  // Whether the panels are folded now.
  bool folded() const { return folded_; }

 protected:
  void LateUpdate() override;

 private:
  struct Placed {
    RectTransform* rect;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
  };
  void Record(GameObject& object);
  // Folds one panel's pieces for a screen of `screen` pixels; returns the size the folded panel needs.
  Vector2 Fold(GameObject& panel, Vector2 screen);
  void Unfold();
  void SetFor(GameObject* panel);
  // Scales the canvas for `reference`, keeping panels sized to the whole canvas covering it.
  void SetReference(Canvas& canvas, Vector2 reference);

  bool recorded_ = false;
  bool folded_ = false;
  Vector2 appliedFor_{};
  Vector2 standingReference_{};
  std::vector<Placed> placed_;
  std::vector<Vector2> needs_;       // each panel's folded size
  GameObject* lastShown_ = nullptr;  // the menu's panel on show
};

// Adds the fold to the menu's canvas for `panels`.
LyingLayout& AddLyingLayout(GameObject& canvas, std::vector<GameObject*> panels);

}  // namespace ps
