// The room service: connecting, matchmaking, rooms with players and properties, events, remote calls and the
// service clock. Notifications are delivered only inside DispatchNotifications, on the thread that calls it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/event.h"

namespace ps {

// Property values, event contents and call arguments: any JSON value.
using RoomValue = nlohmann::json;
// A key-value table of properties (a JSON object); a null value in a change removes the key.
using PropertyTable = nlohmann::json;

enum class ClientState {
  Disconnected,
  Connecting,         // opening the connection and saying hello
  ConnectedToMaster,  // connected, in no room: matchmaking may start
  Joining,            // a join or create is on its way
  Joined,             // in a room
  Leaving,
};

// Why the connection ended or could not be made.
enum class DisconnectCause {
  None,
  DisconnectByClient,  // Disconnect() was called
  ServerUnreachable,   // the connection could not be made
  ConnectionLost,      // it broke, or the server stopped hearing from us
  ServerShutdown,      // the server went away
  ServerFull,          // the server holds its largest number of connections
  Refused,             // the server closed it for abuse or a protocol mismatch
  SessionTakenOver,    // the same user connected elsewhere
};

// The cause's name, e.g. "ConnectionLost".
inline std::string_view DisconnectCauseName(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None: return "None";
    case DisconnectCause::DisconnectByClient: return "DisconnectByClient";
    case DisconnectCause::ServerUnreachable: return "ServerUnreachable";
    case DisconnectCause::ConnectionLost: return "ConnectionLost";
    case DisconnectCause::ServerShutdown: return "ServerShutdown";
    case DisconnectCause::ServerFull: return "ServerFull";
    case DisconnectCause::Refused: return "Refused";
    case DisconnectCause::SessionTakenOver: return "SessionTakenOver";
  }
  return "None";
}

// How to reach the service and which game version to meet.
struct ConnectSettings {
  std::string serverUrl = "ws://127.0.0.1:7777";
  std::string gameVersion = "1.0";  // clients only meet clients of the same version
  bool joinLobby = false;           // also raise onJoinedLobby right after onConnectedToMaster
};

// Authentication values: empty lets the service assign a user identity; with both, a session is resumed.
struct AuthValues {
  std::string userId;
  std::string secret;
};

// Options of a room this client creates.
struct RoomOptions {
  int maxPlayers = 2;     // 1 to 8
  int playerTtlMs = 0;    // 0 to 60000: how long a dropped player keeps its seat as inactive
  bool isVisible = true;  // listed for random matchmaking
  PropertyTable customRoomProperties = PropertyTable::object();
};

// One participant of the current room; the object stays the same while the player is in the room.
struct RoomPlayer {
  int actorNumber = 0;  // unique in the room, from 1 upwards, never reused there
  std::string nickName;
  std::string userId;
  PropertyTable customProperties = PropertyTable::object();
  bool isInactive = false;  // dropped out, its seat kept for the room's player time-to-live
  bool isLocal = false;
};

// The current room as this client sees it.
struct RoomInfo {
  std::string name;
  int maxPlayers = 0;
  int playerTtlMs = 0;
  bool isVisible = true;
  PropertyTable customProperties = PropertyTable::object();  // the local copy
};

// Which rooms a random join may pick; a zero field matches any room.
struct RandomRoomFilter {
  int maxPlayers = 0;  // only rooms made with exactly this many seats
};

enum class EventReceivers { Others, All };

// One line of the service's leaderboard.
struct LeaderboardLine {
  int rank = 0;  // 1 for the best; equal ratings share a rank
  std::string userId;
  std::string nickName;
  double rating = 0.0;
};

// The leaderboard as the service sent it, with this player's own standing.
struct Leaderboard {
  std::vector<LeaderboardLine> top;  // best first
  bool known = false;                // the service keeps this player's rating
  int rank = 0;                      // 0: no rated match yet
  double rating = 0.0;
};

// One match of a player's profile.
struct ProfileMatch {
  std::string id;         // the match's id in the service's archive
  std::int64_t atMs = 0;  // when it was decided, milliseconds since 1970
  bool won = false;
  std::string reason;  // "goal", "own_goal", "stuck", "time" or "left"
  std::string opponentNick;
};

// The player's profile as the service sent it: its latest archived matches, newest first.
struct PlayerProfile {
  std::string userId;
  std::string nickName;
  std::vector<ProfileMatch> matches;
};

// One side of an archived match.
struct ArchivedSide {
  std::string userId;
  std::string nickName;
};

// One match of the service's archive.
struct ServerMatch {
  std::string id;
  std::int64_t atMs = 0;
  std::string reason;
  ArchivedSide winner;
  ArchivedSide loser;
  RoomValue record = RoomValue::object();  // the referee's record: notation, size, starter, actors, steps
};

// What the server refused; `code` is the protocol's error code, e.g. "room_full".
struct ServiceError {
  std::string code;
  std::string message;
};

class RoomService {
 public:
  virtual ~RoomService() = default;

  // Delivers every notification that arrived since the last call; call once per frame on the main thread.
  virtual void DispatchNotifications() = 0;

  // Starts connecting; false when already connected or connecting.
  virtual bool ConnectUsingSettings(const ConnectSettings& settings) = 0;
  // Connects again with the last settings and identity and takes the last room's seat back.
  virtual bool ReconnectAndRejoin() = 0;
  // Closes the connection; onLeftRoom (when in a room) and onDisconnected(DisconnectByClient) run before it returns.
  virtual void Disconnect() = 0;
  virtual ClientState State() const = 0;
  // Connected to the service (master server or a room).
  virtual bool IsConnected() const = 0;
  // Connected, not busy connecting, joining or leaving.
  virtual bool IsConnectedAndReady() const = 0;
  virtual bool IsConnecting() const = 0;
  virtual bool InRoom() const = 0;
  // Stops answering the server's heartbeat in the background while the main loop stalls.
  virtual void StopFallbackAcknowledgement() = 0;

  // The authentication values for the next connection; empty: the service assigns a user identity. Once set,
  // a welcome replaces them with the identity it gave.
  virtual const AuthValues* GetAuthValues() const = 0;
  virtual void SetAuthValues(const AuthValues* values) = 0;
  // The user identity the service gave this client; empty before the first connection.
  virtual std::string UserId() const = 0;
  virtual std::string NickName() const = 0;
  // Sets the local nickname; sent now when connected, else with the next connection.
  virtual void SetNickName(std::string_view nickName) = 0;

  // Matchmaking; each is false when the client is not connected to the master server.
  // Joins an open listed room that matches `filter`.
  virtual bool JoinRandomRoom(const RandomRoomFilter& filter) = 0;
  bool JoinRandomRoom() { return JoinRandomRoom(RandomRoomFilter{}); }
  // The same; when none is open to this player the service makes a room with `options` (its seats those of the
  // filter when set), in one step with other random joins, so players arriving together pair up. A service that
  // cannot still fails the join with "no_random_room".
  virtual bool JoinRandomOrCreateRoom(const RandomRoomFilter& filter, const RoomOptions& options) = 0;
  // An empty name lets the service make a unique one.
  virtual bool CreateRoom(std::string_view name, const RoomOptions& options) = 0;
  virtual bool JoinRoom(std::string_view name) = 0;
  virtual bool JoinOrCreateRoom(std::string_view name, const RoomOptions& options) = 0;
  // Leaves the room; with `becomeInactive` the seat is kept for the room's player time-to-live.
  virtual bool LeaveRoom(bool becomeInactive) = 0;

  // The current room; null outside a room.
  virtual const RoomInfo* CurrentRoom() const = 0;
  // Players of the current room by actor number, inactive ones included; empty outside a room.
  virtual std::vector<const RoomPlayer*> PlayerList() const = 0;
  virtual int PlayerCount() const = 0;
  // The local room player; null outside a room.
  virtual const RoomPlayer* LocalPlayer() const = 0;
  virtual const RoomPlayer* FindPlayer(int actorNumber) const = 0;
  // The player after `player` by actor number, wrapping to the lowest; null when it is alone or absent.
  virtual const RoomPlayer* NextPlayer(const RoomPlayer* player) const = 0;
  // The actor number of the room's host; 0 outside a room.
  virtual int MasterClientActor() const = 0;
  virtual bool IsMasterClient() const = 0;

  // Merges `changes` into the local player's properties at once (its handlers run before this returns) and
  // sends them; outside a room they are carried into the next room.
  virtual void SetLocalPlayerProperties(const PropertyTable& changes) = 0;
  // Merges `changes` into the room's properties at once (handlers run before this returns) and sends them.
  virtual bool SetRoomProperties(const PropertyTable& changes) = 0;
  // Empties the local copy of the room's properties; the service and other clients keep theirs.
  virtual void ClearLocalRoomProperties() = 0;

  // Sends a room event (reliable, not cached); with All the sender receives it too, through the service.
  virtual bool RaiseEvent(std::uint8_t code, const RoomValue& content, EventReceivers receivers) = 0;
  // Calls `method` of network view `viewId` on every client of the room; this client runs it before returning.
  virtual bool SendRemoteCall(int viewId, std::string_view method, const RoomValue& args) = 0;

  // The service clock: milliseconds, the same on every client within a few, wrapping as a 32-bit count.
  virtual std::int32_t ServerTimestamp() const = 0;

  // Asks for the leaderboard: the answer comes with onLeaderboard, a refusal with onError ("no_ranked_play" from
  // a service that keeps no ratings). False when not connected.
  virtual bool RequestLeaderboard() = 0;
  // Asks for this player's profile: the answer comes with onProfile, a refusal with onError ("player_not_found",
  // "no_ranked_play"). False when not connected.
  virtual bool RequestProfile() = 0;
  // Asks for archived match `id`: the answer comes with onArchivedMatch, a refusal with onError ("match_not_found",
  // "no_ranked_play"). False when not connected or the id is empty.
  virtual bool RequestArchivedMatch(std::string_view id) = 0;

  // Notifications, raised only inside DispatchNotifications, except where a call says it runs them at once.
  Event<> onConnectedToMaster;
  Event<> onJoinedLobby;
  Event<ServiceError> onConnectFailed;    // the connection could not be made or was refused at hello
  Event<DisconnectCause> onDisconnected;  // a connection that had been made broke or was closed
  Event<> onCreatedRoom;                  // before onJoinedRoom, when this client made the room
  Event<> onJoinedRoom;
  Event<ServiceError> onCreateRoomFailed;
  Event<ServiceError> onJoinRoomFailed;
  Event<ServiceError> onJoinRandomFailed;  // "no_random_room" when no open room was free
  Event<> onLeftRoom;
  Event<const RoomPlayer&> onPlayerEnteredRoom;  // also when a player takes its seat back
  Event<const RoomPlayer&> onPlayerLeftRoom;     // isInactive tells whether it only became inactive
  Event<const RoomPlayer&> onMasterClientSwitched;
  Event<const PropertyTable&> onRoomPropertiesUpdate;                       // the changed keys
  Event<const RoomPlayer&, const PropertyTable&> onPlayerPropertiesUpdate;  // the changed keys
  Event<const RoomPlayer&> onPlayerNickNameChanged;
  Event<std::uint8_t, const RoomValue&, int> onEvent;                  // code, content, sender's actor
  Event<int, const std::string&, const RoomValue&, int> onRemoteCall;  // view, method, args, sender
  Event<double, double> onRated;              // a rated match of this player: its rating before and after
  Event<const Leaderboard&> onLeaderboard;    // the answer to RequestLeaderboard
  Event<const PlayerProfile&> onProfile;      // the answer to RequestProfile
  Event<const ServerMatch&> onArchivedMatch;  // the answer to RequestArchivedMatch
  Event<ServiceError> onError;                // any other refusal (bad property, rate limit, ...)
};

}  // namespace ps
