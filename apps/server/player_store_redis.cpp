#include "apps/server/player_store_redis.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "base/parse_int.h"

namespace ps::server {
namespace {

using rooms::LogLevel;
using Clock = std::chrono::steady_clock;

// The keys, beside the room directory's (see redis_directory.cpp):
// ps:player:ID       a player: secret_hash, salt, nick, rating, deviation, volatility, rated_ms, and rev, counting
//                    the matches that changed its rating (a write that read an older rev is refused)
// ps:leaderboard     players with a rated match, scored by their rating negated: the best first, and equal
//                    ratings in the order of their ids
// ps:match:ID        an archived match (kMatchFields and record)
// ps:matches-of:ID   a player's match ids, the newest first
constexpr const char* kPlayerPrefix = "ps:player:";
constexpr const char* kMatchPrefix = "ps:match:";
constexpr const char* kBoard = "ps:leaderboard";
constexpr const char* kMatchesOfPrefix = "ps:matches-of:";

// The match fields every answer reads, in this order; the record is read only for one match.
const std::vector<std::string> kMatchFields = {"winner",       "loser",        "reason",     "at",
                                               "rated",        "winner_nick",  "loser_nick", "winner_before",
                                               "winner_after", "loser_before", "loser_after"};

// A match offered again after its rating's read saw a player change: a few more tries, then it fails.
constexpr int kRateAttempts = 8;

// KEYS[1] the player, KEYS[2] the leaderboard; ARGV secret_hash, salt, nick, rating, deviation, volatility,
// rated_ms, board score, id. 1 when added; 0 when the id is taken; 2 when it is taken by this very player (salt
// and hash), which an Add whose answer was lost finds when it is sent again.
constexpr const char* kAdd = R"lua(
local hash = redis.call('HGET', KEYS[1], 'secret_hash')
if hash then
  if hash == ARGV[1] and redis.call('HGET', KEYS[1], 'salt') == ARGV[2] then return 2 end
  return 0
end
if tonumber(ARGV[7]) > 0 then redis.call('ZADD', KEYS[2], ARGV[8], ARGV[9]) end
redis.call('HSET', KEYS[1], 'secret_hash', ARGV[1], 'salt', ARGV[2], 'nick', ARGV[3], 'rating', ARGV[4],
           'deviation', ARGV[5], 'volatility', ARGV[6], 'rated_ms', ARGV[7], 'rev', '0')
return 1
)lua";

// KEYS[1] the player; ARGV nick. 0 for an unknown player.
constexpr const char* kRename = R"lua(
if redis.call('EXISTS', KEYS[1]) == 0 then return 0 end
redis.call('HSET', KEYS[1], 'nick', ARGV[1])
return 1
)lua";

// KEYS winner, loser, match: both players' fields and whether the match is stored, read at one moment.
constexpr const char* kReadMatch = R"lua(
return {redis.call('HGETALL', KEYS[1]), redis.call('HGETALL', KEYS[2]), redis.call('EXISTS', KEYS[3])}
)lua";

// KEYS winner, loser, match, leaderboard, winner's matches, loser's matches.
// ARGV[1], [2] the revs the ratings were computed from; [3] '1' when rated; [4] rated_ms; [5] to [9] the winner's
// id, rating, deviation, volatility and board score, [10] to [14] the loser's; [15] the match id, then the match's
// fields and values. 1 when written; 0 when the match is stored already; -1 when a player changed since the read
// (nothing is written then).
constexpr const char* kApply = R"lua(
if redis.call('EXISTS', KEYS[3]) == 1 then return 0 end
if redis.call('HGET', KEYS[1], 'rev') ~= ARGV[1] or redis.call('HGET', KEYS[2], 'rev') ~= ARGV[2] then return -1 end
if ARGV[3] == '1' then
  redis.call('ZADD', KEYS[4], ARGV[9], ARGV[5])
  redis.call('ZADD', KEYS[4], ARGV[14], ARGV[10])
  for side = 0, 1 do
    local key, at = KEYS[1 + side], 5 + 5 * side
    redis.call('HSET', key, 'rating', ARGV[at + 1], 'deviation', ARGV[at + 2], 'volatility', ARGV[at + 3],
               'rated_ms', ARGV[4])
    redis.call('HINCRBY', key, 'rev', 1)
  end
end
redis.call('HSET', KEYS[3], unpack(ARGV, 16))
redis.call('LPUSH', KEYS[5], ARGV[15])
redis.call('LPUSH', KEYS[6], ARGV[15])
return 1
)lua";

// KEYS[1] the leaderboard; ARGV how many, the player key prefix. {id, {nick, rating, deviation, volatility}}
// for each of the best.
constexpr const char* kTop = R"lua(
local out = {}
for _, id in ipairs(redis.call('ZRANGE', KEYS[1], 0, tonumber(ARGV[1]) - 1)) do
  out[#out + 1] = {id, redis.call('HMGET', ARGV[2] .. id, 'nick', 'rating', 'deviation', 'volatility')}
end
return out
)lua";

// KEYS[1] the leaderboard; ARGV the player. 1 plus the number of players rated higher; nil when not rated. The
// score is compared as Redis wrote it, so no digit is lost.
constexpr const char* kRankOf = R"lua(
local score = redis.call('ZSCORE', KEYS[1], ARGV[1])
if not score then return false end
return 1 + redis.call('ZCOUNT', KEYS[1], '-inf', '(' .. score)
)lua";

// KEYS[1] the player's matches; ARGV how many, the match key prefix, then the fields to read. {id, {values}} for
// each, the newest first.
constexpr const char* kMatchesOf = R"lua(
local out = {}
for _, id in ipairs(redis.call('LRANGE', KEYS[1], 0, tonumber(ARGV[1]) - 1)) do
  out[#out + 1] = {id, redis.call('HMGET', ARGV[2] .. id, unpack(ARGV, 3))}
end
return out
)lua";

std::string PlayerKey(const std::string& id) { return kPlayerPrefix + id; }
std::string MatchKey(const std::string& id) { return kMatchPrefix + id; }
std::string MatchesOfKey(const std::string& id) { return kMatchesOfPrefix + id; }

// Every digit of `value`, so it reads back the same.
std::string Exact(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::optional<double> DecimalOf(const std::string& text) { return ParseDecimal(text, -1e300, 1e300); }

bool Finite(const rooms::Glicko2Rating& r) {
  return std::isfinite(r.rating) && std::isfinite(r.deviation) && std::isfinite(r.volatility);
}

// The field -> value pairs of an HGETALL reply.
std::map<std::string, std::string> FieldsOf(const redisReply* reply) {
  std::map<std::string, std::string> fields;
  if (reply == nullptr || reply->type != REDIS_REPLY_ARRAY) return fields;
  for (std::size_t i = 0; i + 1 < reply->elements; i += 2)
    fields[ReplyText(reply->element[i])] = ReplyText(reply->element[i + 1]);
  return fields;
}

// A player as stored, with the rev its rating was read at.
struct ReadPlayer {
  rooms::StoredPlayer player;
  std::string rev;
};

std::optional<ReadPlayer> PlayerOf(const std::string& id, const std::map<std::string, std::string>& fields) {
  const auto field = [&](const char* name) -> const std::string* {
    const auto it = fields.find(name);
    return it == fields.end() ? nullptr : &it->second;
  };
  const std::string* hash = field("secret_hash");
  const std::string* salt = field("salt");
  const std::string* nick = field("nick");
  const std::string* rev = field("rev");
  const auto rating = DecimalOf(field("rating") != nullptr ? *field("rating") : "");
  const auto deviation = DecimalOf(field("deviation") != nullptr ? *field("deviation") : "");
  const auto volatility = DecimalOf(field("volatility") != nullptr ? *field("volatility") : "");
  const auto ratedMs = ParseInteger<std::int64_t>(field("rated_ms") != nullptr ? *field("rated_ms") : "");
  if (hash == nullptr || salt == nullptr || nick == nullptr || rev == nullptr || !rating || !deviation || !volatility ||
      !ratedMs)
    return std::nullopt;
  ReadPlayer read;
  read.player.id = id;
  read.player.secretHash = *hash;
  read.player.salt = *salt;
  read.player.nick = *nick;
  read.player.rating = {*rating, *deviation, *volatility};
  read.player.ratedMs = *ratedMs;
  read.rev = *rev;
  return read;
}

// A match from the values of kMatchFields (and the record after them when asked for); none when one is missing.
std::optional<rooms::RatedMatch> MatchOf(const std::string& id, const redisReply* values, bool withRecord) {
  const std::size_t count = kMatchFields.size() + (withRecord ? 1 : 0);
  if (values == nullptr || values->type != REDIS_REPLY_ARRAY || values->elements != count) return std::nullopt;
  for (std::size_t i = 0; i < count; ++i)
    if (values->element[i]->type != REDIS_REPLY_STRING) return std::nullopt;
  const auto text = [&](std::size_t i) { return ReplyText(values->element[i]); };
  const auto at = ParseInteger<std::int64_t>(text(3));
  const auto winnerBefore = DecimalOf(text(7));
  const auto winnerAfter = DecimalOf(text(8));
  const auto loserBefore = DecimalOf(text(9));
  const auto loserAfter = DecimalOf(text(10));
  if (!at || !winnerBefore || !winnerAfter || !loserBefore || !loserAfter) return std::nullopt;
  rooms::RatedMatch m;
  m.id = id;
  m.winner = text(0);
  m.loser = text(1);
  m.reason = text(2);
  m.atMs = *at;
  m.rated = text(4) == "1";
  m.winnerNick = text(5);
  m.loserNick = text(6);
  m.winnerBefore.rating = *winnerBefore;
  m.winnerAfter.rating = *winnerAfter;
  m.loserBefore.rating = *loserBefore;
  m.loserAfter.rating = *loserAfter;
  if (withRecord) m.record = text(11);
  return m;
}

bool IsArray(const Reply& reply, std::size_t elements) {
  return reply && reply->type == REDIS_REPLY_ARRAY && (elements == 0 || reply->elements == elements);
}

}  // namespace

RedisPlayerStore::RedisPlayerStore(RedisPlayerStoreOptions options) : options_(std::move(options)) { Connected(); }

RedisPlayerStore::~RedisPlayerStore() = default;

void RedisPlayerStore::Log(LogLevel level, const std::string& line) const {
  if (options_.log) options_.log(level, line);
}

RedisConnection* RedisPlayerStore::Connected() {
  if (redis_ && !redis_->broken()) return redis_.get();
  redis_.reset();
  const Clock::time_point now = Clock::now();
  if (now < nextTry_) return nullptr;
  std::string error;
  redis_ = RedisConnection::Open(options_.redis, options_.timeouts, error);
  if (!redis_) {
    nextTry_ = now + std::chrono::milliseconds(options_.retryMs);
    lastError_ = "Redis at " + RedisUrlOf(options_.redis) + " cannot be reached: " + error;
    if (!away_)
      Log(LogLevel::Warning, "players: cannot reach Redis at " + RedisUrlOf(options_.redis) + " (" + error +
                                 "); lasting identities and ratings wait for it");
    away_ = true;
    return nullptr;
  }
  if (away_) Log(LogLevel::Info, "players: Redis at " + RedisUrlOf(options_.redis) + " answers again");
  away_ = false;
  if (!checkedPersistence_) {
    checkedPersistence_ = true;
    const Reply info = redis_->Command({"INFO", "persistence"});
    const std::string text = ReplyText(info.get());
    if (text.find("aof_enabled:0") != std::string::npos)
      Log(LogLevel::Warning, "players: Redis at " + RedisUrlOf(options_.redis) +
                                 " keeps no append-only file (appendonly no): a restart of Redis may lose the last "
                                 "ratings");
    Log(LogLevel::Info, "players: kept in Redis at " + RedisUrlOf(options_.redis));
  }
  return redis_ ? redis_.get() : nullptr;
}

Reply RedisPlayerStore::Run(const std::vector<std::string>& command) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    RedisConnection* redis = Connected();
    if (redis == nullptr) return nullptr;
    Reply reply = redis->Command(command);
    if (reply && reply->type == REDIS_REPLY_ERROR) {
      lastError_ = "Redis refused a request: " + ReplyText(reply.get());
      Log(LogLevel::Error, "players: " + lastError_);
      return nullptr;
    }
    if (reply) return reply;
    // The answer may have been lost after the write was done: every write here is safe to send again.
    ++breaks_;
    lastError_ = "the connection to Redis broke: " + redis->brokenWhy();
    redis_.reset();
  }
  return nullptr;
}

rooms::StoreAnswer<rooms::StoredPlayer> RedisPlayerStore::Find(const std::string& id) {
  using Answer = rooms::StoreAnswer<rooms::StoredPlayer>;
  const Reply reply = Run({"HGETALL", PlayerKey(id)});
  if (!IsArray(reply, 0)) return Answer::Failed();
  if (reply->elements == 0) return std::nullopt;
  const auto read = PlayerOf(id, FieldsOf(reply.get()));
  if (!read) {
    // Not taken for unknown: the player would be given another identity in place of its own.
    lastError_ = "player " + id + " is stored incomplete";
    return Answer::Failed();
  }
  return read->player;
}

bool RedisPlayerStore::Add(const rooms::StoredPlayer& player) {
  if (!Finite(player.rating)) return false;
  const std::uint64_t breaksBefore = breaks_;
  const Reply reply = Run(EvalCommand(
      kAdd, {PlayerKey(player.id), kBoard},
      {player.secretHash, player.salt, player.nick, Exact(player.rating.rating), Exact(player.rating.deviation),
       Exact(player.rating.volatility), std::to_string(player.ratedMs), Exact(-player.rating.rating), player.id}));
  if (!reply || reply->type != REDIS_REPLY_INTEGER) return false;
  // Found as written only after a broken connection: written by this call, its answer lost.
  return reply->integer == 1 || (reply->integer == 2 && breaks_ != breaksBefore);
}

rooms::StoreAnswer<rooms::RatedMatch> RedisPlayerStore::Rate(const rooms::MatchToRate& match,
                                                             const rooms::RatingBookConfig& config) {
  using Answer = rooms::StoreAnswer<rooms::RatedMatch>;
  if (match.winner == match.loser) return std::nullopt;
  const std::uint64_t breaksBefore = breaks_;
  std::optional<rooms::RatedMatch> offered;  // the last ratings sent to be written
  for (int attempt = 0; attempt < kRateAttempts; ++attempt) {
    const Reply read =
        Run(EvalCommand(kReadMatch, {PlayerKey(match.winner), PlayerKey(match.loser), MatchKey(match.id)}, {}));
    if (!IsArray(read, 3)) return Answer::Failed();
    if (read->element[2]->integer == 1) return AlreadyStored(match, offered, breaksBefore);
    const auto winner = PlayerOf(match.winner, FieldsOf(read->element[0]));
    const auto loser = PlayerOf(match.loser, FieldsOf(read->element[1]));
    if (!winner || !loser) {
      // Unknown or stored incomplete: offered again, it would fail the same way.
      lastError_ = "a player of match " + match.id + " is unknown";
      return std::nullopt;
    }
    offered = rooms::RateStoredMatch(match, winner->player, loser->player, config);
    if (!Finite(offered->winnerAfter) || !Finite(offered->loserAfter)) {
      lastError_ = "match " + match.id + " rated to a number out of range";
      return std::nullopt;
    }
    const rooms::RatedMatch& m = *offered;
    const std::vector<std::string> keys{PlayerKey(match.winner),    PlayerKey(match.loser),
                                        MatchKey(match.id),         kBoard,
                                        MatchesOfKey(match.winner), MatchesOfKey(match.loser)};
    const std::vector<std::string> args{
        winner->rev, loser->rev, match.rated ? "1" : "0", std::to_string(match.nowMs), match.winner,
        Exact(m.winnerAfter.rating), Exact(m.winnerAfter.deviation), Exact(m.winnerAfter.volatility),
        Exact(-m.winnerAfter.rating), match.loser, Exact(m.loserAfter.rating), Exact(m.loserAfter.deviation),
        Exact(m.loserAfter.volatility), Exact(-m.loserAfter.rating), match.id,
        // The match's fields, in the order of kMatchFields, then its record.
        "winner", match.winner, "loser", match.loser, "reason", match.reason, "at", std::to_string(match.nowMs),
        "rated", match.rated ? "1" : "0", "winner_nick", m.winnerNick, "loser_nick", m.loserNick, "winner_before",
        Exact(m.winnerBefore.rating), "winner_after", Exact(m.winnerAfter.rating), "loser_before",
        Exact(m.loserBefore.rating), "loser_after", Exact(m.loserAfter.rating), "record",
        match.record.empty() ? std::string("{}") : match.record};
    const Reply applied = Run(EvalCommand(kApply, keys, args));
    if (!applied || applied->type != REDIS_REPLY_INTEGER) return Answer::Failed();
    if (applied->integer == 1) return offered;
    if (applied->integer == 0) return AlreadyStored(match, offered, breaksBefore);
    // Another server rated one of the players meanwhile: read them again.
  }
  lastError_ = "the players of match " + match.id + " kept changing while it was rated";
  return Answer::Failed();
}

std::optional<rooms::RatedMatch> RedisPlayerStore::AlreadyStored(const rooms::MatchToRate& match,
                                                                 const std::optional<rooms::RatedMatch>& offered,
                                                                 std::uint64_t breaksBefore) {
  // Without a broken connection on the way, it was rated before this call.
  if (!offered || breaks_ == breaksBefore) return std::nullopt;
  const auto stored = FindMatch(match.id);
  if (!stored || stored->winner != match.winner || stored->loser != match.loser || stored->atMs != match.nowMs ||
      stored->winnerAfter.rating != offered->winnerAfter.rating ||
      stored->loserAfter.rating != offered->loserAfter.rating)
    return std::nullopt;
  return offered;  // written by this call, its answer lost with the connection
}

bool RedisPlayerStore::Rename(const std::string& id, const std::string& nick) {
  const Reply reply = Run(EvalCommand(kRename, {PlayerKey(id)}, {nick}));
  return reply && reply->type == REDIS_REPLY_INTEGER && reply->integer == 1;
}

std::vector<rooms::RankedPlayer> RedisPlayerStore::Top(int count) {
  std::vector<rooms::RankedPlayer> top;
  if (count <= 0) return top;
  const Reply reply = Run(EvalCommand(kTop, {kBoard}, {std::to_string(count), kPlayerPrefix}));
  if (!IsArray(reply, 0)) return top;
  for (std::size_t i = 0; i < reply->elements; ++i) {
    const redisReply* entry = reply->element[i];
    if (entry->type != REDIS_REPLY_ARRAY || entry->elements != 2) continue;
    const redisReply* values = entry->element[1];
    if (values->type != REDIS_REPLY_ARRAY || values->elements != 4) continue;
    const auto rating = DecimalOf(ReplyText(values->element[1]));
    const auto deviation = DecimalOf(ReplyText(values->element[2]));
    const auto volatility = DecimalOf(ReplyText(values->element[3]));
    if (!rating || !deviation || !volatility) continue;  // listed, but the player's hash is gone
    rooms::RankedPlayer p;
    p.id = ReplyText(entry->element[0]);
    p.nick = ReplyText(values->element[0]);
    p.rating = {*rating, *deviation, *volatility};
    p.rank = !top.empty() && top.back().rating.rating == p.rating.rating ? top.back().rank
                                                                         : static_cast<int>(top.size()) + 1;
    top.push_back(std::move(p));
  }
  return top;
}

std::optional<int> RedisPlayerStore::RankOf(const std::string& id) {
  const Reply reply = Run(EvalCommand(kRankOf, {kBoard}, {id}));
  if (!reply || reply->type != REDIS_REPLY_INTEGER) return std::nullopt;
  return static_cast<int>(reply->integer);
}

std::vector<rooms::RatedMatch> RedisPlayerStore::MatchesOf(const std::string& id, int count) {
  std::vector<rooms::RatedMatch> last;
  if (count <= 0) return last;
  std::vector<std::string> args{std::to_string(count), kMatchPrefix};
  args.insert(args.end(), kMatchFields.begin(), kMatchFields.end());
  const Reply reply = Run(EvalCommand(kMatchesOf, {MatchesOfKey(id)}, args));
  if (!IsArray(reply, 0)) return last;
  for (std::size_t i = 0; i < reply->elements; ++i) {
    const redisReply* entry = reply->element[i];
    if (entry->type != REDIS_REPLY_ARRAY || entry->elements != 2) continue;
    if (auto m = MatchOf(ReplyText(entry->element[0]), entry->element[1], false)) last.push_back(std::move(*m));
  }
  return last;
}

std::optional<rooms::RatedMatch> RedisPlayerStore::FindMatch(const std::string& id) {
  std::vector<std::string> command{"HMGET", MatchKey(id)};
  command.insert(command.end(), kMatchFields.begin(), kMatchFields.end());
  command.emplace_back("record");
  const Reply reply = Run(command);
  return reply ? MatchOf(id, reply.get(), true) : std::nullopt;
}

}  // namespace ps::server
