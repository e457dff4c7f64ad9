// Turns SDL's events into the engine's input: the left mouse button or the first finger as the primary pointer,
// Escape as the back key, the keypad, arrows, Enter, Space and Backspace as keys (down and up), and typed text.
#pragma once

#include <SDL.h>

#include <optional>

#include "backends/sdl/screen_layout.h"
#include "platform/input.h"

namespace ps {

class SdlInputMapper {
 public:
  // Feeds `event` into `feed`, with window points placed by `layout`; false for events that are not input.
  bool Feed(const SDL_Event& event, const ScreenLayout& layout, Input& feed);

  // The window's size in its own coordinates, for finger positions (SDL gives them as fractions of it).
  void SetWindowSize(int width, int height) {
    windowWidth_ = width;
    windowHeight_ = height;
  }

 private:
  std::optional<SDL_FingerID> finger_;  // the finger that is the primary pointer while it touches
  bool mouseDown_ = false;
  int windowWidth_ = 0;
  int windowHeight_ = 0;
};

// The game's key for an SDL scancode; none for keys the game ignores.
std::optional<Key> KeyForScancode(SDL_Scancode scancode);

}  // namespace ps
