/*
 * Looks up the engine's sound manager and plays the effect that belongs to the given match event,
 * staying silent without a manager.
 */
#include "match/match_sounds.h"

#include "platform/engine.h"
#include "sound/sound_manager.h"

namespace ps {

void PlayMatchSound(const Engine& engine, MatchSound sound) {
  SoundManager* sounds = SoundManager::Instance.of(engine);
  if (sounds == nullptr) return;
  switch (sound) {
    case MatchSound::Kick: sounds->PlayBallKick(); return;
    case MatchSound::Bounce: sounds->PlayBallBounce(); return;
    case MatchSound::Goal: sounds->PlayGoalSound(); return;
  }
}

}  // namespace ps
