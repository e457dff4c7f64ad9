// Stored settings in one text file, written crash-safely so a kill at any moment leaves the old or the new file.
//
// File format, UTF-8 text with "\n" line ends:
//   paper-soccer-settings 1             header: magic word and format version
//   i<TAB>key<TAB>-42                   an integer (decimal, 32-bit)
//   s<TAB>key<TAB>text                  a text
//   checksum<TAB>0123456789abcdef       FNV-1a 64 of every byte before this line, 16 lower-case hex digits
// Keys and texts escape backslash as "\\", newline as "\n", carriage return as "\r" and tab as "\t".
// Entries are sorted by key. Anything else (another header, a bad line, a wrong checksum, bytes after the
// checksum line, a missing final newline) makes the file unreadable: it is renamed to
// "<file>.damaged-<UTC time>" with a log line and the game starts from defaults.
#pragma once

#include <string>
#include <string_view>

#include "platform/settings.h"

namespace ps {

struct FileSettingsParams {
  std::string path;  // the settings file; empty means DefaultSettingsPath()
};

class FileSettings final : public TableSettings {
 public:
  // Reads the file if it exists; a missing file is a first start, an unreadable one is moved aside.
  explicit FileSettings(FileSettingsParams params = {});

  // Writes the values when they changed since the last Save: temporary file, fsync, rename, fsync folder.
  // Creates the folder if needed. False (with a log line) when the file could not be written; the
  // values stay and the next Save tries again. The destructor does not save: the owner saves on exit.
  bool Save() override;

  // The file in use; empty when no path could be told (then Save fails).
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// "<UserDataFolder()>/settings.txt"; empty when there is no data folder.
std::string DefaultSettingsPath();

// The file's content for `values`, as Save writes it.
std::string EncodeSettingsFile(const SettingsValues& values);
// The checksum line's value for the bytes before it: FNV-1a 64 as 16 lower-case hex digits.
std::string SettingsFileChecksum(std::string_view bytes);
// The values of a file's content; false (with `error` telling why) when it is not a whole file of ours.
bool DecodeSettingsFile(std::string_view content, SettingsValues& values, std::string& error);

}  // namespace ps
