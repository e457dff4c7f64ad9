// The game's link to the room service: the nickname and the private room's name, the background connection,
// and entering a random or a private room. One per engine, surviving scene loads; it also delivers the room
// service's notifications once per frame.
#pragma once

#include <string>
#include <string_view>

#include "base/event.h"
#include "common/online_entry.h"
#include "net/room_service.h"
#include "platform/engine_local.h"
#include "platform/game_object.h"
#include "platform/routine.h"

namespace ps {

class TarvixConnect : public Component, public OnlineEntry {
 public:
  // The engine's live instance; null when none.
  static const EngineInstance<TarvixConnect> Instance;

  // The identity the room service gave this player (only logged).
  std::string UserId;
  // Only printed in the disconnection line.
  std::string previousRoom;
  // The next match is in the private room `roomName` rather than a random one.
  bool isPrivateGame = false;
  // Hidden once the master server is reached; borrowed, may be null.
  GameObject* UI_ConnectPanel = nullptr;
  GameObject* UI_ReconnectPanel = nullptr;

  static constexpr std::string_view NickNamePrefsKey = "NickName";
  static constexpr std::string_view RoomNamePrefsKey = "RoomName";
  // Clients meet only clients of the same version.
  static constexpr std::string_view kGameVersion = "1.0";
  // How long a dropped player keeps its seat.
  static constexpr int kPlayerTtlMs = 5000;
  // A match is played only in rooms of exactly this many seats.
  static constexpr int kRoomSeats = 2;

  std::string nickName;
  std::string roomName;
  bool autoconnecting = false;

  // The stored nickname; empty when none was stored.
  std::string GetUserNickname() const override;
  // Ignored when empty; else sets, stores and tells the room service the nickname.
  void SetUserNickname(const std::string& newNickname) override;
  // The stored private room name; empty when none was stored.
  std::string GetPrivateRoomName() const override;
  // Ignored when empty; else sets and stores the private room name (used by the next JoinARoom).
  void SetPrivateRoomName(const std::string& newRoomName) override;
  bool IsConnected() const override;
  bool IsPrivateGame() const override { return isPrivateGame; }
  void SetPrivateGame(bool isPrivate) override { isPrivateGame = isPrivate; }
  bool ConnectionFailed() const override;
  std::string ServerAddress() const override;
  void RetryConnection() override;

  // This run's nickname and private room (the command line's), not stored; empty keeps the current one.
  void UseNicknameForThisRun(std::string_view name);
  void UsePrivateRoomForThisRun(std::string_view name);

  // Starts the automatic connection routine.
  void AutoConnect();
  // One connection attempt; after a connection lost in a room it first tries to take the kept seat back.
  void Connect();
  // Enters a random two-seat room (created when none is free) or the private room `roomName` (created when
  // missing). A room of another shape is left again at once; the match screen tries again later.
  void JoinARoom();

  // The engine's room service; null when the game runs without one.
  RoomService* service() const;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  Routine AutoConnectRoutine();
  void OnConnectedToMaster();
  void CreateRandomRoom();
  // Keeps the identity the server gave (when new) for the next run; the secret never goes into the settings.
  void KeepIdentity(const RoomService& rooms);
  void Unsubscribe();

  RoomService* subscribed_ = nullptr;
  // The connection broke while in a room: the next attempt takes the kept seat back.
  bool inRoomBeforeDispatch_ = false;
  bool rejoin_ = false;
  // An attempt failed, or none could be made, since the game was last connected.
  bool failed_ = false;
  ListenerId onMaster_ = 0, onLobby_ = 0, onRandomFailed_ = 0, onJoined_ = 0, onDisconnected_ = 0, onSceneLoaded_ = 0;
  ListenerId onConnectFailed_ = 0;
};

// The room service set in `engine`'s services; null when none.
RoomService* FindRoomService(const Engine& engine);
// Whether `room` has the shape the game plays in: exactly TarvixConnect::kRoomSeats seats; false for null.
bool IsGameRoom(const RoomInfo* room);

}  // namespace ps
