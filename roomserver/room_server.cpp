#include "roomserver/room_server.h"

#include <algorithm>
#include <utility>

#include "roomserver/ranked_answers.h"

namespace ps::rooms {

struct RoomServer::Player {
  int actor = 0;
  std::string user;
  std::string nick;
  Json props = Json::object();
  bool active = true;
  ConnectionId connection = 0;
  std::int64_t deadline = 0;  // while inactive: when the seat is given up
};

struct RoomServer::Room {
  std::string key;
  std::string version;
  std::string name;
  int maxPlayers = 8;
  int playerTtlMs = 0;
  bool listed = true;
  bool rated = false;  // matched by its waiting host's rating
  Json props = Json::object();
  std::map<int, Player> players;  // by actor number
  int nextActor = 1;
  int master = 0;
  int active = 0;
  std::unique_ptr<RoomJudge> judge;      // null for a game version the server does not referee
  std::int64_t judgeDeadline = -1;       // the judge's filed deadline; -1: none
  std::map<int, std::string> goneUsers;  // the users of actors who left, for a decision made as they go
};

struct RoomServer::User {
  std::string id;
  std::string secret;
  double rating = Glicko2Rating{}.rating;  // as last stored, for matchmaking
  ConnectionId connection = 0;
  std::set<std::string> inactiveSeats;  // keys of rooms holding a seat for this user
};

struct RoomServer::Session {
  ConnectionId id = 0;
  bool welcomed = false;
  User* user = nullptr;
  std::string version;
  std::string nick;
  Json props = Json::object();  // the player's own properties, carried into every room it joins
  Room* room = nullptr;
  int actor = 0;
  double tokens = 0.0;
  std::int64_t lastRefill = 0;
  int refusedInWindow = 0;
  std::int64_t windowStart = 0;
  std::uint64_t waiting = 0;  // the ticket of the directory answer a join waits for; 0: none
};

namespace {

Text MakeText(const Json& j) {
  return std::make_shared<const std::string>(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A relayed event, byte for byte what dump() makes of {"code","content","from","t"} (its keys sorted), around the
// content's compact text.
Text EventText(int code, int from, std::string_view content) {
  std::string text;
  text.reserve(content.size() + 48);
  text += "{\"code\":";
  text += std::to_string(code);
  text += ",\"content\":";
  text += content;
  text += ",\"from\":";
  text += std::to_string(from);
  text += ",\"t\":\"event\"}";
  return std::make_shared<const std::string>(std::move(text));
}

// Compares secrets in a time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    diff = static_cast<unsigned char>(diff | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i])));
  return diff == 0;
}

// The table after `change`: null values remove keys; empty when it would exceed `maxEntries`.
std::optional<Json> Merged(const Json& table, const Json& change, int maxEntries) {
  Json result = table;
  for (const auto& [key, value] : change.items()) {
    if (value.is_null())
      result.erase(key);
    else
      result[key] = value;
  }
  if (result.size() > static_cast<std::size_t>(maxEntries)) return std::nullopt;
  return result;
}

}  // namespace

RoomServer::RoomServer(Outbox& outbox, RoomDirectory& directory, Clock clock, RandomBytes random,
                       RoomServerConfig config, LogSink log)
    : outbox_(outbox),
      directory_(directory),
      clock_(std::move(clock)),
      random_(std::move(random)),
      config_(std::move(config)),
      log_(std::move(log)),
      startMs_(clock_()) {}

RoomServer::~RoomServer() {
  for (auto& [key, room] : rooms_) directory_.Release(room->version, room->name);
}

std::int32_t RoomServer::ServiceClock() const {
  return WrapClock(static_cast<std::int64_t>(config_.clockStart) + (clock_() - startMs_));
}

void RoomServer::Logf(LogLevel level, std::string line) const {
  if (log_) log_(level, line);
}

std::string RoomServer::RandomHex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  random_(raw.data(), raw.size());
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (const unsigned char b : raw) {
    out.push_back(kDigits[b >> 4U]);
    out.push_back(kDigits[b & 0x0FU]);
  }
  return out;
}

void RoomServer::SendTo(ConnectionId connection, const Text& text) {
  ++stats_.sent;
  outbox_.Send(connection, text);
}

void RoomServer::SendError(Session& session, const char* code, std::string_view message, std::string_view type,
                           std::int64_t id, std::string_view url, std::string_view room) {
  ++stats_.refused;
  if (code != errors::kRateLimited)  // rate refusals are logged once per window
    Logf(LogLevel::Info, "connection " + std::to_string(session.id) + " refused " +
                             std::string(type.empty() ? "a message" : type.substr(0, 40)) + ": " + code + ": " +
                             std::string(message));
  Json j{{"t", "error"}, {"code", code}, {"message", message}};
  if (!type.empty()) j["re"] = std::string(type.substr(0, 40));
  if (id != 0) j["id"] = id;
  if (!url.empty()) j["url"] = url;
  if (!room.empty()) j["room"] = room;
  SendTo(session.id, MakeText(j));
}

void RoomServer::Broadcast(Room& room, const Text& text, int except) {
  for (const auto& [actor, player] : room.players)
    if (player.active && actor != except) SendTo(player.connection, text);
}

Json RoomServer::PlayerJson(const Player& player) const {
  return Json{{"actor", player.actor},
              {"nick", player.nick},
              {"user", player.user},
              {"props", player.props},
              {"inactive", !player.active}};
}

void RoomServer::Connect(ConnectionId connection) {
  auto session = std::make_unique<Session>();
  session->id = connection;
  session->tokens = config_.rateBurst;
  session->lastRefill = clock_();
  session->windowStart = session->lastRefill;
  if (!sessions_.try_emplace(connection, std::move(session)).second) return;
  stats_.connections = sessions_.size();
}

bool RoomServer::TakeToken(Session& session, std::int64_t now) {
  const double elapsed = static_cast<double>(std::max<std::int64_t>(0, now - session.lastRefill));
  session.tokens = std::min(config_.rateBurst, session.tokens + elapsed * config_.ratePerSecond / 1000.0);
  session.lastRefill = now;
  if (session.tokens >= 1.0) {
    session.tokens -= 1.0;
    return true;
  }
  return false;
}

void RoomServer::Receive(ConnectionId connection, std::string_view text) {
  const auto it = sessions_.find(connection);
  if (it == sessions_.end()) return;
  Session& session = *it->second;
  ++stats_.received;
  const std::int64_t now = clock_();
  if (!TakeToken(session, now)) {
    if (now - session.windowStart > config_.abuseWindowMs) {
      session.windowStart = now;
      session.refusedInWindow = 0;
    }
    if (++session.refusedInWindow > config_.abuseLimit) {
      Logf(LogLevel::Warning, "connection " + std::to_string(connection) + " closed: sustained rate abuse");
      outbox_.Close(connection, close_codes::kPolicy, "too many messages");
      Disconnect(connection);
      return;
    }
    if (session.refusedInWindow == 1)
      Logf(LogLevel::Warning, "connection " + std::to_string(connection) + " over its message rate");
    SendError(session, errors::kRateLimited, "too many messages; slow down", "", 0);
    return;
  }
  // In a room without a judge an event's content is only relayed: no tree is built for it (a session in a room
  // was welcomed, so nothing else stands in its way).
  if (session.room != nullptr && !session.room->judge) {
    if (const auto relayed = DecodeRelayedEvent(text, config_.limits))
      return Relay(session, relayed->code, relayed->toAll, relayed->contentText);
  }
  DecodeResult decoded = DecodeClientMessage(text, config_.limits);
  if (auto* error = std::get_if<DecodeError>(&decoded)) {
    SendError(session, error->code, error->message, error->type, error->id);
    return;
  }
  Handle(session, std::get<ClientMessage>(decoded));
}

void RoomServer::Handle(Session& session, const ClientMessage& message) {
  const std::string_view type = ClientTypeName(message.type);
  if (message.type == ClientType::Hello) return Hello(session, message);
  if (!session.welcomed) return SendError(session, errors::kHelloFirst, "say hello first", type, message.id);

  const auto needRoom = [&]() {
    if (session.room != nullptr) return true;
    SendError(session, errors::kNotInRoom, "not in a room", type, message.id);
    return false;
  };
  const auto needNoRoom = [&]() {
    if (session.waiting != 0) {
      SendError(session, errors::kAlreadyInRoom, "a join is under way", type, message.id);
      return false;
    }
    if (session.room == nullptr) return true;
    SendError(session, errors::kAlreadyInRoom, "already in a room; leave it first", type, message.id);
    return false;
  };

  switch (message.type) {
    case ClientType::Hello: break;
    case ClientType::SetNick: SetNick(session, message); break;
    case ClientType::JoinRandom:
      if (needNoRoom()) JoinRandom(session, message, 0);
      break;
    case ClientType::Create:
      if (needNoRoom()) Create(session, message, false);
      break;
    case ClientType::Join:
    case ClientType::JoinOrCreate:
      if (needNoRoom()) JoinNamed(session, message);
      break;
    case ClientType::Leave:
      if (needRoom()) Leave(session, message.inactive, true);
      break;
    case ClientType::SetPlayerProps: SetPlayerProps(session, message); break;
    case ClientType::SetRoomProps:
      if (needRoom()) SetRoomProps(session, message);
      break;
    case ClientType::Event:
      if (needRoom()) RaiseEvent(session, message);
      break;
    case ClientType::Rpc:
      if (needRoom()) RemoteCall(session, message);
      break;
    case ClientType::Time:
      SendTo(session.id, MakeText(Json{{"t", "time"}, {"c", message.clientTime}, {"s", ServiceClock()}}));
      break;
    case ClientType::Leaderboard:
    case ClientType::Profile:
    case ClientType::MatchRecord: AnswerRanked(session, message); break;
  }
}

void RoomServer::Hello(Session& session, const ClientMessage& message) {
  if (session.welcomed)
    return SendError(session, errors::kAlreadyWelcomed, "hello was already said", "hello", message.id);
  if (message.protocol != kProtocolVersion)
    return SendError(session, errors::kUnsupportedProtocol,
                     "this server speaks protocol " + std::to_string(kProtocolVersion), "hello", message.id);
  bool resumed = false;
  User* user = nullptr;
  std::string secret;
  if (ranked_.store != nullptr) {
    user = LastingUser(session, message, resumed, secret);
  } else if (!message.user.empty()) {
    const auto it = users_.find(message.user);
    if (it != users_.end() && SameSecret(it->second->secret, message.secret)) {
      user = it->second.get();
      resumed = true;
      TakeOver(*user, session);
    } else {
      Logf(LogLevel::Info, "connection " + std::to_string(session.id) + " could not resume a session");
    }
  }
  if (user == nullptr) {
    auto fresh = std::make_unique<User>();
    do {
      fresh->id = RandomHex(16);
    } while (users_.count(fresh->id) != 0);
    fresh->secret = RandomHex(16);
    user = fresh.get();
    users_.emplace(user->id, std::move(fresh));
  }
  if (ranked_.store == nullptr) secret = user->secret;
  user->connection = session.id;
  session.user = user;
  session.welcomed = true;
  session.version = message.game;
  if (message.nick) session.nick = *message.nick;
  const Limits& l = config_.limits;
  Json limits{{"message_bytes", l.maxMessageBytes},
              {"nick_chars", l.maxNickChars},
              {"room_name_chars", l.maxRoomNameChars},
              {"properties", l.maxProperties},
              {"key_bytes", l.maxKeyBytes},
              {"value_bytes", l.maxValueBytes},
              {"max_players", l.maxPlayers},
              {"player_ttl_ms", l.maxPlayerTtlMs},
              {"rate_per_second", config_.ratePerSecond},
              {"rate_burst", config_.rateBurst}};
  SendTo(session.id, MakeText(Json{{"t", "welcome"},
                                   {"protocol", kProtocolVersion},
                                   {"user", user->id},
                                   {"secret", secret},
                                   {"resumed", resumed},
                                   {"nick", session.nick},
                                   {"clock", ServiceClock()},
                                   {"limits", limits}}));
}

void RoomServer::TakeOver(User& user, Session& session) {
  const ConnectionId old = user.connection;
  // Claimed first, so dropping the old connection keeps the user record.
  user.connection = session.id;
  if (old == 0 || old == session.id) return;
  Logf(LogLevel::Info, "connection " + std::to_string(old) + " replaced by " + std::to_string(session.id));
  outbox_.Close(old, close_codes::kReplaced, "session resumed elsewhere");
  Disconnect(old);
}

RoomServer::User* RoomServer::LastingUser(Session& session, const ClientMessage& message, bool& resumed,
                                          std::string& secret) {
  User* user = nullptr;
  if (!message.user.empty()) {
    const std::optional<StoredPlayer> stored = ranked_.store->Find(message.user);
    // An unknown identity is hashed all the same, so the answer takes as long as for a wrong secret.
    StoredPlayer probe;
    probe.secretHash = std::string(64, '0');
    probe.salt = std::string(32, '0');
    if (stored) probe = *stored;
    const bool proven = ranked_.hasher->Matches(probe.salt, message.secret, probe.secretHash) && stored.has_value();
    if (proven) {
      auto it = users_.find(message.user);
      if (it == users_.end()) {
        auto known = std::make_unique<User>();
        known->id = message.user;
        it = users_.emplace(known->id, std::move(known)).first;
      }
      user = it->second.get();
      user->rating = stored->rating.rating;
      resumed = true;
      secret = message.secret;
      if (message.nick && *message.nick != stored->nick) ranked_.store->Rename(stored->id, *message.nick);
      TakeOver(*user, session);
      return user;
    }
    Logf(LogLevel::Info, "connection " + std::to_string(session.id) + " could not resume a session");
  }
  StoredPlayer player;
  secret = RandomHex(32);
  player.salt = RandomHex(16);
  player.secretHash = ranked_.hasher->Hash(player.salt, secret);
  player.nick = message.nick.value_or("");
  player.rating = ranked_.rating.newcomer;
  bool added = false;
  for (int attempt = 0; attempt < 8 && !added; ++attempt) {
    player.id = RandomHex(16);
    added = users_.count(player.id) == 0 && ranked_.store->Add(player);
  }
  if (!added) Logf(LogLevel::Error, "a new player could not be stored; its identity lasts for this connection only");
  auto fresh = std::make_unique<User>();
  fresh->id = player.id;
  fresh->rating = player.rating.rating;
  user = fresh.get();
  users_.emplace(user->id, std::move(fresh));
  return user;
}

void RoomServer::RateDecided(Room& room, const DecidedMatch& match) {
  if (ranked_.store == nullptr || match.winnerUser.empty() || match.loserUser.empty()) return;
  const std::int64_t now = ranked_.wallClock ? ranked_.wallClock() : 0;
  // Every judged match is archived; only those of listed rooms move the ratings.
  const std::optional<RatedMatch> rated =
      ranked_.store->Rate({match.matchId, match.winnerUser, match.loserUser, match.decision.reason, now, match.listed,
                           match.decision.record.dump(-1, ' ', false, Json::error_handler_t::replace)},
                          ranked_.rating);
  if (!rated) {
    Logf(LogLevel::Warning, "room " + room.name + ": the match could not be archived");
    return;
  }
  if (!rated->rated) return;
  // Matched by the new ratings from now on, a player who already left the room too.
  for (const auto& [id, after] :
       {std::pair{match.winnerUser, rated->winnerAfter}, std::pair{match.loserUser, rated->loserAfter}})
    if (const auto user = users_.find(id); user != users_.end()) user->second->rating = after.rating;
  const auto tell = [&](int actor, const Glicko2Rating& before, const Glicko2Rating& after) {
    const auto it = room.players.find(actor);
    if (it == room.players.end() || !it->second.active) return;
    SendTo(it->second.connection, MakeText(Json{{"t", "rated"},
                                                {"match", rated->id},
                                                {"before", before.rating},
                                                {"after", after.rating},
                                                {"deviation", after.deviation}}));
  };
  tell(match.decision.winner, rated->winnerBefore, rated->winnerAfter);
  tell(match.decision.loser, rated->loserBefore, rated->loserAfter);
}

void RoomServer::AnswerRanked(Session& session, const ClientMessage& message) {
  const std::string_view type = ClientTypeName(message.type);
  if (ranked_.store == nullptr)
    return SendError(session, errors::kNoRankedPlay, "this server keeps no ratings", type, message.id);
  if (message.type == ClientType::Leaderboard)
    return SendTo(session.id, MakeText(LeaderboardAnswer(*ranked_.store, session.user->id)));
  if (message.type == ClientType::Profile) {
    const std::optional<Json> profile =
        ProfileAnswer(*ranked_.store, message.user.empty() ? session.user->id : message.user);
    if (!profile) return SendError(session, errors::kPlayerNotFound, "no such player", type, message.id);
    return SendTo(session.id, MakeText(*profile));
  }
  const std::optional<Json> archived = MatchAnswer(*ranked_.store, message.matchId);
  if (!archived) return SendError(session, errors::kMatchNotFound, "no such match", type, message.id);
  SendTo(session.id, MakeText(*archived));
}

RoomServer::Room* RoomServer::FindRoom(const std::string& version, const std::string& name) {
  const auto it = rooms_.find(RoomKey(version, name));
  return it == rooms_.end() ? nullptr : it->second.get();
}

RoomDirectory::Answer RoomServer::Await(Session& session,
                                        std::function<void(Session* session, std::optional<RoomListing> room)> then) {
  const std::uint64_t ticket = ++lastTicket_;
  session.waiting = ticket;
  return [this, alive = std::weak_ptr<char>(alive_), id = session.id, ticket,
          then = std::move(then)](std::optional<RoomListing> room) {
    if (alive.expired()) return;
    Session* waiting = nullptr;
    if (const auto it = sessions_.find(id); it != sessions_.end() && it->second->waiting == ticket) {
      waiting = it->second.get();
      waiting->waiting = 0;
    }
    then(waiting, std::move(room));
  };
}

void RoomServer::Redirect(Session& session, const ClientMessage& message, const RoomListing& room) {
  const std::string_view type = ClientTypeName(message.type);
  if (room.address.empty())
    return SendError(session, errors::kRoomNotFound, "the room's server cannot be named", type, message.id);
  ++stats_.redirected;
  // A random join names the room it was given, so the holder seats it there rather than sending it on.
  SendError(session, errors::kRoomElsewhere, "the room is held by another server", type, message.id, room.address,
            message.type == ClientType::JoinRandom ? std::string_view(room.name) : std::string_view());
}

std::optional<double> RoomServer::ListedRating(const Session& session, bool listed) const {
  // Only rooms whose matches are rated match by rating; others take any random joiner, as before.
  if (ranked_.store == nullptr || !listed || judges_.count(session.version) == 0) return std::nullopt;
  return session.user->rating;
}

void RoomServer::JoinRandom(Session& session, const ClientMessage& message, int attempt) {
  if (!message.room.empty()) {
    // Sent here by another server for this room: taken when it still has a seat, else matched among this
    // server's own rooms only, so a player is never sent from server to server.
    Room* room = FindRoom(session.version, message.room);
    if (room != nullptr && room->listed && room->active > 0 &&
        static_cast<int>(room->players.size()) < room->maxPlayers)
      return Join(session, message, *room, false);
  }
  RandomJoin join{session.version, message.randomMaxPlayers, session.user->rating, std::nullopt, !message.room.empty()};
  if (message.randomCreate && rooms_.size() < config_.maxRooms)
    join.create = RoomListing{session.version,
                              "room-" + RandomHex(8),
                              config_.process,
                              "",
                              message.options.maxPlayers,
                              false,
                              ListedRating(session, message.options.listed),
                              0};
  directory_.TakeOpen(join, Await(session, [this, message, attempt, create = join.create](
                                               Session* waiting, std::optional<RoomListing> listing) {
                        const bool claimed =
                            create && listing && listing->name == create->name && listing->process == config_.process;
                        if (waiting == nullptr) {
                          if (claimed) directory_.Release(create->version, create->name);
                          return;
                        }
                        if (claimed) return MakeRoom(*waiting, message, create->name);
                        if (listing && listing->process != config_.process)
                          return Redirect(*waiting, message, *listing);
                        // A listing of this process may lag behind a room that just filled or closed.
                        Room* room = listing ? FindRoom(waiting->version, listing->name) : nullptr;
                        if (room != nullptr && static_cast<int>(room->players.size()) < room->maxPlayers)
                          return Join(*waiting, message, *room, false);
                        // Asked again while the directory catches up; a room to make is offered each time.
                        if (listing && create && attempt < 3) return JoinRandom(*waiting, message, attempt + 1);
                        if (message.randomCreate && rooms_.size() >= config_.maxRooms)
                          return SendError(*waiting, errors::kTooManyRooms,
                                           "the server holds its largest number of rooms", "join_random", message.id);
                        SendError(*waiting, errors::kNoRandomRoom, "no open room to join", "join_random", message.id);
                      }));
}

void RoomServer::JoinNamed(Session& session, const ClientMessage& message) {
  // A room of this process is joined without asking the directory.
  if (Room* room = FindRoom(session.version, message.room)) return Join(session, message, *room, false);
  if (message.type == ClientType::JoinOrCreate) return Create(session, message, true);
  directory_.Find(session.version, message.room,
                  Await(session, [this, message](Session* waiting, std::optional<RoomListing> listing) {
                    if (waiting == nullptr) return;
                    if (listing && listing->process != config_.process) return Redirect(*waiting, message, *listing);
                    Room* room = FindRoom(waiting->version, message.room);
                    if (room == nullptr)
                      return SendError(*waiting, errors::kRoomNotFound, "no room of that name", "join", message.id);
                    Join(*waiting, message, *room, false);
                  }));
}

void RoomServer::Create(Session& session, const ClientMessage& message, bool orJoin) {
  const std::string_view type = ClientTypeName(message.type);
  if (rooms_.size() >= config_.maxRooms) {
    Logf(LogLevel::Warning, "room refused: the server holds its largest number of rooms");
    return SendError(session, errors::kTooManyRooms, "the server holds its largest number of rooms", type, message.id);
  }
  const RoomListing listing{session.version,
                            message.room.empty() ? "room-" + RandomHex(8) : message.room,
                            config_.process,
                            "",
                            message.options.maxPlayers,
                            false,
                            ListedRating(session, message.options.listed),
                            0};
  directory_.Claim(
      listing, Await(session, [this, message, listing, orJoin](Session* waiting, std::optional<RoomListing> holder) {
        const std::string_view asked = ClientTypeName(message.type);
        if (!holder) {
          // Claimed: a requester that left meanwhile gets no room, and the name is free again.
          if (waiting == nullptr) return directory_.Release(listing.version, listing.name);
          return MakeRoom(*waiting, message, listing.name);
        }
        if (waiting == nullptr) return;
        if (message.room.empty()) return Create(*waiting, message, orJoin);  // a made-up name was taken: another
        if (!orJoin) return SendError(*waiting, errors::kRoomExists, "a room of that name exists", asked, message.id);
        if (holder->process != config_.process) return Redirect(*waiting, message, *holder);
        Room* room = FindRoom(listing.version, listing.name);
        if (room == nullptr)  // claimed here by a join that is still on its way
          return SendError(*waiting, errors::kRoomExists, "a room of that name is being made", asked, message.id);
        Join(*waiting, message, *room, false);
      }));
}

void RoomServer::MakeRoom(Session& session, const ClientMessage& message, const std::string& name) {
  auto room = std::make_unique<Room>();
  room->version = session.version;
  room->name = name;
  room->key = RoomKey(room->version, room->name);
  room->maxPlayers = message.options.maxPlayers;
  room->playerTtlMs = message.options.playerTtlMs;
  room->listed = message.options.listed;
  room->rated = ListedRating(session, room->listed).has_value();
  room->props = message.options.props;
  if (const auto judge = judges_.find(room->version); judge != judges_.end()) room->judge = judge->second();
  Room& ref = *room;
  rooms_.emplace(room->key, std::move(room));
  stats_.rooms = rooms_.size();
  Join(session, message, ref, true);
}

void RoomServer::Join(Session& session, const ClientMessage& message, Room& room, bool created) {
  Player* seat = nullptr;
  bool returned = false;
  for (auto& [actor, player] : room.players) {
    if (player.user == session.user->id) {
      seat = &player;
      returned = true;
    }
  }
  if (seat != nullptr) {
    // The same user takes its seat back; its identity was proven by the session secret.
    deadlines_.erase({seat->deadline, room.key, seat->actor});
    session.user->inactiveSeats.erase(room.key);
    seat->nick = session.nick;
    session.props = seat->props;
  } else {
    if (static_cast<int>(room.players.size()) >= room.maxPlayers)
      return SendError(session, errors::kRoomFull, "the room is full", ClientTypeName(message.type), message.id);
    Player player;
    player.actor = room.nextActor++;
    player.user = session.user->id;
    player.nick = session.nick;
    player.props = session.props;
    seat = &room.players.emplace(player.actor, std::move(player)).first->second;
  }
  seat->active = true;
  seat->connection = session.id;
  ++room.active;
  session.room = &room;
  session.actor = seat->actor;
  const bool newMaster = room.master == 0;
  if (newMaster) room.master = seat->actor;

  Json players = Json::array();
  for (const auto& [actor, player] : room.players) players.push_back(PlayerJson(player));
  SendTo(session.id, MakeText(Json{{"t", "joined"},
                                   {"room", room.name},
                                   {"created", created},
                                   {"returned", returned},
                                   {"actor", seat->actor},
                                   {"master", room.master},
                                   {"max_players", room.maxPlayers},
                                   {"player_ttl_ms", room.playerTtlMs},
                                   {"listed", room.listed},
                                   {"props", room.props},
                                   {"players", players}}));
  Broadcast(room, MakeText(Json{{"t", "player_joined"}, {"player", PlayerJson(*seat)}, {"returned", returned}}),
            seat->actor);
  if (newMaster && !created) Broadcast(room, MakeText(Json{{"t", "master"}, {"actor", room.master}}), seat->actor);
  UpdateListing(room);
}

void RoomServer::Leave(Session& session, bool becomeInactive, bool reply) {
  Room& room = *session.room;
  Player& player = room.players.at(session.actor);
  session.props = player.props;
  session.room = nullptr;
  session.actor = 0;
  if (reply) SendTo(session.id, MakeText(Json{{"t", "left"}}));
  Deactivate(room, player, becomeInactive && room.playerTtlMs > 0);
}

void RoomServer::Deactivate(Room& room, Player& player, bool keepSeat) {
  const int actor = player.actor;
  player.active = false;
  player.connection = 0;
  --room.active;
  if (keepSeat) {
    player.deadline = clock_() + room.playerTtlMs;
    deadlines_.emplace(player.deadline, room.key, actor);
    if (auto it = users_.find(player.user); it != users_.end()) it->second->inactiveSeats.insert(room.key);
    Broadcast(room, MakeText(Json{{"t", "player_left"}, {"actor", actor}, {"inactive", true}}), 0);
  } else {
    RemovePlayer(room, actor);
  }
  if (room.master == actor) ElectMaster(room);
  if (room.judge) {
    room.judge->OnLeave(JudgeView(room), actor);
    AfterJudge(room);
  }
  UpdateListing(room);
  CloseRoomIfEmpty(room);
}

void RoomServer::RemovePlayer(Room& room, int actor) {
  const auto it = room.players.find(actor);
  if (it == room.players.end()) return;
  const std::string userId = it->second.user;
  if (!it->second.active) deadlines_.erase({it->second.deadline, room.key, actor});
  if (room.judge) room.goneUsers[actor] = userId;
  room.players.erase(it);
  if (auto user = users_.find(userId); user != users_.end()) {
    user->second->inactiveSeats.erase(room.key);
    if (user->second->connection == 0 && user->second->inactiveSeats.empty()) users_.erase(user);
  }
  Broadcast(room, MakeText(Json{{"t", "player_left"}, {"actor", actor}, {"inactive", false}}), 0);
}

void RoomServer::ElectMaster(Room& room) {
  int next = 0;
  for (const auto& [actor, player] : room.players) {
    if (player.active) {
      next = actor;
      break;
    }
  }
  if (next == room.master) return;
  room.master = next;
  if (next != 0) Broadcast(room, MakeText(Json{{"t", "master"}, {"actor", next}}), 0);
}

void RoomServer::UpdateListing(Room& room) {
  const bool open = room.listed && room.active > 0 && static_cast<int>(room.players.size()) < room.maxPlayers;
  std::optional<double> rating;
  if (const auto host = room.players.find(room.master); open && room.rated && host != room.players.end())
    if (const auto user = users_.find(host->second.user); user != users_.end()) rating = user->second->rating;
  directory_.SetOpen(room.version, room.name, open, rating);
}

void RoomServer::CloseRoomIfEmpty(Room& room) {
  if (!room.players.empty()) return;
  if (room.judgeDeadline >= 0) judgeDeadlines_.erase({room.judgeDeadline, room.key});
  directory_.Release(room.version, room.name);
  rooms_.erase(room.key);
  stats_.rooms = rooms_.size();
}

void RoomServer::Disconnect(ConnectionId connection) {
  const auto it = sessions_.find(connection);
  if (it == sessions_.end()) return;
  std::unique_ptr<Session> session = std::move(it->second);
  sessions_.erase(it);
  stats_.connections = sessions_.size();
  if (session->user == nullptr) return;
  // Looked up again afterwards: giving up the seat may already forget the user.
  const std::string userId = session->user->id;
  if (session->user->connection == connection) session->user->connection = 0;
  if (session->room != nullptr) {
    Room& room = *session->room;
    Deactivate(room, room.players.at(session->actor), room.playerTtlMs > 0);
  }
  const auto user = users_.find(userId);
  if (user != users_.end() && user->second->connection == 0 && user->second->inactiveSeats.empty()) users_.erase(user);
}

void RoomServer::Tick() {
  const std::int64_t now = clock_();
  while (!deadlines_.empty() && std::get<0>(*deadlines_.begin()) <= now) {
    const auto [deadline, key, actor] = *deadlines_.begin();
    deadlines_.erase(deadlines_.begin());
    const auto room = rooms_.find(key);
    if (room == rooms_.end()) continue;
    Room& r = *room->second;
    RemovePlayer(r, actor);
    UpdateListing(r);
    CloseRoomIfEmpty(r);
  }
  while (!judgeDeadlines_.empty() && judgeDeadlines_.begin()->first <= now) {
    const std::string key = judgeDeadlines_.begin()->second;
    judgeDeadlines_.erase(judgeDeadlines_.begin());
    const auto room = rooms_.find(key);
    if (room == rooms_.end() || !room->second->judge) continue;
    room->second->judgeDeadline = -1;
    room->second->judge->OnTick(JudgeView(*room->second));
    AfterJudge(*room->second);
  }
}

std::optional<std::int64_t> RoomServer::NextDeadline() const {
  std::optional<std::int64_t> next;
  if (!deadlines_.empty()) next = std::get<0>(*deadlines_.begin());
  if (!judgeDeadlines_.empty() && (!next || judgeDeadlines_.begin()->first < *next))
    next = judgeDeadlines_.begin()->first;
  return next;
}

void RoomServer::SetJudge(const std::string& version, RoomJudgeFactory factory) {
  judges_[version] = std::move(factory);
}

JudgeRoom RoomServer::JudgeView(const Room& room) const {
  JudgeRoom view;
  view.master = room.master;
  for (const auto& [actor, player] : room.players)
    if (player.active) view.active.push_back(actor);
  view.clock = ServiceClock();
  return view;
}

bool RoomServer::Judged(Session& session, const ClientMessage& message, const JudgeVerdict& verdict) {
  if (verdict.accepted()) return true;
  AfterJudge(*session.room);  // a limit that ran out before the message is announced all the same
  SendError(session, verdict.code, verdict.message, ClientTypeName(message.type), message.id);
  return false;
}

void RoomServer::AfterJudge(Room& room) {
  if (std::optional<JudgeDecision> decided = room.judge->TakeDecision()) {
    const auto user = [&](int actor) {
      const auto it = room.players.find(actor);
      if (it != room.players.end()) return it->second.user;
      const auto gone = room.goneUsers.find(actor);
      return gone == room.goneUsers.end() ? std::string() : gone->second;
    };
    Logf(LogLevel::Info, "room " + room.name + ": match decided for actor " + std::to_string(decided->winner) + " (" +
                             decided->reason + ")");
    Broadcast(room,
              MakeText(Json{{"t", "decided"},
                            {"winner", decided->winner},
                            {"loser", decided->loser},
                            {"player", decided->winnerSide},
                            {"reason", decided->reason}}),
              0);
    const DecidedMatch match{room.version,  room.name,  user(decided->winner), user(decided->loser), *decided,
                             RandomHex(16), room.listed};
    RateDecided(room, match);
    if (decisionSink_) decisionSink_(match);
  }
  if (room.judgeDeadline >= 0) judgeDeadlines_.erase({room.judgeDeadline, room.key});
  room.judgeDeadline = -1;
  if (const auto ms = room.judge->MsUntilDeadline(ServiceClock())) {
    room.judgeDeadline = clock_() + std::max<std::int64_t>(0, *ms);
    judgeDeadlines_.emplace(room.judgeDeadline, room.key);
  }
}

void RoomServer::SetNick(Session& session, const ClientMessage& message) {
  session.nick = message.nick.value_or("");
  if (ranked_.store != nullptr) ranked_.store->Rename(session.user->id, session.nick);
  if (session.room == nullptr) return;
  session.room->players.at(session.actor).nick = session.nick;
  Broadcast(*session.room, MakeText(Json{{"t", "nick"}, {"actor", session.actor}, {"nick", session.nick}}),
            session.actor);
}

void RoomServer::SetPlayerProps(Session& session, const ClientMessage& message) {
  Json& table = session.room != nullptr ? session.room->players.at(session.actor).props : session.props;
  auto merged = Merged(table, message.props, config_.limits.maxProperties);
  if (!merged)
    return SendError(session, errors::kTooManyProperties,
                     "a player may hold at most " + std::to_string(config_.limits.maxProperties) + " properties",
                     "set_player_props", message.id);
  table = std::move(*merged);
  if (session.room == nullptr) return;
  session.props = table;
  Broadcast(*session.room, MakeText(Json{{"t", "player_props"}, {"actor", session.actor}, {"props", message.props}}),
            session.actor);
}

void RoomServer::SetRoomProps(Session& session, const ClientMessage& message) {
  Room& room = *session.room;
  if (room.judge && !Judged(session, message, room.judge->OnRoomProps(JudgeView(room), session.actor, message.props)))
    return;
  auto merged = Merged(room.props, message.props, config_.limits.maxProperties);
  if (!merged)
    return SendError(session, errors::kTooManyProperties,
                     "a room may hold at most " + std::to_string(config_.limits.maxProperties) + " properties",
                     "set_room_props", message.id);
  room.props = std::move(*merged);
  Broadcast(room, MakeText(Json{{"t", "room_props"}, {"actor", session.actor}, {"props", message.props}}),
            session.actor);
  if (room.judge) AfterJudge(room);
}

void RoomServer::RaiseEvent(Session& session, const ClientMessage& message) {
  Room& room = *session.room;
  if (room.judge &&
      !Judged(session, message, room.judge->OnEvent(JudgeView(room), session.actor, message.code, message.content)))
    return;
  Relay(session, message.code, message.toAll, message.content.dump(-1, ' ', false, Json::error_handler_t::replace));
  if (room.judge) AfterJudge(room);
}

void RoomServer::Relay(Session& session, int code, bool toAll, std::string_view content) {
  // The sender is stamped here: a client cannot speak for another actor.
  Broadcast(*session.room, EventText(code, session.actor, content), toAll ? 0 : session.actor);
}

void RoomServer::RemoteCall(Session& session, const ClientMessage& message) {
  Room& room = *session.room;
  if (room.judge &&
      !Judged(session, message, room.judge->OnCall(JudgeView(room), session.actor, message.method, message.args)))
    return;
  Broadcast(*session.room,
            MakeText(Json{{"t", "rpc"},
                          {"view", message.view},
                          {"method", message.method},
                          {"from", session.actor},
                          {"args", message.args}}),
            session.actor);
  if (room.judge) AfterJudge(room);
}

}  // namespace ps::rooms
