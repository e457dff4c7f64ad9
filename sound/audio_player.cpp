#include "sound/audio_player.h"

#include "platform/engine.h"

namespace ps {

AudioSource& AudioPlayer::source() {
  // Made lazily: the engine is not reachable from the constructor.
  if (!source_) source_ = engine().audio().CreateSource();
  return *source_;
}

}  // namespace ps
