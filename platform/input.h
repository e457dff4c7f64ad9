// Per-frame input state that the backend feeds and components read: primary pointer, back key, keys, screen.
//
// Positions are in screen pixels with the origin at the bottom-left corner and y growing upwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/geometry.h"

namespace ps {

// The desktop keys the game reacts to.
enum class Key {
  Up,
  Down,
  Left,
  Right,
  Keypad1,
  Keypad2,
  Keypad3,
  Keypad4,
  Keypad5,
  Keypad6,
  Keypad7,
  Keypad8,
  Keypad9,
  Enter,
  Space,
  Backspace,
  Tab,
};
inline constexpr int kKeyCount = static_cast<int>(Key::Tab) + 1;

// The density measured lengths use when the platform reports none or nonsense.
inline constexpr float kFallbackDpi = 90.0F;
// Densities outside this range are taken as unknown: no screen has them, broken displays report them.
inline constexpr float kMinPlausibleDpi = 20.0F;
inline constexpr float kMaxPlausibleDpi = 2000.0F;

// Whether `dpi` is a density a real screen can have.
bool IsPlausibleDpi(float dpi);
// `dpi` when it is plausible, else kFallbackDpi: what every length in centimetres or inches is measured with.
float UsableDpi(float dpi);

class Input {
 public:
  // --- read by components; valid for the current frame ---

  // The primary pointer (first touch or left mouse button) went down in this frame.
  bool pointerDown() const { return down_; }
  // The primary pointer is held (also true in the frame it went down; false when it went down and up in one frame).
  bool pointerHeld() const { return held_; }
  // The primary pointer went up in this frame.
  bool pointerUp() const { return up_; }
  // The primary pointer's latest position in pixels.
  Vector2 pointerPosition() const { return position_; }
  // The back key (Android back, Escape on the desktop) came up in this frame: the game acts on its release.
  bool backPressed() const { return back_; }
  // `key` was pressed in this frame.
  bool keyPressed(Key key) const { return keys_[static_cast<int>(key)]; }
  // `key` is held (also true in the frame it went down; false when it went down and up in one frame).
  bool keyHeld(Key key) const { return keysHeld_[static_cast<int>(key)]; }
  // `key` went up in this frame.
  bool keyReleased(Key key) const { return keysReleased_[static_cast<int>(key)]; }
  // Text typed in this frame (UTF-8), for the focused text field.
  const std::string& typedText() const { return typed_; }
  // Lines the mouse wheel scrolled in this frame: positive shows what lies further down a list.
  float scrollLines() const { return scroll_; }
  // Screen size in pixels and density in dots per inch as the platform reports it (0 when it does not know it;
  // measure with UsableDpi(screenDpi())).
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  float screenDpi() const { return dpi_; }
  Vector2 screenSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }

  // --- fed by the backend between frames; takes effect in the next frame ---

  // The primary pointer went down at `position`.
  void FeedPointerDown(Vector2 position);
  // The primary pointer moved to `position` (held or not).
  void FeedPointerMove(Vector2 position);
  // The primary pointer went up at `position`.
  void FeedPointerUp(Vector2 position);
  // The back key was pressed.
  void FeedBack();
  // `key` was pressed (went down).
  void FeedKey(Key key);
  // `key` went up.
  void FeedKeyUp(Key key);
  // Text was typed.
  void FeedText(const std::string& text);
  // The wheel turned by `lines` (positive towards the user, showing what lies further down).
  void FeedScroll(float lines) { pendingScroll_ += lines; }
  // The position of the latest pointer event fed (applied or not).
  Vector2 fedPointerPosition() const { return fedPosition_; }
  // The screen's size in pixels and density; takes effect at once.
  void SetScreen(int width, int height, float dpi);

  // Engine only: turns the events fed since the last frame into this frame's state.
  void BeginFrame();

 private:
  struct PendingEvent {
    enum class Kind { Down, Move, Up } kind;
    Vector2 position;
  };
  struct PendingKey {
    Key key;
    bool down;
  };
  std::vector<PendingEvent> pending_;
  Vector2 fedPosition_;
  bool pendingBack_ = false;
  std::vector<PendingKey> pendingKeys_;  // in the order fed, so a release before a press differs from after
  std::string pendingTyped_;
  float pendingScroll_ = 0.0F;
  float scroll_ = 0.0F;

  bool down_ = false;
  bool held_ = false;
  bool up_ = false;
  bool back_ = false;
  bool keys_[kKeyCount] = {};
  bool keysHeld_[kKeyCount] = {};  // also whether the key is down after the last applied event
  bool keysReleased_[kKeyCount] = {};
  std::string typed_;
  Vector2 position_;
  bool pressed_ = false;  // whether the pointer is down after the last fed event

  int width_ = 1080;
  int height_ = 1920;
  float dpi_ = 0.0F;
};

}  // namespace ps
