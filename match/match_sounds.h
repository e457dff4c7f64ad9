// The match's sound effects, played through the game's sound manager when one is live.
#pragma once

namespace ps {

class Engine;

enum class MatchSound {
  Kick,    // a drawn step starts
  Bounce,  // a drawn step lands
  Goal,    // a match is decided
};

// Plays `sound` through `engine`'s sound manager; nothing when it has none.
void PlayMatchSound(const Engine& engine, MatchSound sound);

}  // namespace ps
