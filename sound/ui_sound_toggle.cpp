#include "sound/ui_sound_toggle.h"

#include "platform/ui.h"
#include "sound/sound_manager.h"

namespace ps {

void UI_SoundToggle::Awake() {
  if (image == nullptr) image = GetComponent<Image>();
  if (auto* button = GetComponent<Button>()) button->onClick.AddListener([this] { OnClick(); });
}

void UI_SoundToggle::Start() { UpdateImage(); }

void UI_SoundToggle::UpdateImage() {
  SoundManager* sound = SoundManager::Instance.of(engine());
  if (sound == nullptr || image == nullptr) return;
  image->sprite = sound->Mute() ? soundOff : soundOn;
}

void UI_SoundToggle::OnClick() {
  SoundManager* sound = SoundManager::Instance.of(engine());
  if (sound == nullptr) return;
  // Mute() loads the stored state first; SetMute applies it to the master volume and stores it.
  sound->SetMute(!sound->Mute());
  UpdateImage();
}

}  // namespace ps
