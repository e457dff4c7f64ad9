// The rooms of one server process: sessions, matchmaking, seats, properties, events, calls and time-to-live.
// No sockets and no threads: a transport hands in text messages and connection changes, with the time.
#pragma once

#include <cstdint>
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
  PlayerStore* store = nullptr;
  const SecretHasher* hasher = nullptr;
  std::function<std::int64_t()> wallClock;  // milliseconds since 1970, stored with ratings
  RatingBookConfig rating{};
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
  // rated there; both players are told with `rated`. The store and hasher must outlive the server.
  void SetRankedPlay(RankedPlay ranked) { ranked_ = std::move(ranked); }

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
  // The user proven by `message`'s identity and secret, or a new lasting one; `secret` is what the client keeps.
  User* LastingUser(Session& session, const ClientMessage& message, bool& resumed, std::string& secret);
  // `session` becomes `user`'s connection; an older one is closed.
  void TakeOver(User& user, Session& session);
  // Archives a decided match (rated when its room is listed) and tells both players their new ratings.
  void RateDecided(Room& room, const DecidedMatch& match);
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
  std::uint64_t lastTicket_ = 0;
  // Directory answers that arrive after the server is gone find this expired.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace ps::rooms
