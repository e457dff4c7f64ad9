// The settings file: its format, moving damaged files aside, where it lives, and surviving kills mid-save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/data_folders.h"
#include "platform/files/file_settings.h"
#include "platform/log.h"
#include "platform/random.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/services_scratch_folder.h"

namespace ps {
namespace {

namespace fs = std::filesystem;

// The names in `folder` that start with `prefix`.
std::vector<std::string> NamesStartingWith(const fs::path& folder, const std::string& prefix) {
  // The iterator gives no fixed order, so callers check counts or a lone entry. The folder must
  // exist, since this overload throws otherwise.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // compare clips its range to the name's length, so a name shorter than the prefix simply does
    // not match.
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  return names;
}

// The values go in as "b\tkey" then "a" and come out in key order. An integer line starts with i
// and a text line with s; tab, newline and backslash are written as two-character escapes, so an
// entry always fits on one line. The checksum covers the header and all entries.
TEST(SettingsFileFormatTest, IsVersionedEscapedSortedAndChecksummed) {
  const SettingsValues values = {{"b\tkey", std::string("line\none\\")}, {"a", -7}};
  const std::string body = "paper-soccer-settings 1\ni\ta\t-7\ns\tb\\tkey\tline\\none\\\\\n";
  EXPECT_EQ(EncodeSettingsFile(values), body + "checksum\t" + SettingsFileChecksum(body) + "\n");
}

// Each body gets a correct checksum, so only the entry parser can turn it down: trailing letters,
// a number too large for int, an unknown type, a missing or extra field, a bad escape, an empty
// line, or one key used twice with different types.
TEST(SettingsFileFormatTest, RefusesBadEntriesEvenWithAGoodChecksum) {
  const char* kBadEntries[] = {
      "i\tk\t12x\n",      "i\tk\t99999999999\n", "i\tk\t\n",         "f\tk\t1.5\n",
      "s\tk\n",           "s\tk\tv\tw\n",        "s\tk\tbad \\q\n",  "s\tk\tends in \\\n",
      "ss\tk\tv\n",       "\n",                  "s\tk\ta\ni\tk\t1\n",
  };
  for (const char* entry : kBadEntries) {
    const std::string body = std::string("paper-soccer-settings 1\n") + entry;
    SettingsValues values;
    std::string error;
    EXPECT_FALSE(DecodeSettingsFile(body + "checksum\t" + SettingsFileChecksum(body) + "\n", values, error)) << entry;
    EXPECT_NE(error.find("line "), std::string::npos) << entry << ": " << error;
    // The last entry begins with a valid line for k and fails on the next one, so this also shows
    // that a failed decode hands back nothing of what it had already read.
    EXPECT_TRUE(values.empty());
  }
}

struct DamageCase {
  const char* what;
  // A plain function pointer is enough because the lambdas below capture nothing.
  std::string (*damage)(const std::string& good);
};

// Each row spoils a valid file in one place. The header takes 24 bytes, so the cut at 30 ends
// inside the first entry, after "s", a tab and "Lang". "Germen" keeps the length and still parses
// as an entry, which leaves the checksum as the only thing that can catch it.
const DamageCase kDamages[] = {
    {"foreign file", [](const std::string&) { return std::string("hello world\n"); }},
    {"newer version", [](const std::string& g) { return "paper-soccer-settings 2" + g.substr(g.find('\n')); }},
    {"empty", [](const std::string&) { return std::string(); }},
    {"cut inside an entry", [](const std::string& g) { return g.substr(0, 30); }},
    {"cut before the checksum", [](const std::string& g) { return g.substr(0, g.rfind("checksum")); }},
    {"cut inside the checksum", [](const std::string& g) { return g.substr(0, g.size() - 5) + "\n"; }},
    {"no final line end", [](const std::string& g) { return g.substr(0, g.size() - 1); }},
    {"one byte changed", [](const std::string& g) { return g.substr(0, g.find("German")) + "Germen" +
                                                           g.substr(g.find("German") + 6); }},
    {"bytes after the checksum", [](const std::string& g) { return g + "i\tx\t1\n"; }},
};

TEST(FileSettingsTest, DamagedFileIsMovedAsideAndDefaultsApply) {
  const std::string good = EncodeSettingsFile({{"Mute", 1}, {"Language", std::string("German")}});
  for (const DamageCase& c : kDamages) {
    SCOPED_TRACE(c.what);
    // A new folder for each case keeps the count of moved files at one.
    testing::ScratchFolder folder;
    const std::string damaged = c.damage(good);
    folder.Write("settings.txt", damaged);

    // The capture has to be in place before the store is built, because the constructor reads the
    // file and logs the damage.
    ScopedLogCapture log;
    FileSettings store(FileSettingsParams{folder / "settings.txt"});
    EXPECT_TRUE(store.values().empty());
    // The undamaged file held 1 for this key, so 0 proves the default was used and not a salvaged
    // entry.
    EXPECT_EQ(store.GetInt("Mute", 0), 0);
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_TRUE(log.HasPrefix("Settings file ")) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("is damaged"), std::string::npos) << log.lines()[0];

    const std::vector<std::string> aside = NamesStartingWith(folder.path(), "settings.txt.damaged-");
    ASSERT_EQ(aside.size(), 1U);
    EXPECT_EQ(folder.Read(aside[0]), damaged) << "the damaged file is kept for a look";
    // The file is moved, not copied, which leaves the path free for the next save.
    EXPECT_FALSE(fs::exists(folder / "settings.txt"));

    // The store stays usable after the damage: this change marks it for saving, and a second store
    // then reads the new file back from disk.
    store.SetInt("Mute", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(FileSettings(FileSettingsParams{folder / "settings.txt"}).GetInt("Mute"), 1);
  }
}

// Both damaged files are met within moments of each other in one process, so the name given to the
// second must differ from the first even then.
TEST(FileSettingsTest, AnEarlierDamagedFileIsNeverOverwritten) {
  testing::ScratchFolder folder;
  for (const char* content : {"first\n", "second\n"}) {
    folder.Write("settings.txt", content);
    ScopedLogCapture log;
    FileSettings store(FileSettingsParams{folder / "settings.txt"});
  }
  EXPECT_EQ(NamesStartingWith(folder.path(), "settings.txt.damaged-").size(), 2U);
}

// A missing file counts as a first start and not as damage, so nothing is logged.
TEST(FileSettingsTest, FirstStartIsQuietAndSaveCreatesTheFolders) {
  testing::ScratchFolder folder;
  ScopedLogCapture log;
  FileSettings store(FileSettingsParams{folder / "new/deeper/settings.txt"});
  EXPECT_TRUE(log.lines().empty());
  // With no change pending, Save succeeds without touching the disk; the check below that the
  // folder is still absent relies on this.
  EXPECT_TRUE(store.Save()) << "nothing to write is no failure";
  EXPECT_FALSE(fs::exists(folder / "new"));
  store.SetString("NickName", "Ana");
  ASSERT_TRUE(store.Save());
  // rfind with position 0 can only match at the very start, so this tests for the header as a
  // prefix.
  EXPECT_EQ(folder.Read("new/deeper/settings.txt").rfind("paper-soccer-settings 1\n", 0), 0U);
  // A finished save leaves no temporary file beside the real one.
  EXPECT_EQ(NamesStartingWith(folder.path() / "new/deeper", "settings.txt.tmp-").size(), 0U);
}

TEST(FileSettingsTest, FailedSaveSaysWhyAndKeepsTheChanges) {
  testing::ScratchFolder folder;
  folder.Write("not-a-folder", "x");
  // A regular file stands where the parent folder should be, so the folder cannot be created and
  // the save must fail. The log capture starts only after this, so the message checked comes from
  // Save and not from opening.
  FileSettings store(FileSettingsParams{folder / "not-a-folder/settings.txt"});
  store.SetInt("Mute", 1);
  ScopedLogCapture log;
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(log.HasPrefix("Settings file ")) << (log.lines().empty() ? "" : log.lines()[0]);
  // Staying dirty after the failure means a later Save will try again with the same values.
  EXPECT_TRUE(store.dirty());
  EXPECT_EQ(store.GetInt("Mute"), 1);
}

using testing::ScopedEnvironment;

TEST(FileSettingsTest, DefaultPathFollowsTheDataFolderVariables) {
  testing::ScratchFolder folder;
  // The cases keep raw pointers into these three strings, so they must outlive the table.
  const std::string data = folder / "data";
  const std::string xdg = folder / "xdg";
  const std::string home = folder / "home";
  // The rows run in order of precedence. PS_DATA_DIR is used as it stands, XDG_DATA_HOME gets a
  // paper-soccer folder added and counts only when absolute, and HOME is the last resort. With
  // none of them the path is empty.
  struct Case {
    const char* psDataDir;
    const char* xdgDataHome;
    const char* home;
    std::string expected;
  } cases[] = {
      {data.c_str(), xdg.c_str(), home.c_str(), data + "/settings.txt"},
      {nullptr, xdg.c_str(), home.c_str(), xdg + "/paper-soccer/settings.txt"},
      {nullptr, "relative/ignored", home.c_str(), home + "/.local/share/paper-soccer/settings.txt"},
      {nullptr, nullptr, home.c_str(), home + "/.local/share/paper-soccer/settings.txt"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    ScopedEnvironment a("PS_DATA_DIR", c.psDataDir);
    ScopedEnvironment b("XDG_DATA_HOME", c.xdgDataHome);
    ScopedEnvironment d("HOME", c.home);
    EXPECT_EQ(DefaultSettingsPath(), c.expected);
  }
}

// Version 1 gives 37 times 'b' and then "\n#1"; version 163 wraps round to 31 times 'h'. The
// product stays within int for the at most 30 million versions that 30 rounds of a million saves
// can reach.
std::string TextFor(int version) {
  // Lengths vary from save to save, so a torn file could not pass for a whole one.
  return std::string(static_cast<std::size_t>(version * 37 % 6000), static_cast<char>('a' + version % 26)) + "\n#" +
         std::to_string(version);
}

// Saves versions 1, 2, ... as fast as it can until killed; signals `ready` after its first save.
[[noreturn]] void SaveForever(const std::string& path, int ready) {
  // Asks the kernel to kill this process when its parent dies, so an aborted test run does not
  // leave a writer behind.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  FileSettings store(FileSettingsParams{path});
  // Goes on from the version the last killed writer left on disk, so numbers rise across rounds.
  int version = store.GetInt("version", 0);
  for (int i = 0; i < 1000000; ++i) {
    ++version;
    store.SetInt("version", version);
    // Both values change before the one Save, so any whole file holds a number and the text that
    // belongs to it.
    store.SetString("text", TextFor(version));
    // _exit skips the exit handlers and stream buffers this forked child inherited from the test
    // process.
    if (!store.Save()) _exit(2);
    // The byte goes out only after a completed save, which is what lets the parent demand a
    // version above the last round's.
    if (i == 0 && write(ready, "r", 1) != 1) _exit(3);
  }
  _exit(0);
}

TEST(FileSettingsTest, KillingTheWriterAtAnyMomentLeavesAWholeVersion) {
  testing::ScratchFolder folder;
  const std::string path = folder / "settings.txt";
  SeededRandom random(20240611);
  int lastVersion = 0;
  int killedMidSave = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      // Does not return, so the child never runs on into the test code below.
      SaveForever(path, pipeEnds[1]);
    }
    // While the parent held its own write end, the read below would wait forever on a child that
    // died before signalling; with it closed, that read sees the end of the pipe.
    close(pipeEnds[1]);
    char signal = 0;
    const bool started = read(pipeEnds[0], &signal, 1) == 1;
    close(pipeEnds[0]);
    // Busy-wait on the clock (not sleep) so the kill lands at a random point of a save.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(random.Range(0, 3000));
    while (std::chrono::steady_clock::now() < until) {
    }
    kill(child, SIGKILL);
    int status = 0;
    // Reaps the writer before its files are looked at, so nothing can still be writing. The
    // assertions on how it ended come after, so no zombie is left when they fail.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(started) << "the writer died before its first save";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << status;

    // The temporary file carries the process id of its writer.
    const std::string temporary = "settings.txt.tmp-" + std::to_string(child);
    // Must be looked up before the store below is opened, because opening removes what a dead
    // writer left.
    killedMidSave += fs::exists(folder / temporary) ? 1 : 0;
    ScopedLogCapture log;
    FileSettings store(FileSettingsParams{path});
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    const int version = store.GetInt("version", 0);
    // Every writer completes at least one save before it is killed, so the version must grow by
    // one or more in each round.
    EXPECT_GE(version, lastVersion + 1) << "a saved version went missing";
    EXPECT_EQ(store.GetString("text"), TextFor(version));
    EXPECT_FALSE(fs::exists(folder / temporary)) << "a dead writer's temporary file is cleaned up";
    lastVersion = version;
  }
  // Recorded and not asserted, since timing decides how many kills land inside a save.
  RecordProperty("killed_mid_save", killedMidSave);
}

}  // namespace
}  // namespace ps
