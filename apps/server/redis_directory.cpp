#include "apps/server/redis_directory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "apps/server/redis_connection.h"
#include "base/parse_int.h"
#include "protocol/protocol.h"

namespace ps::server {
namespace {

using rooms::LogLevel;
using rooms::RoomListing;
using Clock = std::chrono::steady_clock;

constexpr int kFirstRetryMs = 100;
constexpr int kLastRetryMs = 2000;

// The keys. A version is written with its length first, so no version or name can reach into another's keys.
// ps:node:ID        the lease: the process's public address, expiring unless renewed
// ps:nodes          every process that registered
// ps:rooms-of:ID    the room keys a process holds
// ps:room:V:NAME    a room: node, url, seats, queue (its open-room queue) and name
// ps:open:V:SEATS   open rooms of one version and size, by the time they opened (or until they are handed out)
std::string VersionPart(const std::string& version) { return std::to_string(version.size()) + ":" + version + ":"; }
std::string RoomKeyOf(const std::string& version, const std::string& name) {
  return "ps:room:" + VersionPart(version) + name;
}
std::string QueueKey(const std::string& version, int seats) {
  return "ps:open:" + VersionPart(version) + std::to_string(seats);
}

// Shared by every script; the scripts touch keys they derive, so they suit one Redis, not a Redis cluster.
constexpr const char* kPrelude = R"lua(
local P = 'ps:'
local function alive(node) return redis.call('EXISTS', P .. 'node:' .. node) == 1 end
local function unqueue(queue, name)
  redis.call('ZREM', queue, name)
  redis.call('ZREM', queue .. ':rated', name)
  redis.call('ZREM', queue .. ':unrated', name)
end
local function enqueue(queue, name, score, rating)
  redis.call('ZADD', queue, score, name)
  if rating == '' then
    redis.call('ZADD', queue .. ':unrated', score, name)
  else
    redis.call('ZADD', queue .. ':rated', rating, name)
  end
end
local function drop(key, node)
  if redis.call('HGET', key, 'node') == node then
    local queue = redis.call('HGET', key, 'queue')
    local name = redis.call('HGET', key, 'name')
    if queue and name then unqueue(queue, name) end
    redis.call('DEL', key)
  end
  redis.call('SREM', P .. 'rooms-of:' .. node, key)
end
local function listing(key)
  return redis.call('HMGET', key, 'node', 'url', 'seats', 'name', 'rating', 'opened')
end
)lua";

// KEYS[1] the room; ARGV node, url, seats, queue, name, host's rating ('' for none). Nil when claimed, else the
// holder's listing; a claim of a process whose lease ran out is taken over.
constexpr const char* kClaim = R"lua(
local holder = redis.call('HGET', KEYS[1], 'node')
if holder and holder ~= ARGV[1] then
  if alive(holder) then return listing(KEYS[1]) end
  drop(KEYS[1], holder)
end
redis.call('HSET', KEYS[1], 'node', ARGV[1], 'url', ARGV[2], 'seats', ARGV[3], 'queue', ARGV[4], 'name', ARGV[5],
           'rating', ARGV[6])
redis.call('SADD', P .. 'rooms-of:' .. ARGV[1], KEYS[1])
return false
)lua";

// KEYS[1] the room; ARGV node, '1' to open or '0' to close, when it opened, the waiting host's rating ('' for none).
// An open room keeps its place, its waiting time and its host when opened again.
constexpr const char* kOpen = R"lua(
if redis.call('HGET', KEYS[1], 'node') ~= ARGV[1] then return 0 end
local queue = redis.call('HGET', KEYS[1], 'queue')
local name = redis.call('HGET', KEYS[1], 'name')
if ARGV[2] == '1' then
  local score = redis.call('ZSCORE', queue, name)
  if not score then
    redis.call('HSET', KEYS[1], 'opened', ARGV[3], 'rating', ARGV[4])
    score = ARGV[3]
  end
  -- Listed again in the indexes too, so a room listed before they existed is found by rating.
  enqueue(queue, name, score, redis.call('HGET', KEYS[1], 'rating') or '')
else
  unqueue(queue, name)
end
return 1
)lua";

// KEYS[1] the room; ARGV node.
constexpr const char* kRelease = R"lua(
drop(KEYS[1], ARGV[1])
return 1
)lua";

// KEYS[1] the room. Its listing, or nil; a room whose holder's lease ran out is dropped.
constexpr const char* kFind = R"lua(
local holder = redis.call('HGET', KEYS[1], 'node')
if not holder then return false end
if not alive(holder) then
  drop(KEYS[1], holder)
  return false
end
return listing(KEYS[1])
)lua";

// KEYS the open-room queues to look at; ARGV how long to keep the room from other takers, the version's room key
// prefix, the time now, the joiner's rating, then the room to create when none admits the joiner (name, or '' for
// none; seats, host's rating, node, url, queue), the only holder to take rooms of ('' for any), then the rating
// windows as pairs of wait and width (negative: any). The longest-waiting room of a live holder whose window admits
// the joiner, moved back in its queue until the time is up; else the room created, listed open; or nil.
constexpr const char* kTake = R"lua(
local t = tonumber(ARGV[3])
local joiner = tonumber(ARGV[4])
local windows = {}
for i = 12, #ARGV, 2 do windows[#windows + 1] = {tonumber(ARGV[i]), tonumber(ARGV[i + 1])} end
local function admits(rating, opened)
  if rating == nil then return true end
  local width = windows[1][2]
  for _, w in ipairs(windows) do
    if t - opened >= w[1] then width = w[2] end
  end
  return width < 0 or math.abs(rating - joiner) <= width
end
-- Looked at: unrated rooms and those that waited long enough to admit anyone, in line, up to the first live
-- one; rated rooms within the widest finite window of the joiner's rating. Not every waiting room.
local widest, anyoneAfter = 0, nil
for _, w in ipairs(windows) do
  if w[2] < 0 then
    if anyoneAfter == nil or w[1] < anyoneAfter then anyoneAfter = w[1] end
  elseif w[2] > widest then
    widest = w[2]
  end
end
local live = {}
local best, bestQueue, bestOpened = nil, nil, nil
-- 'admitted', 'dead' (dropped) or 'passed'.
local function consider(queue, name)
  local key = ARGV[2] .. name
  local room = redis.call('HMGET', key, 'node', 'rating', 'opened')
  local holder = room[1]
  if holder and live[holder] == nil then live[holder] = alive(holder) end
  if not (holder and live[holder]) then
    unqueue(queue, name)
    if holder then drop(key, holder) end
    return 'dead'
  end
  if ARGV[11] ~= '' and holder ~= ARGV[11] then return 'passed' end
  local opened = tonumber(room[3]) or t
  if not admits(tonumber(room[2]), opened) then return 'passed' end
  if bestOpened == nil or opened < bestOpened then best, bestQueue, bestOpened = name, queue, opened end
  return 'admitted'
end
local function firstAdmitted(queue, line, highest)
  local offset = 0
  while true do
    local batch = redis.call('ZRANGEBYSCORE', line, '-inf', highest, 'LIMIT', offset, 16)
    if #batch == 0 then return end
    for _, name in ipairs(batch) do
      local state = consider(queue, name)
      if state == 'admitted' then return end
      if state == 'passed' then offset = offset + 1 end
    end
  end
end
for _, queue in ipairs(KEYS) do
  firstAdmitted(queue, queue .. ':unrated', t)
  if anyoneAfter then firstAdmitted(queue, queue, t - anyoneAfter) end
  for _, name in ipairs(redis.call('ZRANGEBYSCORE', queue .. ':rated', joiner - widest, joiner + widest)) do
    local ready = redis.call('ZSCORE', queue, name)
    if ready and tonumber(ready) <= t then consider(queue, name) end
  end
end
if best ~= nil then
  redis.call('ZADD', bestQueue, t + tonumber(ARGV[1]), best)
  redis.call('ZADD', bestQueue .. ':unrated', 'XX', t + tonumber(ARGV[1]), best)
  return listing(ARGV[2] .. best)
end
if ARGV[5] == '' then return false end
local key = ARGV[2] .. ARGV[5]
if redis.call('EXISTS', key) == 1 then return false end
redis.call('HSET', key, 'node', ARGV[8], 'url', ARGV[9], 'seats', ARGV[6], 'queue', ARGV[10], 'name', ARGV[5],
           'rating', ARGV[7], 'opened', t)
redis.call('SADD', P .. 'rooms-of:' .. ARGV[8], key)
enqueue(ARGV[10], ARGV[5], t, ARGV[7])
return listing(key)
)lua";

// ARGV node, url, lease ms. Renews the lease and drops the rooms of every process whose lease ran out; returns
// whether the lease was still there, and how many rooms were dropped.
constexpr const char* kRenew = R"lua(
local lease = P .. 'node:' .. ARGV[1]
local had = redis.call('EXISTS', lease)
redis.call('SET', lease, ARGV[2], 'PX', ARGV[3])
redis.call('SADD', P .. 'nodes', ARGV[1])
local dropped = 0
for _, node in ipairs(redis.call('SMEMBERS', P .. 'nodes')) do
  if not alive(node) then
    for _, key in ipairs(redis.call('SMEMBERS', P .. 'rooms-of:' .. node)) do
      drop(key, node)
      dropped = dropped + 1
    end
    redis.call('DEL', P .. 'rooms-of:' .. node)
    redis.call('SREM', P .. 'nodes', node)
  end
end
return {had, dropped}
)lua";

// ARGV node, then the keys of the rooms it holds: drops every other room Redis lists for it.
constexpr const char* kKeepOnly = R"lua(
local keep = {}
for i = 2, #ARGV do keep[ARGV[i]] = true end
local dropped = 0
for _, key in ipairs(redis.call('SMEMBERS', P .. 'rooms-of:' .. ARGV[1])) do
  if not keep[key] then
    drop(key, ARGV[1])
    dropped = dropped + 1
  end
end
return dropped
)lua";

// ARGV node: the process leaves, with its rooms.
constexpr const char* kLeave = R"lua(
for _, key in ipairs(redis.call('SMEMBERS', P .. 'rooms-of:' .. ARGV[1])) do drop(key, ARGV[1]) end
redis.call('DEL', P .. 'rooms-of:' .. ARGV[1], P .. 'node:' .. ARGV[1])
redis.call('SREM', P .. 'nodes', ARGV[1])
return 1
)lua";

// A rating as Redis keeps it: exact, so Redis compares what this process would; '' for none.
std::string RatingText(std::optional<double> rating) {
  if (!rating) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", *rating);
  return text;
}

// The listing of a script's reply {node, url, seats, name, rating, opened}; none for a nil or malformed reply.
std::optional<RoomListing> ListingOf(const redisReply* reply, const std::string& version) {
  if (reply == nullptr || reply->type != REDIS_REPLY_ARRAY || reply->elements < 6) return std::nullopt;
  RoomListing listing;
  listing.version = version;
  listing.process = ReplyText(reply->element[0]);
  listing.address = ReplyText(reply->element[1]);
  listing.maxPlayers = ParseInteger<int>(ReplyText(reply->element[2])).value_or(0);
  listing.name = ReplyText(reply->element[3]);
  if (const std::string rating = ReplyText(reply->element[4]); !rating.empty()) {
    char* end = nullptr;
    const double value = std::strtod(rating.c_str(), &end);
    if (end != nullptr && *end == '\0') listing.rating = value;
  }
  listing.openedMs = ParseInteger<std::int64_t>(ReplyText(reply->element[5])).value_or(0);
  listing.open = true;
  if (listing.process.empty() || listing.name.empty()) return std::nullopt;
  return listing;
}

// Runs one of the scripts above, with the prelude they share.
Reply Eval(RedisConnection& redis, const char* script, const std::vector<std::string>& keys,
           const std::vector<std::string>& args, std::string& error) {
  return redis.Eval(std::string(kPrelude) + script, keys, args, error);
}

}  // namespace

RedisRoomDirectory::RedisRoomDirectory(RedisDirectoryOptions options, Post post, LogSink log)
    : options_(std::move(options)), post_(std::move(post)), log_(std::move(log)) {
  if (!options_.clock)
    options_.clock = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  own_ = rooms::InProcessRoomDirectory(options_.clock);
}

RedisRoomDirectory::~RedisRoomDirectory() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void RedisRoomDirectory::Start(std::string publicUrl) {
  options_.publicUrl = std::move(publicUrl);
  thread_ = std::thread([this] { Run(); });
}

void RedisRoomDirectory::Log(LogLevel level, std::string line) {
  post_([sink = log_, level, line = std::move(line)] {
    if (sink) sink(level, line);
  });
}

void RedisRoomDirectory::Deliver(Answer done, std::optional<RoomListing> room) {
  post_([done = std::move(done), room = std::move(room)]() mutable { done(std::move(room)); });
}

void RedisRoomDirectory::Unclaim(const std::string& version, const std::string& name, Answer done,
                                 std::optional<RoomListing> room) {
  // Forgotten here before the room server hears the answer.
  post_([this, done = std::move(done), room = std::move(room), version, name]() mutable {
    {
      std::lock_guard lock(mutex_);
      own_.Release(version, name);
    }
    done(std::move(room));
  });
}

void RedisRoomDirectory::Queue(Request request) {
  queue_.push_back(std::move(request));
  wake_.notify_one();
}

std::size_t RedisRoomDirectory::Count() const {
  std::lock_guard lock(mutex_);
  return own_.Count();
}

void RedisRoomDirectory::Claim(const RoomListing& listing, Answer done) {
  RoomListing mine = listing;
  mine.process = options_.node;
  mine.address = options_.publicUrl;
  std::optional<RoomListing> holder;
  {
    std::lock_guard lock(mutex_);
    if (!own_.TryClaim(mine)) {
      holder = own_.Lookup(mine.version, mine.name);
    } else if (up_) {
      return Queue({Request::Kind::Claim, mine, std::move(done), {}});
    }
    // Redis away: the room is made here and registered when Redis is back.
  }
  done(std::move(holder));
}

void RedisRoomDirectory::SetOpen(const std::string& version, const std::string& name, bool open,
                                 std::optional<double> rating) {
  std::lock_guard lock(mutex_);
  const std::optional<RoomListing> mine = own_.Lookup(version, name);
  if (!mine || mine->open == open) return;
  own_.SetOpen(version, name, open, rating);
  if (up_) Queue({open ? Request::Kind::Open : Request::Kind::Close, *own_.Lookup(version, name), {}, {}});
}

void RedisRoomDirectory::Release(const std::string& version, const std::string& name) {
  std::lock_guard lock(mutex_);
  const std::optional<RoomListing> mine = own_.Lookup(version, name);
  if (!mine) return;
  own_.Release(version, name);
  if (up_) Queue({Request::Kind::Release, *mine, {}, {}});
}

void RedisRoomDirectory::Find(const std::string& version, const std::string& name, Answer done) {
  std::optional<RoomListing> mine;
  {
    std::lock_guard lock(mutex_);
    mine = own_.Lookup(version, name);
    if (!mine && up_)
      return Queue({Request::Kind::Find, {version, name, "", "", 0, false, std::nullopt, 0}, std::move(done), {}});
  }
  done(std::move(mine));
}

void RedisRoomDirectory::TakeOpen(const rooms::RandomJoin& join, Answer done) {
  rooms::RandomJoin mine = join;
  if (mine.create) {
    mine.create->process = options_.node;
    mine.create->address = options_.publicUrl;
    mine.create->open = false;  // opened by the room server once made; Redis lists it open at once
  }
  std::optional<RoomListing> answer;
  {
    std::lock_guard lock(mutex_);
    if (!up_) {
      // Redis away: matched among this process's rooms, a room made here registered when Redis is back.
      answer = own_.TakeOrClaim(mine);
    } else {
      // Through Redis even when a room of this process is open: Redis knows which rooms were just handed to
      // players on their way here, and keeps them for those players.
      if (mine.create && !own_.TryClaim(*mine.create)) mine.create.reset();
      return Queue({Request::Kind::Take, {}, std::move(done), std::move(mine)});
    }
  }
  done(std::move(answer));
}

void RedisRoomDirectory::AnswerAlone(Request& request) {
  if (!request.done) return;
  // Claims stay made here, a random join's room to create too; nothing is known of other processes' rooms.
  Deliver(std::move(request.done), request.kind == Request::Kind::Take ? request.join.create : std::nullopt);
}

void RedisRoomDirectory::Execute(RedisConnection& redis, Request& request) {
  const RoomListing& room = request.room;
  const std::string key = RoomKeyOf(room.version, room.name);
  std::string error;
  Reply reply;
  switch (request.kind) {
    case Request::Kind::Claim:
      reply = Eval(redis, kClaim, {key},
                   {options_.node, options_.publicUrl, std::to_string(room.maxPlayers),
                    QueueKey(room.version, room.maxPlayers), room.name, RatingText(room.rating)},
                   error);
      // Held by another process.
      if (auto holder = ListingOf(reply.get(), room.version))
        return Unclaim(room.version, room.name, std::move(request.done), std::move(holder));
      break;
    case Request::Kind::Open:
    case Request::Kind::Close:
      reply = Eval(redis, kOpen, {key},
                   {options_.node, request.kind == Request::Kind::Open ? "1" : "0", std::to_string(room.openedMs),
                    RatingText(room.rating)},
                   error);
      break;
    case Request::Kind::Release: reply = Eval(redis, kRelease, {key}, {options_.node}, error); break;
    case Request::Kind::Find:
      reply = Eval(redis, kFind, {key}, {}, error);
      if (reply && error.empty()) return Deliver(std::move(request.done), ListingOf(reply.get(), room.version));
      break;
    case Request::Kind::Take: {
      const rooms::RandomJoin& join = request.join;
      std::vector<std::string> queues;
      if (join.maxPlayers > 0) {
        queues.push_back(QueueKey(join.version, join.maxPlayers));
      } else {
        for (int seats = 1; seats <= rooms::Limits{}.maxPlayers; ++seats)
          queues.push_back(QueueKey(join.version, seats));
      }
      const std::optional<RoomListing>& create = join.create;
      std::vector<std::string> args{std::to_string(options_.holdOpenMs),
                                    RoomKeyOf(join.version, ""),
                                    std::to_string(options_.clock()),
                                    RatingText(join.rating),
                                    create ? create->name : "",
                                    create ? std::to_string(create->maxPlayers) : "",
                                    create ? RatingText(create->rating) : "",
                                    options_.node,
                                    options_.publicUrl,
                                    create ? QueueKey(join.version, create->maxPlayers) : "",
                                    join.localOnly ? options_.node : ""};
      for (const rooms::RatingWindow& window : rooms::kRatingWindows) {
        args.push_back(std::to_string(window.waitedMs));
        args.push_back(RatingText(window.window));
      }
      reply = Eval(redis, kTake, queues, args, error);
      if (reply && error.empty()) {
        std::optional<RoomListing> taken = ListingOf(reply.get(), join.version);
        const bool claimed = create && taken && taken->name == create->name && taken->process == options_.node;
        if (create && !claimed) return Unclaim(join.version, create->name, std::move(request.done), std::move(taken));
        return Deliver(std::move(request.done), std::move(taken));
      }
      break;
    }
  }
  if (!error.empty()) Log(LogLevel::Error, "directory: Redis refused a request: " + error);
  AnswerAlone(request);
}

bool RedisRoomDirectory::Renew(RedisConnection& redis, bool registerAll) {
  std::string error;
  const Reply reply =
      Eval(redis, kRenew, {}, {options_.node, options_.publicUrl, std::to_string(options_.leaseMs)}, error);
  if (!reply || reply->type != REDIS_REPLY_ARRAY || reply->elements != 2) {
    if (!error.empty()) Log(LogLevel::Error, "directory: Redis refused the lease: " + error);
    return false;
  }
  const long long dropped = reply->element[1]->integer;
  if (dropped > 0)
    Log(LogLevel::Info, "directory: dropped " + std::to_string(dropped) + " rooms of servers whose lease ran out");
  if (registerAll || reply->element[0]->integer == 0) Register(redis);
  return !redis.broken();
}

void RedisRoomDirectory::Register(RedisConnection& redis) {
  std::vector<RoomListing> rooms;
  {
    std::lock_guard lock(mutex_);
    rooms = own_.All();
  }
  std::vector<std::string> keep{options_.node};
  std::size_t conflicts = 0;
  for (const RoomListing& room : rooms) {
    const std::string key = RoomKeyOf(room.version, room.name);
    keep.push_back(key);
    std::string error;
    const Reply claim = Eval(redis, kClaim, {key},
                             {options_.node, options_.publicUrl, std::to_string(room.maxPlayers),
                              QueueKey(room.version, room.maxPlayers), room.name, RatingText(room.rating)},
                             error);
    if (!claim) return;
    if (const auto holder = ListingOf(claim.get(), room.version)) {
      // Made here while Redis was away, and elsewhere too: it plays on here, found by name only elsewhere.
      ++conflicts;
      Log(LogLevel::Warning, "directory: room " + room.name + " is also held by " + holder->process +
                                 "; it plays on here but is not listed");
      continue;
    }
    if (!Eval(redis, kOpen, {key},
              {options_.node, room.open ? "1" : "0", std::to_string(room.openedMs), RatingText(room.rating)}, error))
      return;
  }
  std::string error;
  if (!Eval(redis, kKeepOnly, {}, keep, error)) return;
  Log(LogLevel::Info, "directory: node " + options_.node + " registered at " + RedisUrlOf(options_.redis) + " with " +
                          std::to_string(rooms.size() - conflicts) + " rooms; clients reach it at " +
                          options_.publicUrl);
}

void RedisRoomDirectory::Run() {
  std::unique_ptr<RedisConnection> redis;
  int retryMs = kFirstRetryMs;
  bool saidAway = false;
  Clock::time_point due = Clock::now();  // the next connection attempt, or the next renewal
  const auto renewEvery = std::chrono::milliseconds(std::max(1, options_.leaseMs / 3));
  const auto lost = [&](const std::string& why) {
    redis.reset();
    up_ = false;
    due = Clock::now() + std::chrono::milliseconds(retryMs);
    retryMs = std::min(retryMs * 2, kLastRetryMs);
    if (saidAway) return;
    saidAway = true;
    Log(LogLevel::Warning, "directory: Redis at " + RedisUrlOf(options_.redis) + " cannot be reached (" + why +
                               "); meanwhile this server matches players among its own rooms");
  };
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait_until(lock, due, [&] { return stop_ || !queue_.empty(); });
    if (stop_) break;
    if (Clock::now() >= due) {
      lock.unlock();
      if (!redis) {
        std::string error;
        redis = RedisConnection::Open(options_.redis, {}, error);
        // Changes are queued from before the registration's snapshot, so none falls between the two.
        up_ = redis != nullptr;
        // Registered in full: Redis may have restarted empty, or missed changes while away.
        if (redis != nullptr && Renew(*redis, true)) {
          if (saidAway) Log(LogLevel::Info, "directory: Redis at " + RedisUrlOf(options_.redis) + " is back");
          saidAway = false;
          retryMs = kFirstRetryMs;
          due = Clock::now() + renewEvery;
        } else {
          lost(error.empty() ? "no answer" : error);
        }
      } else if (Renew(*redis, false)) {
        due = Clock::now() + renewEvery;
      } else {
        lost("the connection broke");
      }
      lock.lock();
    }
    while (!queue_.empty() && !stop_) {
      Request request = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      if (redis) {
        Execute(*redis, request);
        if (redis->broken()) lost("the connection broke");
      } else {
        AnswerAlone(request);
      }
      lock.lock();
    }
  }
  lock.unlock();
  if (redis) {
    std::string error;
    Eval(*redis, kLeave, {}, {options_.node}, error);
  }
}

}  // namespace ps::server
