// Where the game's window opens: the first time fitted into the display's usable area in the game's shape,
// later where the player left it, as long as that is still on a display.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ps {

// A rectangle in the desktop's screen coordinates.
struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// The settings key the window's last size and position are stored under.
inline constexpr const char* kWindowRectKey = "WindowRect";

// A window of `width` x `height` shrunk (never grown) to fit `usable` with `titleBar` rows kept free above it
// for the window's frame, in the same shape; centred in what is left. The size as asked when `usable` is empty.
WindowRect FitWindow(int width, int height, const WindowRect& usable, int titleBar);

// Whether enough of `rect` lies on one of `displays` to be seen and grabbed (a corner of 100 x 50 or all of it).
bool IsOnSomeDisplay(const WindowRect& rect, const std::vector<WindowRect>& displays);

// "x y width height", as stored.
std::string FormatWindowRect(const WindowRect& rect);
// The rectangle of FormatWindowRect's text; none for anything else or sizes outside 120 to 16384.
std::optional<WindowRect> ParseWindowRect(std::string_view text);

}  // namespace ps
