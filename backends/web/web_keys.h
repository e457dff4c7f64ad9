// The keyboard in the browser: KeyboardEvent codes (the key's place, whatever the layout) as the game's keys, and
// which of them the game was told are down.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/input.h"

namespace ps {

// The game's key for a KeyboardEvent code such as "ArrowUp", "Numpad8" or "NumpadEnter"; empty for others.
std::optional<Key> KeyForCode(std::string_view code);
// The game's key for an event: by its code, or by its key's name when the browser gives no code (remote desktops,
// virtual keyboards); empty for others.
std::optional<Key> KeyForEvent(std::string_view code, std::string_view key);
// Whether the code is the back key: Escape, or the browser's own back key.
bool IsBackCode(std::string_view code);

// The keys the game holds, kept in step with the browser's events, which repeat held keys, may come while a
// modifier is down, and never bring the key-ups of keys let go while another window had the keyboard.
class WebHeldKeys {
 public:
  // A key went down: true when the game is to hear a press. A held key is not pressed again (the browser's
  // repeats), but a repeat of a key not held is its press (the page got the keyboard while it was down).
  bool Down(Key key);
  // A key came up: true when the game is to hear it go up.
  bool Up(Key key);
  // The page lost the keyboard: every held key, now up, which the game is to hear go up.
  std::vector<Key> ReleaseAll();

 private:
  bool held_[kKeyCount] = {};
};

}  // namespace ps
