/*
 * Keeps the game connected to the room service and puts the player into a two-seat room. Awake
 * names the player, subscribes to the service and starts the connection routine, which tries again
 * every few seconds until connected; a lost connection or a loaded scene starts it anew. Update
 * delivers the service's notifications to the listeners registered in Awake. Connect offers the
 * stored identity, and OnConnectedToMaster stores the one the service then holds. The flags
 * failed_ and rejoin_ carry the outcome of an attempt or a drop over to later calls.
 */
#include "online/tarvix_connect.h"

#include <string>

#include "base/log.h"
#include "base/random.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/settings.h"
#include "platform/single_instance.h"
#include "services/identity_vault.h"

namespace ps {

const EngineInstance<TarvixConnect> TarvixConnect::Instance;

namespace {

constexpr int kFramesBeforeAttempt = 5;
constexpr float kSecondsBetweenAttempts = 5.0F;

void Hide(GameObject* panel) {
  if (panel != nullptr) panel->SetActive(false);
}

// A generated name: `prefix` and a number from 100 to 998.
std::string Generated(std::string_view prefix, Engine& engine) {
  return std::string(prefix) + std::to_string(engine.random().Range(100, 999));
}

}  // namespace

RoomService* FindRoomService(const Engine& engine) { return engine.services().Find<RoomService>(); }

bool IsGameRoom(const RoomInfo* room) { return room != nullptr && room->maxPlayers == TarvixConnect::kRoomSeats; }

RoomService* TarvixConnect::service() const { return FindRoomService(engine()); }

void TarvixConnect::Awake() {
  // Only the instance that wins the claim subscribes; a second one would handle each notification
  // twice.
  if (!ClaimInstance(Instance, *this)) return;
  nickName = GetUserNickname();
  roomName = GetPrivateRoomName();
  // Generated names are not stored, so until the player sets one, each run may draw another.
  if (nickName.empty()) nickName = Generated("Guest", engine());
  if (roomName.empty()) roomName = Generated("PrivateRoom", engine());
  RoomService* rooms = service();
  if (rooms != nullptr) {
    subscribed_ = rooms;
    rooms->SetNickName(nickName);
    onMaster_ = rooms->onConnectedToMaster.AddListener([this] { OnConnectedToMaster(); });
    onLobby_ = rooms->onJoinedLobby.AddListener([this] { OnConnectedToMaster(); });
    // The server neither found nor made a room, so this client makes one with the same options.
    onRandomFailed_ = rooms->onJoinRandomFailed.AddListener([this](const ServiceError&) { CreateRandomRoom(); });
    onJoined_ = rooms->onJoinedRoom.AddListener([this] {
      RoomService* current = service();
      const RoomInfo* room = current->CurrentRoom();
      const std::string name = room != nullptr ? room->name : std::string();
      Log("Joined room: " + name);
      // Someone else's room of another shape (three seats, say) could hold a match that never starts.
      if (current->InRoom() && !IsGameRoom(room)) {
        Log("Leaving room " + name + ": it has " + std::to_string(room != nullptr ? room->maxPlayers : 0) +
            " seats, not " + std::to_string(kRoomSeats));
        current->LeaveRoom(false);
      }
    });
    onConnectFailed_ = rooms->onConnectFailed.AddListener([this](const ServiceError&) { failed_ = true; });
    onDisconnected_ = rooms->onDisconnected.AddListener([this](DisconnectCause cause) {
      Log("You were disconnected due to: " + std::string(DisconnectCauseName(cause)) +
          ". this.previousRoom: " + previousRoom);
      // The seat is asked for again only when the drop hit a player in a room; a disconnection
      // made by this client gives it up.
      rejoin_ = inRoomBeforeDispatch_ && cause != DisconnectCause::DisconnectByClient;
      if (cause != DisconnectCause::DisconnectByClient) failed_ = true;
      AutoConnect();
    });
  }
  // A routine started here while the connection is up ends at its first check.
  onSceneLoaded_ = engine().sceneLoaded().AddListener([this](Scene&) { AutoConnect(); });
  AutoConnect();
}

void TarvixConnect::Update() {
  // The room service's notifications are delivered here, on the main loop, once per frame.
  if (RoomService* rooms = service()) {
    // Sampled before the dispatch: by the time the disconnect listener runs, the service may
    // already report no room, and the kept seat would not be asked for.
    inRoomBeforeDispatch_ = rooms->InRoom();
    rooms->DispatchNotifications();
  }
}

void TarvixConnect::OnDestroy() { Unsubscribe(); }

void TarvixConnect::Unsubscribe() {
  // Listeners are removed only from a service the engine still holds; the stored pointer to a
  // replaced one is compared, not followed.
  if (subscribed_ != nullptr && subscribed_ == service()) {
    subscribed_->onConnectedToMaster.RemoveListener(onMaster_);
    subscribed_->onJoinedLobby.RemoveListener(onLobby_);
    subscribed_->onJoinRandomFailed.RemoveListener(onRandomFailed_);
    subscribed_->onJoinedRoom.RemoveListener(onJoined_);
    subscribed_->onDisconnected.RemoveListener(onDisconnected_);
    subscribed_->onConnectFailed.RemoveListener(onConnectFailed_);
  }
  subscribed_ = nullptr;
  // The scene event belongs to the engine, so it is released even when the service is gone. An id
  // of 0 means nothing was registered.
  if (onSceneLoaded_ != 0) engine().sceneLoaded().RemoveListener(onSceneLoaded_);
  onSceneLoaded_ = 0;
}

std::string TarvixConnect::GetUserNickname() const {
  const StoredSettings& stored = engine().settings();
  return stored.HasKey(NickNamePrefsKey) ? stored.GetString(NickNamePrefsKey) : std::string();
}

void TarvixConnect::SetUserNickname(const std::string& newNickname) {
  if (newNickname.empty()) return;
  nickName = newNickname;
  engine().settings().SetString(NickNamePrefsKey, newNickname);
  engine().settings().Save();
  if (RoomService* rooms = service()) rooms->SetNickName(nickName);
}

std::string TarvixConnect::GetPrivateRoomName() const {
  const StoredSettings& stored = engine().settings();
  return stored.HasKey(RoomNamePrefsKey) ? stored.GetString(RoomNamePrefsKey) : std::string();
}

void TarvixConnect::SetPrivateRoomName(const std::string& newRoomName) {
  if (newRoomName.empty()) return;
  roomName = newRoomName;
  engine().settings().SetString(RoomNamePrefsKey, newRoomName);
  engine().settings().Save();
}

void TarvixConnect::UseNicknameForThisRun(std::string_view name) {
  if (name.empty()) return;
  nickName = std::string(name);
  if (RoomService* rooms = service()) rooms->SetNickName(nickName);
}

void TarvixConnect::UsePrivateRoomForThisRun(std::string_view name) {
  if (!name.empty()) roomName = std::string(name);
}

bool TarvixConnect::IsConnected() const {
  const RoomService* rooms = service();
  return rooms != nullptr && rooms->IsConnected();
}

void TarvixConnect::AutoConnect() {
  if (isActiveAndEnabled() && service() != nullptr) StartRoutine(AutoConnectRoutine());
}

Routine TarvixConnect::AutoConnectRoutine() {
  for (int i = 0; i < kFramesBeforeAttempt; ++i) co_await EndOfFrame{};
  RoomService* rooms = service();
  // Checked after the wait because Awake and scene loads can start several routines close
  // together: the first to get here sets autoconnecting and the others end.
  if (rooms == nullptr || rooms->IsConnected() || rooms->IsConnecting() || autoconnecting) co_return;
  autoconnecting = true;
  if (engine().device().GetInternetReachability() != InternetReachability::NotReachable) {
    Connect();
  } else {
    // No network counts as a failed attempt, so ConnectionFailed can report it although Connect
    // was not called.
    failed_ = true;
  }
  // Real seconds: a game sped up for tools still waits as long between attempts.
  co_await WaitSecondsRealtime{kSecondsBetweenAttempts};
  // The flag must be down when the next routine reaches its check, or the attempts would stop.
  // That routine waits its five frames and ends by itself if the connection is up by then.
  autoconnecting = false;
  AutoConnect();
}

// A failure stays noted until OnConnectedToMaster clears it; the second test hides it while a
// connection is up.
bool TarvixConnect::ConnectionFailed() const { return failed_ && !IsConnected(); }

std::string TarvixConnect::ServerAddress() const {
  const ConnectSettings* configured = engine().services().Find<ConnectSettings>();
  return configured != nullptr ? configured->serverUrl : ConnectSettings{}.serverUrl;
}

// An attempt at once, without the routine's wait: autoconnecting is not looked at, only whether a
// connection exists or is being made.
void TarvixConnect::RetryConnection() {
  RoomService* rooms = service();
  if (rooms == nullptr || rooms->IsConnected() || rooms->IsConnecting()) return;
  if (engine().device().GetInternetReachability() == InternetReachability::NotReachable) return;
  Connect();
}

void TarvixConnect::Connect() {
  LogDebug("Nickname: " + nickName + " userID: " + UserId);
  RoomService* rooms = service();
  if (rooms == nullptr) return;
  // Identity values the service already holds are left as they are, so the vault is read only when
  // there are none.
  if (rooms->GetAuthValues() == nullptr) {
    // The identity of an earlier run keeps this player's rating; without one the server issues one.
    const IdentityVault* vault = engine().services().Find<IdentityVault>();
    const std::optional<AuthValues> kept = vault != nullptr ? vault->Load() : std::nullopt;
    const AuthValues first = kept.value_or(AuthValues{});
    rooms->SetAuthValues(&first);
  }
  // The room keeps a dropped player's seat for a few seconds; the same identity takes it back.
  const bool rejoin = rejoin_;
  // Cleared before the try, so one drop gives one rejoin. When that cannot be started, the
  // ordinary connection below follows in the same call.
  rejoin_ = false;
  if (rejoin && rooms->ReconnectAndRejoin()) {
    rooms->StopFallbackAcknowledgement();
    return;
  }
  ConnectSettings settings;
  // A copy, so the version set below does not change the registered settings; without any, the
  // defaults serve.
  if (const ConnectSettings* configured = engine().services().Find<ConnectSettings>()) settings = *configured;
  settings.gameVersion = std::string(kGameVersion);
  if (!rooms->ConnectUsingSettings(settings)) failed_ = true;
  rooms->StopFallbackAcknowledgement();
}

void TarvixConnect::OnConnectedToMaster() {
  failed_ = false;
  RoomService* rooms = service();
  if (rooms == nullptr) return;
  if (rooms->IsConnected()) {
    Hide(UI_ConnectPanel);
    Hide(UI_ReconnectPanel);
  }
  UserId = rooms->UserId();
  KeepIdentity(*rooms);
}

void TarvixConnect::KeepIdentity(const RoomService& rooms) {
  const AuthValues* given = rooms.GetAuthValues();
  IdentityVault* vault = engine().services().Find<IdentityVault>();
  // Both the id and the secret are needed; a half-filled identity must not replace a complete one
  // kept earlier.
  if (given == nullptr || given->userId.empty() || given->secret.empty() || vault == nullptr) return;
  const std::optional<AuthValues> kept = vault->Load();
  // This runs on every arrival at the master or the lobby, so an unchanged identity is not written
  // again.
  if (kept && kept->userId == given->userId && kept->secret == given->secret) return;
  if (!vault->Store(*given)) Log("The online identity could not be kept; the next start gets a new one");
}

namespace {
// The room of a random game, made when no open room is free.
RoomOptions RandomRoomOptions() {
  // Shared by the server's join-or-create and by CreateRandomRoom, so the room has the same seats,
  // seat time and visibility whichever way it is made.
  RoomOptions options;
  options.maxPlayers = TarvixConnect::kRoomSeats;
  options.playerTtlMs = TarvixConnect::kPlayerTtlMs;
  options.isVisible = true;
  return options;
}
}  // namespace

void TarvixConnect::CreateRandomRoom() {
  RoomService* rooms = service();
  if (rooms == nullptr) return;
  rooms->CreateRoom("", RandomRoomOptions());
}

void TarvixConnect::JoinARoom() {
  RoomService* rooms = service();
  if (rooms == nullptr) return;
  if (!isPrivateGame) {
    // The server makes the room when none is free, in one step with other random joins; one that cannot says
    // no_random_room and the room is made here.
    rooms->JoinRandomOrCreateRoom(RandomRoomFilter{.maxPlayers = kRoomSeats}, RandomRoomOptions());
    return;
  }
  RoomOptions options;
  options.maxPlayers = kRoomSeats;
  options.playerTtlMs = kPlayerTtlMs;
  // The room is not listed and is reached by its name: the first of the two players to arrive
  // creates it, the second joins it.
  options.isVisible = false;
  rooms->JoinOrCreateRoom(roomName, options);
}

}  // namespace ps
