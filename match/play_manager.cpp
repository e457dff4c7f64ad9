#include "match/play_manager.h"

#include <string>

#include "board/edge.h"
#include "board/map.h"
#include "board/move_result.h"
#include "board/point.h"
#include "match/computer_opponent.h"
#include "match/match_neighbours.h"
#include "platform/log.h"

namespace ps {

PlayManager* PlayManager::Instance = nullptr;

namespace {

// The longest run of one player's steps that UndoFull takes back at once.
constexpr int kUndoFullLimit = 1000;

int OtherPlayer(int player) { return player == 1 ? 2 : 1; }

}  // namespace

PlayManager::PlayManager(const MatchSettings& settings)
    : sizeX(settings.sizeX),
      sizeY(settings.sizeY),
      gameType(settings.gameType),
      gameDifficulty(settings.gameDifficulty) {
  Instance = this;
}

PlayManager::~PlayManager() {
  if (Instance == this) Instance = nullptr;
}

bool PlayManager::Move(Point* next, bool aiMove, bool remote) {
  if (!canControl && !aiMove && !remote) return false;
  if (gameMap == nullptr || next == nullptr) return false;
  const MoveResult result = gameMap->GetMoveResult(currentLocation, next, PlayerNum);
  // A step that goes nowhere is refused like a drawn segment.
  if (result == MoveResult::Rejected || result == MoveResult::None) return false;

  Edge& edge = gameMap->AddEdge(currentLocation, next, PlayerNum);
  currentLocation = next;

  bool endturn = false;
  if (result == MoveResult::EndTurn) {
    SwitchPlayer();
    if (drawScript != nullptr) drawScript->AddMoveToDraw(edge, aiMove);
    StartControlableChecker();
    if (gameType == GameType::SinglePlayer && PlayerNum == 2) willStartAI = true;
    endturn = true;
  } else {
    if (result == MoveResult::Lose) {
      WaitAndEnd(OtherPlayer(PlayerNum));
      Log(std::to_string(PlayerNum) + "Lose");
    } else if (result == MoveResult::Win) {
      WaitAndEnd(PlayerNum);
      Log(std::to_string(PlayerNum) + "Win");
    }
    if (drawScript != nullptr) drawScript->AddMoveToDraw(edge, aiMove);
    StartControlableChecker();
  }

  if (!remote && gameType == GameType::Online && multiplayer != nullptr) {
    multiplayer->MakeMoveMultiplayer(next, endturn);
  }
  return true;
}

bool PlayManager::Move(int x, int y, bool aiMove, bool remote) {
  if (gameMap == nullptr) return false;
  Point* next = gameMap->getPoint(x, y);
  if (next == nullptr) return false;
  return Move(next, aiMove, remote);
}

bool PlayManager::DirectionalMove(int x, int y) {
  if (gameMap == nullptr || currentLocation == nullptr) return false;
  Point* next = gameMap->getPoint(currentLocation->x + x, currentLocation->y + y);
  if (next == nullptr) return false;
  return Move(next, false, false);
}

void PlayManager::DrawPossibleMove(int x, int y) {
  if (!canControl || drawScript == nullptr) return;
  Point* target = nullptr;
  if ((x != 0 || y != 0) && gameMap != nullptr && currentLocation != nullptr) {
    target = gameMap->getPoint(currentLocation->x + x, currentLocation->y + y);
  }
  drawScript->drawShoot(currentLocation, target);
}

void PlayManager::SwitchPlayer() {
  PlayerNum = PlayerNum == 1 ? 2 : 1;
  UpdateFlagHighlights();
}

void PlayManager::SetCurrentPlayer(int playernum) {
  PlayerNum = playernum;
  UpdateFlagHighlights();
}

void PlayManager::TakeBackStep(Edge& edge) {
  gameMap->RemoveEdge(edge);
  gameMap->UpdatePointVisited(edge.point2);
  currentLocation = edge.point1;
  PlayerNum = edge.Player;
}

void PlayManager::UndoOne() {
  if (gameMap == nullptr) return;
  Edge* newest = gameMap->LastEdge();
  if (newest == nullptr || newest->Player == 0) return;
  TakeBackStep(*newest);
  UpdateFlagHighlights();
  if (drawScript != nullptr) drawScript->ReDrawAll();
}

void PlayManager::UndoFull() {
  if (gameMap == nullptr) return;
  const Edge* first = gameMap->LastEdge();
  if (first == nullptr) return;
  const int player = first->Player;
  for (int i = 0; i < kUndoFullLimit; ++i) {
    Edge* newest = gameMap->LastEdge();
    if (newest == nullptr || newest->Player != player || player == 0) break;
    TakeBackStep(*newest);
  }
  UpdateFlagHighlights();
  if (drawScript != nullptr) drawScript->ReDrawAll();
}

void PlayManager::StartAiChecker() {
  const bool animating = drawScript != nullptr && drawScript->DrawingMoves();
  if (!willStartAI || animating) return;
  willStartAI = false;
  if (TimerUI != nullptr) {
    TimerUI->PlayTimerAnimation([this] { StartAiCallback(); });
  } else {
    StartAiCallback();
  }
}

void PlayManager::StartAiCallback() {
  if (backTracker != nullptr) backTracker->StartBackTrack();
}

bool PlayManager::ModeAllowsControl() const {
  switch (gameType) {
    case GameType::SinglePlayer: return PlayerNum == 1;
    case GameType::Hotseat: return true;
    case GameType::Online:
      return multiplayer != nullptr && multiplayer->MyPlayerNumber() == PlayerNum && multiplayer->HasPlayersReady();
    case GameType::Championship: return false;
  }
  return false;
}

void PlayManager::StartControlableChecker() {
  if (gameEnded) {
    canControl = false;
    return;
  }
  const bool helpShown = uiHelp != nullptr && uiHelp->IsShown();
  const bool animatingAi = drawScript != nullptr && drawScript->DrawingAIMoves();
  canControl = ModeAllowsControl() && !helpShown && !aiEngaged && !animatingAi && !willStartAI;
}

void PlayManager::StartMatch() {
  gameMap = std::make_unique<Map>(sizeX, sizeY);
  currentLocation = gameMap->getPoint(sizeX / 2, sizeY / 2);
  if (currentLocation != nullptr) currentLocation->visited = true;
  PlayerNum = 1;
  winPlayer = 0;
  if (drawScript != nullptr) drawScript->ReDrawAll();
  UpdateFlagHighlights();
  if (gameType != GameType::Online) gameEnded = false;
}

void PlayManager::WaitAndEnd(int winner) {
  if (gameEnded) return;
  winPlayer = winner;
  Log("Game ended won player:" + std::to_string(winner));
  gameEnded = true;
  if (screen != nullptr) screen->MatchDecided(winner);
}

void PlayManager::UpdateFlagHighlights() {
  if (screen != nullptr) screen->UpdateFlagHighlights();
}

}  // namespace ps
