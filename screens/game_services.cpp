/*
 * Adds a full set of service objects on each call without looking for existing ones; dropping
 * spare copies is left to the services' own code.
 */
#include "screens/game_services.h"

#include "localization/language_manager.h"
#include "match/game_manager.h"
#include "online/tarvix_connect.h"
#include "platform/scene.h"
#include "sound/sound_manager.h"

namespace ps {

void AddGameServices(Scene& scene) {
  AddGameSettings(scene);
  scene.CreateObject("LanguageManager").AddComponent<LanguageManager>();
  AddSoundManager(scene);
  scene.CreateObject("TarvixConnect").AddComponent<TarvixConnect>();
}

}  // namespace ps
