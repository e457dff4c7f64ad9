// The keyboard in the browser: KeyboardEvent codes (the key's place, whatever the layout) as the game's keys.
#pragma once

#include <optional>
#include <string_view>

#include "platform/input.h"

namespace ps {

// The game's key for a KeyboardEvent code such as "ArrowUp", "Numpad8" or "NumpadEnter"; empty for others.
std::optional<Key> KeyForCode(std::string_view code);
// Whether the code is the back key: Escape, or the browser's own back key.
bool IsBackCode(std::string_view code);

}  // namespace ps
