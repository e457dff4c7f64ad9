/*
 * Runs the rooms of one server process: it greets connections, seats their players in rooms,
 * relays what they send and carries decided matches to a player store. A message enters through
 * Receive, which spends a rate token and decodes it, then goes to Handle, which checks greeting
 * and room before it calls the handler. A session points straight at its user and its room, so
 * both must outlive that link, and the order of erasing records matters. Answers of the directory
 * and the store come back through callbacks that look the session up again by its connection id
 * instead of holding it. Nothing here runs on a timer: Tick works off expired seats, judge
 * deadlines and store retries, and NextDeadline tells the caller when the next one is due.
 */
#include "roomserver/room_server.h"

#include <algorithm>
#include <utility>

#include "roomserver/ranked_answers.h"

namespace ps::rooms {

// One seat in a room. It can outlive its connection: while the seat is kept, active is false,
// connection is 0 and deadline equals the time in its deadlines_ entry, so the two must change
// together or the entry can no longer be found and erased.
struct RoomServer::Player {
  int actor = 0;
  std::string user;
  std::string nick;
  Json props = Json::object();
  bool active = true;
  ConnectionId connection = 0;
  std::int64_t deadline = 0;  // while inactive: when the seat is given up
};

// A room and its seats, owned by rooms_ through a pointer, so its address stays the same while
// sessions refer to it. It lives until its last seat is removed; inactive seats keep it alive too.
struct RoomServer::Room {
  std::string key;
  std::string version;
  std::string name;
  int maxPlayers = 8;
  // With 0 no seat is kept: a player who leaves or drops out is removed at once.
  int playerTtlMs = 0;
  bool listed = true;
  bool rated = false;  // matched by its waiting host's rating
  Json props = Json::object();
  std::map<int, Player> players;  // by actor number
  // Counts up and is not wound back, so the number of a player who was removed does not pass to a
  // newcomer. A user who returns to a kept seat gets its old number back.
  int nextActor = 1;
  // 0 while no active player is present; the next one to join then becomes the host.
  int master = 0;
  // Counts the seats in use now, while players.size() also counts the kept ones. With one player
  // present and one kept seat, active is 1 and the size is 2.
  int active = 0;
  std::unique_ptr<RoomJudge> judge;      // null for a game version the server does not referee
  std::int64_t judgeDeadline = -1;       // the judge's filed deadline; -1: none
  std::map<int, std::string> goneUsers;  // the users of actors who left, for a decision made as they go
};

// An identity known to this process. It is held while it has a connection or a room keeps a seat
// for it; Disconnect and RemovePlayer both test for this, and the one that ends the last of the
// two erases it.
struct RoomServer::User {
  std::string id;
  // Set only for identities made without a player store. With a store just the salt and hash below
  // are kept, so the secret cannot be sent out again from here.
  std::string secret;
  double rating = Glicko2Rating{}.rating;  // as last stored, for matchmaking
  // The stored salt and hash of a lasting identity, which prove it while the store cannot be read.
  std::string salt;
  std::string secretHash;
  ConnectionId connection = 0;
  std::set<std::string> inactiveSeats;  // keys of rooms holding a seat for this user
};

// The state of one connection. user stays null until Welcome; room and actor are set together by
// Join and cleared together by Leave, and actor means something only while room is set.
struct RoomServer::Session {
  ConnectionId id = 0;
  bool welcomed = false;
  User* user = nullptr;
  std::string version;
  std::string nick;
  Json props = Json::object();  // the player's own properties, carried into every room it joins
  Room* room = nullptr;
  int actor = 0;
  // What is left in the rate bucket, in messages; fractions are kept so that slow refills add up.
  double tokens = 0.0;
  std::int64_t lastRefill = 0;
  // Messages refused since windowStart, which moves on only when a refusal comes after the window
  // has run out.
  int refusedInWindow = 0;
  std::int64_t windowStart = 0;
  std::uint64_t waiting = 0;   // the ticket of the directory answer a join waits for; 0: none
  std::uint64_t greeting = 0;  // the ticket of the store answer the hello waits for; 0: none
};

namespace {

// Invalid UTF-8 is replaced, as dump would otherwise throw on text a client sent. The result is
// shared, so a broadcast hands one string to its receivers without writing it out again.
Text MakeText(const Json& j) {
  return std::make_shared<const std::string>(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A relayed event, byte for byte what dump() makes of {"code","content","from","t"} (its keys sorted), around the
// content's compact text.
Text EventText(int code, int from, std::string_view content) {
  std::string text;
  // The fixed parts below come to 40 characters, which leaves 8 for the digits of the two numbers;
  // longer numbers only cost a reallocation.
  text.reserve(content.size() + 48);
  text += "{\"code\":";
  text += std::to_string(code);
  text += ",\"content\":";
  // Copied in as it stands, so it must already be valid JSON text. Code 7 from actor 2 with
  // content [1,2] gives {"code":7,"content":[1,2],"from":2,"t":"event"}.
  text += content;
  text += ",\"from\":";
  text += std::to_string(from);
  text += ",\"t\":\"event\"}";
  return std::make_shared<const std::string>(std::move(text));
}

// Compares secrets in a time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b) {
  // The loop below indexes both texts by the length of the first, so unequal lengths must end
  // here.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // No early exit: a differing bit stays set in diff until the end. For "ab" and "ac" the last
  // bytes are 0x62 and 0x63, so diff ends as 0x01 and the answer is false.
  for (std::size_t i = 0; i < a.size(); ++i)
    diff = static_cast<unsigned char>(diff | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i])));
  return diff == 0;
}

// The table after `change`: null values remove keys; empty when it would exceed `maxEntries`.
std::optional<Json> Merged(const Json& table, const Json& change, int maxEntries) {
  // Worked on a copy, so a change that is refused leaves the caller's table as it was.
  Json result = table;
  for (const auto& [key, value] : change.items()) {
    if (value.is_null())
      result.erase(key);
    else
      result[key] = value;
  }
  // The size is tested after the whole change, so keys may be swapped in a full table: with a
  // limit of 2, {"a":1,"b":2} changed by {"a":null,"c":3} gives {"b":2,"c":3} and passes.
  if (result.size() > static_cast<std::size_t>(maxEntries)) return std::nullopt;
  return result;
}

}  // namespace

// The start time is read through the member clock_, since the parameter has been moved from by
// then. Members are initialized in the order of their declaration, so clock_ has to be declared
// before startMs_.
RoomServer::RoomServer(Outbox& outbox, RoomDirectory& directory, Clock clock, RandomBytes random,
                       RoomServerConfig config, LogSink log)
    : outbox_(outbox),
      directory_(directory),
      clock_(std::move(clock)),
      random_(std::move(random)),
      config_(std::move(config)),
      log_(std::move(log)),
      startMs_(clock_()) {}

// Gives back the names of the rooms still held, so they do not stay claimed in the directory. The
// outbox and the directory are only referred to, and the directory must still exist here.
RoomServer::~RoomServer() {
  for (auto& [key, room] : rooms_) directory_.Release(room->version, room->name);
  if (const std::size_t lost = unarchived_.size() + behind_.size(); lost > 0)
    Logf(LogLevel::Error, std::to_string(lost) + " decided matches are lost unarchived: the store did not answer");
}

// The sum is made in 64 bits and only then brought into 32 by WrapClock, so a long uptime cannot
// overflow on the way. With a clockStart of 1000, the value handed to WrapClock 250 ms after the
// start is 1250.
std::int32_t RoomServer::ServiceClock() const {
  return WrapClock(static_cast<std::int64_t>(config_.clockStart) + (clock_() - startMs_));
}

void RoomServer::Logf(LogLevel level, std::string line) const {
  if (log_) log_(level, line);
}

// Gives two characters for each random byte, high half first: the byte 0xA7 becomes "a7", and 16
// bytes make 32 characters.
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

// Texts for clients leave through here, which keeps stats_.sent true; closing a connection goes to
// the outbox directly.
void RoomServer::SendTo(ConnectionId connection, const Text& text) {
  ++stats_.sent;
  outbox_.Send(connection, text);
}

// Answers a message that was refused. Empty texts and an id of 0 mean "not given" and are left out
// of the reply, so a client sees "url" and "room" only when it is sent elsewhere.
void RoomServer::SendError(Session& session, const char* code, std::string_view message, std::string_view type,
                           std::int64_t id, std::string_view url, std::string_view room) {
  // Rate refusals are counted here as well, although Receive logs them.
  ++stats_.refused;
  if (code != errors::kRateLimited)  // rate refusals are logged once per window
    Logf(LogLevel::Info, "connection " + std::to_string(session.id) + " refused " +
                             std::string(type.empty() ? "a message" : type.substr(0, 40)) + ": " + code + ": " +
                             std::string(message));
  // The type is cut to 40 characters, here as in the log, so a long one is not echoed in full.
  Json j{{"t", "error"}, {"code", code}, {"message", message}};
  if (!type.empty()) j["re"] = std::string(type.substr(0, 40));
  if (id != 0) j["id"] = id;
  if (!url.empty()) j["url"] = url;
  if (!room.empty()) j["room"] = room;
  SendTo(session.id, MakeText(j));
}

// Sends to the active players but the actor `except`. Actor numbers start at 1, so 0 leaves nobody
// out. Inactive seats are passed over, since they have no connection.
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
  // A new connection starts with a full bucket, so its first messages may come in a burst.
  session->tokens = config_.rateBurst;
  session->lastRefill = clock_();
  session->windowStart = session->lastRefill;
  // An id that is already connected keeps the session it has; the new one is thrown away and the
  // count stays.
  if (!sessions_.try_emplace(connection, std::move(session)).second) return;
  stats_.connections = sessions_.size();
}

// A token bucket, refilled by the time since the last call and capped at the burst. At 10 messages
// a second, an empty bucket holds 2.5 tokens after 250 ms: two messages pass, the third is refused
// and 0.5 stays for later.
bool RoomServer::TakeToken(Session& session, std::int64_t now) {
  // A clock that stepped back counts as no time passed, so tokens are not taken away.
  const double elapsed = static_cast<double>(std::max<std::int64_t>(0, now - session.lastRefill));
  session.tokens = std::min(config_.rateBurst, session.tokens + elapsed * config_.ratePerSecond / 1000.0);
  // Moved on for a refused message too, since its time has already been added to the tokens and
  // must not be added twice.
  session.lastRefill = now;
  if (session.tokens >= 1.0) {
    session.tokens -= 1.0;
    return true;
  }
  return false;
}

// The way in for each message of a client: rate, then the short way for plain events, then the
// full decoder and Handle.
void RoomServer::Receive(ConnectionId connection, std::string_view text) {
  const auto it = sessions_.find(connection);
  // Text of a connection that was already dropped here is ignored.
  if (it == sessions_.end()) return;
  Session& session = *it->second;
  ++stats_.received;
  const std::int64_t now = clock_();
  if (!TakeToken(session, now)) {
    // The window is not a timer: it starts afresh with the first refusal after it ran out.
    if (now - session.windowStart > config_.abuseWindowMs) {
      session.windowStart = now;
      session.refusedInWindow = 0;
    }
    // The limit itself is still tolerated: with an abuseLimit of 100, the 101st refusal in one
    // window closes the connection.
    if (++session.refusedInWindow > config_.abuseLimit) {
      Logf(LogLevel::Warning, "connection " + std::to_string(connection) + " closed: sustained rate abuse");
      outbox_.Close(connection, close_codes::kPolicy, "too many messages");
      // Frees the session, so `session` must not be used after this call.
      Disconnect(connection);
      return;
    }
    // Logged for the first refusal of a window only, so a flood of messages does not become a
    // flood of log lines.
    if (session.refusedInWindow == 1)
      Logf(LogLevel::Warning, "connection " + std::to_string(connection) + " over its message rate");
    SendError(session, errors::kRateLimited, "too many messages; slow down", "", 0);
    return;
  }
  // In a room without a judge an event's content is only relayed: no tree is built for it (a session in a room
  // was welcomed, so nothing else stands in its way).
  if (session.room != nullptr && !session.room->judge) {
    // When this yields nothing, the text goes on to the full decoder below, which handles the
    // other message types and words the errors.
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

// Sends a decoded message to its handler once the state of the session allows it, so the handlers
// may take for granted that the session has a user, and a room or none as they need.
void RoomServer::Handle(Session& session, const ClientMessage& message) {
  const std::string_view type = ClientTypeName(message.type);
  // Comes before the welcome check, being the one message a session may send without having been
  // welcomed.
  if (message.type == ClientType::Hello) return Hello(session, message);
  if (!session.welcomed) return SendError(session, errors::kHelloFirst, "say hello first", type, message.id);

  // This check and the next answer the client themselves when they fail, so the switch simply
  // skips the handler.
  const auto needRoom = [&]() {
    if (session.room != nullptr) return true;
    SendError(session, errors::kNotInRoom, "not in a room", type, message.id);
    return false;
  };
  // A join that waits for the directory has no room yet but counts as being in one. Otherwise a
  // second join would replace its ticket, and the answer to the first would find no session.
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
    // The nick and the player's own properties may be set outside a room as well; they are then
    // carried into the next one.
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
      // The client's own time goes back unchanged beside the service clock, so the client can
      // match the answer to its question.
      SendTo(session.id, MakeText(Json{{"t", "time"}, {"c", message.clientTime}, {"s", ServiceClock()}}));
      break;
    case ClientType::Leaderboard:
    case ClientType::Profile:
    case ClientType::MatchRecord: AnswerRanked(session, message); break;
  }
}

// A null runner_ afterwards means there is no ranked play; Hello, AnswerRanked, RateDecided and
// ListedRating all test it. A store given without a runner gets an inline one.
void RoomServer::SetRankedPlay(RankedPlay ranked) {
  ranked_ = std::move(ranked);
  // Dropped before another is made, because it was built on the store of the earlier settings.
  inlineRunner_.reset();
  runner_ = ranked_.runner;
  if (runner_ == nullptr && ranked_.store != nullptr) {
    inlineRunner_ = std::make_unique<InlineStoreRunner>(*ranked_.store);
    runner_ = inlineRunner_.get();
  }
}

// Puts a question to the store in two halves. `call` gets the store and should hold copies of what
// it needs; `then` takes the answer and may touch the rooms, and it is handed back to the runner
// as the function to run afterwards.
template <typename T>
void RoomServer::Ask(std::function<T(PlayerStore& store)> call, std::function<void(T answer)> then) {
  runner_->Run([call = std::move(call), then = std::move(then),
                alive = std::weak_ptr<char>(alive_)](PlayerStore& store) mutable -> std::function<void()> {
    // Held by a shared pointer so that the function returned below can be copied, as std::function
    // demands, without copying the answer.
    auto answer = std::make_shared<T>(call(store));
    return [then = std::move(then), answer, alive] {
      // alive_ goes away with the server, so an answer that comes after that is dropped before
      // `then` can use its captured pointer to it.
      if (!alive.expired()) then(std::move(*answer));
    };
  });
}

// For store calls whose outcome nobody waits for. The empty function tells the runner that nothing
// follows, so `call` must not rely on the server still being there.
void RoomServer::Tell(std::function<void(PlayerStore& store)> call) {
  runner_->Run([call = std::move(call)](PlayerStore& store) {
    call(store);
    return std::function<void()>();
  });
}

// Starts the greeting. With a player store it goes on in GreetLasting and ends when the store
// answers; without one, identities live in users_ alone and the welcome is sent before this
// returns.
void RoomServer::Hello(Session& session, const ClientMessage& message) {
  // greeting is set while an earlier hello waits for the store, so a second one cannot start
  // another identity for the same connection.
  if (session.welcomed || session.greeting != 0)
    return SendError(session, errors::kAlreadyWelcomed,
                     session.welcomed ? "hello was already said" : "hello is under way", "hello", message.id);
  if (message.protocol != kProtocolVersion)
    return SendError(session, errors::kUnsupportedProtocol,
                     "this server speaks protocol " + std::to_string(kProtocolVersion), "hello", message.id);
  if (runner_ != nullptr) return GreetLasting(session, message);
  bool resumed = false;
  User* user = nullptr;
  if (!message.user.empty()) {
    const auto it = users_.find(message.user);
    // An unknown id and a wrong secret are treated alike: no error is sent, and the client is
    // welcomed as a new user with resumed set to false.
    if (it != users_.end() && SameSecret(it->second->secret, message.secret)) {
      user = it->second.get();
      resumed = true;
      // Must come before Welcome, which sets user.connection to the new session; the old
      // connection could then no longer be found and closed.
      TakeOver(*user, session);
    } else {
      Logf(LogLevel::Info, "connection " + std::to_string(session.id) + " could not resume a session");
    }
  }
  if (user == nullptr) {
    auto fresh = std::make_unique<User>();
    // Drawn again in the unlikely case that the id is held already, as emplace would then keep the
    // older user.
    do {
      fresh->id = RandomHex(16);
    } while (users_.count(fresh->id) != 0);
    fresh->secret = RandomHex(16);
    user = fresh.get();
    users_.emplace(user->id, std::move(fresh));
  }
  Welcome(session, message, *user, resumed, user->secret);
}

// The last step of each greeting: it ties user and session together and tells the client its
// identity, the service clock and the limits it must keep. An empty `secret` means that the
// identity will not last.
void RoomServer::Welcome(Session& session, const ClientMessage& message, User& user, bool resumed,
                         const std::string& secret) {
  user.connection = session.id;
  session.user = &user;
  session.welcomed = true;
  // With the ticket gone, Greeted no longer finds this session for a late answer.
  session.greeting = 0;
  session.version = message.game;
  // Without a nick in the hello, the session keeps the one it has, which is empty on a new
  // connection.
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
                                   {"user", user.id},
                                   {"secret", secret},
                                   {"resumed", resumed},
                                   {"nick", session.nick},
                                   {"clock", ServiceClock()},
                                   {"limits", limits}}));
}

// Moves a user to a new connection and ends the one it had. It leaves welcoming the new session to
// the caller.
void RoomServer::TakeOver(User& user, Session& session) {
  const ConnectionId old = user.connection;
  // Claimed first, so dropping the old connection keeps the user record.
  user.connection = session.id;
  if (old == 0 || old == session.id) return;
  Logf(LogLevel::Info, "connection " + std::to_string(old) + " replaced by " + std::to_string(session.id));
  outbox_.Close(old, close_codes::kReplaced, "session resumed elsewhere");
  // The room sees the player drop out here and now. If it keeps seats, the seat turns inactive and
  // the new connection can take it back through Join.
  Disconnect(old);
}

// Greets a player against the store. Until the answer comes the session is not welcomed, so Handle
// refuses its other messages.
void RoomServer::GreetLasting(Session& session, const ClientMessage& message) {
  session.greeting = ++lastTicket_;
  if (message.user.empty()) return AddNewcomer(session, message, false);
  // The message is captured by copy, because the caller's one is gone when the store answers
  // later.
  Ask<StoreAnswer<StoredPlayer>>(
      [user = message.user](PlayerStore& store) { return store.Find(user); },
      [this, id = session.id, ticket = session.greeting, message](StoreAnswer<StoredPlayer> stored) {
        // A connection gone meanwhile is forgotten: nothing was claimed for it.
        if (Session* waiting = Greeted(id, ticket)) Resume(*waiting, message, stored);
      });
}

// Finds the session only if it still waits for this very answer. Tickets are numbered by one
// counter shared with the joins, so an old answer cannot be taken for that of a later hello.
RoomServer::Session* RoomServer::Greeted(ConnectionId connection, std::uint64_t ticket) {
  const auto it = sessions_.find(connection);
  return it != sessions_.end() && it->second->greeting == ticket ? it->second.get() : nullptr;
}

// Ends a hello that named an identity. A proven one is taken over and welcomed as resumed;
// otherwise the player gets a new identity, which is offered to the store if the store could be
// read and lasts for this connection if not.
void RoomServer::Resume(Session& session, const ClientMessage& message, const StoreAnswer<StoredPlayer>& stored) {
  // Looked up as the answer comes: an earlier hello of the same player may have been welcomed meanwhile.
  const auto held = users_.find(message.user);
  // While the store cannot be read, a player still held here is proven by the hash kept with it.
  const User* kept =
      stored.failed && held != users_.end() && !held->second->secretHash.empty() ? held->second.get() : nullptr;
  const bool unreadable = stored.failed && kept == nullptr;  // the identity can be neither proven nor refused now
  // An unknown identity is hashed all the same, so the answer takes as long as for a wrong secret.
  std::string salt(32, '0');
  std::string hash(64, '0');
  if (stored) {
    salt = stored->salt;
    hash = stored->secretHash;
  } else if (kept != nullptr) {
    salt = kept->salt;
    hash = kept->secretHash;
  }
  // Matches stands first so that the hashing is done in each case; behind the other test it would
  // be skipped for an unknown identity. The second half then lets only a stored or still held
  // identity through.
  const bool proven = ranked_.hasher->Matches(salt, message.secret, hash) && (stored || kept != nullptr);
  if (proven) {
    auto it = held;
    // The user may be held here already, with a connection or a kept seat, and must then be
    // reused: its list of inactive seats would be lost with a new record.
    if (it == users_.end()) {
      auto known = std::make_unique<User>();
      known->id = message.user;
      it = users_.emplace(known->id, std::move(known)).first;
    }
    User& user = *it->second;
    // When the store failed, the rating, salt and hash from the last good read stay in place.
    if (stored) {
      user.rating = stored->rating.rating;
      user.salt = stored->salt;
      user.secretHash = stored->secretHash;
      if (message.nick && *message.nick != stored->nick)
        Tell([id = stored->id, nick = *message.nick](PlayerStore& store) { store.Rename(id, nick); });
    }
    TakeOver(user, session);
    // The client's own secret is sent back, since the server holds nothing but its hash.
    return Welcome(session, message, user, true, message.secret);
  }
  if (unreadable)
    Logf(LogLevel::Warning, "connection " + std::to_string(session.id) +
                                ": the player store cannot be read, so its player is welcomed under an identity "
                                "for this connection only");
  else
    Logf(LogLevel::Info, "connection " + std::to_string(session.id) + " could not resume a session");
  AddNewcomer(session, message, unreadable);
}

// What stays the same while TryAdd goes through several ids: the secret, its salt and hash, the
// nick and the rating. The plain secret is kept apart from the stored player.
struct RoomServer::Newcomer {
  StoredPlayer player;
  std::string offered;  // the secret it is given when the store takes it
};

// Fresh ids a newcomer is offered to the store under before it is welcomed for its connection only.
constexpr int kAddAttempts = 8;

// Makes the secret and its hash once, then leaves it to TryAdd to find an id the store accepts.
void RoomServer::AddNewcomer(Session& session, const ClientMessage& message, bool unreadable) {
  auto newcomer = std::make_shared<Newcomer>();
  newcomer->offered = RandomHex(32);
  StoredPlayer& player = newcomer->player;
  player.salt = RandomHex(16);
  player.secretHash = ranked_.hasher->Hash(player.salt, newcomer->offered);
  player.nick = message.nick.value_or("");
  player.rating = ranked_.rating.newcomer;
  // An identity the store cannot check is not replaced by a lasting one: the client keeps its own.
  if (unreadable) return WelcomeNewcomer(session, message, *newcomer, false);
  TryAdd(session, message, std::move(newcomer), 0);
}

// Offers the newcomer to the store under a fresh id and calls itself again with the next attempt
// when that fails. Attempts 0 to 7 ask for an id; at 8 the player is welcomed without being
// stored.
void RoomServer::TryAdd(Session& session, const ClientMessage& message, std::shared_ptr<Newcomer> newcomer,
                        int attempt) {
  if (attempt >= kAddAttempts) {
    Logf(LogLevel::Error, "a new player could not be stored; its identity lasts for this connection only");
    return WelcomeNewcomer(session, message, *newcomer, false);
  }
  newcomer->player.id = RandomHex(16);
  // An id held here is passed over without asking the store, but it uses up an attempt, so this
  // cannot go on for ever.
  if (users_.count(newcomer->player.id) != 0) return TryAdd(session, message, std::move(newcomer), attempt + 1);
  // The store gets its own copy of the player, as the shared record gets another id on the next
  // attempt.
  Ask<bool>([player = newcomer->player](PlayerStore& store) { return store.Add(player); },
            [this, id = session.id, ticket = session.greeting, message, newcomer, attempt](bool added) {
              Session* waiting = Greeted(id, ticket);
              // Gone meanwhile: a stored player nobody holds the secret of, and nothing held here.
              if (waiting == nullptr) return;
              // Held here meanwhile under the same id (by chance alone): taken as refused.
              if (added && users_.count(newcomer->player.id) == 0)
                return WelcomeNewcomer(*waiting, message, *newcomer, true);
              TryAdd(*waiting, message, newcomer, attempt + 1);
            });
}

// Makes the user record of a newcomer and welcomes it. `added` tells whether the store has taken
// the player, and with it whether the identity can be resumed later.
void RoomServer::WelcomeNewcomer(Session& session, const ClientMessage& message, Newcomer& newcomer, bool added) {
  // The id is empty when the store was not asked. An id that was stored must not change any more,
  // because the store knows the player by it; one that was not stored may be redrawn until it is
  // free here.
  std::string& id = newcomer.player.id;
  while (id.empty() || (!added && users_.count(id) != 0)) id = RandomHex(16);
  auto fresh = std::make_unique<User>();
  fresh->id = id;
  fresh->rating = newcomer.player.rating.rating;
  // Without a stored record the hash stays empty, and Resume does not accept a held user with an
  // empty hash when the store is away.
  if (added) {
    fresh->salt = newcomer.player.salt;
    fresh->secretHash = newcomer.player.secretHash;
  }
  // Taken before the pointer moves into the map; the record itself stays where it is on the heap.
  User& user = *fresh;
  users_.emplace(user.id, std::move(fresh));
  // A secret is given only for an identity that lasts: the client keeps the one it has otherwise.
  Welcome(session, message, user, false, added ? newcomer.offered : std::string());
}

// Brings a decided match to the store in the order of deciding. It takes one of three ways: into
// the queue of kept matches if there are any, behind the match being rated if there is one, or
// straight to the store.
void RoomServer::RateDecided(Room& room, const DecidedMatch& match) {
  // A user is empty when the decision names an actor the room does not know; there is nobody to
  // rate then.
  if (runner_ == nullptr || match.winnerUser.empty() || match.loserUser.empty()) return;
  const std::int64_t now = ranked_.wallClock ? ranked_.wallClock() : 0;
  // Every judged match is archived; only those of listed rooms move the ratings.
  MatchToRate offer{match.matchId,
                    match.winnerUser,
                    match.loserUser,
                    match.decision.reason,
                    now,
                    match.listed,
                    match.decision.record.dump(-1, ' ', false, Json::error_handler_t::replace)};
  // Behind the matches still waiting, so that ratings move in the order the matches were decided.
  if (!unarchived_.empty()) return KeepUnarchived(std::move(offer), room.name);
  Decided decided{std::move(offer), room.key, room.name, match.decision.winner, match.decision.loser};
  // One match is rated at a time. If A is with the store while B and C are decided, both wait in
  // behind_, and Rated sends them on one after the other.
  if (rating_) return behind_.push_back(std::move(decided));
  RateNow(std::move(decided));
}

// Sends one match to the store. The caller makes sure that none is under way.
void RoomServer::RateNow(Decided decided) {
  // Set before asking, so the flag is right even if the runner answers within the call.
  rating_ = true;
  // Copied for the store's half, as `decided` itself moves into the half that handles the answer.
  MatchToRate match = decided.match;
  Ask<StoreAnswer<RatedMatch>>(
      [match = std::move(match), config = ranked_.rating](PlayerStore& store) { return store.Rate(match, config); },
      [this, decided = std::move(decided)](StoreAnswer<RatedMatch> rated) {
        rating_ = false;
        Rated(decided, rated);
      });
}

// Takes the store's answer for one match. `failed` means the store could not answer and the match
// is worth keeping; an answer without a value means it was refused, and the match is let go.
void RoomServer::Rated(const Decided& decided, const StoreAnswer<RatedMatch>& rated) {
  if (rated.failed) {
    // Those decided meanwhile wait with it, in order.
    KeepUnarchived(decided.match, decided.roomName);
    // behind_ is emptied into the kept queue, so there is one line of waiting matches again and
    // later ones join its end.
    for (; !behind_.empty(); behind_.pop_front())
      KeepUnarchived(std::move(behind_.front().match), behind_.front().roomName);
    return;
  }
  if (!rated) {
    Logf(LogLevel::Warning, "room " + decided.roomName + ": the match could not be archived: the store refused it");
  } else if (rated->rated) {
    NoteRatings(*rated);
    // Looked up again by key: the room may have closed while the store worked.
    const auto room = rooms_.find(decided.roomKey);
    const auto tell = [&](int actor, const std::string& user, const Glicko2Rating& before, const Glicko2Rating& after) {
      if (room == rooms_.end()) return;
      const auto it = room->second->players.find(actor);
      // The room may be another of the same name by now: only the player who played is told.
      if (it == room->second->players.end() || !it->second.active || it->second.user != user) return;
      SendTo(it->second.connection, MakeText(Json{{"t", "rated"},
                                                  {"match", rated->id},
                                                  {"before", before.rating},
                                                  {"after", after.rating},
                                                  {"deviation", after.deviation}}));
    };
    tell(decided.winner, decided.match.winner, rated->winnerBefore, rated->winnerAfter);
    tell(decided.loser, decided.match.loser, rated->loserBefore, rated->loserAfter);
  }
  // Reached after a refusal too, so one refused match does not hold up those behind it.
  if (behind_.empty()) return;
  Decided next = std::move(behind_.front());
  behind_.pop_front();
  RateNow(std::move(next));
}

void RoomServer::NoteRatings(const RatedMatch& rated) {
  // Matched by the new ratings from now on, a player who already left the room too.
  for (const auto& [id, after] : {std::pair{rated.winner, rated.winnerAfter}, std::pair{rated.loser, rated.loserAfter}})
    if (const auto user = users_.find(id); user != users_.end()) user->second->rating = after.rating;
}

// Queues a match until the store can be reached again; Tick offers the queue from its front, which
// keeps the order of deciding.
void RoomServer::KeepUnarchived(MatchToRate match, const std::string& room) {
  // Only the first match sets the retry time. Later ones do not push it back, or a steady flow of
  // matches would put the retry off again and again.
  if (unarchived_.empty()) {
    unarchivedWaitMs_ = ranked_.retryFirstMs;
    unarchivedRetryAt_ = clock_() + unarchivedWaitMs_;
  }
  // A full queue gives up its oldest match: with room for two and A and B waiting, C pushes A out
  // and leaves B and C. A configured limit of 0 still keeps one.
  if (unarchived_.size() >= std::max<std::size_t>(1, ranked_.maxUnarchived)) {
    Logf(LogLevel::Error, "match " + unarchived_.front().id + " is dropped unarchived: " +
                              std::to_string(unarchived_.size()) + " decided matches wait for the store already");
    unarchived_.pop_front();
  }
  unarchived_.push_back(std::move(match));
  Logf(LogLevel::Warning, "room " + room + ": the match could not be archived now; it waits for the store (" +
                              std::to_string(unarchived_.size()) + " waiting)");
}

// Matches offered in one call, so a long wait that ends does not hold up the store for long.
constexpr std::size_t kOfferedPerTick = 64;

// Offers the front of the kept queue to the store in one call. With 150 matches waiting and a
// store that answers, three offers of 64, 64 and 22 clear it.
void RoomServer::OfferUnarchived() {
  // Holds back a second offer from Tick while this one is out.
  rating_ = true;
  const std::size_t count = std::min(unarchived_.size(), kOfferedPerTick);
  // Copies: the matches stay in the queue until the answers are in, so a failure loses nothing.
  std::vector<MatchToRate> offered(unarchived_.begin(), unarchived_.begin() + static_cast<std::ptrdiff_t>(count));
  using Answers = std::vector<StoreAnswer<RatedMatch>>;
  Ask<Answers>(
      [offered, config = ranked_.rating](PlayerStore& store) {
        Answers answers;
        for (const MatchToRate& match : offered) {
          answers.push_back(store.Rate(match, config));
          // Stops at the first failure, as going on would rate later matches before this one. The
          // list of answers may therefore be shorter than the list offered.
          if (answers.back().failed) break;
        }
        return answers;
      },
      [this, offered](Answers answers) {
        rating_ = false;
        OfferedUnarchived(offered, answers);
      });
}

// Works through the answers, takes the settled matches out of the queue and sets the time of the
// next offer. answers[i] belongs to offered[i].
void RoomServer::OfferedUnarchived(const std::vector<MatchToRate>& offered,
                                   const std::vector<StoreAnswer<RatedMatch>>& answers) {
  const std::int64_t now = clock_();
  bool failed = false;
  std::size_t done = 0;
  for (; done < answers.size(); ++done) {
    const StoreAnswer<RatedMatch>& rated = answers[done];
    if (rated.failed) {
      failed = true;
      break;
    }
    const MatchToRate& match = offered[done];
    // A refused match leaves the queue like an archived one; offering it again would block those
    // behind it.
    if (!rated) {
      Logf(LogLevel::Warning,
           "match " + match.id + " is given up: the store refused it (rated already, or a player it does not know)");
    } else {
      ++archivedLate_;
      // Its players are not told: they may be in another match by now.
      if (rated->rated) NoteRatings(*rated);
    }
    // Still at the front unless a full queue dropped it meanwhile.
    if (!unarchived_.empty() && unarchived_.front().id == match.id) unarchived_.pop_front();
  }
  if (unarchived_.empty()) {
    Logf(LogLevel::Info, "the store answers again: the decided matches that waited for it are archived (" +
                             std::to_string(archivedLate_) + ")");
    archivedLate_ = 0;
    return;
  }
  // Back off while the store stays away; go on at once with the rest when it answers.
  if (!failed || done > 0)
    unarchivedWaitMs_ = ranked_.retryFirstMs;
  else
    unarchivedWaitMs_ = std::min(unarchivedWaitMs_ * 2, ranked_.retryLastMs);
  // With retryFirstMs 1000 and retryLastMs 8000, a store that stays away is asked after waits of
  // 1000, 2000, 4000, 8000 and 8000 ms. If even one match got through before the failure, the wait
  // starts at 1000 again; without a failure the next Tick goes on.
  unarchivedRetryAt_ = failed ? now + unarchivedWaitMs_ : now;
}

// Answers questions about ratings and matches from the store. A message that names no user asks
// about the sender itself.
void RoomServer::AnswerRanked(Session& session, const ClientMessage& message) {
  const std::string_view type = ClientTypeName(message.type);
  if (runner_ == nullptr)
    return SendError(session, errors::kNoRankedPlay, "this server keeps no ratings", type, message.id);
  // Read and written out on the store's side; null when there is no such player or match.
  Ask<Text>(
      [asked = message.type, self = session.user->id, user = message.user.empty() ? session.user->id : message.user,
       match = message.matchId](PlayerStore& store) -> Text {
        std::optional<Json> answer;
        if (asked == ClientType::Leaderboard)
          answer = LeaderboardAnswer(store, self);
        else if (asked == ClientType::Profile)
          answer = ProfileAnswer(store, user);
        else
          answer = MatchAnswer(store, match);
        return answer ? MakeText(*answer) : nullptr;
      },
      [this, id = session.id, asked = message.type, type, messageId = message.id](Text answer) {
        // The connection id is enough here, without a ticket, because the answer changes nothing
        // in the session.
        const auto it = sessions_.find(id);
        if (it == sessions_.end()) return;  // the asker is gone
        if (answer) return SendTo(id, answer);
        if (asked == ClientType::Profile)
          return SendError(*it->second, errors::kPlayerNotFound, "no such player", type, messageId);
        SendError(*it->second, errors::kMatchNotFound, "no such match", type, messageId);
      });
}

// Looks among the rooms of this process only; null says nothing about rooms held elsewhere.
RoomServer::Room* RoomServer::FindRoom(const std::string& version, const std::string& name) {
  const auto it = rooms_.find(RoomKey(version, name));
  return it == rooms_.end() ? nullptr : it->second.get();
}

// Makes the callback for a directory question that a session waits on. `then` is called even if
// the session is gone, with null, so that the caller can give back a name the directory claimed
// for it.
RoomDirectory::Answer RoomServer::Await(Session& session,
                                        std::function<void(Session* session, std::optional<RoomListing> room)> then) {
  const std::uint64_t ticket = ++lastTicket_;
  // Set before the question is asked, since a directory in memory answers within the call.
  session.waiting = ticket;
  return [this, alive = std::weak_ptr<char>(alive_), id = session.id, ticket,
          then = std::move(then)](std::optional<RoomListing> room) {
    if (alive.expired()) return;
    Session* waiting = nullptr;
    if (const auto it = sessions_.find(id); it != sessions_.end() && it->second->waiting == ticket) {
      waiting = it->second.get();
      // Cleared before `then` runs, because `then` may ask the directory again and set a new
      // ticket.
      waiting->waiting = 0;
    }
    then(waiting, std::move(room));
  };
}

// Tells the client to go to the server that holds the room. The answer is an error that carries
// the address, so it counts as refused as well as redirected.
void RoomServer::Redirect(Session& session, const ClientMessage& message, const RoomListing& room) {
  const std::string_view type = ClientTypeName(message.type);
  if (room.address.empty())
    return SendError(session, errors::kRoomNotFound, "the room's server cannot be named", type, message.id);
  ++stats_.redirected;
  // A random join names the room it was given, so the holder seats it there rather than sending it on.
  SendError(session, errors::kRoomElsewhere, "the room is held by another server", type, message.id, room.address,
            message.type == ClientType::JoinRandom ? std::string_view(room.name) : std::string_view());
}

// The rating a new room is listed with, or nothing if it should admit any random joiner. MakeRoom
// uses the same test to set Room::rated, so the listing and the room agree.
std::optional<double> RoomServer::ListedRating(const Session& session, bool listed) const {
  // Only rooms whose matches are rated match by rating; others take any random joiner, as before.
  if (runner_ == nullptr || !listed || judges_.count(session.version) == 0) return std::nullopt;
  return session.user->rating;
}

// Finds a room for a random join, or makes one if the client allows it. `attempt` counts the
// rounds: one that starts at 0 asks the directory for an open room at most four times.
void RoomServer::JoinRandom(Session& session, const ClientMessage& message, int attempt) {
  if (!message.room.empty()) {
    // Sent here by another server for this room: taken when it still has a seat, else matched among this
    // server's own rooms only, so a player is never sent from server to server.
    Room* room = FindRoom(session.version, message.room);
    if (room != nullptr && room->listed && room->active > 0 &&
        static_cast<int>(room->players.size()) < room->maxPlayers)
      return Join(session, message, *room, false);
    // The room may have been handed out before this server heard it had made it: the directory answers in order,
    // so once it answers a question asked now, that room is made here if it ever is.
    if (room == nullptr && attempt == 0)
      return directory_.Find(session.version, message.room,
                             Await(session, [this, message](Session* waiting, std::optional<RoomListing>) {
                               if (waiting != nullptr) JoinRandom(*waiting, message, 1);
                             }));
  }
  RandomJoin join{session.version, message.randomMaxPlayers, session.user->rating, std::nullopt, !message.room.empty()};
  // At the limit of rooms no new one is offered, so the directory can only answer with an existing
  // room.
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
                        // The directory answers with the offered room itself once it has claimed
                        // it; the same name and this process tell that apart from an open room
                        // found.
                        const bool claimed =
                            create && listing && listing->name == create->name && listing->process == config_.process;
                        if (waiting == nullptr) {
                          // The client left while the directory worked: without this the name
                          // would stay claimed with no room behind it.
                          if (claimed) directory_.Release(create->version, create->name);
                          return;
                        }
                        if (claimed) return MakeRoom(*waiting, message, create->name);
                        // Held by another process, so the client is sent there instead of being
                        // seated here.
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

// Joins a room by name. JoinOrCreate skips the search and goes to Create, whose claim answers both
// questions in one step: the name is now ours, or here is who holds it.
void RoomServer::JoinNamed(Session& session, const ClientMessage& message) {
  // A room of this process is joined without asking the directory.
  if (Room* room = FindRoom(session.version, message.room)) return Join(session, message, *room, false);
  if (message.type == ClientType::JoinOrCreate) return Create(session, message, true);
  directory_.Find(session.version, message.room,
                  Await(session, [this, message](Session* waiting, std::optional<RoomListing> listing) {
                    if (waiting == nullptr) return;
                    if (listing && listing->process != config_.process) return Redirect(*waiting, message, *listing);
                    // Searched again, since the room may have been made here while the question
                    // was out.
                    Room* room = FindRoom(waiting->version, message.room);
                    if (room == nullptr)
                      return SendError(*waiting, errors::kRoomNotFound, "no room of that name", "join", message.id);
                    Join(*waiting, message, *room, false);
                  }));
}

// Claims a name in the directory and makes the room once the claim is granted. With `orJoin`, a
// name that is taken leads into the room that holds it instead of to an error.
void RoomServer::Create(Session& session, const ClientMessage& message, bool orJoin) {
  const std::string_view type = ClientTypeName(message.type);
  // Checked before the claim, so a full server does not take a name it cannot use.
  if (rooms_.size() >= config_.maxRooms) {
    Logf(LogLevel::Warning, "room refused: the server holds its largest number of rooms");
    return SendError(session, errors::kTooManyRooms, "the server holds its largest number of rooms", type, message.id);
  }
  // Listed as closed at first; UpdateListing opens it after the creator has been seated. A message
  // without a room name gets a random one.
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
        // No holder means that the claim was granted.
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

// Builds the room under a name already claimed in the directory and seats its creator. Without the
// claim another process could hold a room of the same name.
void RoomServer::MakeRoom(Session& session, const ClientMessage& message, const std::string& name) {
  auto room = std::make_unique<Room>();
  room->version = session.version;
  room->name = name;
  room->key = RoomKey(room->version, room->name);
  room->maxPlayers = message.options.maxPlayers;
  room->playerTtlMs = message.options.playerTtlMs;
  room->listed = message.options.listed;
  // Only the fact is kept; the rating itself is read from the host's user each time the listing is
  // updated.
  room->rated = ListedRating(session, room->listed).has_value();
  room->props = message.options.props;
  // Each room gets a judge of its own from the factory of its version, since a judge follows one
  // match.
  if (const auto judge = judges_.find(room->version); judge != judges_.end()) room->judge = judge->second();
  Room& ref = *room;
  rooms_.emplace(room->key, std::move(room));
  stats_.rooms = rooms_.size();
  Join(session, message, ref, true);
}

// Seats a session in a room, in a new seat or in the one kept for its user. The joiner gets the
// whole state first, then the others hear of the joiner.
void RoomServer::Join(Session& session, const ClientMessage& message, Room& room, bool created) {
  Player* seat = nullptr;
  bool returned = false;
  // Searched before the test for a full room, so a player can come back to its seat when no other
  // is free.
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
    // The properties kept with the seat win over those of the new session, while the nick goes the
    // other way.
    session.props = seat->props;
  } else {
    // Kept seats count as taken: a room for 2 with one player present and one seat kept is full.
    if (static_cast<int>(room.players.size()) >= room.maxPlayers)
      return SendError(session, errors::kRoomFull, "the room is full", ClientTypeName(message.type), message.id);
    Player player;
    player.actor = room.nextActor++;
    player.user = session.user->id;
    player.nick = session.nick;
    player.props = session.props;
    // The pointer stays valid, as a std::map does not move its elements.
    seat = &room.players.emplace(player.actor, std::move(player)).first->second;
  }
  seat->active = true;
  seat->connection = session.id;
  ++room.active;
  session.room = &room;
  session.actor = seat->actor;
  // True in a new room and in one where just inactive seats were left.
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

// Takes the session out of its room and keeps it connected. `becomeInactive` asks to keep the
// seat, which works only if the room keeps seats at all.
void RoomServer::Leave(Session& session, bool becomeInactive, bool reply) {
  Room& room = *session.room;
  Player& player = room.players.at(session.actor);
  session.props = player.props;
  // The link is cut before Deactivate, which may erase the room.
  session.room = nullptr;
  session.actor = 0;
  if (reply) SendTo(session.id, MakeText(Json{{"t", "left"}}));
  Deactivate(room, player, becomeInactive && room.playerTtlMs > 0);
}

// Ends a player's presence, for a message to leave as for a lost connection. The order matters:
// first the seat, then the host, then the judge, then the listing, and closing last, since that
// may free the room.
void RoomServer::Deactivate(Room& room, Player& player, bool keepSeat) {
  // Copied now, because RemovePlayer destroys `player`.
  const int actor = player.actor;
  player.active = false;
  player.connection = 0;
  --room.active;
  if (keepSeat) {
    player.deadline = clock_() + room.playerTtlMs;
    deadlines_.emplace(player.deadline, room.key, actor);
    // Keeps the user record alive while it has no connection, so the player can prove its identity
    // and return.
    if (auto it = users_.find(player.user); it != users_.end()) it->second->inactiveSeats.insert(room.key);
    Broadcast(room, MakeText(Json{{"t", "player_left"}, {"actor", actor}, {"inactive", true}}), 0);
  } else {
    RemovePlayer(room, actor);
  }
  // Runs after the seat became inactive, so the one who left cannot be chosen again.
  if (room.master == actor) ElectMaster(room);
  if (room.judge) {
    // The judge sees the room as it is now, without the leaver and with the new host. It may
    // decide the match here, which AfterJudge then announces to those who stay.
    room.judge->OnLeave(JudgeView(room), actor);
    AfterJudge(room);
  }
  UpdateListing(room);
  CloseRoomIfEmpty(room);
}

// Gives up a seat for good, whether its player left, dropped out or let the time for a return run
// out.
void RoomServer::RemovePlayer(Room& room, int actor) {
  const auto it = room.players.find(actor);
  if (it == room.players.end()) return;
  // Copied before the seat, and the text in it, is erased.
  const std::string userId = it->second.user;
  // A player who just left without a kept seat has no entry, and for one from Tick it is already
  // gone; erasing does nothing in both cases.
  if (!it->second.active) deadlines_.erase({it->second.deadline, room.key, actor});
  // Lets AfterJudge still name the user if the judge decides the match because of this leave.
  if (room.judge) room.goneUsers[actor] = userId;
  room.players.erase(it);
  if (auto user = users_.find(userId); user != users_.end()) {
    user->second->inactiveSeats.erase(room.key);
    // May free the user of a session that is being dropped, which is why Disconnect keeps the id
    // and looks it up again.
    if (user->second->connection == 0 && user->second->inactiveSeats.empty()) users_.erase(user);
  }
  Broadcast(room, MakeText(Json{{"t", "player_left"}, {"actor", actor}, {"inactive", false}}), 0);
}

// The active player with the lowest number becomes host: with 1 inactive and 2 and 3 present, it
// is 2. With nobody present the master is 0, and nothing is sent.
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

// Tells the directory whether a random join may pick this room. It has to be called after each
// change of seats or host, or the directory goes on with the old state.
void RoomServer::UpdateListing(Room& room) {
  // The size includes kept seats, so a seat that waits for its player is not offered to others.
  const bool open = room.listed && room.active > 0 && static_cast<int>(room.players.size()) < room.maxPlayers;
  std::optional<double> rating;
  if (const auto host = room.players.find(room.master); open && room.rated && host != room.players.end())
    if (const auto user = users_.find(host->second.user); user != users_.end()) rating = user->second->rating;
  directory_.SetOpen(room.version, room.name, open, rating);
}

// Frees the room once its last seat is gone. `room` is invalid after that, so a caller must not
// touch it again.
void RoomServer::CloseRoomIfEmpty(Room& room) {
  if (!room.players.empty()) return;
  // Taken out so that Tick does not find this deadline under the key of a later room with the same
  // name.
  if (room.judgeDeadline >= 0) judgeDeadlines_.erase({room.judgeDeadline, room.key});
  directory_.Release(room.version, room.name);
  rooms_.erase(room.key);
  stats_.rooms = rooms_.size();
}

// Forgets a connection, whether the client closed it or the server did. Its seat is kept if the
// room keeps seats, and the user is erased when nothing refers to it any more.
void RoomServer::Disconnect(ConnectionId connection) {
  const auto it = sessions_.find(connection);
  if (it == sessions_.end()) return;
  // Out of the map before the rest is done, so a directory or store answer can no longer find it;
  // the record itself lives until the end of this call.
  std::unique_ptr<Session> session = std::move(it->second);
  sessions_.erase(it);
  stats_.connections = sessions_.size();
  // It was not welcomed yet, so there is no user or seat to give up.
  if (session->user == nullptr) return;
  // Looked up again afterwards: giving up the seat may already forget the user.
  const std::string userId = session->user->id;
  // After TakeOver the user belongs to the new connection, and that link must stay.
  if (session->user->connection == connection) session->user->connection = 0;
  if (session->room != nullptr) {
    Room& room = *session->room;
    Deactivate(room, room.players.at(session->actor), room.playerTtlMs > 0);
  }
  const auto user = users_.find(userId);
  if (user != users_.end() && user->second->connection == 0 && user->second->inactiveSeats.empty()) users_.erase(user);
}

// Works off what has come due: kept seats that ran out, then the judges' deadlines, then an offer
// of unarchived matches. The caller must run it when NextDeadline says so.
void RoomServer::Tick() {
  const std::int64_t now = clock_();
  // The entries are sorted by time first, so the loop may stop at the first one that is not due.
  while (!deadlines_.empty() && std::get<0>(*deadlines_.begin()) <= now) {
    // Copied out, because the entry is erased on the next line.
    const auto [deadline, key, actor] = *deadlines_.begin();
    deadlines_.erase(deadlines_.begin());
    const auto room = rooms_.find(key);
    if (room == rooms_.end()) continue;
    Room& r = *room->second;
    // No host is elected and no judge told: both were done when the player became inactive.
    RemovePlayer(r, actor);
    UpdateListing(r);
    CloseRoomIfEmpty(r);
  }
  while (!judgeDeadlines_.empty() && judgeDeadlines_.begin()->first <= now) {
    const std::string key = judgeDeadlines_.begin()->second;
    judgeDeadlines_.erase(judgeDeadlines_.begin());
    const auto room = rooms_.find(key);
    if (room == rooms_.end() || !room->second->judge) continue;
    // Its entry was just taken out, so nothing is filed until AfterJudge asks for the next
    // deadline.
    room->second->judgeDeadline = -1;
    room->second->judge->OnTick(JudgeView(*room->second));
    AfterJudge(*room->second);
  }
  // One offer at a time: the kept matches' answers come back before they are offered again.
  if (!unarchived_.empty() && !rating_ && unarchivedRetryAt_ <= now) OfferUnarchived();
}

// The earliest time at which Tick has work, on the clock of clock_; empty when it has none. With a
// seat due at 5000, a judge at 4200 and a retry at 6000, it is 4200.
std::optional<std::int64_t> RoomServer::NextDeadline() const {
  std::optional<std::int64_t> next;
  if (!deadlines_.empty()) next = std::get<0>(*deadlines_.begin());
  if (!judgeDeadlines_.empty() && (!next || judgeDeadlines_.begin()->first < *next))
    next = judgeDeadlines_.begin()->first;
  // Left out while the store is still busy with a match, as Tick would not offer then and the
  // caller would wake for nothing.
  if (!unarchived_.empty() && !rating_ && (!next || unarchivedRetryAt_ < *next)) next = unarchivedRetryAt_;
  return next;
}

// Applies to rooms made from now on; a room already made keeps the judge it has, or none.
void RoomServer::SetJudge(const std::string& version, RoomJudgeFactory factory) {
  judges_[version] = std::move(factory);
}

// A snapshot for one call to the judge. The seats are stored by actor number, which puts the
// active actors in the order the judge expects.
JudgeRoom RoomServer::JudgeView(const Room& room) const {
  JudgeRoom view;
  view.master = room.master;
  for (const auto& [actor, player] : room.players)
    if (player.active) view.active.push_back(actor);
  view.clock = ServiceClock();
  return view;
}

// Turns a verdict into the caller's next step. False means that the sender has been told and the
// message must be neither applied nor relayed.
bool RoomServer::Judged(Session& session, const ClientMessage& message, const JudgeVerdict& verdict) {
  if (verdict.accepted()) return true;
  AfterJudge(*session.room);  // a limit that ran out before the message is announced all the same
  SendError(session, verdict.code, verdict.message, ClientTypeName(message.type), message.id);
  return false;
}

// To be called after the judge has seen something, and only in a room that has one. It announces
// and passes on a decision, then files the judge's next deadline anew.
void RoomServer::AfterJudge(Room& room) {
  if (std::optional<JudgeDecision> decided = room.judge->TakeDecision()) {
    // The seats are searched first, then those who left, as a player whose leaving decides the
    // match may already be removed. An actor found in neither gives an empty user.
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
    // The sink hears of the decision whether or not there is a store to rate it.
    if (decisionSink_) decisionSink_(match);
  }
  // The entry is found by its time, so the old one must go before judgeDeadline is overwritten.
  if (room.judgeDeadline >= 0) judgeDeadlines_.erase({room.judgeDeadline, room.key});
  room.judgeDeadline = -1;
  if (const auto ms = room.judge->MsUntilDeadline(ServiceClock())) {
    // A limit already past counts as due now. At clock 10000, an answer of 2500 files 12500 and
    // one of -30 files 10000.
    room.judgeDeadline = clock_() + std::max<std::int64_t>(0, *ms);
    judgeDeadlines_.emplace(room.judgeDeadline, room.key);
  }
}

// Sets the nick of the session, the stored player and the seat, where there are any. The sender
// gets no echo.
void RoomServer::SetNick(Session& session, const ClientMessage& message) {
  // A message without a nick clears it here, while a hello without one leaves it alone.
  session.nick = message.nick.value_or("");
  if (runner_ != nullptr)
    Tell([id = session.user->id, nick = session.nick](PlayerStore& store) { store.Rename(id, nick); });
  if (session.room == nullptr) return;
  session.room->players.at(session.actor).nick = session.nick;
  Broadcast(*session.room, MakeText(Json{{"t", "nick"}, {"actor", session.actor}, {"nick", session.nick}}),
            session.actor);
}

// Merges a change into the player's properties. In a room the seat's table is the one changed,
// otherwise the session's.
void RoomServer::SetPlayerProps(Session& session, const ClientMessage& message) {
  Json& table = session.room != nullptr ? session.room->players.at(session.actor).props : session.props;
  auto merged = Merged(table, message.props, config_.limits.maxProperties);
  if (!merged)
    return SendError(session, errors::kTooManyProperties,
                     "a player may hold at most " + std::to_string(config_.limits.maxProperties) + " properties",
                     "set_player_props", message.id);
  table = std::move(*merged);
  if (session.room == nullptr) return;
  // Keeps both tables equal, so the next room starts with the same properties.
  session.props = table;
  // Only the change is sent, null values included, so the others can remove those keys from their
  // copy.
  Broadcast(*session.room, MakeText(Json{{"t", "player_props"}, {"actor", session.actor}, {"props", message.props}}),
            session.actor);
}

// The judge is asked first, then the limit is tested, and only then is the table replaced and the
// change relayed.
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
  // After the relay, so the players see the change that decided a match before they hear of the
  // decision.
  if (room.judge) AfterJudge(room);
}

// The way for events that were decoded in full, as those in judged rooms are. Both ways meet in
// Relay, so receivers get the same form of message.
void RoomServer::RaiseEvent(Session& session, const ClientMessage& message) {
  Room& room = *session.room;
  if (room.judge &&
      !Judged(session, message, room.judge->OnEvent(JudgeView(room), session.actor, message.code, message.content)))
    return;
  Relay(session, message.code, message.toAll, message.content.dump(-1, ' ', false, Json::error_handler_t::replace));
  if (room.judge) AfterJudge(room);
}

// Sends an event to the room. With `toAll` the sender gets it too, as no actor has the number 0.
void RoomServer::Relay(Session& session, int code, bool toAll, std::string_view content) {
  // The sender is stamped here: a client cannot speak for another actor.
  Broadcast(*session.room, EventText(code, session.actor, content), toAll ? 0 : session.actor);
}

// Relays a remote call to the other active players; the caller does not get it back.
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
