// The computer's side of a match as the controller sees it: one call plays one whole turn.
#pragma once

namespace ps {

class ComputerOpponent {
 public:
  virtual ~ComputerOpponent() = default;
  // Searches and plays the computer's turn for the player to move, within this call.
  virtual void StartBackTrack() = 0;
};

}  // namespace ps
