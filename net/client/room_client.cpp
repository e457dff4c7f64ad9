/*
 * Keeps one player's connection to a room server, with a local copy of the room, its players and
 * their properties. DispatchNotifications drains the transport's events; Handle answers an opened
 * connection with a hello and passes messages on, which update the copy and then invoke the
 * callbacks. Requests check the state first: joins need ConnectedToMaster, room calls need Joined.
 * The identity, the last room and the server address outlive a connection, so that a seat can be
 * taken back or a redirect followed.
 */
#include "net/client/room_client.h"

#include <cmath>
#include <utility>

#include "protocol/protocol.h"

namespace ps {
namespace {

using Json = nlohmann::json;
using rooms::BoolField;
using rooms::IntField;
using rooms::TextField;

// Only the newest replies count, so the offset can follow clocks that drift apart.
constexpr std::size_t kClockSamples = 8;
constexpr double kClockPeriodMs = 20000.0;  // inside the server's 25 s of silence, so a playing client is not pinged
constexpr int kClockBurst = 5;
// Two to the 32nd: clock offsets are kept modulo this, in milliseconds.
constexpr double kWrap = 4294967296.0;
constexpr int kStallLimitMs = 15000;
constexpr int kMaxRedirects = 2;  // a join follows at most this many room_elsewhere replies

// A null value erases its key, another value replaces the old one whole, and keys not named stay:
// {a:1, b:2} changed by {a:null, b:3} gives {b:3}.
void Merge(PropertyTable& table, const PropertyTable& changes) {
  if (!table.is_object()) table = PropertyTable::object();
  if (!changes.is_object()) return;
  for (const auto& [key, value] : changes.items()) {
    if (value.is_null())
      table.erase(key);
    else
      table[key] = value;
  }
}

ServiceError ErrorOf(const Json& message) {
  return {TextField(message, "code").value_or("error"), TextField(message, "message").value_or("")};
}

DisconnectCause CauseOf(std::uint16_t code) {
  switch (code) {
    // A normal close that arrives as an event did not come from Disconnect, which drops the
    // transport and reports its own cause, so it counts as a lost connection.
    case rooms::close_codes::kNormal: return DisconnectCause::ConnectionLost;
    case rooms::close_codes::kGoingAway: return DisconnectCause::ServerShutdown;
    case rooms::close_codes::kTryLater: return DisconnectCause::ServerFull;
    case rooms::close_codes::kPolicy:
    case rooms::close_codes::kTooBig: return DisconnectCause::Refused;
    case rooms::close_codes::kReplaced: return DisconnectCause::SessionTakenOver;
    default: return DisconnectCause::ConnectionLost;
  }
}

}  // namespace

RoomClient::RoomClient(TransportFactory factory, LocalClock clock)
    : factory_(std::move(factory)), clock_(std::move(clock)) {}

RoomClient::~RoomClient() {
  if (transport_) transport_->Close();
}

bool RoomClient::IsConnected() const {
  // Stays true while joining, leaving or following a redirect, as the state remains Joining while
  // the new transport opens.
  return state_ != ClientState::Disconnected && state_ != ClientState::Connecting;
}

bool RoomClient::IsConnectedAndReady() const {
  return state_ == ClientState::ConnectedToMaster || state_ == ClientState::Joined;
}

void RoomClient::SetAuthValues(const AuthValues* values) {
  if (values == nullptr)
    auth_.reset();
  else
    auth_ = *values;
}

void RoomClient::StopFallbackAcknowledgement() {
  // Remembered because every connection gets a new transport; Open and FollowRedirect apply it
  // again.
  fallbackStopped_ = true;
  if (transport_) transport_->StopBackgroundAcknowledgement(kStallLimitMs);
}

bool RoomClient::ConnectUsingSettings(const ConnectSettings& settings) {
  if (state_ != ClientState::Disconnected) return false;
  settings_ = settings;
  serverUrl_ = settings.serverUrl;
  return Open(false);
}

bool RoomClient::ReconnectAndRejoin() {
  // Needs the identity from an earlier welcome and the room last joined. Leaving a room for good
  // clears that room, so a seat given up cannot be asked for again.
  if (state_ != ClientState::Disconnected || userId_.empty() || secret_.empty() || lastRoom_.empty()) return false;
  return Open(true);
}

// Resets what belongs to a single connection. True only means that a transport exists; the outcome
// arrives later as onConnectedToMaster or onConnectFailed.
bool RoomClient::Open(bool resume) {
  resume_ = resume;
  welcomed_ = false;
  pending_ = resume ? Pending::Rejoin : Pending::None;
  samples_.clear();
  // Negative means no time reply has been measured yet.
  bestRoundTrip_ = -1.0;
  state_ = ClientState::Connecting;
  // A seat is taken back where its room lives, also when a redirect led there.
  transport_ = factory_(serverUrl_);
  if (!transport_) {
    state_ = ClientState::Disconnected;
    return false;
  }
  if (fallbackStopped_) transport_->StopBackgroundAcknowledgement(kStallLimitMs);
  return true;
}

void RoomClient::Disconnect() {
  if (state_ == ClientState::Disconnected) return;
  // Between two servers welcomed_ is false although the player was connected, so the redirect
  // counts too. A first connection still waiting for its welcome ends without a callback.
  const bool wasConnected = welcomed_ || redirecting_;
  redirecting_ = false;
  if (transport_) transport_->Close();
  transport_.reset();
  state_ = ClientState::Disconnected;
  welcomed_ = false;
  const bool wasInRoom = room_.has_value();
  // Cleared before the callbacks, so an onLeftRoom handler already finds the client disconnected
  // and without a room.
  ClearRoom();
  if (wasInRoom) onLeftRoom.Invoke();
  if (wasConnected) onDisconnected.Invoke(DisconnectCause::DisconnectByClient);
}

void RoomClient::SendJson(const Json& message) {
  // Anything sent before the welcome is dropped here. Invalid UTF-8 is replaced, since the default
  // of dump would be to throw.
  if (transport_ && welcomed_) transport_->Send(message.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void RoomClient::SendTimeRequest() {
  const double now = clock_();
  lastTimeRequestMs_ = now;
  // The local send time goes out in whole microseconds, 1234.567 ms as 1234567, and is read back
  // from the reply, so no table of open requests is needed.
  SendJson(Json{{"t", "time"}, {"c", std::llround(now * 1000.0)}});
}

// Has to be called regularly: events are handled and their callbacks run inside this call.
void RoomClient::DispatchNotifications() {
  if (!transport_) return;
  transport_->NoteMainLoopAlive();
  TransportEvent event;
  // A handler may disconnect, which drops the transport.
  while (transport_ && transport_->Poll(event)) Handle(event);
  // The welcome's burst also sets the last request time, so the first periodic one follows a full
  // period later.
  if (welcomed_ && transport_ && clock_() - lastTimeRequestMs_ >= kClockPeriodMs) SendTimeRequest();
}

void RoomClient::Handle(const TransportEvent& event) {
  switch (event.kind) {
    case TransportEvent::Kind::Opened: {
      Json hello{{"t", "hello"}, {"v", rooms::kProtocolVersion}, {"game", settings_.gameVersion}, {"nick", nick_}};
      // An identity given without a secret lasts for its connection only: the player's own is sent instead.
      if ((resume_ || redirecting_) && !secret_.empty()) {
        hello["user"] = userId_;
        hello["secret"] = secret_;
      } else if (auth_ && !auth_->userId.empty()) {
        hello["user"] = auth_->userId;
        hello["secret"] = auth_->secret;
      }
      // Goes straight to the transport, because SendJson would drop it before the welcome.
      transport_->Send(hello.dump(-1, ' ', false, Json::error_handler_t::replace));
      break;
    }
    case TransportEvent::Kind::Message: {
      // Parsing without exceptions turns malformed text into a discarded value, which is not an
      // object and so is ignored.
      Json message = Json::parse(event.text, nullptr, false);
      if (message.is_object()) HandleMessage(message, event.receivedAtMs);
      break;
    }
    case TransportEvent::Kind::Closed: Closed(event.closeCode, event.wasOpen); break;
  }
}

void RoomClient::Closed(std::uint16_t code, bool wasOpen) {
  // This also ends the loop in DispatchNotifications, unless a handler opens a new connection.
  transport_.reset();
  // A redirect's server that cannot be reached loses a connection the player had.
  const bool wasConnected = welcomed_ || redirecting_;
  redirecting_ = false;
  welcomed_ = false;
  state_ = ClientState::Disconnected;
  pending_ = Pending::None;
  const bool wasInRoom = room_.has_value();
  ClearRoom();
  // A connection that was never welcomed reports only onConnectFailed; one that was reports
  // onDisconnected. wasOpen tells a server that closed on us from one that was not reached.
  if (!wasConnected) {
    onConnectFailed.Invoke(ServiceError{wasOpen ? "refused" : "unreachable",
                                        wasOpen ? "the server closed the connection" : "the server cannot be reached"});
    return;
  }
  if (wasInRoom) onLeftRoom.Invoke();
  onDisconnected.Invoke(code == 0 ? DisconnectCause::ConnectionLost : CauseOf(code));
}

// Destroys the players, so pointers handed out by FindPlayer, PlayerList and NextPlayer end here.
// The state, lastRoom_ and myProps_ are left to the caller.
void RoomClient::ClearRoom() {
  room_.reset();
  players_.clear();
  localActor_ = 0;
  master_ = 0;
}

RoomPlayer* RoomClient::MutablePlayer(int actor) {
  const auto it = players_.find(actor);
  return it == players_.end() ? nullptr : it->second.get();
}

const RoomPlayer* RoomClient::FindPlayer(int actorNumber) const {
  const auto it = players_.find(actorNumber);
  return it == players_.end() ? nullptr : it->second.get();
}

// Includes inactive players, whose seats are kept; the pointers are borrowed.
std::vector<const RoomPlayer*> RoomClient::PlayerList() const {
  std::vector<const RoomPlayer*> list;
  list.reserve(players_.size());
  for (const auto& [actor, player] : players_) list.push_back(player.get());
  return list;
}

// Goes to the next higher actor number and wraps round: with 1, 3 and 4, the one after 3 is 4 and
// the one after 4 is 1. Null when fewer than two players are in the room or this one is not among
// them. Inactive players are not skipped.
const RoomPlayer* RoomClient::NextPlayer(const RoomPlayer* player) const {
  if (player == nullptr || players_.size() < 2 || players_.count(player->actorNumber) == 0) return nullptr;
  auto it = players_.upper_bound(player->actorNumber);
  if (it == players_.end()) it = players_.begin();
  return it->second.get();
}

// The welcome, time replies and answers to requests are handled first, as they can come outside a
// room; the rest passes only while Joined.
void RoomClient::HandleMessage(const Json& message, double receivedAtMs) {
  const std::string type = TextField(message, "t").value_or("");
  if (type == "welcome") {
    userId_ = TextField(message, "user").value_or("");
    secret_ = TextField(message, "secret").value_or("");
    // The identity the server gave is the one to send next time.
    if (auth_ && !userId_.empty() && !secret_.empty()) auth_ = AuthValues{userId_, secret_};
    if (const auto nick = TextField(message, "nick")) nick_ = *nick;
    // Must come before the sends below, which SendJson would otherwise drop.
    welcomed_ = true;
    state_ = ClientState::ConnectedToMaster;
    if (const auto clock = IntField(message, "clock")) {
      // A first estimate that ignores travel time, until a time reply refines it. fmod keeps the
      // sign, so whole wraps are added first: server 1000 and local 5000 give 4294963296, which is
      // -4000 modulo the wrap.
      offsetMs_ = std::fmod(static_cast<double>(*clock) - receivedAtMs + kWrap * 4.0, kWrap);
    }
    for (int i = 0; i < kClockBurst; ++i) SendTimeRequest();
    // Covers properties set while offline, and goes out before any join.
    if (!myProps_.empty()) SendJson(Json{{"t", "set_player_props"}, {"props", myProps_}});
    if (redirecting_) {
      // The player never left: the same join goes on at the room's server.
      redirecting_ = false;
      // Set directly instead of through StartJoin, which would reset the redirect count and with
      // it the limit. Returning early also keeps onConnectedToMaster from firing twice for one
      // connect.
      state_ = ClientState::Joining;
      SendJson(joinRequest_);
      return;
    }
    const bool resumed = BoolField(message, "resumed").value_or(false);
    // The join is sent only if the server resumed the session. The state is Joining before
    // onConnectedToMaster runs, so a handler cannot start another join over it. Otherwise the
    // client stays connected without a room, and onJoinRoomFailed follows.
    if (pending_ == Pending::Rejoin) {
      if (resumed) {
        state_ = ClientState::Joining;
        SendJson(Json{{"t", "join"}, {"room", lastRoom_}});
      } else {
        pending_ = Pending::None;
      }
    }
    onConnectedToMaster.Invoke();
    if (settings_.joinLobby) onJoinedLobby.Invoke();
    if (resume_ && !resumed)
      onJoinRoomFailed.Invoke(ServiceError{"session_expired", "the seat could not be taken back"});
    return;
  }
  if (type == "time") {
    const auto c = IntField(message, "c");
    const auto s = IntField(message, "s");
    if (!c || !s) return;
    const double sentAt = static_cast<double>(*c) / 1000.0;
    const double roundTrip = std::max(0.0, receivedAtMs - sentAt);
    // Assumes the server read its clock halfway through the trip. Sent at 1000, received at 1040
    // with s = 5000: the server is at 5020 on arrival, so the offset is 3980.
    const double offset = std::fmod(static_cast<double>(*s) + roundTrip / 2.0 - receivedAtMs + kWrap * 4.0, kWrap);
    samples_.push_back({roundTrip, offset});
    if (samples_.size() > kClockSamples) samples_.pop_front();
    const ClockSample* best = &samples_.front();
    // The halfway guess can be wrong by at most half the round trip, so the quickest sample gives
    // the tightest offset.
    for (const auto& sample : samples_)
      if (sample.roundTripMs < best->roundTripMs) best = &sample;
    offsetMs_ = best->offsetMs;
    bestRoundTrip_ = best->roundTripMs;
    return;
  }
  if (type == "leaderboard") return HandleLeaderboard(message);
  if (type == "profile") return HandleProfile(message);
  if (type == "match") return HandleArchivedMatch(message);
  if (type == "joined") return HandleJoined(message);
  if (type == "error") return HandleError(message);
  if (type == "left") {
    // LeaveRoom cleared the room when it sent the request; this reply completes the leaving and
    // brings the callback.
    if (state_ == ClientState::Leaving) state_ = ClientState::ConnectedToMaster;
    onLeftRoom.Invoke();
    return;
  }
  // Everything below concerns the current room.
  if (state_ != ClientState::Joined) return;
  // A missing actor becomes 0, a number no stored player has, so lookups find nobody.
  const int actor = static_cast<int>(IntField(message, "actor").value_or(0));
  if (type == "player_joined") {
    const auto it = message.find("player");
    if (it == message.end() || !it->is_object()) return;
    const int number = static_cast<int>(IntField(*it, "actor").value_or(0));
    if (number <= 0 || number == localActor_) return;
    // A player coming back to a kept seat reuses the same object, so borrowed pointers to it stay
    // valid.
    auto& slot = players_[number];
    if (!slot) slot = std::make_unique<RoomPlayer>();
    slot->actorNumber = number;
    slot->nickName = TextField(*it, "nick").value_or("");
    slot->userId = TextField(*it, "user").value_or("");
    slot->customProperties = it->value("props", PropertyTable::object());
    slot->isInactive = false;
    onPlayerEnteredRoom.Invoke(*slot);
  } else if (type == "player_left") {
    RoomPlayer* player = MutablePlayer(actor);
    if (player == nullptr || actor == localActor_) return;
    const bool inactive = BoolField(message, "inactive").value_or(false);
    player->isInactive = inactive;
    onPlayerLeftRoom.Invoke(*player);
    // Erased only after the callback, which receives a reference to the player. An inactive player
    // stays in the table with the seat.
    if (!inactive) players_.erase(actor);
  } else if (type == "master") {
    master_ = actor;
    if (const RoomPlayer* player = FindPlayer(actor)) onMasterClientSwitched.Invoke(*player);
  } else if (type == "player_props") {
    RoomPlayer* player = MutablePlayer(actor);
    const auto it = message.find("props");
    if (player == nullptr || it == message.end() || !it->is_object()) return;
    Merge(player->customProperties, *it);
    // Handlers see the merged table on the player but get only the changes, where null marks a
    // removed key.
    onPlayerPropertiesUpdate.Invoke(*player, *it);
  } else if (type == "room_props") {
    const auto it = message.find("props");
    if (it == message.end() || !it->is_object()) return;
    Merge(room_->customProperties, *it);
    onRoomPropertiesUpdate.Invoke(*it);
  } else if (type == "nick") {
    RoomPlayer* player = MutablePlayer(actor);
    if (player == nullptr) return;
    player->nickName = TextField(message, "nick").value_or("");
    onPlayerNickNameChanged.Invoke(*player);
  } else if (type == "event") {
    const auto code = IntField(message, "code");
    const auto from = IntField(message, "from");
    // The code must fit the byte passed to onEvent; the cast below would otherwise change it.
    if (!code || *code < 0 || *code > 255 || !from) return;
    const auto it = message.find("content");
    const RoomValue content = it == message.end() ? RoomValue() : *it;
    onEvent.Invoke(static_cast<std::uint8_t>(*code), content, static_cast<int>(*from));
  } else if (type == "rated") {
    const auto before = message.find("before");
    const auto after = message.find("after");
    if (before == message.end() || after == message.end() || !before->is_number() || !after->is_number()) return;
    onRated.Invoke(before->get<double>(), after->get<double>());
  } else if (type == "rpc") {
    const auto view = IntField(message, "view");
    const auto method = TextField(message, "method");
    const auto from = IntField(message, "from");
    if (!view || !method || !from) return;
    const RoomValue args = message.value("args", RoomValue::array());
    onRemoteCall.Invoke(static_cast<int>(*view), *method, args, static_cast<int>(*from));
  }
}

void RoomClient::HandleJoined(const Json& message) {
  // A late reply must not replace the room of a client that is no longer joining.
  if (state_ != ClientState::Joining) return;
  // The reply describes the whole room, so nothing of an earlier copy may remain.
  ClearRoom();
  RoomInfo info;
  info.name = TextField(message, "room").value_or("");
  info.maxPlayers = static_cast<int>(IntField(message, "max_players").value_or(0));
  info.playerTtlMs = static_cast<int>(IntField(message, "player_ttl_ms").value_or(0));
  info.isVisible = BoolField(message, "listed").value_or(true);
  info.customProperties = message.value("props", PropertyTable::object());
  room_ = std::move(info);
  localActor_ = static_cast<int>(IntField(message, "actor").value_or(0));
  master_ = static_cast<int>(IntField(message, "master").value_or(0));
  if (const auto it = message.find("players"); it != message.end() && it->is_array()) {
    for (const auto& p : *it) {
      const int actor = static_cast<int>(IntField(p, "actor").value_or(0));
      if (actor <= 0) continue;
      auto player = std::make_unique<RoomPlayer>();
      player->actorNumber = actor;
      player->nickName = TextField(p, "nick").value_or("");
      player->userId = TextField(p, "user").value_or("");
      player->customProperties = p.value("props", PropertyTable::object());
      player->isInactive = BoolField(p, "inactive").value_or(false);
      player->isLocal = actor == localActor_;
      players_[actor] = std::move(player);
    }
  }
  if (RoomPlayer* self = MutablePlayer(localActor_)) {
    // A kept seat brings back the room's copy; a change sent as the connection broke may be missing from it.
    PropertyTable lost = PropertyTable::object();
    // Collects own values that the room lacks or holds differently, then applies and resends just
    // those. With {skin:2} here and {skin:1, level:4} in the room, only skin is sent and both
    // sides end with {skin:2, level:4}.
    for (const auto& [key, value] : myProps_.items()) {
      const auto kept = self->customProperties.find(key);
      if (kept == self->customProperties.end() || *kept != value) lost[key] = value;
    }
    if (!lost.empty()) {
      Merge(self->customProperties, lost);
      SendJson(Json{{"t", "set_player_props"}, {"props", lost}});
    }
    // Also takes over keys known only to the room, such as level above, so the next welcome sends
    // them too.
    myProps_ = self->customProperties;
  }
  lastRoom_ = room_->name;
  // Set before the callbacks, so their handlers can already raise events or set properties. A
  // creator gets onCreatedRoom first, then onJoinedRoom.
  state_ = ClientState::Joined;
  pending_ = Pending::None;
  if (BoolField(message, "created").value_or(false)) onCreatedRoom.Invoke();
  onJoinedRoom.Invoke();
}

// Ends in one of three ways: a redirect is followed, the pending join fails through the callback
// for its kind, or the error goes to onError.
void RoomClient::HandleError(const Json& message) {
  const ServiceError error = ErrorOf(message);
  const std::string re = TextField(message, "re").value_or("");
  // Only replies to a join may end the pending one; an error about a leaderboard asked for
  // meanwhile goes to onError.
  const bool joinReply = re == "join_random" || re == "create" || re == "join" || re == "join_or_create";
  // A rejoin does not follow redirects, and a third room_elsewhere for the same join counts as an
  // ordinary failure.
  if (state_ == ClientState::Joining && joinReply && error.code == rooms::errors::kRoomElsewhere &&
      pending_ != Pending::Rejoin && redirects_ < kMaxRedirects) {
    // A random join names the room it was given there, so that server seats it or matches it among its own.
    if (const auto room = TextField(message, "room"); room && pending_ == Pending::JoinRandom)
      joinRequest_["room"] = *room;
    // A redirect that cannot be started falls through and fails the join below.
    if (FollowRedirect(TextField(message, "url").value_or(""))) return;
  }
  if (state_ == ClientState::Joining && joinReply) {
    state_ = ClientState::ConnectedToMaster;
    // State and kind are reset before the callback, so its handler can start the next join at
    // once, for example create a room after a random join failed.
    const Pending was = pending_;
    pending_ = Pending::None;
    if (was == Pending::JoinRandom)
      onJoinRandomFailed.Invoke(error);
    else if (was == Pending::Create)
      onCreateRoomFailed.Invoke(error);
    else
      onJoinRoomFailed.Invoke(error);
    return;
  }
  onError.Invoke(error);
}

// Allows one join at a time. The request is kept because a redirect sends it again after the next
// server's welcome. True means it was sent, not that a room was entered.
bool RoomClient::StartJoin(Pending kind, const Json& message) {
  if (state_ != ClientState::ConnectedToMaster) return false;
  state_ = ClientState::Joining;
  pending_ = kind;
  joinRequest_ = message;
  redirects_ = 0;
  SendJson(message);
  return true;
}

bool RoomClient::FollowRedirect(const std::string& url) {
  if (url.rfind("ws://", 0) != 0 && url.rfind("wss://", 0) != 0) return false;
  // Created before the old transport is closed, so a failure here leaves the current connection in
  // use.
  std::unique_ptr<RoomTransport> next = factory_(url);
  if (!next) return false;
  ++redirects_;
  transport_->Close();
  // The old transport goes before its close event could be polled, so the player is not told of a
  // disconnect. The state stays Joining until the new server answers.
  transport_ = std::move(next);
  if (fallbackStopped_) transport_->StopBackgroundAcknowledgement(kStallLimitMs);
  // ReconnectAndRejoin then returns to the server that holds the room; ConnectUsingSettings sets
  // the address from its settings again.
  serverUrl_ = url;
  welcomed_ = false;
  redirecting_ = true;
  // The old samples measured another server's clock and would compete with the new ones.
  samples_.clear();
  bestRoundTrip_ = -1.0;
  return true;
}

namespace {
Json WithOptions(Json message, const RoomOptions& options) {
  message["max_players"] = options.maxPlayers;
  message["player_ttl_ms"] = options.playerTtlMs;
  message["listed"] = options.isVisible;
  if (options.customRoomProperties.is_object() && !options.customRoomProperties.empty())
    message["props"] = options.customRoomProperties;
  return message;
}
}  // namespace

bool RoomClient::JoinRandomRoom(const RandomRoomFilter& filter) {
  return StartRandomJoin(filter, Json{{"t", "join_random"}});
}

bool RoomClient::JoinRandomOrCreateRoom(const RandomRoomFilter& filter, const RoomOptions& options) {
  // A server that predates it ignores "create" and answers no_random_room as before.
  return StartRandomJoin(filter, WithOptions(Json{{"t", "join_random"}, {"create", true}}, options));
}

// The filter is applied after any options and wins over them: options for 4 players with a filter
// of 2 send 2, while a filter of 0 leaves the 4.
bool RoomClient::StartRandomJoin(const RandomRoomFilter& filter, Json message) {
  // Sent only when asked for: a server that predates the filter ignores it anyway.
  if (filter.maxPlayers > 0) message["max_players"] = filter.maxPlayers;
  return StartJoin(Pending::JoinRandom, message);
}

bool RoomClient::CreateRoom(std::string_view name, const RoomOptions& options) {
  Json message{{"t", "create"}};
  // Without a name the field is left out; the room's name is then taken from the joined reply.
  if (!name.empty()) message["room"] = std::string(name);
  return StartJoin(Pending::Create, WithOptions(std::move(message), options));
}

bool RoomClient::JoinRoom(std::string_view name) {
  return StartJoin(Pending::Join, Json{{"t", "join"}, {"room", std::string(name)}});
}

bool RoomClient::JoinOrCreateRoom(std::string_view name, const RoomOptions& options) {
  return StartJoin(Pending::JoinOrCreate,
                   WithOptions(Json{{"t", "join_or_create"}, {"room", std::string(name)}}, options));
}

// The room is gone locally at once, but the state stays Leaving until the server confirms, and a
// new join is refused until then. Leaving as inactive keeps lastRoom_.
bool RoomClient::LeaveRoom(bool becomeInactive) {
  if (state_ != ClientState::Joined) return false;
  SendJson(Json{{"t", "leave"}, {"inactive", becomeInactive}});
  if (!becomeInactive) lastRoom_.clear();
  ClearRoom();
  state_ = ClientState::Leaving;
  return true;
}

void RoomClient::SetNickName(std::string_view nickName) {
  nick_ = std::string(nickName);
  // Before the welcome nothing is sent: a hello still to come carries the name.
  if (welcomed_) SendJson(Json{{"t", "set_nick"}, {"nick", nick_}});
  if (RoomPlayer* self = MutablePlayer(localActor_)) self->nickName = nick_;
}

void RoomClient::SetLocalPlayerProperties(const PropertyTable& changes) {
  if (!changes.is_object() || changes.empty()) return;
  Merge(myProps_, changes);
  // Sends the changes, not the merged table: a removed key is no longer in myProps_, and only its
  // null tells the server.
  if (welcomed_) SendJson(Json{{"t", "set_player_props"}, {"props", changes}});
  // Outside a room the values just wait in myProps_, without a callback; HandleJoined compares
  // them with the room's copy.
  if (RoomPlayer* self = MutablePlayer(localActor_); self != nullptr && state_ == ClientState::Joined) {
    Merge(self->customProperties, changes);
    onPlayerPropertiesUpdate.Invoke(*self, changes);
  }
}

bool RoomClient::SetRoomProperties(const PropertyTable& changes) {
  if (state_ != ClientState::Joined || !changes.is_object() || changes.empty()) return false;
  // Applied and reported without waiting for the server, so the caller sees the new values on
  // return.
  Merge(room_->customProperties, changes);
  SendJson(Json{{"t", "set_room_props"}, {"props", changes}});
  onRoomPropertiesUpdate.Invoke(changes);
  return true;
}

void RoomClient::ClearLocalRoomProperties() {
  // Touches only the local copy: nothing is sent and no callback runs.
  if (room_) room_->customProperties = PropertyTable::object();
}

// Unlike SendRemoteCall, this does not invoke the callback itself; onEvent runs only for event
// messages from the server.
bool RoomClient::RaiseEvent(std::uint8_t code, const RoomValue& content, EventReceivers receivers) {
  if (state_ != ClientState::Joined) return false;
  SendJson(Json{{"t", "event"},
                {"code", code},
                {"content", content},
                {"to", receivers == EventReceivers::All ? "all" : "others"}});
  return true;
}

bool RoomClient::SendRemoteCall(int viewId, std::string_view method, const RoomValue& args) {
  if (state_ != ClientState::Joined || viewId <= 0 || method.empty()) return false;
  // A single value becomes a list of one, 5 as [5]. An array is taken as the argument list itself,
  // so one array argument has to be passed as [[1, 2]].
  const RoomValue list = args.is_array() ? args : RoomValue::array({args});
  const std::string name(method);
  SendJson(Json{{"t", "rpc"}, {"view", viewId}, {"method", name}, {"args", list}});
  // The local call runs at once, with the player's own actor number as the sender.
  onRemoteCall.Invoke(viewId, name, list, localActor_);
  return true;
}

bool RoomClient::RequestLeaderboard() {
  // Needs a welcome but no room; it is refused while a redirect is under way.
  if (!welcomed_) return false;
  SendJson(Json{{"t", "leaderboard"}});
  return true;
}

void RoomClient::HandleLeaderboard(const Json& message) {
  Leaderboard board;
  if (const auto top = message.find("top"); top != message.end() && top->is_array()) {
    for (const auto& line : *top) {
      const auto rating = line.find("rating");
      // Entries without a numeric rating are skipped; other missing fields become 0 or empty text.
      if (!line.is_object() || rating == line.end() || !rating->is_number()) continue;
      board.top.push_back({static_cast<int>(IntField(line, "rank").value_or(0)), TextField(line, "user").value_or(""),
                           TextField(line, "nick").value_or(""), rating->get<double>()});
    }
  }
  if (const auto you = message.find("you"); you != message.end() && you->is_object()) {
    const auto rating = you->find("rating");
    // Tells a player without a rating from one whose rating happens to equal the default.
    board.known = rating != you->end() && rating->is_number();
    if (board.known) board.rating = rating->get<double>();
    board.rank = static_cast<int>(IntField(*you, "rank").value_or(0));
  }
  onLeaderboard.Invoke(board);
}

bool RoomClient::RequestProfile() {
  if (!welcomed_) return false;
  SendJson(Json{{"t", "profile"}});
  return true;
}

bool RoomClient::RequestArchivedMatch(std::string_view id) {
  if (!welcomed_ || id.empty()) return false;
  SendJson(Json{{"t", "match"}, {"match", std::string(id)}});
  return true;
}

void RoomClient::HandleProfile(const Json& message) {
  PlayerProfile profile;
  profile.userId = TextField(message, "user").value_or("");
  profile.nickName = TextField(message, "nick").value_or("");
  if (const auto matches = message.find("matches"); matches != message.end() && matches->is_array()) {
    for (const auto& m : *matches) {
      if (!m.is_object()) continue;
      const std::string id = TextField(m, "match").value_or("");
      // An entry without an id could not be requested later, as RequestArchivedMatch refuses an
      // empty one.
      if (id.empty()) continue;
      const auto won = m.find("won");
      // Anything but a boolean true counts as not won.
      profile.matches.push_back({id, IntField(m, "at").value_or(0),
                                 won != m.end() && won->is_boolean() && won->get<bool>(),
                                 TextField(m, "reason").value_or(""), TextField(m, "opponent_nick").value_or("")});
    }
  }
  onProfile.Invoke(profile);
}

void RoomClient::HandleArchivedMatch(const Json& message) {
  ServerMatch match;
  match.id = TextField(message, "match").value_or("");
  if (match.id.empty()) return;
  match.atMs = IntField(message, "at").value_or(0);
  match.reason = TextField(message, "reason").value_or("");
  const auto side = [&](const char* key) {
    const auto it = message.find(key);
    // A missing side becomes empty names, so the match is still reported.
    if (it == message.end() || !it->is_object()) return ArchivedSide{};
    return ArchivedSide{TextField(*it, "user").value_or(""), TextField(*it, "nick").value_or("")};
  };
  match.winner = side("winner");
  match.loser = side("loser");
  if (const auto record = message.find("record"); record != message.end() && record->is_object())
    match.record = *record;
  onArchivedMatch.Invoke(match);
}

// The result is a signed 32-bit value that wraps, so a later stamp can be the smaller number;
// compare stamps by their wrapped difference.
std::int32_t RoomClient::ServerTimestamp() const { return rooms::WrapClock(std::llround(clock_() + offsetMs_)); }

std::optional<double> RoomClient::ClockRoundTripMs() const {
  // Empty until the first time reply on the current connection; opening one or following a
  // redirect resets it.
  if (bestRoundTrip_ < 0.0) return std::nullopt;
  return bestRoundTrip_;
}

}  // namespace ps
