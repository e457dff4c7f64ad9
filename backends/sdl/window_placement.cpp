/*
 * Computes a window's first position and size, tests whether a saved one can still be reached, and
 * converts it to and from its stored text. The functions are pure arithmetic on rectangles and
 * share no state. ParseWindowRect checks only the number format and the size, so whether the
 * position is on a display has to be asked separately with IsOnSomeDisplay.
 */
#include "backends/sdl/window_placement.h"

#include "base/parse_int.h"

#include <algorithm>

namespace ps {

namespace {

constexpr int kMinSize = 120;
constexpr int kMaxSize = 16384;
constexpr int kGrabWidth = 100;
constexpr int kGrabHeight = 50;

}  // namespace

WindowRect FitWindow(int width, int height, const WindowRect& usable, int titleBar) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const int roomWidth = usable.width;
  const int roomHeight = usable.height - std::max(titleBar, 0);
  if (roomWidth <= 0 || roomHeight <= 0) return {usable.x, usable.y, width, height};
  // Whole-number comparisons, so a window that just fits keeps its exact size.
  int fitWidth = width;
  int fitHeight = height;
  // Cross-multiplied comparison of shapes, in 64 bits against overflow. A 1600 x 900 window in
  // 1000 x 670 gives 900000 < 1072000, so width is the limit and the result is 1000 x 562.
  if (static_cast<long long>(roomWidth) * height < static_cast<long long>(roomHeight) * width) {
    if (width > roomWidth) {
      fitWidth = roomWidth;
      fitHeight = static_cast<int>(static_cast<long long>(height) * roomWidth / width);
    }
  } else if (height > roomHeight) {
    fitHeight = roomHeight;
    fitWidth = static_cast<int>(static_cast<long long>(width) * roomHeight / height);
  }
  fitWidth = std::max(fitWidth, 1);
  fitHeight = std::max(fitHeight, 1);
  const int x = usable.x + (roomWidth - fitWidth) / 2;
  const int y = usable.y + (usable.height - roomHeight) + (roomHeight - fitHeight) / 2;
  return {x, y, fitWidth, fitHeight};
}

bool IsOnSomeDisplay(const WindowRect& rect, const std::vector<WindowRect>& displays) {
  for (const WindowRect& d : displays) {
    const int left = std::max(rect.x, d.x);
    const int right = std::min(rect.x + rect.width, d.x + d.width);
    const int top = std::max(rect.y, d.y);
    const int bottom = std::min(rect.y + rect.height, d.y + d.height);
    // A gap between the rectangles makes a difference negative, which fails the test. Windows
    // smaller than the grab area must be wholly visible.
    if (right - left >= std::min(rect.width, kGrabWidth) && bottom - top >= std::min(rect.height, kGrabHeight)) {
      return true;
    }
  }
  return false;
}

std::string FormatWindowRect(const WindowRect& rect) {
  return std::to_string(rect.x) + " " + std::to_string(rect.y) + " " + std::to_string(rect.width) + " " +
         std::to_string(rect.height);
}

std::optional<WindowRect> ParseWindowRect(std::string_view text) {
  int values[4] = {};
  for (int i = 0; i < 4; ++i) {
    // The fourth number takes all the remaining text, so anything after it reaches ParseInteger
    // too instead of being dropped.
    const std::size_t space = i < 3 ? text.find(' ') : text.size();
    if (space == std::string_view::npos) return std::nullopt;
    const std::optional<int> value = ParseInteger(text.substr(0, space));
    if (!value) return std::nullopt;
    values[i] = *value;
    text.remove_prefix(i < 3 ? space + 1 : space);
  }
  const WindowRect rect{values[0], values[1], values[2], values[3]};
  if (rect.width < kMinSize || rect.width > kMaxSize || rect.height < kMinSize || rect.height > kMaxSize) {
    return std::nullopt;
  }
  return rect;
}

}  // namespace ps
