#include "ai/back_tracker.h"

#include <array>

#include "match/match_neighbours.h"
#include "match/play_manager.h"
#include "platform/log.h"

namespace ps {

BackTracker::BackTracker(PlayManager& controller, const BacktrackSettings& settings)
    : BacktrackSearch(settings), controller_(controller) {}

void BackTracker::StartBackTrack() {
  controller_.aiEngaged = true;
  ApplyDifficulty(controller_.gameDifficulty);
  RunBackTracker();
  controller_.aiEngaged = false;
}

void BackTracker::RunBackTracker() {
  gameController = &controller_;
  usedFallback = false;
  if (gameController->gameMap == nullptr) return;
  const bool found = Search(*gameController->gameMap, gameController->currentLocation, gameController->PlayerNum);
  if (!useResult) return;
  if (!found) {
    PlayFallbackTurn();
    return;
  }
  // Only the computer's own turn is played; the explored reply stays unplayed.
  for (const Edge& edge : ChosenTurn()) gameController->Move(edge.point2, true, false);
}

void BackTracker::PlayFallbackTurn() {
  Log("No candidate, fallback move");
  usedFallback = true;
  Map& map = *gameController->gameMap;
  // Preference order of the immediate result; anything else (a losing exit) only when nothing better is free.
  constexpr std::array<MoveResult, 3> kPreferred = {MoveResult::Win, MoveResult::EndTurn, MoveResult::Accepted};
  for (;;) {
    Point* from = gameController->currentLocation;
    const std::vector<Point*> exits = map.GetValidNeighbors(from);
    if (exits.empty()) return;
    Point* choice = exits.front();
    MoveResult result = map.GetMoveResult(from, choice, gameController->PlayerNum);
    bool picked = false;
    for (MoveResult wanted : kPreferred) {
      for (Point* exit : exits) {
        if (map.GetMoveResult(from, exit, gameController->PlayerNum) == wanted) {
          choice = exit;
          result = wanted;
          picked = true;
          break;
        }
      }
      if (picked) break;
    }
    // Every bounce draws a new segment, so the loop ends within the board's number of segments.
    if (!gameController->Move(choice, true, false) || result != MoveResult::Accepted) return;
  }
}

void BackTracker::ReDrawMap() {
  PlayManager* controller = gameController != nullptr ? gameController : &controller_;
  if (controller->drawScript != nullptr) controller->drawScript->ReDrawAll();
}

}  // namespace ps
