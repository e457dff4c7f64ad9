// The online match between two players of a room: numbering, the "country" and "ready" player properties, the
// start of each match with the host's draw of the starting player, every local step sent and every received
// one checked and applied, the turn clocks, and players arriving, leaving and dropping. It lives on the match
// screen; the match itself belongs to the PlayManager.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "match/match_neighbours.h"
#include "net/room_service.h"
#include "online/tarvix_turn_manager.h"
#include "platform/engine_local.h"
#include "platform/game_object.h"
#include "platform/routine.h"

namespace ps {

class PlayManager;
class Text;
struct CountryInfo;

class TarvixMultiplayer : public Component, public OnlineCoordinator, public ITurnManagerCallbacks {
 public:
  // The coordinator of the current engine's match screen; null when there is none.
  static const EngineInstance<TarvixMultiplayer> Instance;

  static constexpr float MIN_TURN_DURATION = 30.0F;
  static constexpr float BONUS_TURN_DURATION = 10.0F;
  // The network view that carries "SetStartingPlayer"; the same on every client.
  static constexpr int kNetworkViewId = 1;

  // The current match's turn manager; null before the first match starts.
  std::unique_ptr<TarvixTurnManager> turnManager;
  // 1 for the room's host, 2 for the other player; 0 until in a room.
  int myPlayerNumber = 0;
  int otherPlayerNumber = 0;

  // Linked by the screen's setup; borrowed, may be null.
  PlayManager* playManager = nullptr;
  // Shows player `number`'s turn clock at `amount` of its time left (0 and 1 hide it).
  std::function<void(int number, float amount)> fillTurnTimer;
  // The waiting panel's status line and its room line; borrowed, may be null.
  Text* waitingStatus = nullptr;
  Text* waitingRoom = nullptr;

  // The local room player; null outside a room.
  const RoomPlayer* currentPlayer() const;
  // The opponent: the next active player after the local one; null when alone.
  const RoomPlayer* Opponent() const;
  // Connected, in a room, and another active player is there.
  bool hasTwoPlayersMP() const;
  // hasTwoPlayersMP, and the local player and the opponent are both "ready".
  bool hasPlayersReady() const;
  // The local player's "ready".
  bool playerReady() const;

  // ---- called by the match controller ----
  int MyPlayerNumber() const override { return myPlayerNumber; }
  bool HasPlayersReady() const override { return hasPlayersReady(); }
  // Publishes the country and "ready", refreshes both sides, enters a room when connected, starts the per-frame work.
  void InitMultiplayer() override;
  // A local step: advances the turn when it ended one, then sends it.
  void MakeMoveMultiplayer(Point* point, bool endturn) override;
  void SetPlayerReady(bool ready) override { SetPlayerReadyState(ready); }
  bool IsPrivateGame() const override;

  // ---- the remote call ----
  // "SetStartingPlayer" from the actor `sender`: only the host's, only 1 or 2, only once per match.
  void SetStartingPlayer(const RoomValue& num, int sender);

  // ---- other operations ----
  void InitMyPlayerInfo();
  void UpdatePlayersInfo();
  void StartTurn();
  void SetPlayerReadyState(bool ready);
  bool GetPlayerReadyState(const RoomPlayer* player) const;
  // The catalogue's country named by the player's "country"; null for no player, no entry or an unknown name.
  CountryInfo* GetPlayerCountryInfo(const RoomPlayer* player) const;
  // The game settings exist and their game type is Online.
  bool OnlineGameCheck() const;
  void OnPlayerJoin(const RoomPlayer* player);

  // ---- ITurnManagerCallbacks ----
  void OnTurnBegins(int turn) override;
  void OnTurnCompleted(int turn) override;
  void OnPlayerMove(const RoomPlayer* player, int turn, const RoomValue& move) override;
  void OnPlayerFinished(const RoomPlayer* player, int turn, const RoomValue& move) override;
  void OnTurnTimeEnds(int turn) override;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  RoomService* service() const;
  // Starts a match when none is live and both players are ready; true when it did.
  bool CheckMatchStart();
  // Applies a received step after checking who sent it, whose turn it is and that the match is live.
  bool ApplyRemoteStep(const RoomPlayer* player, const RoomValue& move);
  // A step from either side (`finished`: sent as turn-ending): applies a remote one, then the turn's time.
  void HearStep(const RoomPlayer* player, const RoomValue& move, bool finished);
  void OnOtherPlayerLeft(const RoomPlayer& player);
  void ShowStatus();
  // Keeps frames coming on a backend that sleeps while nothing moves, so the other player's messages and the
  // turn clocks are seen promptly.
  Routine KeepFramesComing();
  // Enters a room again when the screen has been outside one, with the connection up, for a few seconds.
  void RetryJoin();
  void Subscribe(RoomService& rooms);
  void Unsubscribe();

  bool perFrame_ = false;
  // The opponent's "ready" may still be the one of the match just decided until its "not ready" arrives; a
  // new match waits for that, or for a new opponent.
  bool opponentFresh_ = true;
  // When the match screen last found itself outside a room with the connection up (real seconds).
  double outsideSince_ = -1.0;
  bool startingPlayerSet_ = false;
  // The actor this match is played against, and the one the running score counts against; 0: none.
  int matchOpponent_ = 0;
  int scoresAgainst_ = 0;
  // Actors whose leaving has been handled; a seat's end after its drop-out is not a second leave.
  std::set<int> leftActors_;
  RoomService* subscribed_ = nullptr;
  std::vector<std::pair<int, ListenerId>> listeners_;
};

}  // namespace ps
