#include "ai/back_tracker.h"

#include <array>

#include "base/log.h"
#include "board/map.h"
#include "board/point.h"
#include "match/match.h"
#include "match/match_views.h"

namespace ps {

BackTracker::BackTracker(ComputerSeat& seat, const BacktrackSettings& settings)
    : BacktrackSearch(settings), seat_(seat), randomGiven_(settings.random != nullptr) {}

void BackTracker::StartBackTrack() {
  seat_.SetComputerThinking(true);
  ApplyDifficulty(seat_.SeatDifficulty());
  RunBackTracker();
  seat_.SetComputerThinking(false);
}

void BackTracker::RunBackTracker() {
  usedFallback = false;
  if (!randomGiven_) SetRandomSource(seat_.SeatRandom());
  Match& match = seat_.SeatMatch();
  const bool found = Search(match.board(), match.ball(), match.playerToMove());
  if (!useResult) return;
  if (!found) {
    PlayFallbackTurn();
    return;
  }
  // Only the computer's own turn is played; the explored reply stays unplayed.
  for (const Edge& edge : ChosenTurn()) seat_.PlayComputerStep(edge.point2);
}

void BackTracker::PlayFallbackTurn() {
  Log("No candidate, fallback move");
  usedFallback = true;
  const Match& match = seat_.SeatMatch();
  Map& map = seat_.SeatMatch().board();
  // Preference order of the immediate result; anything else (a losing exit) only when nothing better is free.
  constexpr std::array<MoveResult, 3> kPreferred = {MoveResult::Win, MoveResult::EndTurn, MoveResult::Accepted};
  for (;;) {
    Point* from = match.ball();
    const std::vector<Point*> exits = map.GetValidNeighbors(from);
    if (exits.empty()) return;
    Point* choice = exits.front();
    MoveResult result = map.GetMoveResult(from, choice, match.playerToMove());
    bool picked = false;
    for (MoveResult wanted : kPreferred) {
      for (Point* exit : exits) {
        if (map.GetMoveResult(from, exit, match.playerToMove()) == wanted) {
          choice = exit;
          result = wanted;
          picked = true;
          break;
        }
      }
      if (picked) break;
    }
    // Every bounce draws a new segment, so the loop ends within the board's number of segments.
    if (!seat_.PlayComputerStep(choice) || result != MoveResult::Accepted) return;
  }
}

void BackTracker::ReDrawMap() { seat_.RedrawBoard(); }

}  // namespace ps
