// The computer opponent of a match: searches when the controller hands it the move and plays the chosen turn.
#pragma once

#include "ai/backtrack_search.h"
#include "match/computer_opponent.h"

namespace ps {

class PlayManager;

class BackTracker : public ComputerOpponent, public BacktrackSearch {
 public:
  // The controller is borrowed and must outlive the opponent.
  explicit BackTracker(PlayManager& controller, const BacktrackSettings& settings = {});

  // Marks the computer busy, applies the controller's difficulty and runs one search with playback.
  void StartBackTrack() override;
  // One search from the controller's ball for its player to move; plays the chosen turn when useResult is set.
  void RunBackTracker();
  // Asks the controller's drawing to redraw the whole board.
  void ReDrawMap();

  // The last search found no candidate and a fallback turn was played instead.
  bool usedFallback = false;

 private:
  // Plays a turn without a search: the best immediate result among the free exits, repeated while bouncing.
  void PlayFallbackTurn();

  PlayManager* gameController = nullptr;  // taken from controller_ at the start of each search
  PlayManager& controller_;
};

}  // namespace ps
