// The match's sound effects, played through the game's sound manager when one is live.
#pragma once

namespace ps {

enum class MatchSound {
  Kick,    // a drawn step starts
  Bounce,  // a drawn step lands
  Goal,    // a match is decided
};

// Plays `sound`; nothing without a live sound manager.
void PlayMatchSound(MatchSound sound);

}  // namespace ps
