/*
 * Keeps players and finished matches in one SQLite file that several servers may open together.
 * Opening creates or updates the layout and retries while another server holds the file; after
 * that each call prepares its own statements on the one connection the store owns. Rating a match
 * is the only change that spans several statements, so it runs in a transaction that takes the
 * write lock before it reads. The salted hashing and comparison of player secrets is here as well.
 */
#include "apps/server/player_store_sqlite.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace ps::server {

namespace {

// A player's rated_ms above 0 puts it on the leaderboard. In matches, rated_ms is filled for
// unrated matches too, so it doesn't tell the two apart; the added column rated does. A new file
// also gets its later columns from kAddedMatchColumns, since CREATE TABLE IF NOT EXISTS leaves an
// existing table as it is.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS players ("
    " id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, salt TEXT NOT NULL, nick TEXT NOT NULL,"
    " rating REAL NOT NULL, deviation REAL NOT NULL, volatility REAL NOT NULL, rated_ms INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS matches ("
    " id TEXT PRIMARY KEY, winner TEXT NOT NULL, loser TEXT NOT NULL, reason TEXT NOT NULL, rated_ms INTEGER NOT NULL,"
    " winner_before REAL NOT NULL, winner_after REAL NOT NULL, loser_before REAL NOT NULL, loser_after REAL NOT NULL);";

// Columns and indexes added since the first stores; an older file gets them when it opens.
struct AddedColumn {
  // Compared with the column names the table already has.
  const char* name;
  // Goes straight after ADD COLUMN, so it must begin with the same name.
  const char* definition;
};
// SQLite adds a NOT NULL column to an existing table only with a default that isn't null. Rows
// already there then read as rated, with empty nicks and the record '{}'.
constexpr AddedColumn kAddedMatchColumns[] = {
    {"rated", "rated INTEGER NOT NULL DEFAULT 1"},
    {"winner_nick", "winner_nick TEXT NOT NULL DEFAULT ''"},
    {"loser_nick", "loser_nick TEXT NOT NULL DEFAULT ''"},
    {"record", "record TEXT NOT NULL DEFAULT '{}'"},
};
// The first index covers just the players with rated_ms > 0 and has the order Top asks for; a
// change to Top's condition or order would stop it from serving that query.
constexpr const char* kIndexes =
    "CREATE INDEX IF NOT EXISTS players_by_rating ON players (rating DESC, id) WHERE rated_ms > 0;"
    "CREATE INDEX IF NOT EXISTS matches_by_winner ON matches (winner, rated_ms);"
    "CREATE INDEX IF NOT EXISTS matches_by_loser ON matches (loser, rated_ms);";

// The order is shared with ReadMatch, which counts columns from 0, and with the binds in Rate,
// which count from 1: winner_before is column 5 there and ?6 here. Change all three together;
// record comes after these, as column 12 and ?13.
constexpr const char* kMatchColumns =
    "id, winner, loser, reason, rated_ms, winner_before, winner_after, loser_before, loser_after, rated,"
    " winner_nick, loser_nick";

// A prepared statement, finalized when it goes.
struct Statement {
  // Stays null when the SQL cannot be prepared, so callers test it before they bind or step.
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  // A copy would finalize the same statement a second time.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // Parameters count from 1. SQLITE_TRANSIENT makes SQLite take its own copy, so `value` may go
  // before the statement is stepped.
  void Text(int index, const std::string& value) {
    sqlite3_bind_text(stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  }
};

// Columns count from 0. The text is copied because SQLite's pointer holds only until the next step
// or finalize; NULL becomes an empty string.
std::string Column(sqlite3_stmt* stmt, int index) {
  const unsigned char* text = sqlite3_column_text(stmt, index);
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

// Keeps an unknown id (none) apart from a read that failed (Failed). It leaves lastError_ to its
// callers, which have the store.
rooms::StoreAnswer<rooms::StoredPlayer> ReadPlayer(sqlite3* db, const std::string& id) {
  Statement read(
      db, "SELECT id, secret_hash, salt, nick, rating, deviation, volatility, rated_ms FROM players WHERE id = ?1");
  if (read.stmt == nullptr) return rooms::StoreAnswer<rooms::StoredPlayer>::Failed();
  read.Text(1, id);
  const int step = sqlite3_step(read.stmt);
  if (step == SQLITE_DONE) return std::nullopt;
  if (step != SQLITE_ROW) return rooms::StoreAnswer<rooms::StoredPlayer>::Failed();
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

// A match row read with kMatchColumns (and the record after them when `withRecord`).
rooms::RatedMatch ReadMatch(sqlite3_stmt* stmt, bool withRecord) {
  // Just the rating of each before and after value is stored, so the deviations and volatilities
  // of a match read back keep whatever RatedMatch starts with.
  rooms::RatedMatch m;
  m.id = Column(stmt, 0);
  m.winner = Column(stmt, 1);
  m.loser = Column(stmt, 2);
  m.reason = Column(stmt, 3);
  m.atMs = sqlite3_column_int64(stmt, 4);
  m.winnerBefore.rating = sqlite3_column_double(stmt, 5);
  m.winnerAfter.rating = sqlite3_column_double(stmt, 6);
  m.loserBefore.rating = sqlite3_column_double(stmt, 7);
  m.loserAfter.rating = sqlite3_column_double(stmt, 8);
  m.rated = sqlite3_column_int(stmt, 9) != 0;
  m.winnerNick = Column(stmt, 10);
  m.loserNick = Column(stmt, 11);
  if (withRecord) m.record = Column(stmt, 12);
  return m;
}

// An UPDATE that finds no row still ends in SQLITE_DONE, so the count of changed rows is checked
// too. On false, Rate rolls back both players and the match.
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
  // The high half of each byte comes first: 0xA7 gives 10 and 7, so "a7". The 32 bytes become 64
  // lowercase digits, the form Matches compares with.
  for (const unsigned char b : digest) {
    out.push_back(kDigits[b >> 4U]);
    out.push_back(kDigits[b & 0x0FU]);
  }
  return out;
}

bool Sha256SecretHasher::Matches(std::string_view salt, std::string_view secret, std::string_view hash) const {
  const std::string computed = Hash(salt, secret);
  if (computed.size() != hash.size()) return false;
  // Takes the same time wherever the first difference lies. It reads equally many bytes from both
  // sides, which is why the lengths are compared first.
  return CRYPTO_memcmp(computed.data(), hash.data(), computed.size()) == 0;
}

// Tries of the setup of a file another server is setting up too (about 5 s in all).
constexpr int kOpenAttempts = 30;

std::unique_ptr<SqlitePlayerStore> SqlitePlayerStore::Open(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    error = "cannot open the player store " + path + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    // SQLite usually hands back a handle even when opening fails, and it must still be closed;
    // closing null does nothing. The message above is read from it before that.
    sqlite3_close(db);
    return nullptr;
  }
  // The store owns the handle from here, so each later return of null closes it, which also undoes
  // a transaction left open.
  std::unique_ptr<SqlitePlayerStore> store(new SqlitePlayerStore(db));
  sqlite3_busy_timeout(db, 5000);
  // Several servers may open one file at once: its layout is read and brought up to date in one transaction.
  // Switching a new file to the write-ahead journal can find it locked without waiting, so the setup is tried again.
  for (int attempt = 1;; ++attempt) {
    if (store->Exec("PRAGMA journal_mode=WAL") && store->Exec("PRAGMA synchronous=FULL") &&
        store->Exec("BEGIN IMMEDIATE") && store->Exec(kSchema) && store->AddMissingColumns() && store->Exec(kIndexes) &&
        store->Exec("COMMIT"))
      return store;
    // The low byte is the primary code, should an extended one come back: SQLITE_BUSY_SNAPSHOT,
    // 517, gives 5, SQLITE_BUSY.
    const int code = sqlite3_errcode(db) & 0xFF;
    if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) || attempt >= kOpenAttempts) break;
    // Autocommit is off only inside a transaction. One left open would make the next BEGIN fail,
    // and a failure before BEGIN leaves nothing to roll back.
    if (!sqlite3_get_autocommit(db)) store->Exec("ROLLBACK");
    // The waits grow from 10 ms to 290 ms; the 29 between 30 tries add up to 4350 ms, with any
    // busy timeout on top.
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
  }
  error = "cannot use the player store " + path + ": " + store->lastError_;
  return nullptr;
}

SqlitePlayerStore::~SqlitePlayerStore() { sqlite3_close(db_); }

bool SqlitePlayerStore::AddMissingColumns() {
  std::vector<std::string> present;
  {
    // The inner block finalizes this read of the table's layout before the table is altered.
    // Column 1 of table_info is the column's name.
    Statement columns(db_, "PRAGMA table_info(matches)");
    if (columns.stmt == nullptr) {
      lastError_ = sqlite3_errmsg(db_);
      return false;
    }
    while (sqlite3_step(columns.stmt) == SQLITE_ROW) present.push_back(Column(columns.stmt, 1));
  }
  for (const AddedColumn& column : kAddedMatchColumns) {
    if (std::find(present.begin(), present.end(), column.name) != present.end()) continue;
    if (!Exec(("ALTER TABLE matches ADD COLUMN " + std::string(column.definition)).c_str())) return false;
  }
  return true;
}

bool SqlitePlayerStore::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  // The text is copied before SQLite's buffer is freed.
  lastError_ = message != nullptr ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return false;
}

rooms::StoreAnswer<rooms::StoredPlayer> SqlitePlayerStore::Find(const std::string& id) {
  auto player = ReadPlayer(db_, id);
  if (player.failed) lastError_ = sqlite3_errmsg(db_);
  return player;
}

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
  // The id is the primary key, so a taken id fails here and the stored player stays as it was.
  if (sqlite3_step(add.stmt) == SQLITE_DONE) return true;
  lastError_ = sqlite3_errmsg(db_);
  return false;
}

rooms::StoreAnswer<rooms::RatedMatch> SqlitePlayerStore::Rate(const rooms::MatchToRate& match,
                                                              const rooms::RatingBookConfig& config) {
  using Answer = rooms::StoreAnswer<rooms::RatedMatch>;
  // One player on both sides would have its rating written twice, the loser's result over the
  // winner's.
  if (match.winner == match.loser) return std::nullopt;
  // With the write lock held from the start, no other server can change a rating between the reads
  // below and the writes.
  if (!Exec("BEGIN IMMEDIATE")) return Answer::Failed();
  // `forGood`: the store answered that the match cannot be rated (rated before, or a player unknown).
  const auto fail = [&](bool forGood) -> Answer {
    // Read before ROLLBACK, which replaces the connection's last error.
    if (!forGood) lastError_ = sqlite3_errmsg(db_);
    Exec("ROLLBACK");
    return forGood ? Answer() : Answer::Failed();
  };
  const auto winner = ReadPlayer(db_, match.winner);
  const auto loser = ReadPlayer(db_, match.loser);
  if (winner.failed || loser.failed) return fail(false);
  if (!winner || !loser) return fail(true);
  const rooms::RatedMatch rated = rooms::RateStoredMatch(match, *winner, *loser, config);
  Statement row(db_, (std::string("INSERT INTO matches (") + kMatchColumns +
                      ", record) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)")
                         .c_str());
  if (row.stmt == nullptr) return fail(false);
  row.Text(1, match.id);
  row.Text(2, match.winner);
  row.Text(3, match.loser);
  row.Text(4, match.reason);
  sqlite3_bind_int64(row.stmt, 5, match.nowMs);
  sqlite3_bind_double(row.stmt, 6, rated.winnerBefore.rating);
  sqlite3_bind_double(row.stmt, 7, rated.winnerAfter.rating);
  sqlite3_bind_double(row.stmt, 8, rated.loserBefore.rating);
  sqlite3_bind_double(row.stmt, 9, rated.loserAfter.rating);
  sqlite3_bind_int(row.stmt, 10, match.rated ? 1 : 0);
  row.Text(11, rated.winnerNick);
  row.Text(12, rated.loserNick);
  row.Text(13, match.record.empty() ? std::string("{}") : match.record);
  // The match's id is its key: one offered again fails here and changes nothing.
  if (const int step = sqlite3_step(row.stmt); step != SQLITE_DONE) return fail((step & 0xFF) == SQLITE_CONSTRAINT);
  // An unrated match is stored all the same, but leaves both players' ratings and rated_ms alone,
  // so it brings nobody onto the leaderboard.
  if (match.rated && (!WriteRating(db_, match.winner, rated.winnerAfter, match.nowMs) ||
                      !WriteRating(db_, match.loser, rated.loserAfter, match.nowMs)))
    return fail(false);
  // A COMMIT that fails can leave the transaction open, so this path rolls back too.
  if (!Exec("COMMIT")) return fail(false);
  return rated;
}

bool SqlitePlayerStore::Rename(const std::string& id, const std::string& nick) {
  Statement rename(db_, "UPDATE players SET nick = ?1 WHERE id = ?2");
  if (rename.stmt == nullptr) return false;
  rename.Text(1, nick);
  rename.Text(2, id);
  if (sqlite3_step(rename.stmt) != SQLITE_DONE) {
    lastError_ = sqlite3_errmsg(db_);
    return false;
  }
  // False for an unknown id. Matches stored earlier keep the nicks they were written with.
  return sqlite3_changes(db_) == 1;
}

std::vector<rooms::RankedPlayer> SqlitePlayerStore::Top(int count) {
  std::vector<rooms::RankedPlayer> top;
  Statement read(db_,
                 "SELECT id, nick, rating, deviation, volatility FROM players WHERE rated_ms > 0"
                 " ORDER BY rating DESC, id LIMIT ?1");
  if (read.stmt == nullptr) return top;
  sqlite3_bind_int(read.stmt, 1, count);
  while (sqlite3_step(read.stmt) == SQLITE_ROW) {
    rooms::RankedPlayer p;
    p.id = Column(read.stmt, 0);
    p.nick = Column(read.stmt, 1);
    p.rating = {sqlite3_column_double(read.stmt, 2), sqlite3_column_double(read.stmt, 3),
                sqlite3_column_double(read.stmt, 4)};
    // Equal ratings share a rank and the next one skips ahead: 1600, 1550, 1550, 1500 rank 1, 2,
    // 2, 4.
    p.rank = !top.empty() && top.back().rating.rating == p.rating.rating ? top.back().rank
                                                                         : static_cast<int>(top.size()) + 1;
    top.push_back(std::move(p));
  }
  return top;
}

std::optional<int> SqlitePlayerStore::RankOf(const std::string& id) {
  // Counts strictly higher ratings, which agrees with Top: in its example either 1550 gets 1 + 1 =
  // 2, and 1500 gets 1 + 3 = 4. An unknown or unrated player yields no row, hence none.
  Statement read(db_,
                 "SELECT 1 + (SELECT COUNT(*) FROM players AS o WHERE o.rated_ms > 0 AND o.rating > p.rating)"
                 " FROM players AS p WHERE p.id = ?1 AND p.rated_ms > 0");
  if (read.stmt == nullptr) return std::nullopt;
  read.Text(1, id);
  if (sqlite3_step(read.stmt) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int(read.stmt, 0);
}

std::vector<rooms::RatedMatch> SqlitePlayerStore::MatchesOf(const std::string& id, int count) {
  std::vector<rooms::RatedMatch> last;
  // Newest means last inserted: rowid follows the order of writing, whatever times the servers'
  // clocks gave.
  Statement read(db_, (std::string("SELECT ") + kMatchColumns +
                       " FROM matches WHERE winner = ?1 OR loser = ?1 ORDER BY rowid DESC LIMIT ?2")
                          .c_str());
  if (read.stmt == nullptr) return last;
  read.Text(1, id);
  sqlite3_bind_int(read.stmt, 2, count);
  while (sqlite3_step(read.stmt) == SQLITE_ROW) last.push_back(ReadMatch(read.stmt, false));
  return last;
}

// The one read that also fetches the record. None can mean an unknown id or a failed read.
std::optional<rooms::RatedMatch> SqlitePlayerStore::FindMatch(const std::string& id) {
  Statement read(db_, (std::string("SELECT ") + kMatchColumns + ", record FROM matches WHERE id = ?1").c_str());
  if (read.stmt == nullptr) return std::nullopt;
  read.Text(1, id);
  if (sqlite3_step(read.stmt) != SQLITE_ROW) return std::nullopt;
  return ReadMatch(read.stmt, true);
}

}  // namespace ps::server
