// The match controller: every step of a match enters here; it keeps the ball, the turn and who may act.
#pragma once

#include <memory>

#include "match/game_types.h"

namespace ps {

class ComputerOpponent;
class Edge;
class HelpOverlay;
class Map;
class MatchDrawing;
class MatchScreen;
class OnlineCoordinator;
class Point;
class ThinkingTimer;

// The settings a game screen hands to its controller.
struct MatchSettings {
  int sizeX = 9;
  int sizeY = 11;
  GameType gameType = GameType::SinglePlayer;
  GameDifficulty gameDifficulty = GameDifficulty::Easy;
};

class PlayManager {
 public:
  // The controller of the current screen; null when there is none.
  static PlayManager* Instance;

  // Becomes Instance. No match is live until StartMatch.
  explicit PlayManager(const MatchSettings& settings = {});
  ~PlayManager();
  PlayManager(const PlayManager&) = delete;
  PlayManager& operator=(const PlayManager&) = delete;

  // Match state.
  int sizeX = 9;
  int sizeY = 11;
  std::unique_ptr<Map> gameMap;
  int PlayerNum = 1;
  Point* currentLocation = nullptr;
  MatchDrawing* drawScript = nullptr;
  GameType gameType = GameType::SinglePlayer;
  GameDifficulty gameDifficulty = GameDifficulty::Easy;
  bool willStartAI = false;
  bool canControl = true;
  bool aiEngaged = false;
  bool gameEnded = true;

  // Neighbours, borrowed; each may be null and must outlive the controller while set.
  ComputerOpponent* backTracker = nullptr;
  ThinkingTimer* TimerUI = nullptr;
  HelpOverlay* uiHelp = nullptr;
  OnlineCoordinator* multiplayer = nullptr;
  MatchScreen* screen = nullptr;

  // One step from the ball to `next` for PlayerNum; true if it was recorded.
  bool Move(Point* next, bool aiMove, bool remote);
  // Move to the point at (x, y); false when there is none.
  bool Move(int x, int y, bool aiMove, bool remote);
  // A local human step by the offset (x, y) from the ball; false off the pitch or when refused.
  bool DirectionalMove(int x, int y);
  // Shows the aim line by the offset (x, y) while the human may act; (0, 0) or off the pitch clears it.
  void DrawPossibleMove(int x, int y);

  // Passes the turn to the other player.
  void SwitchPlayer();
  // Gives the turn to `playernum`.
  void SetCurrentPlayer(int playernum);

  // Takes back the newest step; the border is never taken back.
  void UndoOne();
  // Takes back the newest run of steps of one player.
  void UndoFull();

  // Starts the computer's turn when it is due and no step is being animated.
  void StartAiChecker();
  // Runs the computer's search to its end, if a computer opponent is attached.
  void StartAiCallback();
  // Recomputes canControl.
  void StartControlableChecker();

  // A fresh local match: new board, ball on the kick-off point, player 1 to move, match live.
  void StartMatch();
  // Decides the match for `winner`; only the first decision of a match counts.
  void WaitAndEnd(int winner);
  // Refreshes the turn highlight on the screen, if one is attached.
  void UpdateFlagHighlights();

  // The winner of the current match; 0 while undecided.
  int GetWinPlayer() const { return winPlayer; }

 private:
  // The mode's own condition for letting the human act.
  bool ModeAllowsControl() const;
  // Takes the recorded step off the board and puts ball and turn back to where it started.
  void TakeBackStep(Edge& edge);

  int winPlayer = 0;
};

}  // namespace ps
