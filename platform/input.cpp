/*
 * Collects input as it is fed and releases it to the game one frame at a time. The Feed methods
 * only queue; BeginFrame replays the queues in order, sets the state for that frame and empties
 * them. Presses, releases, typed text and scrolling last one frame, while held states carry over.
 */
#include "platform/input.h"

namespace ps {

bool IsPlausibleDpi(float dpi) { return dpi >= kMinPlausibleDpi && dpi <= kMaxPlausibleDpi; }  // false for NaN

float UsableDpi(float dpi) { return IsPlausibleDpi(dpi) ? dpi : kFallbackDpi; }

void Input::FeedPointerDown(Vector2 position) {
  pending_.push_back({PendingEvent::Kind::Down, position});
  fedPosition_ = position;
}

void Input::FeedPointerMove(Vector2 position) {
  pending_.push_back({PendingEvent::Kind::Move, position});
  fedPosition_ = position;
}

void Input::FeedPointerUp(Vector2 position) {
  pending_.push_back({PendingEvent::Kind::Up, position});
  fedPosition_ = position;
}

void Input::FeedBack() { pendingBack_ = true; }

void Input::FeedKey(Key key) { pendingKeys_.push_back({key, true}); }

void Input::FeedKeyUp(Key key) { pendingKeys_.push_back({key, false}); }

void Input::FeedText(const std::string& text) { pendingTyped_ += text; }

void Input::SetScreen(int width, int height, float dpi) {
  width_ = width > 0 ? width : 0;
  height_ = height > 0 ? height : 0;
  // The comparison also turns NaN into 0.
  dpi_ = dpi > 0.0F ? dpi : 0.0F;
}

void Input::BeginFrame() {
  down_ = false;
  up_ = false;
  for (const PendingEvent& e : pending_) {
    position_ = e.position;
    if (e.kind == PendingEvent::Kind::Down) {
      down_ = true;
      pressed_ = true;
    } else if (e.kind == PendingEvent::Kind::Up && pressed_) {
      // Reached only after a press, so a stray release moves the position but reports nothing.
      up_ = true;
      pressed_ = false;
    }
  }
  pending_.clear();
  // Taken after the replay: a press and release within one frame set both down_ and up_, yet leave
  // held_ false.
  held_ = pressed_;
  back_ = pendingBack_;
  pendingBack_ = false;
  for (int i = 0; i < kKeyCount; ++i) {
    keys_[i] = false;
    keysReleased_[i] = false;
  }
  for (const PendingKey& e : pendingKeys_) {
    const int i = static_cast<int>(e.key);
    if (e.down) {
      keys_[i] = true;
      keysHeld_[i] = true;
    } else if (keysHeld_[i]) {  // a key that was never seen going down does not go up
      keysReleased_[i] = true;
      keysHeld_[i] = false;
    }
  }
  pendingKeys_.clear();
  typed_ = std::move(pendingTyped_);
  // A moved-from string has unspecified contents, so it is cleared before new text is appended.
  pendingTyped_.clear();
  scroll_ = pendingScroll_;
  pendingScroll_ = 0.0F;
}

}  // namespace ps
