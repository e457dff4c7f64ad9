#include "backends/sdl/sdl_input.h"

#include <string>

namespace ps {

namespace {

// Escape on a keyboard, the back button on devices that have one.
bool IsBackKey(SDL_Scancode code) { return code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_AC_BACK; }

}  // namespace

std::optional<Key> KeyForScancode(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_KP_1: return Key::Keypad1;
    case SDL_SCANCODE_KP_2: return Key::Keypad2;
    case SDL_SCANCODE_KP_3: return Key::Keypad3;
    case SDL_SCANCODE_KP_4: return Key::Keypad4;
    case SDL_SCANCODE_KP_5: return Key::Keypad5;
    case SDL_SCANCODE_KP_6: return Key::Keypad6;
    case SDL_SCANCODE_KP_7: return Key::Keypad7;
    case SDL_SCANCODE_KP_8: return Key::Keypad8;
    case SDL_SCANCODE_KP_9: return Key::Keypad9;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    default: return std::nullopt;
  }
}

bool SdlInputMapper::Feed(const SDL_Event& event, const ScreenLayout& layout, Input& feed) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches arrive as fingers as well; their copies as mouse events would press twice.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return false;
      const Vector2 at = layout.FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        mouseDown_ = true;
        feed.FeedPointerDown(at);
      } else if (mouseDown_) {
        mouseDown_ = false;
        feed.FeedPointerUp(at);
      }
      return true;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || finger_) return false;
      feed.FeedPointerMove(layout.FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const SDL_TouchFingerEvent& f = event.tfinger;
      if (event.type == SDL_FINGERDOWN && !finger_ && !mouseDown_) finger_ = f.fingerId;
      if (!finger_ || *finger_ != f.fingerId) return false;
      const Vector2 at =
          layout.FromWindow(f.x * static_cast<float>(windowWidth_), f.y * static_cast<float>(windowHeight_));
      if (event.type == SDL_FINGERDOWN) {
        feed.FeedPointerDown(at);
      } else if (event.type == SDL_FINGERMOTION) {
        feed.FeedPointerMove(at);
      } else {
        finger_.reset();
        feed.FeedPointerUp(at);
      }
      return true;
    }
    case SDL_KEYDOWN:
      // The key is held since its first down; repeats would press it again.
      if (event.key.repeat != 0) return false;
      if (IsBackKey(event.key.keysym.scancode)) return true;  // the game acts when it comes up
      // Ctrl+V (Cmd+V on a Mac) pastes the clipboard's text as if it were typed.
      if (event.key.keysym.sym == SDLK_v && (event.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0) {
        if (SDL_HasClipboardText() == SDL_TRUE) {
          char* text = SDL_GetClipboardText();
          if (text != nullptr) {
            // Only the first line: a text field holds one.
            std::string line(text);
            SDL_free(text);
            line = line.substr(0, line.find_first_of("\r\n"));
            if (!line.empty()) feed.FeedText(line);
          }
        }
        return true;
      }
      if (const auto key = KeyForScancode(event.key.keysym.scancode)) {
        feed.FeedKey(*key);
        return true;
      }
      return false;
    case SDL_KEYUP:
      if (IsBackKey(event.key.keysym.scancode)) {
        feed.FeedBack();
        return true;
      }
      if (const auto key = KeyForScancode(event.key.keysym.scancode)) {
        feed.FeedKeyUp(*key);
        return true;
      }
      return false;
    case SDL_MOUSEWHEEL: {
      // Wheels report away from the user as positive; a flipped wheel says so.
      const float lines =
          static_cast<float>(event.wheel.y) * (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? 1.0F : -1.0F);
      if (lines != 0.0F) feed.FeedScroll(lines);
      return true;
    }
    case SDL_TEXTINPUT: feed.FeedText(event.text.text); return true;
    default: return false;
  }
}

}  // namespace ps
