/*
 * Fits the game's screen into the canvas, narrowing only its width, and derives its density from
 * the pixel ratio.
 */
#include "backends/web/web_screen.h"

#include <algorithm>
#include <cmath>

namespace ps {

WebScreen FitWebScreen(int width, int height, float pixelRatio, bool coarse, int aspectWidth, int aspectHeight) {
  WebScreen screen;
  width = std::max(width, 1);
  height = std::max(height, 1);
  screen.width = width;
  screen.height = height;
  if (aspectWidth > 0 && aspectHeight > 0 &&
      static_cast<long long>(width) * aspectHeight > static_cast<long long>(height) * aspectWidth) {
    // For 9:16 on 1920 x 1080 the width is 607.5, rounded to 608, and x becomes 656.
    screen.width =
        std::clamp(static_cast<int>(std::lround(static_cast<double>(height) * aspectWidth / aspectHeight)), 1, width);
  }
  screen.x = (width - screen.width) / 2;
  screen.y = (height - screen.height) / 2;
  // ToCss divides by this ratio, so it must stay above zero.
  screen.pixelRatio = pixelRatio > 0.0F ? pixelRatio : 1.0F;
  screen.dpi = screen.pixelRatio * (coarse ? 160.0F : 96.0F);
  return screen;
}

}  // namespace ps
