// The start menu "MainMenu" until the full menu exists: the title, the modes, the language picker and the mute toggle.
#pragma once

#include "common/game_types.h"

namespace ps {

class Scene;

// Builds the menu into `scene` (with the long-lived services, kept once).
void BuildMainMenuScene(Scene& scene);

// Sets the next match's mode (and for the computer its strength) on the game settings and loads "Gameplay".
void StartMatchFromMenu(Scene& scene, GameType mode, GameDifficulty difficulty);

}  // namespace ps
