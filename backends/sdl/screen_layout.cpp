/*
 * Fits the game's screen into the drawable and converts points between the two. Window points are
 * first scaled to drawable pixels, then shifted past the bars and flipped; the way back to the
 * drawable needs no scaling.
 */
#include "backends/sdl/screen_layout.h"

#include <algorithm>
#include <cmath>

namespace ps {

// Nothing is clamped: a point over a bar comes out negative or beyond the screen's size.
Vector2 ScreenLayout::FromWindow(float windowX, float windowY) const {
  const float px = windowX * pixelsPerPointX - static_cast<float>(x);
  const float py = windowY * pixelsPerPointY - static_cast<float>(y);
  return {px, static_cast<float>(height) - py};
}

Vector2 ScreenLayout::ToDrawable(Vector2 screen) const {
  return {static_cast<float>(x) + screen.x, static_cast<float>(y + height) - screen.y};
}

ScreenLayout ComputeScreenLayout(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight,
                                 int aspectWidth, int aspectHeight) {
  ScreenLayout layout;
  drawableWidth = std::max(drawableWidth, 0);
  drawableHeight = std::max(drawableHeight, 0);
  if (windowWidth > 0) layout.pixelsPerPointX = static_cast<float>(drawableWidth) / static_cast<float>(windowWidth);
  if (windowHeight > 0) layout.pixelsPerPointY = static_cast<float>(drawableHeight) / static_cast<float>(windowHeight);
  layout.width = drawableWidth;
  layout.height = drawableHeight;
  if (aspectWidth > 0 && aspectHeight > 0 && drawableWidth > 0 && drawableHeight > 0) {
    // Compare the shapes in whole numbers so an exact fit leaves no bar.
    const long long wide = static_cast<long long>(drawableWidth) * aspectHeight;
    const long long tall = static_cast<long long>(drawableHeight) * aspectWidth;
    // Too wide, so bars go left and right: 1920x1080 at 9:16 gives 30720 against 9720, a width of
    // 607.5 rounded to 608, and x = 656.
    if (wide > tall) {
      layout.width = static_cast<int>(std::lround(static_cast<double>(tall) / aspectHeight));
    } else if (tall > wide) {
      layout.height = static_cast<int>(std::lround(static_cast<double>(wide) / aspectWidth));
    }
    // An extreme shape could round a side to 0; at least one pixel stays.
    layout.width = std::clamp(layout.width, 1, drawableWidth);
    layout.height = std::clamp(layout.height, 1, drawableHeight);
  }
  // With an odd remainder the spare pixel goes to the right or bottom bar.
  layout.x = (drawableWidth - layout.width) / 2;
  layout.y = (drawableHeight - layout.height) / 2;
  return layout;
}

}  // namespace ps
