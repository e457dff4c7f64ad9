/*
 * Keeps a table of integer and text settings in one checksummed text file. Opening the store
 * resolves symbolic links, clears leftover temporary files, then reads and decodes the file into
 * the table; content that is too large or does not decode is moved aside. Encoding and decoding
 * have to mirror each other, because the checksum covers the bytes as written. Saving encodes the
 * table, writes a temporary file next to the real one and renames it into place. A reason recorded
 * at opening for leaving the file alone blocks every later save in that run.
 */
#include "backends/files/file_settings.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "backends/files/damaged_copies.h"
#include "backends/files/data_folders.h"
#include "base/log.h"
#include "base/parse_int.h"

namespace ps {
namespace {

namespace fs = std::filesystem;

// The whole first line must equal this. The shorter word below has to stay its prefix: it tells a
// file of another format version from a file that is not ours at all.
constexpr std::string_view kHeader = "paper-soccer-settings 1";
constexpr std::string_view kHeaderWord = "paper-soccer-settings ";
constexpr std::string_view kChecksumTag = "checksum\t";

// The cast to unsigned char matters: where char is signed, a byte above 0x7F would be
// sign-extended and change the upper bits of the hash. The multiplication wraps modulo 2^64 by
// design, and empty input gives the starting value.
std::uint64_t Fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// Fills the digits from the right, four bits at a time, so leading zeros stay and the width is
// fixed: 0x2a gives "000000000000002a".
std::string Hex16(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4U) out[static_cast<std::size_t>(i)] = kDigits[value & 0xFU];
  return out;
}

// Leaves no raw tab or line end in a key or text, which is what lets the decoder split on those
// bytes before it undoes the escapes.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
}

// Inverse of AppendEscaped. A backslash at the very end or before an unknown letter gives false,
// and `out` then holds only the part decoded so far.
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      default: return false;
    }
  }
  return true;
}

std::string ErrorText(int error) { return std::strerror(error); }

// `text` with control bytes and backslashes escaped, for log lines that quote what a file holds.
std::string Printable(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      // Two digits for each remaining control byte, so 0x1B is logged as \x1b and cannot act on a
      // terminal.
      static constexpr char kDigits[] = "0123456789abcdef";
      out += "\\x";
      out += kDigits[byte >> 4U];
      out += kDigits[byte & 0xFU];
    } else {
      out += c;
    }
  }
  return out;
}

// The outcomes differ in what may happen to the file afterwards: TooLarge counts as damage and the
// file is moved aside, while NotRegular and Failed leave it where it is and block saving.
enum class ReadOutcome { Read, Missing, TooLarge, NotRegular, Failed };

// What kind of thing `mode` is, for a log line.
const char* FileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder, not a file";
  if (S_ISFIFO(mode)) return "a named pipe, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
  return "not a regular file";
}

// Reads the whole file. Never blocks on a pipe or a device: anything but a regular file is refused unread.
ReadOutcome ReadWholeFile(const FileSettingsParams& params, const std::string& path, std::string& content,
                          std::string& why) {
  content.clear();
  // O_NONBLOCK makes opening a named pipe return at once instead of waiting for a writer, and
  // O_NOCTTY keeps a terminal from becoming the controlling one. The kind of file is only checked
  // after the open.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  const int fd = params.openForReading ? params.openForReading(path, flags) : ::open(path.c_str(), flags);
  if (fd < 0) {
    const int error = errno;
    // ENOTDIR: a folder on the way is a file, so there is no settings file to keep.
    if (error == ENOENT || error == ENOTDIR) return ReadOutcome::Missing;
    why = ErrorText(error);
    return ReadOutcome::Failed;
  }
  // Every exit from here on goes through this, so the descriptor is closed exactly once. `why` is
  // filled in first, as close may change errno.
  auto finish = [fd](ReadOutcome outcome) {
    ::close(fd);
    return outcome;
  };
  struct stat info {};
  // Asks about the open descriptor, not the path, so the answer holds for the file that is read
  // even if the name is replaced meanwhile.
  if (::fstat(fd, &info) != 0) {
    why = ErrorText(errno);
    return finish(ReadOutcome::Failed);
  }
  if (!S_ISREG(info.st_mode)) {
    why = FileKind(info.st_mode);
    return finish(ReadOutcome::NotRegular);
  }
  if (static_cast<std::uintmax_t>(info.st_size) > params.maxFileSize) return finish(ReadOutcome::TooLarge);
  char buffer[8192];
  // A read may return fewer bytes than asked for; only 0 means the end of the file. A read
  // interrupted by a signal is simply repeated.
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = ErrorText(errno);
      return finish(ReadOutcome::Failed);
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
    // The file may grow while it is read.
    if (content.size() > params.maxFileSize) return finish(ReadOutcome::TooLarge);
  }
  return finish(ReadOutcome::Read);
}

// Follows symbolic links from `path` to the file they name (which need not exist yet).
std::string ResolveLinks(const std::string& path) {
  // Saving renames over the path, which would replace a link instead of its target, hence the
  // walk. Relative targets count from the link's own folder: /home/a/s.txt pointing to ../b/s.txt
  // becomes /home/b/s.txt. The limit of 40 hops ends a cycle of links.
  fs::path current(path);
  int hops = 0;
  for (; hops < 40; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(current, error)) || error) break;
    fs::path target = fs::read_symlink(current, error);
    if (error) break;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  // Without any link the path is returned exactly as given, not normalized.
  return hops == 0 ? path : current.lexically_normal().string();
}

// A write may accept only part of the bytes, so the rest is offered again until nothing is left or
// an error comes.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

// Deletes temporary files that writers killed mid-save left behind (their process is gone).
void RemoveStaleTemporaries(const std::string& path) {
  // The number after the prefix is the process id that Save puts there: "settings.txt.tmp-4711"
  // belongs to process 4711. Names whose ending is not a number are skipped.
  const fs::path file(path);
  const std::string prefix = file.filename().string() + ".tmp-";
  std::error_code error;
  fs::directory_iterator it(file.parent_path().empty() ? fs::path(".") : file.parent_path(), error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::optional<long> pid = ParseInteger<long>(std::string_view(name).substr(prefix.size()));
    // For kill, zero and negative numbers mean process groups, not a single process.
    if (!pid || *pid <= 0) continue;
    // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH proves that
    // it is gone; EPERM means it runs under another user, so its file stays.
    if (::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

}  // namespace

std::string SettingsFileChecksum(std::string_view bytes) { return Hex16(Fnv1a64(bytes)); }

std::string DefaultSettingsPath() {
  std::string folder = UserDataFolder();
  return folder.empty() ? std::string() : (fs::path(folder) / "settings.txt").string();
}

// An integer 3 under "level" becomes the line i<TAB>level<TAB>3. Lines follow the order of the
// table, so equal tables give equal bytes.
std::string EncodeSettingsFile(const SettingsValues& values) {
  std::string out(kHeader);
  out += '\n';
  for (const auto& [key, value] : values) {
    const int* number = std::get_if<int>(&value);
    out += number != nullptr ? "i\t" : "s\t";
    AppendEscaped(out, key);
    out += '\t';
    if (number != nullptr) {
      out += std::to_string(*number);
    } else {
      AppendEscaped(out, std::get<std::string>(value));
    }
    out += '\n';
  }
  // Taken before the tag is appended, so it covers the header and all entries with their line
  // ends, the same range the decoder checks.
  const std::string checksum = SettingsFileChecksum(out);
  out += kChecksumTag;
  out += checksum;
  out += '\n';
  return out;
}

// Checks the frame first (header, final line end, checksum line) and parses entries only when the
// checksum fits. `values` is filled only on success.
bool DecodeSettingsFile(std::string_view content, SettingsValues& values, std::string& error) {
  values.clear();
  // A file that went through a CR LF conversion is still ours: no raw CR belongs to an entry.
  std::string withoutCr;
  if (content.find('\r') != std::string_view::npos) {
    withoutCr.reserve(content.size());
    for (std::size_t i = 0; i < content.size(); ++i) {
      // Drops a carriage return only directly before a line feed; a lone one is kept and counts in
      // the checksum.
      if (content[i] != '\r' || i + 1 == content.size() || content[i + 1] != '\n') withoutCr += content[i];
    }
    // The view now points into `withoutCr`, which therefore has to live until the function ends.
    content = withoutCr;
  }
  // Clears entries already decoded, so a caller does not get half a table.
  auto fail = [&error, &values](std::string why) {
    error = std::move(why);
    values.clear();
    return false;
  };
  if (content.empty()) return fail("empty file");
  if (content.back() != '\n') return fail("truncated: no line end at the end");
  const std::size_t headerEnd = content.find('\n');
  const std::string_view header = content.substr(0, headerEnd);
  if (header != kHeader) {
    if (header.substr(0, kHeaderWord.size()) == kHeaderWord) {
      return fail("unsupported format version '" + Printable(header.substr(kHeaderWord.size())) + "'");
    }
    return fail("not a settings file");
  }
  // The checksum line is the last line; everything before it is covered.
  const std::size_t lastStart = content.rfind('\n', content.size() - 2) + 1;
  // With the header alone, the search for an earlier line end finds nothing and npos + 1 wraps to
  // 0, which is not past the header. The header check above guarantees more than one byte, so size
  // - 2 cannot wrap.
  if (lastStart <= headerEnd) return fail("truncated: no checksum line");
  const std::string_view last = content.substr(lastStart, content.size() - 1 - lastStart);
  if (last.substr(0, kChecksumTag.size()) != kChecksumTag) return fail("truncated: no checksum line");
  if (last.substr(kChecksumTag.size()) != SettingsFileChecksum(content.substr(0, lastStart))) {
    return fail("checksum mismatch");
  }
  std::size_t lineStart = headerEnd + 1;
  int lineNumber = 1;
  std::string key;
  std::string text;
  while (lineStart < lastStart) {
    ++lineNumber;
    const std::size_t lineEnd = content.find('\n', lineStart);
    const std::string_view line = content.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    // Exactly two tabs, the first right after a one-letter type. In i<TAB>level<TAB>3 the tabs are
    // at 1 and 7, so the key is the 5 characters from 2 and the value starts at 8.
    if (tab2 == std::string_view::npos || line.find('\t', tab2 + 1) != std::string_view::npos || tab1 != 1) {
      return fail(where + "not a type, key and value");
    }
    if (!Unescape(line.substr(2, tab2 - 2), key)) return fail(where + "bad escape in key");
    const std::string_view raw = line.substr(tab2 + 1);
    SettingsValue value;
    if (line[0] == 'i') {
      const std::optional<int> number = ParseInteger(raw);
      if (!number) return fail(where + "bad integer");
      value = *number;
    } else if (line[0] == 's') {
      if (!Unescape(raw, text)) return fail(where + "bad escape in text");
      value = text;
    } else {
      return fail(where + "unknown type '" + Printable(line.substr(0, 1)) + "'");
    }
    // emplace does not overwrite, so a second entry for a key is noticed here rather than silently
    // winning or losing.
    if (!values.emplace(key, std::move(value)).second) return fail(where + "repeated key");
  }
  return true;
}

// Ends in one of three states: values loaded, defaults with saving allowed (no file, or a damaged
// one moved aside), or defaults with Save refusing (no path, or `leftAloneWhy_` set).
FileSettings::FileSettings(FileSettingsParams params)
    : path_(params.path.empty() ? DefaultSettingsPath() : params.path), maxFileSize_(params.maxFileSize) {
  if (path_.empty()) {
    Log("Settings: no user data folder; settings will not be kept");
    return;
  }
  // Must come before everything below: temporary files, damaged copies and later saves all take
  // their names from the resolved path.
  path_ = ResolveLinks(path_);
  RemoveStaleTemporaries(path_);
  std::string content;
  std::string why;
  switch (ReadWholeFile(params, path_, content, why)) {
    case ReadOutcome::Missing: return;  // a first start
    case ReadOutcome::Failed:
    case ReadOutcome::NotRegular:
      // Maybe only for now (permissions, a disk fault): whatever is there stays untouched for a later start.
      leftAloneWhy_ = why;
      Log("Settings file " + path_ + " could not be read (" + why +
          "); it is left as it is, nothing will be saved over it, starting from defaults");
      RecordStartupNotice({SettingsNotice::Kind::LeftAlone, path_});
      return;
    case ReadOutcome::TooLarge: why = "larger than " + std::to_string(maxFileSize_) + " bytes"; break;
    case ReadOutcome::Read:
      // On failure the decoder puts its reason into `why`, and control leaves the switch for the
      // damage handling below, as it does for a file that is too large.
      if (SettingsValues values; DecodeSettingsFile(content, values, why)) {
        ReplaceValues(std::move(values));
        return;
      }
      break;
  }
  const std::string aside = MoveAsideDamaged(path_);
  if (aside.empty()) {
    // Picked up at once, because building the log line or writing it may change errno.
    const int moveError = errno;
    // From here on this blocks Save, since a save would overwrite the only copy of the player's
    // file.
    leftAloneWhy_ = "damaged and could not be moved aside";
    Log("Settings file " + path_ + " is damaged (" + why + "); could not move it aside (" + ErrorText(moveError) +
        "), so nothing will be saved over it; starting from defaults");
    RecordStartupNotice({SettingsNotice::Kind::LeftAlone, path_});
    return;
  }
  Log("Settings file " + path_ + " is damaged (" + why + "); moved aside to " + aside + "; starting from defaults");
  RecordStartupNotice({SettingsNotice::Kind::MovedAside, aside});
  RemoveOldDamagedCopies(path_, params.keptDamagedCopies, "Settings");
}

bool FileSettings::Fail(const std::string& why) {
  const std::string line = "Settings file " + path_ + " could not be saved: " + why;
  // Callers retry (after every match, at exit): one line for the same fault is enough.
  if (line != lastFailure_) Log(line);
  lastFailure_ = line;
  return false;
}

// An unchanged table counts as success even when there is no path or the file is blocked. Each
// failure returns before MarkClean, so the table stays dirty and a later call tries again.
bool FileSettings::Save() {
  if (!dirty()) return true;
  auto fail = [this](const std::string& step, int error) { return Fail(step + ": " + ErrorText(error)); };
  if (path_.empty()) return fail("no user data folder", ENOENT);
  if (!leftAloneWhy_.empty()) return Fail("the file found at start-up is kept as it was (" + leftAloneWhy_ + ")");
  const std::string content = EncodeSettingsFile(values());
  if (content.size() > maxFileSize_) {
    // Such a file would be refused when it is read back: keep the old one.
    return Fail("the settings would take " + std::to_string(content.size()) + " bytes, more than the " +
                std::to_string(maxFileSize_) + " a settings file may have");
  }
  const fs::path file(path_);
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::error_code folderError;
  // Folders that already exist are not an error here.
  fs::create_directories(folder, folderError);
  if (folderError) return fail("creating the folder", folderError.value());

  // Old or new content, never a torn file: write aside, make it durable, then swap names atomically.
  const std::string temporary = path_ + ".tmp-" + std::to_string(::getpid());
  // The temporary file lies in the same folder because rename cannot cross file systems. The
  // process id in its name keeps two running games apart, and O_TRUNC clears what an earlier
  // attempt of this process may have left.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail("creating " + temporary, errno);
  // The data has to be on disk before the rename; otherwise a power cut could leave the new name
  // on an incomplete file.
  const bool written = WriteAll(fd, content) && ::fsync(fd) == 0;
  const int writeError = errno;
  // close runs in both cases, so the descriptor does not leak. If writing had already failed, that
  // earlier error is the one reported, not the one from close.
  if (::close(fd) != 0 || !written) {
    const int error = written ? errno : writeError;
    ::unlink(temporary.c_str());
    return fail("writing " + temporary, error);
  }
  if (::rename(temporary.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return fail("renaming " + temporary, error);
  }
  // The rename itself is durable only once the folder's entry is on disk.
  int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The new file is already in place, so a folder that cannot be opened or synced does not turn
  // the save into a failure.
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  MarkClean();
  // After a success the same fault counts as new and is logged again.
  lastFailure_.clear();
  return true;
}

}  // namespace ps
