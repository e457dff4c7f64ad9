// Stored settings in one text file, written crash-safely so a kill at any moment leaves the old or the new file.
//
// File format, UTF-8 text with "\n" line ends:
//   paper-soccer-settings 1             header: magic word and format version
//   i<TAB>key<TAB>-42                   an integer (decimal, 32-bit)
//   s<TAB>key<TAB>text                  a text
//   checksum<TAB>0123456789abcdef       FNV-1a 64 of every byte before this line, 16 lower-case hex digits
// Keys and texts escape backslash as "\\", newline as "\n", carriage return as "\r" and tab as "\t", so a
// raw carriage return is never part of a file: lines ending in CR LF read as lines ending in LF.
// Entries are sorted by key. Anything else (another header, a bad line, a wrong checksum, bytes after the
// checksum line, a missing final newline, more than the size limit) makes the file damaged: it is renamed to
// "<file>.damaged-<UTC time>" with a log line, the game starts from defaults and tells the player once; only
// the newest few damaged copies are kept. A file that cannot be read at all (no permission, an I/O error,
// not a regular file) is left as it is and nothing is saved over it in that run.
// A symbolic link at the path is followed once, when the store opens: saves replace the link's target.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/settings.h"

namespace ps {

// The largest settings file that is read or written; far beyond any real settings.
inline constexpr std::size_t kMaxSettingsFileSize = std::size_t{64} << 20U;

struct FileSettingsParams {
  std::string path;  // the settings file; empty means DefaultSettingsPath()
  // Larger files are refused both when reading and when saving.
  std::size_t maxFileSize = kMaxSettingsFileSize;
  // How many "<file>.damaged-*" copies are kept; older ones are removed (the newest always stays).
  int keptDamagedCopies = 3;
  // Opens the file for reading like open(2) (a file descriptor, or -1 with errno set); empty: open(2).
  std::function<int(const std::string& path, int flags)> openForReading{};
};

class FileSettings final : public TableSettings {
 public:
  // Reads the file if it exists; a missing file is a first start, a damaged one is moved aside and an
  // unreadable one is left alone (then Save refuses).
  explicit FileSettings(FileSettingsParams params = {});

  // Writes the values when they changed since the last Save: temporary file, fsync, rename, fsync folder.
  // Creates the folder if needed. False (with a log line, the same failure logged only once in a row) when
  // the file could not or must not be written; the values stay and the next Save tries again. The
  // destructor does not save: the owner saves on exit.
  bool Save() override;

  // The file in use (a link's target); empty when no path could be told (then Save fails).
  const std::string& path() const { return path_; }

 private:
  bool Fail(const std::string& why);

  std::string path_;
  std::size_t maxFileSize_;
  std::string leftAloneWhy_;  // not empty: the file could not be read at start and must not be replaced
  std::string lastFailure_;   // the last failure logged, so a repeated one stays quiet
};

// "<UserDataFolder()>/settings.txt"; empty when there is no data folder.
std::string DefaultSettingsPath();

// The file's content for `values`, as Save writes it.
std::string EncodeSettingsFile(const SettingsValues& values);
// The checksum line's value for the bytes before it: FNV-1a 64 as 16 lower-case hex digits.
std::string SettingsFileChecksum(std::string_view bytes);
// The values of a file's content; false (with `error` telling why, control bytes escaped) when it is not a
// whole file of ours.
bool DecodeSettingsFile(std::string_view content, SettingsValues& values, std::string& error);

}  // namespace ps
