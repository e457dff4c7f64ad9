// The game's own adverts on screen (cards in the current language, closed by Escape, their X or a press beside
// them) and the start-up scene that starts the advert source, opens the menu and offers a loaded card at the
// run's natural breaks: a match's end panel, and the menu opened by leaving a match.
#pragma once

namespace ps {

class Engine;
class Scene;
struct AdvertCard;

// Resource names of the card catalogue and of the cards' texts ("Adverts/values_de").
inline constexpr const char* kAdvertCatalogue = "Adverts/catalogue";
inline constexpr const char* kAdvertTexts = "Adverts/values";

// Sets the game's own advert source as the engine's, unless the engine has one already.
void UseOwnAdverts(Engine& engine);

// Shows `card` over the screen.
void PresentCard(Engine& engine, const AdvertCard& card);

// The start-up scene: only the advert timer, which opens the menu, and the breaks at which a card may come.
void BuildStartupScene(Scene& scene);

}  // namespace ps
