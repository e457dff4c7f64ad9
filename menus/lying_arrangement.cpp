/*
 * Keeps two places for each piece and, when the screen size changes, lets LyingLayout::Folds
 * choose which set and which canvas reference apply.
 */
#include "menus/lying_arrangement.h"

#include "menus/lying_layout.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace ps {

void LyingArrangement::Add(GameObject& object, const RectPlacement& lying) {
  auto* rect = object.GetComponent<RectTransform>();
  if (rect == nullptr) return;
  // Built in its standing place; moved at once when the screen already lies.
  pieces_.push_back({rect, PlacementOf(*rect), lying});
  if (lying_) Place(*rect, lying);
}

void LyingArrangement::LateUpdate() {
  if (!(engine().input().screenSize() == appliedFor_)) Apply();
}

void LyingArrangement::Apply() {
  const Input& input = engine().input();
  const Vector2 screen = input.screenSize();
  // Nothing is recorded for an empty screen; the pieces stay put until a real size comes.
  if (screen.x <= 0.0F || screen.y <= 0.0F) return;
  appliedFor_ = screen;
  const bool lying = LyingLayout::Folds(screen, input.screenDpi());
  if (canvas != nullptr) {
    // Saved before the first overwrite: later the canvas may hold the lying reference, which must
    // not be taken for its own.
    if (standingReference_ == Vector2{}) standingReference_ = canvas->referenceResolution;
    canvas->referenceResolution = lying ? lyingReference : standingReference_;
  }
  lying_ = lying;
  for (const Piece& p : pieces_) Place(*p.rect, lying ? p.lying : p.standing);
  if (arranged) arranged(lying);
}

}  // namespace ps
