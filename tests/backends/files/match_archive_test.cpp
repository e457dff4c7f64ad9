// The match archive: whole matches kept across reopening, a kill in the middle of writing, and damaged files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backends/files/file_settings.h"
#include "backends/files/sqlite_archive.h"
#include "backends/headless/memory_archive.h"
#include "base/log.h"
#include "tests/platform/services_scratch_folder.h"

namespace ps {
namespace {

namespace fs = std::filesystem;

// Match `n` of a run: its steps and notation tell it from every other.
ArchivedMatch Numbered(int n) {
  ArchivedMatch m;
  // The day wraps round: 8 gives the 9th and 9 gives the 1st. Over a longer run the finishing
  // times are therefore out of order, and newest first has to mean the order of adding.
  m.finishedAt = "2027-01-0" + std::to_string(1 + n % 9) + "T10:00:00Z";
  m.kind = n % 2 == 0 ? "computer" : "two players";
  // Even numbers get level 1 or 3 (2 gives 3, 4 gives 1) and odd ones 0.
  m.level = n % 2 == 0 ? 1 + n % 4 : 0;
  m.player1 = "Ala";
  // Both kinds of quote are in the name, so text pasted unescaped into a statement would break it.
  m.player2 = n % 2 == 0 ? "computer" : "Ola \"O'Neil\"";
  // Numbers 1, 4, 7 and so on become online matches with nicknames; the others check that empty
  // nicknames survive. The level set above stays, so 4 is online with level 1.
  if (n % 3 == 1) {
    m.kind = "online";
    m.nickname1 = "Ala" + std::to_string(n);
    m.nickname2 = "Zoë 'Z'";
  }
  m.country1 = "PL";
  m.country2 = "BR";
  // Starter and winner are always different players, 2 and 1 for odd numbers and 1 and 2 for even
  // ones, so swapping the two fields would be noticed.
  m.starter = 1 + n % 2;
  m.winner = 2 - n % 2;
  m.how = n % 3 == 0 ? "time" : "goal";
  m.notation = "ps1-9x11-" + std::to_string(n);
  // Gives 1 to 40 steps, for example 8 for match 1 and 15 for match 2. Adding the number to each
  // time makes even steps at the same place differ between matches.
  for (int i = 0; i < 1 + (n * 7) % 40; ++i) m.steps.push_back({i % 8, 1 + i % 2, 1000LL * i + n});
  return m;
}

// The id is left out because the archive hands it out and the expected match has none.
void ExpectSame(const ArchivedMatch& got, const ArchivedMatch& want) {
  EXPECT_EQ(got.finishedAt, want.finishedAt);
  EXPECT_EQ(got.kind, want.kind);
  EXPECT_EQ(got.level, want.level);
  EXPECT_EQ(got.player1, want.player1);
  EXPECT_EQ(got.player2, want.player2);
  EXPECT_EQ(got.nickname1, want.nickname1);
  EXPECT_EQ(got.nickname2, want.nickname2);
  EXPECT_EQ(got.country1, want.country1);
  EXPECT_EQ(got.country2, want.country2);
  EXPECT_EQ(got.sizeX, want.sizeX);
  EXPECT_EQ(got.sizeY, want.sizeY);
  EXPECT_EQ(got.starter, want.starter);
  EXPECT_EQ(got.winner, want.winner);
  EXPECT_EQ(got.how, want.how);
  EXPECT_EQ(got.notation, want.notation);
  EXPECT_EQ(got.serverId, want.serverId);
  // The loop below indexes both lists, so differing lengths must end the comparison here. This
  // leaves only the helper; the calling test goes on.
  ASSERT_EQ(got.steps.size(), want.steps.size()) << want.notation;
  for (std::size_t i = 0; i < want.steps.size(); ++i) {
    EXPECT_EQ(got.steps[i].direction, want.steps[i].direction);
    EXPECT_EQ(got.steps[i].player, want.steps[i].player);
    EXPECT_EQ(got.steps[i].millis, want.steps[i].millis);
  }
}

// Holds the behaviour that both kinds of archive share. It needs an empty archive, since it
// expects a count of exactly 3.
void AddAndReadBack(MatchArchive& archive) {
  ASSERT_TRUE(archive.Add(Numbered(1)));
  ASSERT_TRUE(archive.Add(Numbered(2)));
  ASSERT_TRUE(archive.Add(Numbered(3)));
  EXPECT_EQ(archive.Count(), 3);
  const std::vector<ArchivedMatch> newest = archive.Recent(2);
  ASSERT_EQ(newest.size(), 2u);
  ExpectSame(newest[0], Numbered(3));
  ExpectSame(newest[1], Numbered(2));
  EXPECT_GT(newest[0].id, newest[1].id);
}

TEST(MatchArchive, KeepsWholeMatchesNewestFirst) {
  MemoryArchive memory;
  AddAndReadBack(memory);
  testing::ScratchFolder folder;
  // The data folder does not exist yet, so the archive has to create it.
  const std::string path = folder / "data/matches.sqlite";
  {
    // The block closes this archive before the next one opens, so the matches read later must come
    // from the file.
    SqliteArchive archive(SqliteArchiveParams{path});
    ASSERT_TRUE(archive.usable());
    AddAndReadBack(archive);
  }
  SqliteArchive reopened(SqliteArchiveParams{path});
  ASSERT_EQ(reopened.Count(), 3);
  ExpectSame(reopened.Recent(3)[2], Numbered(1));
  // The stored file is written through a write-ahead journal.
  sqlite3* db = nullptr;
  // A second, plain connection can ask for this because SQLite stores the write-ahead mode in the
  // database file itself.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))), "wal");
  // The statement goes first: sqlite3_close refuses to close a connection that still has
  // unfinalized statements.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

TEST(MatchArchive, ArchiveTimeIsUtcInOneShape) {
  const std::string now = ArchiveTimeNow();
  ASSERT_EQ(now.size(), 20u) << now;
  EXPECT_EQ(now[4], '-');
  EXPECT_EQ(now[10], 'T');
  EXPECT_EQ(now[19], 'Z');
  struct Case {
    std::int64_t millis;
    const char* text;
  };
  // The cases cover the epoch, a time with odd milliseconds, a leap day and the last second of a
  // year.
  for (const Case& c : {Case{0, "1970-01-01T00:00:00Z"}, Case{1700000000999, "2023-11-14T22:13:20Z"},
                        Case{1709164800000, "2024-02-29T00:00:00Z"}, Case{1798761599000, "2026-12-31T23:59:59Z"}}) {
    EXPECT_EQ(ArchiveTimeAt(c.millis), c.text);
    // The text holds whole seconds only, so 1700000000999 comes back as 1700000000000.
    EXPECT_EQ(ArchiveTimeMillis(c.text), c.millis / 1000 * 1000) << c.text;
  }
  // In turn: nothing at all, a space in place of the T, month 13, no closing Z, and a stray
  // character in front.
  for (const char* bad :
       {"", "2027-01-03 02:10:00Z", "2027-13-03T02:10:00Z", "2027-01-03T02:10:00", "x027-01-03T02:10:00Z"}) {
    EXPECT_FALSE(ArchiveTimeMillis(bad).has_value()) << bad;
  }
}

// The table form the browser keeps each match in, through the stored settings' text and back.
TEST(MatchArchive, TableFormRoundTripsAndRefusesBadValues) {
  // These numbers cover an online match, one against the computer, one between two players, and a
  // computer match that ended on time.
  for (int n : {1, 2, 3, 12}) {
    SettingsValues decoded;
    std::string error;
    ASSERT_TRUE(DecodeSettingsFile(EncodeSettingsFile(ArchivedMatchValues(Numbered(n))), decoded, error)) << error;
    ArchivedMatch back;
    ASSERT_TRUE(ArchivedMatchFromValues(decoded, back, error)) << error;
    ExpectSame(back, Numbered(n));
  }
  // Steps are written as direction, player and milliseconds, joined by semicolons. Match 1 has 1 +
  // 7 = 8 of them, and the last, with index 7, is direction 7, player 2, at 7000 + 1.
  EXPECT_EQ(std::get<std::string>(ArchivedMatchValues(Numbered(1)).at("steps")),
            "0,1,1;1,2,1001;2,1,2001;3,2,3001;4,1,4001;5,2,5001;6,1,6001;7,2,7001");
  struct Bad {
    const char* key;
    SettingsValue value;
    const char* error;
  };
  // The steps fail on direction 8 (0 to 7 exist), player 3, a missing time, a negative time and a
  // semicolon with nothing after it. The last two entries hold the wrong type for their key.
  const Bad bad[] = {
      {"steps", std::string("8,1,0"), "bad steps"},  {"steps", std::string("1,3,0"), "bad steps"},
      {"steps", std::string("1,1"), "bad steps"},    {"steps", std::string("1,1,-5"), "bad steps"},
      {"steps", std::string("1,1,0;"), "bad steps"}, {"level", std::string("one"), "a number is missing"},
      {"notation", 5, "a text is missing"}};
  for (const Bad& b : bad) {
    SettingsValues values = ArchivedMatchValues(Numbered(1));
    // Only one value of a good record is replaced, so the error must come from that key.
    values[b.key] = b.value;
    ArchivedMatch back;
    std::string error;
    EXPECT_FALSE(ArchivedMatchFromValues(values, back, error)) << b.key;
    EXPECT_EQ(error, b.error) << b.key;
  }
  // The server's id goes through the table; a record of the first format, which had no nicknames and no
  // server's id, still opens.
  ArchivedMatch fetched = Numbered(1);
  fetched.serverId = "m-1";
  SettingsValues first = ArchivedMatchValues(fetched);
  EXPECT_EQ(std::get<std::string>(first.at("serverId")), "m-1");
  ArchivedMatch back;
  std::string error;
  ASSERT_TRUE(ArchivedMatchFromValues(first, back, error)) << error;
  EXPECT_EQ(back.serverId, "m-1");
  // Each erase returns how many entries it removed, so a sum of 3 proves that all three keys had
  // been written.
  ASSERT_EQ(first.erase("nickname1") + first.erase("nickname2") + first.erase("serverId"), 3U);
  // The target still holds the values of the previous read, so the empty results below show that a
  // missing key clears its field.
  ASSERT_TRUE(ArchivedMatchFromValues(first, back, error)) << error;
  EXPECT_EQ(back.nickname1, "");
  EXPECT_EQ(back.serverId, "");
  EXPECT_EQ(back.notation, Numbered(1).notation);
}

// Files of the older formats, as those versions made them: their matches open, and new ones keep nicknames and the
// server's id.
TEST(MatchArchive, OpensFilesOfTheOlderFormats) {
  struct Old {
    int format;
    const char* nicknameColumns;  // the columns format 2 added
    const char* nicknameValues;
  };
  // Format 1 adds nothing to the statement; format 2 appends the nickname columns. They must stay
  // last, because the INSERT below names no columns and matches values by position.
  for (const Old& old :
       {Old{1, "", ""},
        Old{2, ", nickname1 TEXT NOT NULL DEFAULT '', nickname2 TEXT NOT NULL DEFAULT ''", ", 'Ala', 'Ola'"}}) {
    SCOPED_TRACE(old.format);
    testing::ScratchFolder folder;
    const std::string path = folder / "matches.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string sql =
        std::string(
            "CREATE TABLE matches(id INTEGER PRIMARY KEY, finished_at TEXT NOT NULL, kind TEXT NOT NULL,"
            " level INTEGER NOT NULL, player1 TEXT NOT NULL, player2 TEXT NOT NULL, country1 TEXT NOT NULL,"
            " country2 TEXT NOT NULL, size_x INTEGER NOT NULL, size_y INTEGER NOT NULL, starter INTEGER NOT NULL,"
            " winner INTEGER NOT NULL, how TEXT NOT NULL, notation TEXT NOT NULL") +
        old.nicknameColumns +
        ");"
        "CREATE TABLE steps(match_id INTEGER NOT NULL REFERENCES matches(id), number INTEGER NOT NULL,"
        " direction INTEGER NOT NULL, player INTEGER NOT NULL, millis INTEGER NOT NULL,"
        " PRIMARY KEY(match_id, number)) WITHOUT ROWID;"
        "PRAGMA application_id = 1347636545;"
        "PRAGMA user_version = " +
        std::to_string(old.format) +
        ";"
        "INSERT INTO matches VALUES(1, '2027-01-02T09:00:00Z', 'online', 0, 'player 1', 'player 2', 'Italy',"
        " 'Brazil', 9, 11, 1, 2, 'time', 'ps1-9x11-1-0.2.-t2'" +
        old.nicknameValues +
        ");"
        "INSERT INTO steps VALUES(1, 1, 0, 1, 1200), (1, 2, 2, 2, 2500);";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // Match 4 is an online one with nicknames, so it fills columns that a format 1 file did not
    // have.
    ArchivedMatch fetched = Numbered(4);
    fetched.serverId = "m-4";
    {
      // Capturing starts before the archive opens, because the format change is logged during
      // construction.
      ScopedLogCapture log;
      SqliteArchive archive(SqliteArchiveParams{path});
      ASSERT_TRUE(archive.usable());
      EXPECT_EQ(log.Count("Match archive " + path + " brought from format " + std::to_string(old.format) + " to 3"), 1);
      ASSERT_EQ(archive.Count(), 1);
      const ArchivedMatch kept = archive.Recent(1).front();
      EXPECT_EQ(kept.notation, "ps1-9x11-1-0.2.-t2");
      EXPECT_EQ(kept.country2, "Brazil");
      // Format 1 has no nicknames to carry over, so the new columns come out empty; those of
      // format 2 must survive the change.
      EXPECT_EQ(kept.nickname1, old.format == 1 ? "" : "Ala");
      EXPECT_EQ(kept.nickname2, old.format == 1 ? "" : "Ola");
      EXPECT_EQ(kept.serverId, "");
      ASSERT_EQ(kept.steps.size(), 2U);
      EXPECT_EQ(kept.steps[1].millis, 2500);
      ASSERT_TRUE(archive.Add(fetched));
    }
    // The format change has to be stored in the file: a second opening finds format 3 and has
    // nothing to report.
    ScopedLogCapture log;
    SqliteArchive reopened(SqliteArchiveParams{path});
    EXPECT_TRUE(log.lines().empty()) << "brought up once";
    ASSERT_EQ(reopened.Count(), 2);
    const ArchivedMatch back = reopened.Recent(1).front();
    ExpectSame(back, fetched);
    EXPECT_EQ(back.serverId, "m-4");
  }
}

// Adds matches from `first` up for ever, writing a line to `report` after each commit.
[[noreturn]] void WriteForever(const std::string& path, int first, int report) {
  // Runs in a forked child. A number is reported only after Add has returned, so whatever the
  // parent reads was already committed. Failures leave through _exit, which skips the exit
  // handlers and buffered output copied from the test process; 3 means a failed Add and 4 a failed
  // report.
  SqliteArchive archive(SqliteArchiveParams{path});
  for (int n = first;; ++n) {
    if (!archive.Add(Numbered(n))) _exit(3);
    const std::string line = std::to_string(n) + "\n";
    if (write(report, line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(4);
  }
}

// Reads one line from `fd`; empty at the end.
std::string ReadLine(int fd) {
  // Reads single bytes so that nothing past the line end is taken from the pipe and lost to the
  // next call. A last line without a line end is dropped.
  std::string line;
  char c = 0;
  while (read(fd, &c, 1) == 1) {
    if (c == '\n') return line;
    line += c;
  }
  return {};
}

TEST(MatchArchive, KeepsEveryCommittedMatchThroughAKill) {
  testing::ScratchFolder folder;
  const std::string path = folder / "matches.sqlite";
  // The highest match number known to be in the file. All rounds share one file, and each writer
  // carries on from the next number.
  int reported = 0;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ends[0]);
      WriteForever(path, reported + 1, ends[1]);
    }
    // The parent must drop its copy of the writing end, or the pipe would never report its end
    // after the child dies and ReadLine would wait for ever.
    close(ends[1]);
    // Wait for a few commits (more may follow before the kill lands, in the middle of a later one).
    std::string line;
    // Only the last line counts: in the first round it is the third one, so three matches are
    // known to be stored. If the writer died early, the read gives an empty line, which is caught
    // below.
    for (int i = 0; i < 3 + round; ++i) line = ReadLine(ends[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(ends[0]);
    ASSERT_FALSE(line.empty()) << "the writer stopped with status " << status;
    // Tells a writer ended by the kill from one that gave up by itself with an exit status.
    ASSERT_TRUE(WIFSIGNALED(status));
    reported = std::stoi(line);

    ScopedLogCapture log;
    SqliteArchive archive(SqliteArchiveParams{path});
    // Opening after a kill must be silent, so a cut-off write is not taken for damage. The message
    // is built only on failure, so front() is not called on an empty log.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    const int count = archive.Count();
    // More matches than reported are fine, since the writer may have committed some before the
    // kill arrived.
    ASSERT_GE(count, reported) << "a reported match went missing";
    const std::vector<ArchivedMatch> all = archive.Recent(count);
    ASSERT_EQ(static_cast<int>(all.size()), count);
    // Newest come first, so with 5 matches index 0 is match 5 and index 4 is match 1. A gap, a
    // repeat or a half-written match would fail here.
    for (int i = 0; i < count; ++i) ExpectSame(all[static_cast<std::size_t>(i)], Numbered(count - i));
    // Continues from what is really stored, not from what was reported, so the next writer does
    // not repeat a number.
    reported = count;
  }
}

struct DamageCase {
  const char* name;
  void (*make)(const std::string& path);
  // The reason expected between the brackets of the log line.
  const char* why;
};

void WriteGarbage(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  for (int i = 0; i < 200; ++i) std::fputs("not a database at all ", f);
  std::fclose(f);
}

// A sound SQLite file that belongs to something else: it opens without an error, so only its
// contents can show that it is not an archive.
void WriteForeignDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine');", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

TEST(MatchArchive, MovesADamagedFileAsideAndStartsEmpty) {
  const DamageCase cases[] = {
      {"garbage", WriteGarbage, "file is not a database"},
      {"foreign", WriteForeignDatabase, "not a match archive"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchFolder folder;
    const std::string path = folder / "matches.sqlite";
    c.make(path);
    // Taken before the archive touches the file, to prove later that the moved copy is byte for
    // byte the same.
    const std::string before = folder.Read("matches.sqlite");
    ScopedLogCapture log;
    SqliteArchive archive(SqliteArchiveParams{path});
    EXPECT_TRUE(archive.usable());
    EXPECT_EQ(archive.Count(), 0);
    ASSERT_EQ(log.lines().size(), 1u);
    const std::string prefix =
        "Match archive " + path + " is damaged (" + c.why + "); moved aside to " + path + ".damaged-";
    // Only the start is compared, because the end of the new name is not fixed.
    EXPECT_EQ(log.lines()[0].rfind(prefix, 0), 0u) << log.lines()[0];
    std::vector<std::string> copies;
    for (const auto& e : fs::directory_iterator(folder.path())) {
      const std::string name = e.path().filename().string();
      // A write-ahead file moved along with the database is not counted as another copy.
      if (name.rfind("matches.sqlite.damaged-", 0) == 0 && name.find("-wal") == std::string::npos)
        copies.push_back(name);
    }
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(folder.Read(copies[0]), before);
    EXPECT_TRUE(archive.Add(Numbered(1)));
    EXPECT_EQ(archive.Count(), 1);
  }
}

}  // namespace
}  // namespace ps
