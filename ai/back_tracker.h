// The computer opponent of a match: searches when the controller hands it the move and plays the chosen turn.
#pragma once

#include "ai/backtrack_search.h"
#include "match/computer_opponent.h"

namespace ps {

class ComputerSeat;

class BackTracker : public ComputerOpponent, public BacktrackSearch {
 public:
  // The seat (the match's controller, or a tool's) is borrowed and must outlive the opponent.
  explicit BackTracker(ComputerSeat& seat, const BacktrackSettings& settings = {});

  // Marks the computer busy, applies the seat's difficulty and runs one search with playback.
  void StartBackTrack() override;
  // One search from the match's ball for its player to move; plays the chosen turn when useResult is set.
  void RunBackTracker();
  // Asks the seat to redraw the whole board.
  void ReDrawMap();

  // The last search found no candidate and a fallback turn was played instead.
  bool usedFallback = false;

 private:
  // Plays a turn without a search: the best immediate result among the free exits, repeated while bouncing.
  void PlayFallbackTurn();

  ComputerSeat& seat_;
  bool randomGiven_ = false;  // the settings named the random source; otherwise the seat's is used
};

}  // namespace ps
