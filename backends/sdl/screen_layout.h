// Where the game's screen sits in the window: letterboxed to a fixed shape, in drawable pixels, and how window
// points (mouse, touch) map to the game's pixels (origin bottom-left, y upwards).
#pragma once

#include "base/geometry.h"

namespace ps {

struct ScreenLayout {
  // The game's screen inside the drawable, in drawable pixels from the top-left corner.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  // Drawable pixels per window coordinate (2 on a doubled HiDPI screen).
  float pixelsPerPointX = 1.0F;
  float pixelsPerPointY = 1.0F;

  // A window point (y downwards) in the game's screen pixels (y upwards from the screen's bottom).
  Vector2 FromWindow(float windowX, float windowY) const;
  // A game screen point in drawable pixels (y downwards).
  Vector2 ToDrawable(Vector2 screen) const;
};

// The largest centred area of the shape `aspectWidth` : `aspectHeight` in the drawable (all of it when either is
// not positive); `window*` is the window's size in its own coordinates.
ScreenLayout ComputeScreenLayout(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight,
                                 int aspectWidth, int aspectHeight);

}  // namespace ps
