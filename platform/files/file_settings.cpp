/*
 * Keeps the game's settings in one checksummed text file that is read once at construction and
 * rewritten whole by each save that has changes. The constructor clears leftover temporaries,
 * reads and decodes the file, and hands the values to the base; a file that is oversized or fails
 * decoding is renamed aside and the settings start from defaults. Saving encodes every value,
 * writes a temporary beside the target, flushes it and renames it into place. Encoder and decoder
 * share the header, escapes and checksum, so a change to the format must be made in both.
 */
#include "platform/files/file_settings.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/files/data_folders.h"
#include "platform/log.h"
#include "platform/parse_int.h"

namespace ps {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "paper-soccer-settings 1";
// The header without its version. It lets the decoder tell a file of another version, such as one
// starting "paper-soccer-settings 2", from a file that is not settings at all.
constexpr std::string_view kHeaderWord = "paper-soccer-settings ";
constexpr std::string_view kChecksumTag = "checksum\t";
constexpr std::size_t kMaxFileSize = 64U << 20U;  // far beyond any real settings; refuses to swallow a stray file

// 64-bit FNV-1a: each byte is XORed in before the multiplication, which wraps modulo 2^64. The
// cast to unsigned char matters, since a negative char would sign-extend and flip the upper bits,
// giving different checksums across platforms.
std::uint64_t Fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// Fills from the last digit backwards and keeps leading zeros, so the result always has 16 digits:
// 0x1f becomes "000000000000001f".
std::string Hex16(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4U) out[static_cast<std::size_t>(i)] = kDigits[value & 0xFU];
  return out;
}

// Escapes the characters that structure the file, so an encoded key or text never holds a raw tab
// or line end. The backslash is escaped too, or a literal backslash followed by n would read back
// as a line end.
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

// Inverse of AppendEscaped. An unknown escape or a lone backslash at the end is an error; `out`
// then holds only the part decoded so far.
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

// Reads the whole file; false with errno set when it cannot (ENOENT for a missing file, EFBIG when too large).
bool ReadWholeFile(const std::string& path, std::string& content) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  content.clear();
  char buffer[8192];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // close may change errno, which the caller reads to tell a missing file from a failed read.
      int saved = errno;
      ::close(fd);
      errno = saved;
      return false;
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
    if (content.size() > kMaxFileSize) {
      ::close(fd);
      errno = EFBIG;
      return false;
    }
  }
  ::close(fd);
  return true;
}

// write may take only part of the bytes, so the loop goes on with the rest. A result of 0 counts
// as failure, which keeps the loop from spinning without progress.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// Renames an unreadable file out of the way, never over another moved-aside file; the new name or empty.
std::string MoveAside(const std::string& path) {
  const std::string base = path + ".damaged-" + UtcStamp();
  for (int attempt = 1; attempt < 1000; ++attempt) {
    std::string target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    std::error_code error;
    // rename would silently replace an existing target, so a taken name is skipped, and so is one
    // that cannot be checked. The names tried are the base, then base-2, base-3 and so on up to
    // base-999.
    if (fs::exists(target, error) || error) continue;
    if (::rename(path.c_str(), target.c_str()) == 0) return target;
    return {};
  }
  return {};
}

// Deletes temporary files that writers killed mid-save left behind (their process is gone).
void RemoveStaleTemporaries(const std::string& path) {
  const fs::path file(path);
  const std::string prefix = file.filename().string() + ".tmp-";
  std::error_code error;
  fs::directory_iterator it(file.parent_path().empty() ? fs::path(".") : file.parent_path(), error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::optional<long> pid = ParseInteger<long>(std::string_view(name).substr(prefix.size()));
    if (!pid || *pid <= 0) continue;
    // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH proves it
    // gone; EPERM means it runs under another user, so its file stays.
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

// Writes the header, one line of type, key and value per setting, then the checksum of everything
// before it. An int 3 under "volume" becomes "i", tab, "volume", tab, "3".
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
  const std::string checksum = SettingsFileChecksum(out);
  out += kChecksumTag;
  out += checksum;
  out += '\n';
  return out;
}

// Accepts a file completely or not at all: each failure sets `error` and leaves `values` empty, so
// callers never see half the settings.
bool DecodeSettingsFile(std::string_view content, SettingsValues& values, std::string& error) {
  values.clear();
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
      return fail("unsupported format version '" + std::string(header.substr(kHeaderWord.size())) + "'");
    }
    return fail("not a settings file");
  }
  // The checksum line is the last line; everything before it is covered.
  const std::size_t lastStart = content.rfind('\n', content.size() - 2) + 1;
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
    // Exactly two tabs are allowed, the first right after a one-letter type. In "i", tab, "k",
    // tab, "5" they sit at 1 and 3, so the key is the one character at 2 and the value starts at
    // 4.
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
      return fail(where + "unknown type '" + std::string(1, line[0]) + "'");
    }
    // emplace keeps the first entry, so a repeated key is refused rather than silently dropped.
    if (!values.emplace(key, std::move(value)).second) return fail(where + "repeated key");
  }
  return true;
}

FileSettings::FileSettings(FileSettingsParams params)
    : path_(params.path.empty() ? DefaultSettingsPath() : std::move(params.path)) {
  if (path_.empty()) {
    Log("Settings: no user data folder; settings will not be kept");
    return;
  }
  RemoveStaleTemporaries(path_);
  std::string content;
  std::string why;
  if (!ReadWholeFile(path_, content)) {
    const int error = errno;
    if (error == ENOENT) return;  // a first start
    // After any other read error the file itself may be intact, so it stays where it is. Only an
    // oversized one goes on to be moved aside like a damaged one.
    if (error != EFBIG) {
      Log("Settings file " + path_ + " could not be read (" + ErrorText(error) + "); starting from defaults");
      return;
    }
    why = "larger than any settings file";
  } else if (SettingsValues values; DecodeSettingsFile(content, values, why)) {
    ReplaceValues(std::move(values));
    return;
  }
  const std::string aside = MoveAside(path_);
  Log("Settings file " + path_ + " is damaged (" + why + "); " +
      (aside.empty() ? "could not move it aside" : "moved aside to " + aside) + "; starting from defaults");
}

bool FileSettings::Save() {
  if (!dirty()) return true;
  auto fail = [this](const std::string& step, int error) {
    Log("Settings file " + path_ + " could not be saved: " + step + ": " + ErrorText(error));
    return false;
  };
  if (path_.empty()) return fail("no user data folder", ENOENT);
  const fs::path file(path_);
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  std::error_code folderError;
  fs::create_directories(folder, folderError);
  if (folderError) return fail("creating the folder", folderError.value());

  // Old or new content, never a torn file: write aside, make it durable, then swap names atomically.
  const std::string temporary = path_ + ".tmp-" + std::to_string(::getpid());
  const std::string content = EncodeSettingsFile(values());
  // The process id in the name keeps processes saving at once out of each other's temporaries.
  // O_TRUNC empties one left over under the same id, and 0600 lets only the user read a newly
  // created file.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail("creating " + temporary, errno);
  const bool written = WriteAll(fd, content) && ::fsync(fd) == 0;
  // Taken before close, which may overwrite it. If writing succeeded but close failed, the error
  // reported is the one from close.
  const int writeError = errno;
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
  // Best effort: the new file is already in place, so failing to open or flush the folder does not
  // fail the save.
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  // Reached only after the rename, so a failed save does not mark the values clean and a later
  // call can try again.
  MarkClean();
  return true;
}

}  // namespace ps
