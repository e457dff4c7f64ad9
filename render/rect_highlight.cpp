/*
 * Shows or hides the turn frame and, when showing it, scales it around the flag.
 */
#include "render/rect_highlight.h"

#include "platform/drawing.h"

namespace ps {

void RectHighlight::HighlightOn() {
  auto* frame = GetComponent<SpriteRenderer>();
  if (frame == nullptr) return;
  frame->SetEnabled(true);
  Transform& t = transform();
  // Reset before measuring, since the frame's bounds include its scale. With a flag half of 0.5,
  // margin 0.1 and frame half 0.3, the scale is 2.
  t.localScale = {1.0F, 1.0F, 1.0F};
  if (Highlighted == nullptr) return;
  const Vector3 flagHalf = Highlighted->bounds().extents;
  const Vector3 frameHalf = frame->bounds().extents;
  if (frameHalf.x <= 0.0F || frameHalf.y <= 0.0F) return;
  t.localScale = {(flagHalf.x + Size) / frameHalf.x, (flagHalf.y + Size) / frameHalf.y, t.localScale.z};
}

void RectHighlight::HighlightOff() {
  if (auto* frame = GetComponent<SpriteRenderer>()) frame->SetEnabled(false);
}

}  // namespace ps
