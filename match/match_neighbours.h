// What the match controller asks of the screen around it; every neighbour is optional.
#pragma once

#include <functional>

namespace ps {

class Edge;
class Point;

// The board drawing and its step-animation queue.
class MatchDrawing {
 public:
  virtual ~MatchDrawing() = default;
  // Queues the animation of one recorded step; `ai` marks a computer step. The edge outlives the board's match.
  virtual void AddMoveToDraw(Edge& edge, bool ai) = 0;
  // True while the queue is being animated.
  virtual bool DrawingMoves() const = 0;
  // True while the step being animated is a computer step.
  virtual bool DrawingAIMoves() const = 0;
  // Shows the aim line from `from` to `to`, or removes it when `to` is null.
  virtual void drawShoot(Point* from, Point* to) = 0;
  // Redraws the whole board from the board state; queued and running step animations end, so steps taken back
  // are never drawn again.
  virtual void ReDrawAll() = 0;
};

// The computer's thinking timer.
class ThinkingTimer {
 public:
  virtual ~ThinkingTimer() = default;
  // Plays the appear animation and calls `callback` once when it has ended.
  virtual void PlayTimerAnimation(std::function<void()> callback) = 0;
};

// The help overlay of the game screen.
class HelpOverlay {
 public:
  virtual ~HelpOverlay() = default;
  // True while the overlay is shown; the human may not act then.
  virtual bool IsShown() const = 0;
};

// The questions a screen may ask over a live match (whether to leave it, ...).
class MatchQuestions {
 public:
  virtual ~MatchQuestions() = default;
  // True while a question is open; the computer's steps wait until it is answered.
  virtual bool QuestionOpen() const = 0;
};

// The coordinator of an online match.
class OnlineCoordinator {
 public:
  virtual ~OnlineCoordinator() = default;
  // This device's player number, 1 or 2.
  virtual int MyPlayerNumber() const = 0;
  // True when both players are ready.
  virtual bool HasPlayersReady() const = 0;
  // Sends a local step to the opponent; `endturn` is true when the step passed the turn.
  virtual void MakeMoveMultiplayer(Point* point, bool endturn) = 0;
  // Starts entering a room and readying both players for a new match.
  virtual void InitMultiplayer() {}
  // Marks this device's player ready or not for the next match.
  virtual void SetPlayerReady(bool ready) { static_cast<void>(ready); }
  // True when the match is in a private room, whose results are not recorded.
  virtual bool IsPrivateGame() const { return false; }
};

// The frame around a side's flag that marks whose turn it is; found inside the flag's holder.
class TurnHighlight {
 public:
  virtual ~TurnHighlight() = default;
  // Shows the frame around the flag.
  virtual void HighlightOn() = 0;
  // Hides the frame.
  virtual void HighlightOff() = 0;
};

// An observer of the match: turn changes and the decision (tools and tests; the game screen needs none).
class MatchScreen {
 public:
  virtual ~MatchScreen() = default;
  // Highlights the flag of the player to move.
  virtual void UpdateFlagHighlights() = 0;
  // Runs the rest of the end-of-match sequence; called once per match, after the decision is stored.
  virtual void MatchDecided(int winPlayer) = 0;
};

}  // namespace ps
