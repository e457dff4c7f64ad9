// The start menu "MainMenu": sliding panels for every way to a match, the country picker, the difficulty
// picker, the help slides, the player's statistics and the championship, with the language picker and mute.
#pragma once

namespace ps {

class Scene;

// Builds the menu into `scene` (with the long-lived services, kept once).
void BuildMainMenuScene(Scene& scene);

}  // namespace ps
