// A scene object's audio player: the component that carries one source of the engine's audio device.
#pragma once

#include <memory>

#include "platform/audio.h"
#include "platform/game_object.h"

namespace ps {

// Owns one AudioSource of the engine's audio device, made on first use; it goes with the component.
class AudioPlayer : public Component {
 public:
  // The source: stopped, volume 1, pitch 1, no loop and no clip when first made; valid while the component lives.
  AudioSource& source();

 private:
  std::unique_ptr<AudioSource> source_;
};

}  // namespace ps
