// Where the game's screen lies on the page's canvas, and the density the game is told.
#pragma once

#include "base/geometry.h"

namespace ps {

struct WebScreen {
  // The game's screen in canvas pixels from the canvas' top-left corner.
  int x = 0;
  int y = 0;
  int width = 1;
  int height = 1;
  float pixelRatio = 1.0F;  // canvas pixels per CSS pixel
  float dpi = 96.0F;        // canvas pixels per inch, as far as the browser lets it be known

  // A canvas point (y downwards) in the game's pixels (y upwards from the screen's bottom).
  Vector2 FromCanvas(float canvasX, float canvasY) const {
    return {canvasX - static_cast<float>(x), static_cast<float>(y + height) - canvasY};
  }
  // A game point in CSS pixels from the canvas' top-left corner.
  Vector2 ToCss(Vector2 game) const {
    return {(static_cast<float>(x) + game.x) / pixelRatio, (static_cast<float>(y + height) - game.y) / pixelRatio};
  }
};

// The game's screen on a canvas of `width` x `height` pixels: all of it when it is at least as tall as
// `aspectWidth` : `aspectHeight` (phones), else the largest centred area of that shape (bars at the sides).
// A CSS inch is 96 CSS pixels on computers; on touch screens (`coarse`) a CSS pixel is nearer 1/160 inch.
WebScreen FitWebScreen(int width, int height, float pixelRatio, bool coarse, int aspectWidth, int aspectHeight);

}  // namespace ps
