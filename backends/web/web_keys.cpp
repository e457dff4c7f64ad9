/*
 * Finds the game's key for a browser key by a linear search of one table, and remembers which keys
 * are down with one flag per key. The key found is what the held-key methods take, and their
 * answers say whether the game hears of the change.
 */
#include "backends/web/web_keys.h"

#include <utility>

namespace ps {

std::optional<Key> KeyForCode(std::string_view code) {
  static constexpr std::pair<std::string_view, Key> kKeys[] = {
      {"ArrowUp", Key::Up},          {"ArrowDown", Key::Down},  {"ArrowLeft", Key::Left},    {"ArrowRight", Key::Right},
      {"Numpad1", Key::Keypad1},     {"Numpad2", Key::Keypad2}, {"Numpad3", Key::Keypad3},   {"Numpad4", Key::Keypad4},
      {"Numpad5", Key::Keypad5},     {"Numpad6", Key::Keypad6}, {"Numpad7", Key::Keypad7},   {"Numpad8", Key::Keypad8},
      {"Numpad9", Key::Keypad9},     {"Enter", Key::Enter},     {"NumpadEnter", Key::Enter}, {"Space", Key::Space},
      {"Backspace", Key::Backspace}, {"Tab", Key::Tab},
  };
  // Enter and NumpadEnter give the same key, so they share one held flag.
  for (const auto& [name, key] : kKeys) {
    if (name == code) return key;
  }
  return std::nullopt;
}

std::optional<Key> KeyForEvent(std::string_view code, std::string_view key) {
  // A usable code decides alone: one that the table lacks gives nothing, even if the key's name
  // would match.
  if (!code.empty() && code != "Unidentified") return KeyForCode(code);
  // The names the keys share with their codes; the keypad's digits cannot be told from the others by name.
  if (key == " ") return Key::Space;
  if (key == "Enter" || key == "Tab" || key == "Backspace" || key.substr(0, 5) == "Arrow") return KeyForCode(key);
  return std::nullopt;
}

bool IsBackCode(std::string_view code) { return code == "Escape" || code == "BrowserBack"; }

bool WebHeldKeys::Down(Key key) {
  bool& held = held_[static_cast<int>(key)];
  if (held) return false;
  held = true;
  return true;
}

// A key-up without a recorded press gives false, so one that comes late, after ReleaseAll, stays
// silent.
bool WebHeldKeys::Up(Key key) {
  bool& held = held_[static_cast<int>(key)];
  const bool was = held;
  held = false;
  return was;
}

std::vector<Key> WebHeldKeys::ReleaseAll() {
  std::vector<Key> released;
  for (int i = 0; i < kKeyCount; ++i) {
    if (!held_[i]) continue;
    // Cleared here, so a second call returns an empty list.
    held_[i] = false;
    released.push_back(static_cast<Key>(i));
  }
  return released;
}

}  // namespace ps
