// The settings file: its format, moving damaged files aside, where it lives, and surviving kills mid-save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "backends/files/data_folders.h"
#include "backends/files/file_settings.h"
#include "base/log.h"
#include "base/random.h"
#include "services/identity_vault.h"
#include "tests/platform/scoped_environment.h"
#include "tests/platform/services_scratch_folder.h"

namespace ps {
namespace {

namespace fs = std::filesystem;

// The names in `folder` that start with `prefix`.
std::vector<std::string> NamesStartingWith(const fs::path& folder, const std::string& prefix) {
  // Looks only at the folder itself, not below it, and returns the names in no particular order.
  // An empty prefix matches every entry.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
  }
  return names;
}

TEST(IdentityFileTest, IsReadableByItsOwnerOnlyAndReadBackByTheNextRun) {
  testing::ScratchFolder folder;
  const std::string path = folder / "identity.txt";
  // With no mask the system takes no permission bits away, so 0600 at the end can only come from
  // the code that writes the file. The mask belongs to the whole process, hence the old one is put
  // back afterwards.
  const mode_t oldMask = ::umask(0);  // the file's mode is the game's choice, not the shell's
  {
    SettingsIdentityVault vault(std::make_unique<FileSettings>(FileSettingsParams{path}));
    EXPECT_FALSE(vault.Load().has_value());
    ASSERT_TRUE(vault.Store({"0123456789abcdef0123456789abcdef", "s3cret"}));
  }
  ::chmod(path.c_str(), 0644);  // loosened by hand: the next write makes it private again
  {
    // A new vault over a new store reads from disk, as the next run of the game would.
    SettingsIdentityVault vault(std::make_unique<FileSettings>(FileSettingsParams{path}));
    const std::optional<AuthValues> kept = vault.Load();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->userId, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(kept->secret, "s3cret");
    ASSERT_TRUE(vault.Store({"fedcba9876543210fedcba9876543210", "other"}));
  }
  ::umask(oldMask);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // Masks off the file type bits and leaves only the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600U);
  EXPECT_NE(folder.Read("identity.txt").find("fedcba9876543210fedcba9876543210"), std::string::npos);
  EXPECT_TRUE(NamesStartingWith(folder.path(), "identity.txt.tmp").empty());
}

TEST(SettingsFileFormatTest, IsVersionedEscapedSortedAndChecksummed) {
  // The keys are given out of order, and the tab, line end and backslash inside them are the
  // characters that would otherwise break a line apart.
  const SettingsValues values = {{"b\tkey", std::string("line\none\\")}, {"a", -7}};
  // After the version line, each entry is a type letter, a key and a value with tabs between them.
  // The checksum covers all of this, the version line included.
  const std::string body = "paper-soccer-settings 1\ni\ta\t-7\ns\tb\\tkey\tline\\none\\\\\n";
  EXPECT_EQ(EncodeSettingsFile(values), body + "checksum\t" + SettingsFileChecksum(body) + "\n");
}

TEST(SettingsFileFormatTest, RefusesBadEntriesEvenWithAGoodChecksum) {
  // In turn: trailing letters, a number too large for an int, an empty number, an unknown type, a
  // missing value, a value too many, an unknown escape, a lone backslash at the end, a two-letter
  // type, an empty line and a key given twice.
  const char* kBadEntries[] = {
      "i\tk\t12x\n",        "i\tk\t99999999999\n", "i\tk\t\n",           "f\tk\t1.5\n", "s\tk\n",
      "s\tk\tv\tw\n",       "s\tk\tbad \\q\n",     "s\tk\tends in \\\n", "ss\tk\tv\n",  "\n",
      "s\tk\ta\ni\tk\t1\n",
  };
  for (const char* entry : kBadEntries) {
    // The checksum is computed over the bad body, so the refusal must come from reading the entry.
    const std::string body = std::string("paper-soccer-settings 1\n") + entry;
    SettingsValues values;
    std::string error;
    EXPECT_FALSE(DecodeSettingsFile(body + "checksum\t" + SettingsFileChecksum(body) + "\n", values, error)) << entry;
    EXPECT_NE(error.find("line "), std::string::npos) << entry << ": " << error;
    // Nothing is handed over from a refused file, not even the good first entry of the repeated
    // key case.
    EXPECT_TRUE(values.empty());
  }
}

struct DamageCase {
  const char* what;
  // Turns the text of a good file into the damaged one.
  std::string (*damage)(const std::string& good);
};

// The version line takes 24 bytes, so a cut at 30 falls inside the first key, Language. Dropping
// five bytes and adding a line end leaves a complete last line with a checksum four characters
// short. Germen has the same length as German and still reads as a good entry, so only the
// checksum gives it away. The bytes added at the end form a valid entry, yet nothing may follow
// the checksum.
const DamageCase kDamages[] = {
    {"foreign file", [](const std::string&) { return std::string("hello world\n"); }},
    {"newer version", [](const std::string& g) { return "paper-soccer-settings 2" + g.substr(g.find('\n')); }},
    {"empty", [](const std::string&) { return std::string(); }},
    {"cut inside an entry", [](const std::string& g) { return g.substr(0, 30); }},
    {"cut before the checksum", [](const std::string& g) { return g.substr(0, g.rfind("checksum")); }},
    {"cut inside the checksum", [](const std::string& g) { return g.substr(0, g.size() - 5) + "\n"; }},
    {"no final line end", [](const std::string& g) { return g.substr(0, g.size() - 1); }},
    {"one byte changed",
     [](const std::string& g) { return g.substr(0, g.find("German")) + "Germen" + g.substr(g.find("German") + 6); }},
    {"bytes after the checksum", [](const std::string& g) { return g + "i\tx\t1\n"; }},
};

TEST(FileSettingsTest, DamagedFileIsMovedAsideAndDefaultsApply) {
  const std::string good = EncodeSettingsFile({{"Mute", 1}, {"Language", std::string("German")}});
  for (const DamageCase& c : kDamages) {
    SCOPED_TRACE(c.what);
    testing::ScratchFolder folder;
    const std::string damaged = c.damage(good);
    folder.Write("settings.txt", damaged);

    ScopedLogCapture log;
    FileSettings store(FileSettingsParams{folder / "settings.txt"});
    // Good entries are not rescued from a damaged file: the store starts with no values and each
    // read falls back to its default.
    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(store.GetInt("Mute", 0), 0);
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_TRUE(log.HasPrefix("Settings file ")) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("is damaged"), std::string::npos) << log.lines()[0];

    const std::vector<std::string> aside = NamesStartingWith(folder.path(), "settings.txt.damaged-");
    ASSERT_EQ(aside.size(), 1U);
    EXPECT_EQ(folder.Read(aside[0]), damaged) << "the damaged file is kept for a look";
    // The file is moved and not copied, which leaves the path free for the next save.
    EXPECT_FALSE(fs::exists(folder / "settings.txt"));
    const SettingsNotice notice = store.TakeStartupNotice();
    EXPECT_EQ(notice.kind, SettingsNotice::Kind::MovedAside);
    EXPECT_EQ(notice.file, folder / aside[0]);
    // Taking the notice also clears it.
    EXPECT_EQ(store.TakeStartupNotice().kind, SettingsNotice::Kind::None) << "the player is told once";

    store.SetInt("Mute", 1);
    ASSERT_TRUE(store.Save());
    // Read through a second store, so the value must have come from disk.
    EXPECT_EQ(FileSettings(FileSettingsParams{folder / "settings.txt"}).GetInt("Mute"), 1);
  }
}

TEST(FileSettingsTest, AnEarlierDamagedFileIsNeverOverwritten) {
  testing::ScratchFolder folder;
  // Both rounds damage the same path, so the second copy has to find a name of its own.
  for (const char* content : {"first\n", "second\n"}) {
    folder.Write("settings.txt", content);
    ScopedLogCapture log;
    FileSettings store(FileSettingsParams{folder / "settings.txt"});
  }
  EXPECT_EQ(NamesStartingWith(folder.path(), "settings.txt.damaged-").size(), 2U);
}

TEST(FileSettingsTest, FirstStartIsQuietAndSaveCreatesTheFolders) {
  testing::ScratchFolder folder;
  ScopedLogCapture log;
  FileSettings store(FileSettingsParams{folder / "new/deeper/settings.txt"});
  EXPECT_TRUE(log.lines().empty());
  // Without a change Save succeeds without touching the disk, which is why even the folders are
  // still missing.
  EXPECT_TRUE(store.Save()) << "nothing to write is no failure";
  EXPECT_FALSE(fs::exists(folder / "new"));
  store.SetString("NickName", "Ana");
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(folder.Read("new/deeper/settings.txt").rfind("paper-soccer-settings 1\n", 0), 0U);
  EXPECT_EQ(NamesStartingWith(folder.path() / "new/deeper", "settings.txt.tmp-").size(), 0U);
}

TEST(FileSettingsTest, FailedSaveSaysWhyOnceAndKeepsTheChanges) {
  testing::ScratchFolder folder;
  // A plain file stands where the folder should be. This blocks the save for any user, while
  // removed permissions would not stop root.
  folder.Write("not-a-folder", "x");
  FileSettings store(FileSettingsParams{folder / "not-a-folder/settings.txt"});
  store.SetInt("Mute", 1);
  // Capturing starts after the store has opened, so the counts below are about saves alone.
  ScopedLogCapture log;
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(log.HasPrefix("Settings file ")) << (log.lines().empty() ? "" : log.lines()[0]);
  // The store stays dirty, which is what makes a later Save try again and not report success for
  // nothing to write.
  EXPECT_TRUE(store.dirty());
  EXPECT_EQ(store.GetInt("Mute"), 1);

  // The game retries after every match and at exit: the same fault is told once.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(store.Save());
  EXPECT_EQ(log.lines().size(), 1U);
  fs::remove(folder / "not-a-folder");
  EXPECT_TRUE(store.Save());
  // A new change is needed, because a clean store would return true without meeting the fault.
  store.SetInt("Mute", 0);
  fs::remove_all(folder / "not-a-folder");
  folder.Write("not-a-folder", "x");
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(log.lines().size(), 2U) << "a fault that comes back after a good save is told again";
}

TEST(FileSettingsTest, OnlyTheNewestDamagedCopiesAreKept) {
  testing::ScratchFolder folder;
  // These two share the prefix but are not copies made by the store, so the clean-up must leave
  // them alone.
  folder.Write("settings.txt.damaged-notes", "mine");
  folder.Write("settings.txt.damaged-my-own-notes", "mine too");
  for (int i = 1; i <= 5; ++i) {
    folder.Write("settings.txt", "damage " + std::to_string(i) + "\n");
    ScopedLogCapture log;
    FileSettings store(FileSettingsParams{folder / "settings.txt"});
    EXPECT_EQ(store.TakeStartupNotice().kind, SettingsNotice::Kind::MovedAside);
    // Three copies are kept. Rounds 1 to 3 log only the move; rounds 4 and 5 also remove the
    // oldest copy, which adds a second line.
    EXPECT_EQ(log.lines().size(), i <= 3 ? 1U : 2U) << "a removed copy is named in the log";
  }
  std::vector<std::string> kept;
  for (const std::string& name : NamesStartingWith(folder.path(), "settings.txt.damaged-")) {
    kept.push_back(folder.Read(name));
  }
  // Directory order is not fixed, so the contents are sorted before comparing.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"damage 3\n", "damage 4\n", "damage 5\n", "mine", "mine too"}))
      << "the three newest copies and files that only look like one";
}

// How a settings path is made unreadable: the file is there but cannot be read as a settings file.
struct UnreadableCase {
  const char* what;
  void (*make)(const testing::ScratchFolder& folder);  // puts the thing at "settings.txt"
  int openError;                                       // above 0: opening for reading fails with it
};

// The first two cases are ordinary files whose opening is made to fail, since root ignores
// permissions and a disk error cannot be had on demand. The others are real: opening a named pipe
// for reading normally waits for a writer, so a careless open would hang the test.
const UnreadableCase kUnreadable[] = {
    {"permission denied", [](const testing::ScratchFolder& f) { f.Write("settings.txt", "kept\n"); }, EACCES},
    {"input/output error", [](const testing::ScratchFolder& f) { f.Write("settings.txt", "kept\n"); }, EIO},
    {"named pipe", [](const testing::ScratchFolder& f) { ASSERT_EQ(mkfifo((f / "settings.txt").c_str(), 0600), 0); },
     0},
    {"folder", [](const testing::ScratchFolder& f) { fs::create_directory(f / "settings.txt"); }, 0},
    {"link to a folder",
     [](const testing::ScratchFolder& f) {
       fs::create_directory(f / "folder");
       // The link's target is relative and is resolved from the folder that holds the link.
       fs::create_directory_symlink("folder", f / "settings.txt");
     },
     0},
};

// What is at `path` without following a link: its type and, for a regular file, its content.
std::string Describe(const std::string& path) {
  // Pipes and folders are described by type only; reading a pipe here would block.
  const fs::file_status status = fs::symlink_status(path);
  if (fs::is_symlink(status)) return "link to " + fs::read_symlink(path).string();
  if (fs::is_regular_file(status)) {
    std::ifstream in(path, std::ios::binary);
    return "file " + std::string(std::istreambuf_iterator<char>(in), {});
  }
  return "type " + std::to_string(static_cast<int>(status.type()));
}

TEST(FileSettingsTest, AFileThatCannotBeReadIsNeverSavedOver) {
  for (const UnreadableCase& c : kUnreadable) {
    SCOPED_TRACE(c.what);
    testing::ScratchFolder folder;
    c.make(folder);
    const std::string path = folder / "settings.txt";
    const std::string before = Describe(path);
    FileSettingsParams params{path};
    const int openError = c.openError;
    if (openError > 0) {
      // Stands in for the system's open and fails in the same way, with -1 and the reason in
      // errno.
      params.openForReading = [openError](const std::string&, int) {
        errno = openError;
        return -1;
      };
    }
    ScopedLogCapture log;
    FileSettings store(std::move(params));
    EXPECT_TRUE(store.values().empty());
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_NE(log.lines()[0].find("could not be read"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("nothing will be saved over it"), std::string::npos) << log.lines()[0];
    const SettingsNotice notice = store.TakeStartupNotice();
    // LeftAlone, not MovedAside: a file that cannot be read may still be good, so it stays in its
    // place.
    EXPECT_EQ(notice.kind, SettingsNotice::Kind::LeftAlone);
    EXPECT_EQ(notice.file, store.path());

    store.SetInt("Mute", 1);
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(store.Save());
    // One line from the start and one from the first refused save.
    EXPECT_EQ(log.lines().size(), 2U) << "a refused save is logged once";
    EXPECT_NE(log.lines().back().find("could not be saved"), std::string::npos) << log.lines().back();
    EXPECT_EQ(Describe(path), before);
    // The dot at the end of the prefix keeps settings.txt itself out of the result.
    EXPECT_TRUE(NamesStartingWith(folder.path(), "settings.txt.").empty()) << "no copies, no temporaries";
    EXPECT_EQ(store.GetInt("Mute"), 1) << "the game plays on with its choices";
  }
}

// Renaming a new file over the link would replace the link and leave its target stale, so the
// store works on the resolved path. In the dangling case the target does not exist until the first
// save creates it.
TEST(FileSettingsTest, SavesGoThroughALinkToItsTarget) {
  struct Case {
    const char* what;
    const char* target;  // relative to the scratch folder
    bool targetExists;
  } cases[] = {{"link to a file", "real/settings.txt", true}, {"dangling link", "real/new.txt", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScratchFolder folder;
    fs::create_directories(folder / "real");
    if (c.targetExists) folder.Write(c.target, EncodeSettingsFile({{"Language", std::string("German")}}));
    fs::create_symlink(c.target, folder / "settings.txt");

    ScopedLogCapture log;
    FileSettings store(FileSettingsParams{folder / "settings.txt"});
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(store.path(), folder / c.target);
    EXPECT_EQ(store.GetString("Language"), c.targetExists ? "German" : "");
    store.SetInt("Mute", 1);
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(fs::is_symlink(folder / "settings.txt")) << "the link stays a link";
    EXPECT_EQ(fs::read_symlink(folder / "settings.txt").string(), c.target);
    EXPECT_EQ(FileSettings(FileSettingsParams{folder / "settings.txt"}).GetInt("Mute"), 1);
    // The empty prefix lists everything in the folder, so the target must be the only entry.
    EXPECT_EQ(NamesStartingWith(folder.path() / "real", "").size(), 1U) << "no temporary file left";
  }
}

TEST(FileSettingsTest, OneSizeLimitForReadingAndSaving) {
  constexpr std::size_t kLimit = 200;
  // A store whose only text makes the file exactly `size` bytes long.
  auto valuesOfSize = [](std::size_t size) {
    SettingsValues values = {{"t", std::string()}};
    // Measures the file with an empty text and pads it with the difference. The letter x needs no
    // escaping, so each one adds exactly one byte. The size must not be below that of the empty
    // form, or the unsigned subtraction would wrap round.
    const std::size_t empty = EncodeSettingsFile(values).size();
    values["t"] = std::string(size - empty, 'x');
    return values;
  };
  testing::ScratchFolder folder;
  const std::string path = folder / "settings.txt";
  const std::string atLimit = EncodeSettingsFile(valuesOfSize(kLimit));
  ASSERT_EQ(atLimit.size(), kLimit);
  {
    FileSettings store(FileSettingsParams{path, kLimit});
    store.SetString("t", std::get<std::string>(valuesOfSize(kLimit).at("t")));
    ASSERT_TRUE(store.Save());
    // One byte over, 201 in all. The limit itself is still allowed, as the save above shows.
    store.SetString("t", std::get<std::string>(valuesOfSize(kLimit + 1).at("t")));
    ScopedLogCapture log;
    EXPECT_FALSE(store.Save()) << "a file the next start would refuse is not written";
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_NE(log.lines()[0].find("more than the 200"), std::string::npos) << log.lines()[0];
    EXPECT_TRUE(store.dirty());
  }
  EXPECT_EQ(folder.Read("settings.txt"), atLimit) << "the last good file stays";
  {
    ScopedLogCapture log;
    FileSettings store(FileSettingsParams{path, kLimit});
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(store.values(), valuesOfSize(kLimit));
  }
  // The content is well formed with a good checksum, so size is the only reason to refuse it.
  folder.Write("settings.txt", EncodeSettingsFile(valuesOfSize(kLimit + 1)));
  ScopedLogCapture log;
  FileSettings store(FileSettingsParams{path, kLimit});
  EXPECT_TRUE(store.values().empty());
  ASSERT_EQ(log.lines().size(), 1U);
  EXPECT_NE(log.lines()[0].find("larger than 200 bytes"), std::string::npos) << log.lines()[0];
}

TEST(SettingsFileFormatTest, CrLfLineEndsReadAsLf) {
  // The text value holds a carriage return and a line end of its own. Both are escaped in the
  // file, so the conversion below changes only the real line ends and the value must come back as
  // it was.
  const SettingsValues values = {{"Language", std::string("German")}, {"Mute", 1}, {"text", std::string("a\r\nb")}};
  const std::string lf = EncodeSettingsFile(values);
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  SettingsValues read;
  std::string error;
  // The checksum was made from the LF text, so the carriage returns at line ends must not count
  // towards it.
  ASSERT_TRUE(DecodeSettingsFile(crlf, read, error)) << error;
  EXPECT_EQ(read, values);

  testing::ScratchFolder folder;
  folder.Write("settings.txt", crlf);
  ScopedLogCapture log;
  FileSettings store(FileSettingsParams{folder / "settings.txt"});
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(store.GetString("Language"), "German");
}

TEST(SettingsFileFormatTest, ErrorsShowNoRawControlBytes) {
  // Gets a matching checksum further down, so that reading reaches the entry whose type is a
  // control byte.
  const std::string badType = "paper-soccer-settings 1\n\x01\tk\tv\n";
  // A carriage return inside the version line, a terminal escape sequence that clears the screen,
  // and a doubled carriage return, of which only one belongs to the line end.
  const char* kContents[] = {"paper-soccer-settings 1\rx\n", "paper-soccer-settings \x1b[2J\r\n",
                             "paper-soccer-settings 1\r\r\n"};
  std::vector<std::string> contents(std::begin(kContents), std::end(kContents));
  contents.push_back(badType + "checksum\t" + SettingsFileChecksum(badType) + "\n");
  for (const std::string& content : contents) {
    SettingsValues values;
    std::string error;
    EXPECT_FALSE(DecodeSettingsFile(content, values, error));
    EXPECT_FALSE(error.empty());
    // The cast matters where char is signed: bytes from 0x80 up would be negative and fail the
    // comparison.
    for (char c : error) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << error;
  }
}

using testing::ScopedEnvironment;

TEST(FileSettingsTest, DefaultPathFollowsTheDataFolderVariables) {
  testing::ScratchFolder folder;
  const std::string data = folder / "data";
  const std::string xdg = folder / "xdg";
  const std::string home = folder / "home";
  struct Case {
    const char* psDataDir;
    const char* xdgDataHome;
    const char* home;
    // The game's own variable names the folder directly, while the other two get a paper-soccer
    // folder below them. A relative XDG_DATA_HOME is skipped in favour of HOME, and with nothing
    // set the path is empty.
    std::string expected;
  } cases[] = {
      {data.c_str(), xdg.c_str(), home.c_str(), data + "/settings.txt"},
      {nullptr, xdg.c_str(), home.c_str(), xdg + "/paper-soccer/settings.txt"},
      {nullptr, "relative/ignored", home.c_str(), home + "/.local/share/paper-soccer/settings.txt"},
      {nullptr, nullptr, home.c_str(), home + "/.local/share/paper-soccer/settings.txt"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    // A null value stands for an unset variable. The three objects are named so that they live
    // until the expectation has run.
    ScopedEnvironment a("PS_DATA_DIR", c.psDataDir);
    ScopedEnvironment b("XDG_DATA_HOME", c.xdgDataHome);
    ScopedEnvironment d("HOME", c.home);
    EXPECT_EQ(DefaultSettingsPath(), c.expected);
  }
}

std::string TextFor(int version) {
  // Lengths vary from save to save, so a torn file could not pass for a whole one.
  return std::string(static_cast<std::size_t>(version * 37 % 6000), static_cast<char>('a' + version % 26)) + "\n#" +
         std::to_string(version);
}

// Saves versions 1, 2, ... as fast as it can until killed; signals `ready` after its first save.
[[noreturn]] void SaveForever(const std::string& path, int ready) {
  // Linux kills the child when its parent dies, so an aborted test does not leave a writer
  // running.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  FileSettings store(FileSettingsParams{path});
  // Continues from the version the last killed writer left in the file.
  int version = store.GetInt("version", 0);
  for (int i = 0; i < 1000000; ++i) {
    ++version;
    store.SetInt("version", version);
    // Both values go into one save. As the text follows from the version alone, the reader can
    // tell whether the two belong together: version 1 is 37 times b, and version 200 is 1400 times
    // s.
    store.SetString("text", TextFor(version));
    if (!store.Save()) _exit(2);
    // Only the first save is reported; after that the writer runs on without waiting for anyone.
    if (i == 0 && write(ready, "r", 1) != 1) _exit(3);
  }
  _exit(0);
}

TEST(FileSettingsTest, KillingTheWriterAtAnyMomentLeavesAWholeVersion) {
  testing::ScratchFolder folder;
  const std::string path = folder / "settings.txt";
  // The fixed seed repeats the same delays in every run, though where the kill lands still depends
  // on the machine.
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
      SaveForever(path, pipeEnds[1]);
    }
    // Without this the read below would wait for ever if the child died before its first save.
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
    // The child is reaped before the checks on it, so a failed round leaves no dead process
    // behind.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(started) << "the writer died before its first save";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << status;

    const std::string temporary = "settings.txt.tmp-" + std::to_string(child);
    // Looked up before the store opens, because opening removes what a dead writer left. The name
    // carries the writer's process id.
    killedMidSave += fs::exists(folder / temporary) ? 1 : 0;
    ScopedLogCapture log;
    FileSettings store(FileSettingsParams{path});
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
    const int version = store.GetInt("version", 0);
    // The writer reported at least one finished save, so the version must have grown by one or
    // more.
    EXPECT_GE(version, lastVersion + 1) << "a saved version went missing";
    // A mixture of two saves would pair a version with the wrong text.
    EXPECT_EQ(store.GetString("text"), TextFor(version));
    EXPECT_FALSE(fs::exists(folder / temporary)) << "a dead writer's temporary file is cleaned up";
    lastVersion = version;
  }
  // Recorded and not checked, since timing decides how many kills hit a save halfway.
  RecordProperty("killed_mid_save", killedMidSave);
}

}  // namespace
}  // namespace ps
