// The rooms of one server process: sessions, matchmaking, seats, properties, events, calls and time-to-live.
// No sockets and no threads: a transport hands in text messages and connection changes, with the time.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "protocol/protocol.h"
#include "roomserver/player_store.h"
#include "roomserver/room_directory.h"
#include "roomserver/room_judge.h"
#include "roomserver/store_runner.h"

namespace ps::rooms {

using ConnectionId = std::uint64_t;
using Text = std::shared_ptr<const std::string>;

// Where the rooms' messages go; the transport writes them to its connections.
class Outbox {
 public:
  virtual ~Outbox() = default;
  // Queues one text message for a connection; the same text may go to many.
  virtual void Send(ConnectionId connection, const Text& text) = 0;
  // Closes a connection; the rooms have already forgotten it.
  virtual void Close(ConnectionId connection, std::uint16_t code, std::string_view reason) = 0;
};

enum class LogLevel { Debug, Info, Warning, Error };

struct RoomServerConfig {
  Limits limits{};
  std::size_t maxRooms = 100000;
  double ratePerSecond = 60.0;  // messages refilled into each connection's bucket per second
  double rateBurst = 120.0;     // the bucket's size
  int abuseLimit = 240;         // refused messages within abuseWindowMs that close the connection
  std::int64_t abuseWindowMs = 10000;
  std::uint32_t clockStart = 0;   // the service clock at the server's start (near 2^31 tests the wrap)
  std::string process = "local";  // this process's name in the room directory
};

// Counters for logs and tools.
struct RoomServerStats {
  std::uint64_t received = 0;
  std::uint64_t sent = 0;        // messages queued, a broadcast counting once per receiver
  std::uint64_t refused = 0;     // error replies
  std::uint64_t redirected = 0;  // joins sent to the process that holds the room
  std::size_t connections = 0;
  std::size_t rooms = 0;
};

// A match a room's judge decided, with the players' identities (for ratings).
struct DecidedMatch {
  std::string version;
  std::string room;
  std::string winnerUser;
  std::string loserUser;
  JudgeDecision decision;
  std::string matchId;  // unique per decided match
  bool listed = true;   // false for a private room, whose matches are not rated
};

// Lasting identities and ratings: without them identities live in memory only and nothing is rated.
struct RankedPlay {
  PlayerStore* store = nullptr;  // called at once on the rooms' thread, unless `runner` is given
  const SecretHasher* hasher = nullptr;
  std::function<std::int64_t()> wallClock;  // milliseconds since 1970, stored with ratings
  RatingBookConfig rating{};
  // Decided matches the store could not write wait for it, at most this many (the oldest is dropped), and are
  // offered again first after retryFirstMs, the wait doubling up to retryLastMs while the store stays away.
  std::size_t maxUnarchived = 10000;
  std::int64_t retryFirstMs = 1000;
  std::int64_t retryLastMs = 30000;
  // Runs the store's calls, the answers coming back later on the rooms' thread; then `store` is not used.
  StoreRunner* runner = nullptr;
};

class RoomServer {
 public:
  using Clock = std::function<std::int64_t()>;  // milliseconds, never going backwards
  using RandomBytes = std::function<void(unsigned char* out, std::size_t count)>;
  using LogSink = std::function<void(LogLevel level, std::string_view line)>;
  using DecisionSink = std::function<void(const DecidedMatch& match)>;

  // `random` makes user identities, secrets and room names; it must be unpredictable outside tests.
  RoomServer(Outbox& outbox, RoomDirectory& directory, Clock clock, RandomBytes random, RoomServerConfig config = {},
             LogSink log = {});
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // Rooms of game version `version` made from now on are refereed by a judge from `factory`.
  void SetJudge(const std::string& version, RoomJudgeFactory factory);
  // Told of every match a judge decides.
  void SetDecisionSink(DecisionSink sink) { decisionSink_ = std::move(sink); }
  // Identities are issued and checked through `ranked.store` from now on, and listed refereed rooms' matches are
  // rated there; both players are told with `rated`. The store (or runner) and hasher must outlive the server.
  void SetRankedPlay(RankedPlay ranked);

  // A transport accepted `connection`; it must say hello before anything else.
  void Connect(ConnectionId connection);
  // One text message from `connection`; bad input gets an error reply and the connection stays.
  void Receive(ConnectionId connection, std::string_view text);
  // The connection is gone (closed, dropped or silent): its seat turns inactive for the room's time-to-live.
  void Disconnect(ConnectionId connection);
  // Ends the time-to-live of seats whose time is up and closes empty rooms.
  void Tick();
  // The earliest time at which Tick has work; empty when none.
  std::optional<std::int64_t> NextDeadline() const;

  // The service clock now.
  std::int32_t ServiceClock() const;
  const RoomServerStats& stats() const { return stats_; }
  const RoomServerConfig& config() const { return config_; }

 private:
  struct Session;
  struct Room;
  struct Player;
  struct User;

  void Handle(Session& session, const ClientMessage& message);
  void Hello(Session& session, const ClientMessage& message);
  // `session` is welcomed as `user`; `secret` is what the client keeps.
  void Welcome(Session& session, const ClientMessage& message, User& user, bool resumed, const std::string& secret);
  // Asks the store for the identity `message` claims, or for a new lasting one; the hello waits for the answer.
  void GreetLasting(Session& session, const ClientMessage& message);
  // The session whose hello waits for the store answer `ticket`; null when it is gone.
  Session* Greeted(ConnectionId connection, std::uint64_t ticket);
  // Welcomes `session` as the stored player it proved to be, or else as a newcomer.
  void Resume(Session& session, const ClientMessage& message, const StoreAnswer<StoredPlayer>& stored);
  // Offers the store a new player for `session` (none when `unreadable`); welcomed once it answers.
  void AddNewcomer(Session& session, const ClientMessage& message, bool unreadable);
  struct Newcomer;
  // Offers `newcomer` to the store under a fresh id, at most eight times while the store refuses it.
  void TryAdd(Session& session, const ClientMessage& message, std::shared_ptr<Newcomer> newcomer, int attempt);
  // Welcomes `session` as `newcomer`, lasting when the store took it.
  void WelcomeNewcomer(Session& session, const ClientMessage& message, Newcomer& newcomer, bool added);
  // `session` becomes `user`'s connection; an older one is closed.
  void TakeOver(User& user, Session& session);
  // Runs `call` on the store; `then` gets its answer on the rooms' thread, unless the server is gone by then.
  template <typename T>
  void Ask(std::function<T(PlayerStore& store)> call, std::function<void(T answer)> then);
  // Runs `call` on the store; nothing waits for it.
  void Tell(std::function<void(PlayerStore& store)> call);
  // A decided match for the store, with the room and actors to tell its new ratings to.
  struct Decided {
    MatchToRate match;
    std::string roomKey;
    std::string roomName;
    int winner = 0;
    int loser = 0;
  };
  // Archives a decided match (rated when its room is listed) and tells both players their new ratings.
  void RateDecided(Room& room, const DecidedMatch& match);
  // Offers `decided` to the store; the matches decided meanwhile wait behind it.
  void RateNow(Decided decided);
  // The store's answer for `decided`: its players are told, or it is kept for later when the store is away.
  void Rated(const Decided& decided, const StoreAnswer<RatedMatch>& rated);
  // Keeps `match` of room `room` to offer it to the store again later.
  void KeepUnarchived(MatchToRate match, const std::string& room);
  // Offers the kept matches to the store again, oldest first, until one fails.
  void OfferUnarchived();
  // The store's answers for `offered`, the kept matches at the front, until the first that failed.
  void OfferedUnarchived(const std::vector<MatchToRate>& offered, const std::vector<StoreAnswer<RatedMatch>>& answers);
  // Both players of `rated` are matched by their new ratings from now on.
  void NoteRatings(const RatedMatch& rated);
  // A directory answer for `session`'s pending request; `then` gets null when the session is gone meanwhile.
  RoomDirectory::Answer Await(Session& session,
                              std::function<void(Session* session, std::optional<RoomListing> room)> then);
  // Answers the leaderboard, profile and archive questions from the store.
  void AnswerRanked(Session& session, const ClientMessage& message);
  // The rating a room made by `session` is matched by; none for a room whose matches are not rated.
  std::optional<double> ListedRating(const Session& session, bool listed) const;
  // Takes an open room that admits the player's rating; with `create` in the message, makes one when none does.
  void JoinRandom(Session& session, const ClientMessage& message, int attempt);
  void JoinNamed(Session& session, const ClientMessage& message);
  // Claims `message.room` (empty: a fresh name) and makes the room; `orJoin` joins a room that holds the name.
  void Create(Session& session, const ClientMessage& message, bool orJoin);
  void MakeRoom(Session& session, const ClientMessage& message, const std::string& name);
  // Tells `session` to repeat `message` at the process holding `room`.
  void Redirect(Session& session, const ClientMessage& message, const RoomListing& room);
  void Join(Session& session, const ClientMessage& message, Room& room, bool created);
  void Leave(Session& session, bool becomeInactive, bool reply);
  void SetPlayerProps(Session& session, const ClientMessage& message);
  void SetRoomProps(Session& session, const ClientMessage& message);
  void RaiseEvent(Session& session, const ClientMessage& message);
  // Sends an event's content (compact JSON) to the room of `session`, stamped with its sender.
  void Relay(Session& session, int code, bool toAll, std::string_view content);
  void RemoteCall(Session& session, const ClientMessage& message);
  void SetNick(Session& session, const ClientMessage& message);

  // Takes `player` out of play: inactive until its deadline, or gone at once when the room keeps no seats.
  void Deactivate(Room& room, Player& player, bool keepSeat);
  void RemovePlayer(Room& room, int actor);
  void ElectMaster(Room& room);
  void UpdateListing(Room& room);
  void CloseRoomIfEmpty(Room& room);
  Room* FindRoom(const std::string& version, const std::string& name);
  JudgeRoom JudgeView(const Room& room) const;
  // A judge's verdict on a message of `session`: false, with an error to the sender, when refused.
  bool Judged(Session& session, const ClientMessage& message, const JudgeVerdict& verdict);
  // After the judge saw something: announces its decision and files its next deadline.
  void AfterJudge(Room& room);

  void SendTo(ConnectionId connection, const Text& text);
  void SendError(Session& session, const char* code, std::string_view message, std::string_view type, std::int64_t id,
                 std::string_view url = {}, std::string_view room = {});
  // Sends `text` to every active player of `room` but `except` (actor number; 0: nobody is left out).
  void Broadcast(Room& room, const Text& text, int except);
  Json PlayerJson(const Player& player) const;
  std::string RandomHex(std::size_t bytes);
  void Logf(LogLevel level, std::string line) const;
  bool TakeToken(Session& session, std::int64_t now);

  Outbox& outbox_;
  RoomDirectory& directory_;
  Clock clock_;
  RandomBytes random_;
  RoomServerConfig config_;
  LogSink log_;
  std::int64_t startMs_ = 0;
  RoomServerStats stats_;

  std::unordered_map<ConnectionId, std::unique_ptr<Session>> sessions_;
  std::unordered_map<std::string, std::unique_ptr<User>> users_;
  std::unordered_map<std::string, std::unique_ptr<Room>> rooms_;  // by version, '\0', name
  // Inactive seats by the time their time-to-live ends: (deadline, room key, actor).
  std::set<std::tuple<std::int64_t, std::string, int>> deadlines_;
  std::unordered_map<std::string, RoomJudgeFactory> judges_;  // by game version
  // Judged rooms by the time their judge's limit runs out: (deadline, room key).
  std::set<std::pair<std::int64_t, std::string>> judgeDeadlines_;
  DecisionSink decisionSink_;
  RankedPlay ranked_;
  // Decided matches the store could not write, oldest first, and when they are offered again.
  std::deque<MatchToRate> unarchived_;
  std::int64_t unarchivedRetryAt_ = 0;
  std::int64_t unarchivedWaitMs_ = 0;
  std::size_t archivedLate_ = 0;  // kept matches the store took since they began to wait
  // Decided matches waiting behind the one the store is rating, to be rated in the order they were decided.
  std::deque<Decided> behind_;
  bool rating_ = false;                              // a call rating matches is under way
  std::unique_ptr<InlineStoreRunner> inlineRunner_;  // runs the calls on `ranked_.store` when no runner is given
  StoreRunner* runner_ = nullptr;                    // null: no ranked play
  std::uint64_t lastTicket_ = 0;
  // Directory and store answers that arrive after the server is gone find this expired.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace ps::rooms
