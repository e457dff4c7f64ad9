/*
 * Stores finished matches and their steps in an SQLite database. Opening checks the file's health,
 * application id and format, then creates the tables, upgrades an older format or gives a reason
 * to refuse. The constructor turns that reason into one of two results: the file is left alone, or
 * it is moved aside and a fresh one is opened. The database handle is the shared state: while it
 * is null, adding fails and reading gives nothing. Adding writes a match and its steps in one
 * transaction, and reading joins them again by match id.
 */
#include "backends/files/sqlite_archive.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "backends/files/damaged_copies.h"
#include "backends/files/data_folders.h"
#include "base/log.h"

namespace ps {
namespace {

namespace fs = std::filesystem;

constexpr int kApplicationId = 0x50534d41;
// The number also stands as a literal in the schema and in the upgrade's last statement. All three
// have to change together, or a file just made or upgraded would be refused at the next opening.
constexpr int kFormatVersion = 3;

// Used for new files only. A column added here also needs an upgrade step with the same default,
// so that old and new files end up with the same columns. WITHOUT ROWID stores steps ordered by
// match and number, which is how they are read back.
constexpr const char* kSchema =
    "CREATE TABLE matches(id INTEGER PRIMARY KEY, finished_at TEXT NOT NULL, kind TEXT NOT NULL,"
    " level INTEGER NOT NULL, player1 TEXT NOT NULL, player2 TEXT NOT NULL, country1 TEXT NOT NULL,"
    " country2 TEXT NOT NULL, size_x INTEGER NOT NULL, size_y INTEGER NOT NULL, starter INTEGER NOT NULL,"
    " winner INTEGER NOT NULL, how TEXT NOT NULL, notation TEXT NOT NULL,"
    " nickname1 TEXT NOT NULL DEFAULT '', nickname2 TEXT NOT NULL DEFAULT '',"
    " server_id TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE steps(match_id INTEGER NOT NULL REFERENCES matches(id), number INTEGER NOT NULL,"
    " direction INTEGER NOT NULL, player INTEGER NOT NULL, millis INTEGER NOT NULL,"
    " PRIMARY KEY(match_id, number)) WITHOUT ROWID;"
    "PRAGMA application_id = 1347636545;"
    "PRAGMA user_version = 3;";
// The schema text needs the id in decimal; this keeps it equal to the constant above.
static_assert(kApplicationId == 1347636545);

// Format 1 to 2: the nicknames of online players, empty in the matches stored before.
constexpr const char* kFromFormat1 =
    "ALTER TABLE matches ADD COLUMN nickname1 TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE matches ADD COLUMN nickname2 TEXT NOT NULL DEFAULT '';";
// Format 2 to 3: the room server's id of a match taken from its archive, empty in the matches stored before.
constexpr const char* kFromFormat2 = "ALTER TABLE matches ADD COLUMN server_id TEXT NOT NULL DEFAULT '';";
// Runs last in the upgrade transaction, so the new version number is stored only together with the
// new columns.
constexpr const char* kToCurrentFormat = "PRAGMA user_version = 3;";

// One prepared statement, finalized when it goes.
class Statement {
 public:
  // A failed prepare does not throw: it leaves an error code, so Row() gives false and Done() does
  // too. Callers can therefore check once, at the end.
  Statement(sqlite3* db, const char* sql) : prepared_(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK) {
    if (!prepared_) code_ = SQLITE_ERROR;
  }
  // Finalizing a null statement does nothing, so this also fits a failed prepare.
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool prepared() const { return prepared_ && stmt_ != nullptr; }
  // Steps once; true while a row is there. Done() tells the end of the rows from an error afterwards.
  bool Row() {
    if (!prepared()) return false;
    code_ = sqlite3_step(stmt_);
    return code_ == SQLITE_ROW;
  }
  bool Done() const { return code_ == SQLITE_DONE; }
  void Bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  // Parameters count from 1, while the result columns below count from 0. SQLITE_TRANSIENT makes
  // SQLite copy the text, so a temporary string may be passed.
  void Bind(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  // A statement that has been stepped must be reset before it takes new values. Clearing the
  // bindings keeps values of the previous run from leaking into the next.
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const {
    // A NULL column reads as an empty string, and text ends at its first zero byte.
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
  }

 private:
  // Has to stay declared before `prepared_`: members are initialized in this order, and a later
  // null initializer would wipe out the pointer that the prepare call stored.
  sqlite3_stmt* stmt_ = nullptr;
  bool prepared_ = false;
  int code_ = SQLITE_OK;
};

// The first column of the first row of `sql` as text; `error` is set when it failed.
std::string QueryText(sqlite3* db, const char* sql, std::string& error) {
  Statement s(db, sql);
  // Success leaves `error` untouched, so several queries can share one variable that is checked
  // once. A query without any row counts as failed.
  if (s.Row()) return s.Text(0);
  error = sqlite3_errmsg(db);
  return {};
}

// Runs several statements separated by semicolons and stops at the first error. SQLite allocates
// the message, so it is copied and then freed with sqlite3_free, which accepts null.
bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message != nullptr ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

}  // namespace

std::string DefaultArchivePath() {
  std::string folder = UserDataFolder();
  return folder.empty() ? std::string() : (fs::path(folder) / "matches.sqlite").string();
}

// Tries Open at most twice: once on the file as found and, only if that was damaged and could be
// moved aside, once more on the free path. Each failing route ends with a null handle and a log
// line, not an exception.
SqliteArchive::SqliteArchive(SqliteArchiveParams params)
    : path_(params.path.empty() ? DefaultArchivePath() : params.path) {
  if (path_.empty()) {
    Log("Match archive: no user data folder; matches will not be kept");
    return;
  }
  bool leftAlone = false;
  std::string why = Open(leftAlone);
  if (why.empty()) return;
  // Needed even when opening failed, because SQLite may hand out a handle along with the error. It
  // also has to come before the file is renamed.
  Close();
  if (leftAlone) {
    Log("Match archive " + path_ + " " + why + "; left alone, matches will not be kept");
    return;
  }
  const std::string aside = MoveAsideDamaged(path_);
  if (aside.empty()) {
    Log("Match archive " + path_ + " is damaged (" + why + "); could not move it aside; matches will not be kept");
    return;
  }
  // The damaged file's journal goes with it; the shared-memory index is rebuilt from nothing.
  std::error_code ignored;
  // A journal left under the old name would lie next to the fresh database, to which it does not
  // belong.
  if (fs::exists(path_ + "-wal", ignored)) fs::rename(path_ + "-wal", aside + "-wal", ignored);
  fs::remove(path_ + "-shm", ignored);
  Log("Match archive " + path_ + " is damaged (" + why + "); moved aside to " + aside + "; starting empty");
  RemoveOldDamagedCopies(path_, params.keptDamagedCopies, "Match archive");
  why = Open(leftAlone);
  if (!why.empty()) {
    Close();
    Log("Match archive " + path_ + ": a fresh file could not be made (" + why + "); matches will not be kept");
  }
}

SqliteArchive::~SqliteArchive() { Close(); }

void SqliteArchive::Close() {
  // Statements live only inside the functions that use them, so none is still open here to make
  // the close fail.
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
}

// An empty result means the archive is ready. Otherwise `leftAlone` decides what the caller does:
// true keeps the file, false lets it be moved aside as damaged. It starts true, turns false once
// the file is open, and is set again where the fault does not prove damage.
std::string SqliteArchive::Open(bool& leftAlone) {
  leftAlone = true;
  std::error_code error;
  const fs::path file(path_);
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), error);
  const fs::file_status status = fs::status(file, error);
  // A missing file passes this test and is created by the open call below.
  if (fs::exists(status) && !fs::is_regular_file(status)) return "is not a regular file";
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    return std::string("could not be opened (") + (db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory") + ")";
  }
  leftAlone = false;
  std::string failure;
  // SQLite reads the file's content only when first needed, so a file that is no database usually
  // shows up here and not at the open call.
  const std::string check = QueryText(db_, "PRAGMA quick_check", failure);
  if (!failure.empty()) return failure;
  if (check != "ok") return "quick check: " + check;
  const std::string app = QueryText(db_, "PRAGMA application_id", failure);
  const std::string version = QueryText(db_, "PRAGMA user_version", failure);
  const std::string tables = QueryText(db_, "SELECT count(*) FROM sqlite_master", failure);
  if (!failure.empty()) return failure;
  // A file just created has neither ids nor tables. A database with tables but no application id
  // does not match and is refused as foreign in the next branch.
  if (app == "0" && version == "0" && tables == "0") {
    // If a statement fails, the transaction stays open, and closing the handle in the constructor
    // rolls it back.
    if (!Exec(db_, (std::string("BEGIN;") + kSchema + "COMMIT;").c_str(), failure)) {
      leftAlone = true;
      return "could not be set up (" + failure + ")";
    }
  } else if (app != std::to_string(kApplicationId)) {
    return "not a match archive";
  } else if (version == "1" || version == "2") {
    // Steps add up: from format 1 both the nickname and the server id columns are added, from
    // format 2 only the server id.
    const std::string steps = std::string(version == "1" ? kFromFormat1 : "") + kFromFormat2 + kToCurrentFormat;
    if (!Exec(db_, ("BEGIN IMMEDIATE;" + steps + "COMMIT;").c_str(), failure)) {
      std::string ignored;
      // Undoes columns already added, so the file keeps its old format and a later start can try
      // again.
      Exec(db_, "ROLLBACK", ignored);
      leftAlone = true;
      return "could not be brought from format " + version + " to " + std::to_string(kFormatVersion) + " (" + failure +
             ")";
    }
    Log("Match archive " + path_ + " brought from format " + version + " to " + std::to_string(kFormatVersion));
  } else if (version != std::to_string(kFormatVersion)) {
    leftAlone = true;
    return "has format " + version + ", not " + std::to_string(kFormatVersion);
  }
  // Write-ahead journal and a full sync at each commit: a finished match survives a crash or a power cut.
  const std::string mode = QueryText(db_, "PRAGMA journal_mode=WAL", failure);
  // A failure here says nothing about the stored matches, so the file is kept and not moved aside.
  if (!failure.empty() || !Exec(db_, "PRAGMA synchronous=FULL", failure)) {
    leftAlone = true;
    return "could not be set up (" + failure + ")";
  }
  if (mode != "wal") Log("Match archive " + path_ + ": no write-ahead journal here (" + mode + ")");
  return {};
}

// Gives true only after the commit went through. On any failure the transaction is rolled back, so
// no match is stored with part of its steps.
bool SqliteArchive::Add(const ArchivedMatch& match) {
  if (db_ == nullptr) return false;
  std::string failure;
  // IMMEDIATE takes the write lock at once, so a database locked by another writer shows up before
  // any row is inserted.
  if (!Exec(db_, "BEGIN IMMEDIATE", failure)) {
    Log("Match archive: could not store a match (" + failure + ")");
    return false;
  }
  bool ok = false;
  {
    // The inner block finalizes both statements before the commit or rollback below.
    Statement row(
        db_,
        "INSERT INTO matches(finished_at, kind, level, player1, player2, country1, country2, size_x, size_y,"
        " starter, winner, how, notation, nickname1, nickname2, server_id) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    row.Bind(1, match.finishedAt.empty() ? ArchiveTimeNow() : match.finishedAt);
    row.Bind(2, match.kind);
    row.Bind(3, match.level);
    row.Bind(4, match.player1);
    row.Bind(5, match.player2);
    row.Bind(6, match.country1);
    row.Bind(7, match.country2);
    row.Bind(8, match.sizeX);
    row.Bind(9, match.sizeY);
    row.Bind(10, match.starter);
    row.Bind(11, match.winner);
    row.Bind(12, match.how);
    row.Bind(13, match.notation);
    row.Bind(14, match.nickname1);
    row.Bind(15, match.nickname2);
    row.Bind(16, match.serverId);
    // An INSERT gives no rows, so Row() returns false even on success; Done() tells whether it
    // worked.
    row.Row();
    ok = row.Done();
    // Links the steps to the match row just inserted. If that insert failed, the value is not
    // used, because the loop stops before its first step.
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    Statement step(db_, "INSERT INTO steps(match_id, number, direction, player, millis) VALUES(?,?,?,?,?)");
    int number = 0;
    for (const ArchivedStep& s : match.steps) {
      if (!ok) break;
      step.Reset();
      step.Bind(1, id);
      // Steps are numbered from 1 in list order, and reading sorts by this number.
      step.Bind(2, ++number);
      step.Bind(3, s.direction);
      step.Bind(4, s.player);
      step.Bind(5, s.millis);
      step.Row();
      ok = step.Done();
    }
  }
  if (!ok) failure = sqlite3_errmsg(db_);
  // A failed commit fills `failure` and falls through to the rollback, like a failed insert.
  if (ok && Exec(db_, "COMMIT", failure)) return true;
  std::string ignored;
  Exec(db_, "ROLLBACK", ignored);
  Log("Match archive: could not store a match (" + failure + ")");
  return false;
}

// Newest first by id, which is the order of storing and not of `finished_at`. One prepared query
// for the steps is reused for each match.
std::vector<ArchivedMatch> SqliteArchive::Recent(int limit) const {
  std::vector<ArchivedMatch> found;
  if (db_ == nullptr || limit <= 0) return found;
  Statement rows(db_,
                 "SELECT id, finished_at, kind, level, player1, player2, country1, country2, size_x, size_y, starter,"
                 " winner, how, notation, nickname1, nickname2, server_id FROM matches ORDER BY id DESC LIMIT ?");
  rows.Bind(1, limit);
  Statement steps(db_, "SELECT direction, player, millis FROM steps WHERE match_id = ? ORDER BY number");
  while (rows.Row()) {
    // The reference holds only until the next emplace_back, which may move the elements; it is not
    // used beyond this round.
    ArchivedMatch& m = found.emplace_back();
    m.id = rows.Int(0);
    m.finishedAt = rows.Text(1);
    m.kind = rows.Text(2);
    m.level = static_cast<int>(rows.Int(3));
    m.player1 = rows.Text(4);
    m.player2 = rows.Text(5);
    m.country1 = rows.Text(6);
    m.country2 = rows.Text(7);
    m.sizeX = static_cast<int>(rows.Int(8));
    m.sizeY = static_cast<int>(rows.Int(9));
    m.starter = static_cast<int>(rows.Int(10));
    m.winner = static_cast<int>(rows.Int(11));
    m.how = rows.Text(12);
    m.notation = rows.Text(13);
    m.nickname1 = rows.Text(14);
    m.nickname2 = rows.Text(15);
    m.serverId = rows.Text(16);
    // The previous match ran this query to its end, so it has to be reset before the next id is
    // bound.
    steps.Reset();
    steps.Bind(1, m.id);
    while (steps.Row()) {
      m.steps.push_back({static_cast<int>(steps.Int(0)), static_cast<int>(steps.Int(1)), steps.Int(2)});
    }
  }
  // The loop ends the same way at the last row and at an error. After an error the matches read so
  // far are still returned.
  if (!rows.Done()) Log(std::string("Match archive: could not read the matches (") + sqlite3_errmsg(db_) + ")");
  return found;
}

int SqliteArchive::Count() const {
  if (db_ == nullptr) return 0;
  std::string failure;
  const std::string count = QueryText(db_, "SELECT count(*) FROM matches", failure);
  // A failed query gives 0, the same as an empty archive; `usable()` tells a closed archive apart.
  return failure.empty() ? std::atoi(count.c_str()) : 0;
}

}  // namespace ps
