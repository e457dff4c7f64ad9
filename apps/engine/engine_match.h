// One live match of the text engine: the real controller and the real computer opponent, wired together.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "common/game_types.h"
#include "match/play_manager.h"

namespace ps {

class BackTracker;

// What the computer's last turn did.
struct ComputerTurnReport {
  std::vector<int> directions;  // the steps played, in order
  int steps = 0;                // nodes the search took from its queue
  bool fallback = false;        // the search found no candidate and played its fallback turn
  int edges = 0;                // the chosen candidate's TotalEdges
  int score = 0;                // the chosen candidate's FullScore
};

class EngineMatch {
 public:
  // A live match on a width by height pitch in `mode`; the computer plays the chosen turns.
  EngineMatch(int width, int height, GameType mode);
  ~EngineMatch();
  EngineMatch(const EngineMatch&) = delete;
  EngineMatch& operator=(const EngineMatch&) = delete;

  // The controller; valid while the match object lives.
  PlayManager& controller() { return controller_; }
  const PlayManager& controller() const { return controller_; }

  // One frame of the controller: the computer's turn if it is due, then who may act.
  void Frame();
  // A fresh match on a width by height pitch.
  void NewMatch(int width, int height);

  // Makes one human step in direction `dir` (0-7) and names what happened:
  // the board's result, "Rejected", "Off" (no point there) or "Refused" (the match is decided).
  std::string Step(int dir);

  // Sets the level and lets the computer play one whole turn for the player to move.
  ComputerTurnReport PlayComputerTurn(GameDifficulty level);
  // Describes the computer turn that recorded the segments from index `firstSegment` on.
  ComputerTurnReport LastComputerTurn(std::size_t firstSegment) const;

  // How many segments the board has recorded, border included.
  std::size_t RecordedSegments() const;
  // The direction numbers of the recorded segments from index `firstSegment` on.
  std::vector<int> DirectionsSince(std::size_t firstSegment) const;

 private:
  PlayManager controller_;
  std::unique_ptr<BackTracker> tracker_;
};

}  // namespace ps
