#include "apps/server/player_store_sqlite.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

namespace ps::server {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS players ("
    " id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, salt TEXT NOT NULL, nick TEXT NOT NULL,"
    " rating REAL NOT NULL, deviation REAL NOT NULL, volatility REAL NOT NULL, rated_ms INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS matches ("
    " id TEXT PRIMARY KEY, winner TEXT NOT NULL, loser TEXT NOT NULL, reason TEXT NOT NULL, rated_ms INTEGER NOT NULL,"
    " winner_before REAL NOT NULL, winner_after REAL NOT NULL, loser_before REAL NOT NULL, loser_after REAL NOT NULL);";

// A prepared statement, finalized when it goes.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  void Text(int index, const std::string& value) {
    sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }
};

std::string Column(sqlite3_stmt* stmt, int index) {
  const unsigned char* text = sqlite3_column_text(stmt, index);
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

std::optional<rooms::StoredPlayer> ReadPlayer(sqlite3* db, const std::string& id) {
  Statement read(db,
                 "SELECT id, secret_hash, salt, nick, rating, deviation, volatility, rated_ms FROM players WHERE id = ?1");
  if (read.stmt == nullptr) return std::nullopt;
  read.Text(1, id);
  if (sqlite3_step(read.stmt) != SQLITE_ROW) return std::nullopt;
  rooms::StoredPlayer p;
  p.id = Column(read.stmt, 0);
  p.secretHash = Column(read.stmt, 1);
  p.salt = Column(read.stmt, 2);
  p.nick = Column(read.stmt, 3);
  p.rating = {sqlite3_column_double(read.stmt, 4), sqlite3_column_double(read.stmt, 5),
              sqlite3_column_double(read.stmt, 6)};
  p.ratedMs = sqlite3_column_int64(read.stmt, 7);
  return p;
}

bool WriteRating(sqlite3* db, const std::string& id, const rooms::Glicko2Rating& r, std::int64_t ratedMs) {
  Statement write(db, "UPDATE players SET rating = ?1, deviation = ?2, volatility = ?3, rated_ms = ?4 WHERE id = ?5");
  if (write.stmt == nullptr) return false;
  sqlite3_bind_double(write.stmt, 1, r.rating);
  sqlite3_bind_double(write.stmt, 2, r.deviation);
  sqlite3_bind_double(write.stmt, 3, r.volatility);
  sqlite3_bind_int64(write.stmt, 4, ratedMs);
  write.Text(5, id);
  return sqlite3_step(write.stmt) == SQLITE_DONE && sqlite3_changes(db) == 1;
}

}  // namespace

std::string Sha256SecretHasher::Hash(std::string_view salt, std::string_view secret) const {
  const std::string input = std::string(salt) + std::string(secret);
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char b : digest) {
    out.push_back(kDigits[b >> 4U]);
    out.push_back(kDigits[b & 0x0FU]);
  }
  return out;
}

bool Sha256SecretHasher::Matches(std::string_view salt, std::string_view secret, std::string_view hash) const {
  const std::string computed = Hash(salt, secret);
  if (computed.size() != hash.size()) return false;
  return CRYPTO_memcmp(computed.data(), hash.data(), computed.size()) == 0;
}

std::unique_ptr<SqlitePlayerStore> SqlitePlayerStore::Open(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    error = "cannot open the player store " + path + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<SqlitePlayerStore> store(new SqlitePlayerStore(db));
  sqlite3_busy_timeout(db, 5000);
  if (!store->Exec("PRAGMA journal_mode=WAL") || !store->Exec("PRAGMA synchronous=FULL") || !store->Exec(kSchema)) {
    error = "cannot use the player store " + path + ": " + store->lastError_;
    return nullptr;
  }
  return store;
}

SqlitePlayerStore::~SqlitePlayerStore() { sqlite3_close(db_); }

bool SqlitePlayerStore::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  lastError_ = message != nullptr ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return false;
}

std::optional<rooms::StoredPlayer> SqlitePlayerStore::Find(const std::string& id) { return ReadPlayer(db_, id); }

bool SqlitePlayerStore::Add(const rooms::StoredPlayer& player) {
  Statement add(db_,
                "INSERT INTO players (id, secret_hash, salt, nick, rating, deviation, volatility, rated_ms)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  if (add.stmt == nullptr) return false;
  add.Text(1, player.id);
  add.Text(2, player.secretHash);
  add.Text(3, player.salt);
  add.Text(4, player.nick);
  sqlite3_bind_double(add.stmt, 5, player.rating.rating);
  sqlite3_bind_double(add.stmt, 6, player.rating.deviation);
  sqlite3_bind_double(add.stmt, 7, player.rating.volatility);
  sqlite3_bind_int64(add.stmt, 8, player.ratedMs);
  if (sqlite3_step(add.stmt) == SQLITE_DONE) return true;
  lastError_ = sqlite3_errmsg(db_);
  return false;
}

std::optional<rooms::RatedMatch> SqlitePlayerStore::Rate(const rooms::MatchToRate& match,
                                                         const rooms::RatingBookConfig& config) {
  if (match.winner == match.loser || !Exec("BEGIN IMMEDIATE")) return std::nullopt;
  const auto fail = [&]() -> std::optional<rooms::RatedMatch> {
    if (lastError_.empty()) lastError_ = sqlite3_errmsg(db_);
    Exec("ROLLBACK");
    return std::nullopt;
  };
  const auto winner = ReadPlayer(db_, match.winner);
  const auto loser = ReadPlayer(db_, match.loser);
  if (!winner || !loser) return fail();
  const rooms::RatedMatch rated = rooms::RateStoredMatch(match, *winner, *loser, config);
  Statement row(db_,
                "INSERT INTO matches (id, winner, loser, reason, rated_ms, winner_before, winner_after, loser_before,"
                " loser_after) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  if (row.stmt == nullptr) return fail();
  row.Text(1, match.id);
  row.Text(2, match.winner);
  row.Text(3, match.loser);
  row.Text(4, match.reason);
  sqlite3_bind_int64(row.stmt, 5, match.nowMs);
  sqlite3_bind_double(row.stmt, 6, rated.winnerBefore.rating);
  sqlite3_bind_double(row.stmt, 7, rated.winnerAfter.rating);
  sqlite3_bind_double(row.stmt, 8, rated.loserBefore.rating);
  sqlite3_bind_double(row.stmt, 9, rated.loserAfter.rating);
  // The match's id is its key: one offered again fails here and changes nothing.
  if (sqlite3_step(row.stmt) != SQLITE_DONE) return fail();
  if (!WriteRating(db_, match.winner, rated.winnerAfter, match.nowMs) ||
      !WriteRating(db_, match.loser, rated.loserAfter, match.nowMs) || !Exec("COMMIT"))
    return fail();
  return rated;
}

}  // namespace ps::server
