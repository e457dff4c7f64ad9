// The game's own adverts on screen (full-screen cards in the current language, closed at once by a tap) and the
// start-up scene that starts the advert source and opens the menu.
#pragma once

namespace ps {

class Engine;
class Scene;

// Resource names of the card catalogue and of the cards' texts ("Adverts/values_de").
inline constexpr const char* kAdvertCatalogue = "Adverts/catalogue";
inline constexpr const char* kAdvertTexts = "Adverts/values";

// Sets the game's own advert source as the engine's, unless the engine has one already.
void UseOwnAdverts(Engine& engine);

// The start-up scene: only the advert timer, which opens the menu.
void BuildStartupScene(Scene& scene);

// The menu's advert moment: a loaded card is shown while no pop-up or panel of the menu is open.
void AddMenuAdverts(Scene& scene);

}  // namespace ps
