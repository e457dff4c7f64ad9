// The room directory that several server processes share through Redis, each process holding a lease.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "apps/server/server_options.h"
#include "roomserver/room_directory.h"
#include "roomserver/room_server.h"

namespace ps::server {

class RedisConnection;

struct RedisDirectoryOptions {
  RedisAddress redis{};
  std::string node;                     // this process's name in the directory
  std::string publicUrl;                // where clients reach this process, e.g. ws://10.0.0.5:7777/
  int leaseMs = 15000;                  // renewed every third of it; a process silent that long is taken for dead
  int holdOpenMs = 3000;                // how long a room handed to a random join is kept from other takers
  std::function<std::int64_t()> clock;  // milliseconds since 1970 for how long rooms wait; none: the system clock
};

// Rooms of every process in Redis. Redis is spoken to on a thread of its own, so the rooms' thread never waits:
// requests are queued there and answers come back through `post`. This process's own rooms are also kept here,
// so they are still matched while Redis is away, and registered again when it is back.
class RedisRoomDirectory final : public rooms::RoomDirectory {
 public:
  using Post = std::function<void(std::function<void()> task)>;  // runs `task` on the rooms' thread
  using LogSink = std::function<void(rooms::LogLevel level, std::string_view line)>;  // on the rooms' thread

  RedisRoomDirectory(RedisDirectoryOptions options, Post post, LogSink log);
  // Removes this process's rooms and lease from Redis when it can.
  ~RedisRoomDirectory() override;
  RedisRoomDirectory(const RedisRoomDirectory&) = delete;
  RedisRoomDirectory& operator=(const RedisRoomDirectory&) = delete;

  // Starts speaking to Redis, announcing `publicUrl` as this process's address; until then rooms stay local.
  void Start(std::string publicUrl);

  void Claim(const rooms::RoomListing& listing, Answer done) override;
  void SetOpen(const std::string& version, const std::string& name, bool open, std::optional<double> rating) override;
  void Release(const std::string& version, const std::string& name) override;
  void Find(const std::string& version, const std::string& name, Answer done) override;
  void TakeOpen(const rooms::RandomJoin& join, Answer done) override;
  std::size_t Count() const override;

 private:
  struct Request {
    enum class Kind { Claim, Open, Close, Release, Find, Take };
    Kind kind = Kind::Find;
    rooms::RoomListing room;  // version, name, seats
    Answer done;              // for Claim, Find and Take
    rooms::RandomJoin join;   // for Take; its room to create is already claimed in `own_`
  };

  void Queue(Request request);
  void Run();
  // Answers `request` from this process's own knowledge: Redis is away.
  void AnswerAlone(Request& request);
  void Execute(RedisConnection& redis, Request& request);
  // Renews the lease, drops the rooms of processes whose lease ran out, and registers this process's rooms
  // (always with `registerAll`, else when Redis had lost the lease: a restart, or this process silent past it).
  bool Renew(RedisConnection& redis, bool registerAll);
  void Register(RedisConnection& redis);
  // Calls `done` with `room` on the rooms' thread.
  void Deliver(Answer done, std::optional<rooms::RoomListing> room);
  // The same, after forgetting the claim of `version` and `name` made here.
  void Unclaim(const std::string& version, const std::string& name, Answer done,
               std::optional<rooms::RoomListing> room);
  void Log(rooms::LogLevel level, std::string line);

  RedisDirectoryOptions options_;
  Post post_;
  LogSink log_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Request> queue_;
  rooms::InProcessRoomDirectory own_;  // this process's rooms, as the rooms' thread last told them
  bool stop_ = false;
  std::atomic<bool> up_{false};  // connected to Redis and registered
  std::thread thread_;
};

}  // namespace ps::server
