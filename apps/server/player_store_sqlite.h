// The server's lasting players and rated matches in one SQLite file, every change in a transaction; and the
// secrets' hasher (salted SHA-256 through OpenSSL).
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "roomserver/player_store.h"

namespace ps::server {

// Salted SHA-256 of a secret, compared with CRYPTO_memcmp.
class Sha256SecretHasher final : public rooms::SecretHasher {
 public:
  std::string Hash(std::string_view salt, std::string_view secret) const override;
  bool Matches(std::string_view salt, std::string_view secret, std::string_view hash) const override;
};

class SqlitePlayerStore final : public rooms::PlayerStore {
 public:
  // Opens or creates the store at `path`; null with `error` set when the file cannot be used.
  static std::unique_ptr<SqlitePlayerStore> Open(const std::string& path, std::string& error);
  ~SqlitePlayerStore() override;
  SqlitePlayerStore(const SqlitePlayerStore&) = delete;
  SqlitePlayerStore& operator=(const SqlitePlayerStore&) = delete;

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
  explicit SqlitePlayerStore(sqlite3* db) : db_(db) {}
  bool Exec(const char* sql);
  // Brings a file written by an older server up to the current columns.
  bool AddMissingColumns();

  sqlite3* db_ = nullptr;
  std::string lastError_;
};

}  // namespace ps::server
