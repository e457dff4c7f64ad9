// The long-lived rating, sharing and consent pieces with their panels (the rate panel, the share notice, the
// consent pop-up in both layouts), and the menu's controls that reach them.
#pragma once

#include "menus/screen_builders.h"

namespace ps {

class Button;
class GameObject;
class Scene;
struct GameLinks;

// Resource name of the consent pop-up's tables ("Consent/values_de") and the base name of its pictures.
inline constexpr const char* kConsentTableBase = "Consent/values";
inline constexpr const char* kConsentPicture = "Consent/privacy";

// Adds the social and consent services' root objects to `scene` (the first copy survives, later ones go), set
// up from `links`. Call before building anything that waits for consent.
void AddSocialServices(Scene& scene, const GameLinks& links);

// Menu controls, each a button under `parent` at `placement`, captioned by the package's own texts.
// Opens the rate panel (until it was answered once).
Button& AddRateButton(GameObject& parent, const RectPlacement& placement, PictureHandle face);
// Shares the game's page (a menu offers it only while the page is set, GameLinks::GamePage).
Button& AddShareButton(GameObject& parent, const RectPlacement& placement, PictureHandle face);
// Opens the developer's page with the game's other titles.
Button& AddMoreGamesButton(GameObject& parent, const RectPlacement& placement, PictureHandle face);
// Opens the consent pop-up again.
Button& AddPrivacyButton(GameObject& parent, const RectPlacement& placement, PictureHandle face);

// Keeps `object` hidden until the player answered the consent pop-up (for what shows the player to others).
void WaitForConsentOn(GameObject& object);

}  // namespace ps
