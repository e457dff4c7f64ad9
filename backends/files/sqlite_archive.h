// The match archive in an SQLite file in the user data folder; each match goes in whole in one transaction.
//
// Tables: matches (one row a match) and steps (one row a step, by match and number). The file carries the
// application id 0x50534d41 and the format version 3 (format 1 had no nicknames, format 2 no server ids; such a file
// gets the missing columns, empty, when opened). A file that is not a database, fails the quick check or carries
// another application id is damaged: it is renamed to "<file>.damaged-<UTC time>" with a log line and the archive
// starts empty. A file of a newer format, or one that cannot be opened, is left alone and nothing is written in that
// run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/match_archive.h"

struct sqlite3;

namespace ps {

struct SqliteArchiveParams {
  std::string path;  // the archive file; empty means DefaultArchivePath()
  // How many "<file>.damaged-*" copies are kept; older ones are removed (the newest always stays).
  int keptDamagedCopies = 3;
};

class SqliteArchive final : public MatchArchive {
 public:
  // Opens or creates the file; a damaged one is moved aside and a fresh one made.
  explicit SqliteArchive(SqliteArchiveParams params = {});
  ~SqliteArchive() override;
  SqliteArchive(const SqliteArchive&) = delete;
  SqliteArchive& operator=(const SqliteArchive&) = delete;

  bool Add(const ArchivedMatch& match) override;
  std::vector<ArchivedMatch> Recent(int limit) const override;
  int Count() const override;

  // Whether matches can be written in this run.
  bool usable() const { return db_ != nullptr; }
  const std::string& path() const { return path_; }

 private:
  // Opens the file and checks it; the reason it is damaged, or empty. `leftAlone` is set for files not to touch.
  std::string Open(bool& leftAlone);
  void Close();

  std::string path_;
  sqlite3* db_ = nullptr;
};

// "<UserDataFolder()>/matches.sqlite"; empty when there is no data folder.
std::string DefaultArchivePath();

}  // namespace ps
