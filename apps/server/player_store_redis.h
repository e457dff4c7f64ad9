// The lasting players and rated matches that several servers share in one Redis: players as hashes, the
// leaderboard as a sorted set, each match as a hash listed for both of its players.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/server/redis_connection.h"
#include "roomserver/player_store.h"
#include "roomserver/room_server.h"

namespace ps::server {

struct RedisPlayerStoreOptions {
  RedisAddress redis{};
  RedisTimeouts timeouts{500, 1000};  // the rooms wait on every call, so both are short
  int retryMs = 1000;                 // after a failed connection, calls fail at once this long
  std::function<void(rooms::LogLevel level, std::string_view line)> log;
};

// Calls block the calling thread (they come at hello, rename, rating and the ranked questions, never per
// message). A broken connection is opened again and the call tried once more; every write is safe to repeat.
class RedisPlayerStore final : public rooms::PlayerStore {
 public:
  // Connects at once; says in the log when Redis cannot be reached or keeps no append-only file.
  explicit RedisPlayerStore(RedisPlayerStoreOptions options);
  ~RedisPlayerStore() override;
  RedisPlayerStore(const RedisPlayerStore&) = delete;
  RedisPlayerStore& operator=(const RedisPlayerStore&) = delete;

  rooms::StoreAnswer<rooms::StoredPlayer> Find(const std::string& id) override;
  bool Add(const rooms::StoredPlayer& player) override;
  rooms::StoreAnswer<rooms::RatedMatch> Rate(const rooms::MatchToRate& match,
                                             const rooms::RatingBookConfig& config) override;
  bool Rename(const std::string& id, const std::string& nick) override;
  std::vector<rooms::RankedPlayer> Top(int count) override;
  std::optional<int> RankOf(const std::string& id) override;
  std::vector<rooms::RatedMatch> MatchesOf(const std::string& id, int count) override;
  std::optional<rooms::RatedMatch> FindMatch(const std::string& id) override;

  // The last failure's text, for the log.
  const std::string& lastError() const { return lastError_; }

 private:
  // The connection; null when Redis cannot be reached now.
  RedisConnection* Connected();
  // The reply to `command`, tried again on a fresh connection when the connection broke; null when there is
  // none or it is an error (kept in lastError).
  Reply Run(const std::vector<std::string>& command);
  // `match` was found stored: the answer to a repeated offer after a lost reply, else none (it was rated before).
  std::optional<rooms::RatedMatch> AlreadyStored(const rooms::MatchToRate& match,
                                                 const std::optional<rooms::RatedMatch>& offered,
                                                 std::uint64_t breaksBefore);
  void Log(rooms::LogLevel level, const std::string& line) const;

  RedisPlayerStoreOptions options_;
  std::unique_ptr<RedisConnection> redis_;
  std::chrono::steady_clock::time_point nextTry_{};
  bool away_ = false;  // said in the log that Redis cannot be reached
  bool checkedPersistence_ = false;
  std::uint64_t breaks_ = 0;  // connections that broke during a call
  std::string lastError_;
};

}  // namespace ps::server
