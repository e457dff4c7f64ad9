// The room protocol's limits, error codes and JSON text codec, shared by the server and every client.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

namespace ps::rooms {

using Json = nlohmann::json;

// Bumped only for a change an older peer would misread; new optional fields and message types are not.
inline constexpr int kProtocolVersion = 1;

// What one peer may send; the server enforces these and announces them in its welcome.
struct Limits {
  std::size_t maxMessageBytes = 4096;  // one text message
  int maxNickChars = 32;               // code points, after control characters are removed
  int maxRoomNameChars = 64;           // printable code points
  int maxVersionChars = 32;            // the game version text
  int maxProperties = 32;              // entries of one property table, after merging
  std::size_t maxKeyBytes = 32;
  std::size_t maxValueBytes = 512;  // a value in compact JSON
  int maxPlayers = 8;               // the largest "max_players" a room may ask for
  int maxPlayerTtlMs = 60000;
  int maxMethodChars = 64;
};

// Error codes of the "error" reply; docs/protocol.md says when each is sent.
namespace errors {
inline constexpr const char* kBadJson = "bad_json";
inline constexpr const char* kBadMessage = "bad_message";
inline constexpr const char* kUnknownType = "unknown_type";
inline constexpr const char* kTooLarge = "too_large";
inline constexpr const char* kRateLimited = "rate_limited";
inline constexpr const char* kHelloFirst = "hello_first";
inline constexpr const char* kAlreadyWelcomed = "already_welcomed";
inline constexpr const char* kUnsupportedProtocol = "unsupported_protocol";
inline constexpr const char* kBadVersion = "bad_version";
inline constexpr const char* kBadNick = "bad_nick";
inline constexpr const char* kBadRoomName = "bad_room_name";
inline constexpr const char* kBadRoomOptions = "bad_room_options";
inline constexpr const char* kBadProperty = "bad_property";
inline constexpr const char* kTooManyProperties = "too_many_properties";
inline constexpr const char* kBadEvent = "bad_event";
inline constexpr const char* kBadCall = "bad_call";
inline constexpr const char* kAlreadyInRoom = "already_in_room";
inline constexpr const char* kNotInRoom = "not_in_room";
inline constexpr const char* kNoRandomRoom = "no_random_room";
inline constexpr const char* kRoomNotFound = "room_not_found";
inline constexpr const char* kRoomFull = "room_full";
inline constexpr const char* kRoomExists = "room_exists";
inline constexpr const char* kTooManyRooms = "too_many_rooms";
inline constexpr const char* kServerFull = "server_full";
// The room is held by another server process: the reply's "url" names it; connect there and ask again.
inline constexpr const char* kRoomElsewhere = "room_elsewhere";
// Refusals of a room's judge (rooms of a game version the server referees).
inline constexpr const char* kNoMatch = "no_match";
inline constexpr const char* kNotHost = "not_host";
inline constexpr const char* kMatchLive = "match_live";
inline constexpr const char* kNotYourTurn = "not_your_turn";
inline constexpr const char* kIllegalStep = "illegal_step";
// Refusals of the leaderboard, profile and archive questions.
inline constexpr const char* kNoRankedPlay = "no_ranked_play";
inline constexpr const char* kPlayerNotFound = "player_not_found";
inline constexpr const char* kMatchNotFound = "match_not_found";
}  // namespace errors

// WebSocket close codes the server uses.
namespace close_codes {
inline constexpr std::uint16_t kNormal = 1000;
inline constexpr std::uint16_t kGoingAway = 1001;  // the server shuts down
inline constexpr std::uint16_t kPolicy = 1008;     // sustained abuse of the limits
inline constexpr std::uint16_t kTooBig = 1009;     // a frame far beyond the message limit
inline constexpr std::uint16_t kTryLater = 1013;   // the server holds its largest number of connections
inline constexpr std::uint16_t kReplaced = 4001;   // the same user resumed its session on another connection
}  // namespace close_codes

enum class ClientType {
  Hello,
  SetNick,
  JoinRandom,
  Create,
  Join,
  JoinOrCreate,
  Leave,
  SetPlayerProps,
  SetRoomProps,
  Event,
  Rpc,
  Time,
  Leaderboard,
  Profile,
  MatchRecord,
};

// The wire name of a client message type, e.g. "join_random".
std::string_view ClientTypeName(ClientType type);

// Options of a room made by "create" or "join_or_create".
struct RoomOptions {
  int maxPlayers = 8;
  int playerTtlMs = 0;
  bool listed = true;
  Json props = Json::object();  // the room's first properties
};

// One decoded client message; only the fields of its type are meaningful.
struct ClientMessage {
  ClientType type = ClientType::Hello;
  std::int64_t id = 0;  // echoed in an error reply; 0: none
  // hello
  int protocol = kProtocolVersion;
  std::string game;
  std::string user;
  std::string secret;
  // hello, set_nick
  std::optional<std::string> nick;
  // join_random: only rooms of exactly this many seats; 0: any
  int randomMaxPlayers = 0;
  // join_random: when no room is open to the player, the server makes one with `options` instead
  bool randomCreate = false;
  // create, join, join_or_create; join_random: the room another server sent it here for
  std::string room;
  RoomOptions options;  // also join_random with `randomCreate`
  // leave
  bool inactive = false;
  // set_player_props, set_room_props: a null value removes the key
  Json props = Json::object();
  // event
  int code = 0;
  Json content;
  bool toAll = false;
  // rpc
  std::int64_t view = 0;
  std::string method;
  Json args = Json::array();
  // time
  std::int64_t clientTime = 0;
  // profile: whose (the `user` field; empty: the sender's); match: the archived match's id
  std::string matchId;
};

// Why a message was refused before it reached the rooms.
struct DecodeError {
  const char* code = errors::kBadMessage;
  std::string message;
  std::string type;  // the message's "t" when it could be read
  std::int64_t id = 0;
};

using DecodeResult = std::variant<ClientMessage, DecodeError>;

// Reads one client text message and checks every field against `limits`.
DecodeResult DecodeClientMessage(std::string_view text, const Limits& limits = {});
// An "event" read for relaying only: the fields of its ClientMessage that a relay needs.
struct RelayedEvent {
  int code = 0;
  std::int64_t id = 0;
  bool toAll = false;
  std::string contentText;  // the content as dump() writes it; "null" when absent
};

// An "event" whose content is only relayed: checked like DecodeClientMessage does, its content written once as
// dump() would (keys sorted, the last of twins kept) without building a tree. Empty for any other or unusual text
// (a repeated top-level field, "code" or "id" spelled as a float, errors): DecodeClientMessage answers those.
std::optional<RelayedEvent> DecodeRelayedEvent(std::string_view text, const Limits& limits = {});
// The text of `message` as a client sends it (fields of its type only).
std::string EncodeClientMessage(const ClientMessage& message);

// `nick` with control characters removed; empty when it is not valid UTF-8 or longer than `maxChars` after that.
std::optional<std::string> CleanNickname(std::string_view nick, int maxChars);
// Whether `name` is 1 to `maxChars` code points of valid UTF-8 with no control character.
bool IsValidRoomName(std::string_view name, int maxChars);

// A JSON number that is a whole number within int64; empty for anything else.
std::optional<std::int64_t> WholeNumber(const Json& value);
// `object[key]` as a whole number, text or bool when present with that type.
std::optional<std::int64_t> IntField(const Json& object, const char* key);
std::optional<std::string> TextField(const Json& object, const char* key);
std::optional<bool> BoolField(const Json& object, const char* key);

// The service clock: a 32-bit signed millisecond count that wraps around.
inline std::int32_t WrapClock(std::int64_t milliseconds) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(milliseconds)));
}

}  // namespace ps::rooms
