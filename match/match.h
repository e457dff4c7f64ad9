// The match itself, apart from any screen: board, ball, player to move, the numbered log of steps, undo and the
// decision. No engine, no sound, no drawing: every step is answered with a value, so replays, tools, the computer
// and the screens all go through the same rules.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/move_result.h"

namespace ps {

class Edge;
class Map;
class Point;

// Where a match is in its life.
enum class MatchState {
  Waiting,  // set up, not live yet (an online match waits for both players)
  Playing,  // steps are taken
  Decided,  // won or lost; no more steps
};

// One recorded step of the log.
struct MatchStep {
  int number = 0;        // 1 for the first step of the match
  int player = 0;        // the mover, 1 or 2
  Edge* edge = nullptr;  // the recorded segment; valid while the board lives
  MoveResult result = MoveResult::None;
};

// The answer to one proposed step.
struct StepAnswer {
  // The board's result; Rejected for a refused step (drawn segment, no point there, the ball's own point, or no
  // live match), and then nothing changed.
  MoveResult result = MoveResult::Rejected;
  // The recorded segment; null when refused.
  Edge* edge = nullptr;
  // The winner when this step decided the match; 0 otherwise.
  int winner = 0;

  bool recorded() const { return edge != nullptr; }
  // The step passed the turn to the other player.
  bool endsTurn() const { return result == MoveResult::EndTurn; }
};

class Match {
 public:
  // A waiting match on a sizeX by sizeY pitch.
  explicit Match(int sizeX = 9, int sizeY = 11);
  ~Match();
  Match(const Match&) = delete;
  Match& operator=(const Match&) = delete;

  // A fresh board: ball on the kick-off point (sizeX/2, sizeY/2), which is touched; player 1 to move; empty log;
  // no winner; Waiting.
  void Reset(int sizeX, int sizeY);
  // Waiting becomes Playing; other states stay.
  void Begin();
  // Decides the match for `winner` unless it is decided already; true when this call decided it. A decision made
  // here rather than by a step (a time-out, a player leaving) stays through undo.
  bool Decide(int winner);

  // Records the step from the ball to `next` for the player to move. A step that ends the turn passes it; a
  // winning or losing one decides the match (for the mover, or for the other player).
  StepAnswer Step(Point* next);
  // Step to the point at (x, y); Rejected when there is none.
  StepAnswer StepTo(int x, int y);
  // Step by the offset (dx, dy) from the ball; Rejected off the pitch.
  StepAnswer StepBy(int dx, int dy);

  // Takes back the newest step (never the border); false when there is none. Taking back the step that decided the
  // match takes the decision back too: the match is playing again, with no winner.
  bool UndoOne();
  // Takes back the newest run of one player's steps (at most 1000), the decision with its deciding step; returns
  // how many.
  int UndoFull();

  // Passes the turn to the other player.
  void SwitchPlayer();
  // Gives the turn to `player`.
  void SetPlayerToMove(int player);
  // Puts the ball on `point` (a point of this board) for setting up positions; the log is not touched.
  void PlaceBall(Point* point);

  Map& board() { return *board_; }
  const Map& board() const { return *board_; }
  // The board as an owning handle, for the screen's view of it.
  const std::unique_ptr<Map>& boardHandle() const { return board_; }
  // The point the ball stands on.
  Point* ball() const { return ball_; }
  Point* const& ballHandle() const { return ball_; }
  // Whose turn it is: 1 or 2.
  int playerToMove() const { return player_; }
  const int& playerHandle() const { return player_; }
  MatchState state() const { return state_; }
  // The winner once decided; 0 before.
  int winner() const { return winner_; }
  // The steps recorded and not taken back, oldest first.
  const std::vector<MatchStep>& steps() const { return steps_; }

 private:
  void TakeBack(Edge& edge);

  std::unique_ptr<Map> board_;
  Point* ball_ = nullptr;
  int player_ = 1;
  MatchState state_ = MatchState::Waiting;
  int winner_ = 0;
  // The step that decided the match; null before a decision or when it came from outside the steps.
  const Edge* decidingEdge_ = nullptr;
  std::vector<MatchStep> steps_;
};

// The other player of `player` (1 for 2, else 2).
constexpr int OtherPlayer(int player) { return player == 1 ? 2 : 1; }

// The debug-log line of a decision: "Game ended won player:" and the winner.
std::string DecisionLogLine(int winner);
// The debug-log line of a deciding step: the mover and "Win" or "Lose" (as in 1Lose); empty for other results.
std::string DecidingStepLogLine(int mover, MoveResult result);

}  // namespace ps
