// A person against the computer on the text pitch: the human is player 1, the computer answers as player 2.
#pragma once

#include <iosfwd>
#include <optional>

#include "apps/engine/engine_options.h"
#include "common/game_types.h"

namespace ps {

// Plays one match reading the human's directions from `in`; returns the exit code (0).
int RunPlay(std::istream& in, std::ostream& out, const EngineOptions& options, GameDifficulty level);

// The direction of one typed character: a digit 0-7 or a keypad-style letter (w e d c x z a q); empty otherwise.
std::optional<int> DirectionOfKey(char key);

}  // namespace ps
