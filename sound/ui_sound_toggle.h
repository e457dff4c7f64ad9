// The on-screen mute button: flips the sound manager's mute switch and shows the matching picture.
#pragma once

#include <memory>

#include "base/event.h"
#include "platform/game_object.h"

namespace ps {

class Image;
struct Picture;
using PictureHandle = std::shared_ptr<const Picture>;

// Sits on the mute button; binds OnClick to a Button on the same object when it wakes.
class UI_SoundToggle : public Component {
 public:
  // The button's image; borrowed, set by the setup (an Image on the same object when left null).
  Image* image = nullptr;
  // The pictures for sound on and off, from the setup.
  PictureHandle soundOn;
  PictureHandle soundOff;

  // Shows `soundOff` when the sound manager is muted, else `soundOn`; nothing without a sound manager.
  void UpdateImage();
  // Inverts the mute state, applies and stores it, and updates the picture; nothing without a sound manager.
  void OnClick();

 protected:
  void Awake() override;
  void Start() override;
};

}  // namespace ps
