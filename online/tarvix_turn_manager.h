// The turn structure of an online match over the room: the shared turn number and its start in the room
// properties, every step sent as a room event and handed back to this side at once, and the turn's time limit.
// It knows nothing of the board; a step travels as an opaque value and everything it learns goes to one listener.
// The clock of a turn runs on this side: a peer's start stamp is only believed within what the network allows.
#pragma once

#include <cstdint>
#include <set>

#include "net/room_service.h"

namespace ps {

// What the turn manager reports; `player` is null when the sender is no longer in the room.
class ITurnManagerCallbacks {
 public:
  virtual ~ITurnManagerCallbacks() = default;
  // The turn number has changed.
  virtual void OnTurnBegins(int turn) = 0;
  // Every player in the room has finished the current turn.
  virtual void OnTurnCompleted(int turn) = 0;
  // A step after which the same player moves again.
  virtual void OnPlayerMove(const RoomPlayer* player, int turn, const RoomValue& move) = 0;
  // A step that ends the mover's turn.
  virtual void OnPlayerFinished(const RoomPlayer* player, int turn, const RoomValue& move) = 0;
  // The current turn's time has run out.
  virtual void OnTurnTimeEnds(int turn) = 0;
};

// One match's turn bookkeeping. The owner forwards the room's events and room-property changes to OnEvent and
// OnRoomPropertiesChanged, and calls Update once per frame.
class TarvixTurnManager {
 public:
  // The room service is borrowed and must outlive the manager.
  explicit TarvixTurnManager(RoomService& service);

  // Seconds allowed for the current turn.
  float TurnDuration = 20.0F;
  // The single listener; borrowed, may be null.
  ITurnManagerCallbacks* TurnManagerListener = nullptr;
  // Actor numbers of the players whose turn-ending step for the current turn has been seen.
  std::set<int> finishedPlayers;

  static constexpr std::uint8_t TurnManagerEventOffset = 0;
  static constexpr std::uint8_t EvMove = 1 + TurnManagerEventOffset;
  static constexpr std::uint8_t EvFinalMove = 2 + TurnManagerEventOffset;
  static constexpr std::uint8_t EvSendAllMoves = 3 + TurnManagerEventOffset;  // reserved: never sent, ignored
  // How far before its arrival a peer's turn start is believed (service clock milliseconds).
  static constexpr std::int32_t kLatencyAllowanceMs = 2000;

  // The room's "Turn"; 0 outside a room or when the key is absent.
  int Turn() const;
  // Sets "Turn" to `turn` and "TStart" to the service clock in one change, and starts the turn's clock now.
  void SetTurn(int turn);
  // The room's "TStart": the start its last writer claimed; 0 when absent.
  std::int32_t TurnStartStamp() const;
  // Starts the current turn's clock at `claimedStart`, kept between kLatencyAllowanceMs before now and now, and
  // arms the time-out report again.
  void StartTurnClock(std::int32_t claimedStart);
  // Starts the current turn's clock now.
  void StartTurnClock();
  // Seconds since the turn's clock started (from a start of 0 before any), on the wrapping 32-bit service clock.
  float ElapsedTimeInTurn() const;
  // Seconds left of TurnDuration, never below 0.
  float RemainingSecondsInTurn() const;
  // In a room, at turn 1 or later, and every player of the room has finished the turn.
  bool IsCompletedByAll() const;
  // The local player has finished the current turn.
  bool IsFinishedByMe() const;
  // No time is left.
  bool IsOver() const { return RemainingSecondsInTurn() <= 0.0F; }

  // Advances the turn number by one.
  void BeginTurn() { SetTurn(Turn() + 1); }
  // Sends one step to the others (EvFinalMove when `finished`, else EvMove) and hands it to this side's OnEvent.
  void SendMove(const RoomValue& move, bool finished);
  // Whether `player` has finished the current turn; false for null.
  bool GetPlayerFinishedTurn(const RoomPlayer* player) const;
  // Empties this client's copy of the room properties (nothing is sent); Turn reads 0 until it changes again.
  static void ClearRoomProperties(RoomService& service);

  // A room event from the actor `senderId`.
  void OnEvent(std::uint8_t eventCode, const RoomValue& content, int senderId);
  // The room properties changed; `changes` holds the changed keys. A peer's new turn starts no clock here: its
  // clock starts when its turn-ending step is accepted (StartTurnClock).
  void OnRoomPropertiesChanged(const PropertyTable& changes);
  // The time-out watch: reports once per started clock when its time is up.
  void Update();

 private:
  RoomService& service_;
  bool _isOverCallProcessed = false;
  bool clockRunning_ = false;
  std::int32_t turnStart_ = 0;
};

// (now - start) in seconds on the service clock, which wraps as a 32-bit count.
float ElapsedServiceSeconds(std::int32_t now, std::int32_t start);

}  // namespace ps
