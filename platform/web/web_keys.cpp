/*
 * Translates browser key codes by comparing them with a small fixed table, exactly and with case.
 * Both Enter keys give the same Key, so the game cannot tell them apart. Back codes are left out
 * of the table and have their own test, which WebApp::FeedKey asks first.
 */
#include "platform/web/web_keys.h"

#include <utility>

namespace ps {

std::optional<Key> KeyForCode(std::string_view code) {
  static constexpr std::pair<std::string_view, Key> kKeys[] = {
      {"ArrowUp", Key::Up},         {"ArrowDown", Key::Down},     {"ArrowLeft", Key::Left},
      {"ArrowRight", Key::Right},   {"Numpad1", Key::Keypad1},    {"Numpad2", Key::Keypad2},
      {"Numpad3", Key::Keypad3},    {"Numpad4", Key::Keypad4},    {"Numpad5", Key::Keypad5},
      {"Numpad6", Key::Keypad6},    {"Numpad7", Key::Keypad7},    {"Numpad8", Key::Keypad8},
      {"Numpad9", Key::Keypad9},    {"Enter", Key::Enter},        {"NumpadEnter", Key::Enter},
      {"Space", Key::Space},        {"Backspace", Key::Backspace},
      {"Tab", Key::Tab},
  };
  for (const auto& [name, key] : kKeys) {
    if (name == code) return key;
  }
  return std::nullopt;
}

bool IsBackCode(std::string_view code) { return code == "Escape" || code == "BrowserBack"; }

}  // namespace ps
