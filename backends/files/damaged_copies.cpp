/*
 * Sets a damaged file aside under a new name beside it and later prunes the pile of such copies.
 * The only state is the set of names in the file's own folder: both public functions read it
 * afresh through ListDamagedCopies, which accepts just the names that MoveAsideDamaged can build.
 * Moving aside and pruning are separate calls, so the number of copies is bounded only if the
 * caller makes both.
 */
#include "backends/files/damaged_copies.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "base/log.h"

namespace ps {
namespace {

namespace fs = std::filesystem;

// Every field has a fixed width and UTC has no summer-time jumps, so comparing two stamps as text
// compares their times.
std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// A moved-aside copy: "<file>.damaged-<stamp>" or "<file>.damaged-<stamp>-<n>" (n from 2 up).
struct DamagedCopy {
  std::string stamp;
  int number = 1;
  fs::path path;
};

// The moved-aside copies of `path` (regular files only), oldest first.
std::vector<DamagedCopy> ListDamagedCopies(const std::string& path) {
  const fs::path file(path);
  const std::string prefix = file.filename().string() + ".damaged-";
  constexpr std::string_view kStampShape = "00000000T000000Z";  // 0: a digit
  // Reads as many characters as the shape has, so the caller must first check that the text is
  // that long.
  auto isStamp = [&kStampShape](std::string_view text) {
    for (std::size_t i = 0; i < kStampShape.size(); ++i) {
      const bool digit = text[i] >= '0' && text[i] <= '9';
      if (kStampShape[i] == '0' ? !digit : text[i] != kStampShape[i]) return false;
    }
    return true;
  };
  constexpr std::size_t kStampSize = kStampShape.size();
  std::vector<DamagedCopy> copies;
  std::error_code error;
  // A bare file name has no parent path and is looked up in the current folder. A folder that
  // cannot be opened gives an empty list rather than an exception.
  fs::directory_iterator it(file.parent_path().empty() ? fs::path(".") : file.parent_path(), error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() < prefix.size() + kStampSize || name.compare(0, prefix.size(), prefix) != 0 ||
        !isStamp(std::string_view(name).substr(prefix.size()))) {
      continue;
    }
    std::error_code statusError;
    // symlink_status does not follow links, so a link with a fitting name is not listed and so not
    // pruned.
    if (!fs::is_regular_file(fs::symlink_status(it->path(), statusError))) continue;
    DamagedCopy copy{name.substr(prefix.size(), kStampSize), 1, it->path()};
    const std::string rest = name.substr(prefix.size() + kStampSize);
    if (!rest.empty()) {
      // Parsing starts after the dash and must use up the rest: "-12" gives 12, while "-", "-1"
      // and "-2x" are skipped.
      auto [end, parseError] = std::from_chars(rest.data() + 1, rest.data() + rest.size(), copy.number);
      if (rest[0] != '-' || parseError != std::errc() || end != rest.data() + rest.size() || copy.number < 2) continue;
    }
    copies.push_back(std::move(copy));
  }
  std::sort(copies.begin(), copies.end(), [](const DamagedCopy& a, const DamagedCopy& b) {
    // Numbers are compared as integers, so copy 10 sorts after copy 9.
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
  });
  return copies;
}

}  // namespace

// Renames a damaged file out of the way, after every earlier copy and never over one; the new name or empty.
std::string MoveAsideDamaged(const std::string& path) {
  const std::string stamp = UtcStamp();
  int number = 1;
  for (const DamagedCopy& copy : ListDamagedCopies(path)) {
    // With an unnumbered copy and a "-2" from this same second, number goes from 1 to 2 to 3.
    if (copy.stamp == stamp) number = std::max(number, copy.number + 1);
  }
  const std::string base = path + ".damaged-" + stamp;
  for (; number < 1000; ++number) {
    std::string target = number == 1 ? base : base + "-" + std::to_string(number);
    struct stat taken {};
    // lstat also sees dangling links, so such a name counts as taken. Only ENOENT proves the name
    // free; after any other outcome the next number is tried, up to 999.
    if (::lstat(target.c_str(), &taken) == 0 || errno != ENOENT) continue;
    if (::rename(path.c_str(), target.c_str()) == 0) return target;
    return {};
  }
  return {};
}

// Removes all but the newest `keep` damaged copies of `path`, one log line for each.
void RemoveOldDamagedCopies(const std::string& path, int keep, std::string_view owner) {
  std::vector<DamagedCopy> copies = ListDamagedCopies(path);
  const std::size_t kept = static_cast<std::size_t>(std::max(keep, 1));
  // The list is oldest first, so removal starts at the front. With 5 copies and 3 kept, indexes 0
  // and 1 go. Adding kept to i, instead of subtracting it from the size, avoids unsigned
  // wrap-around when there are fewer copies than kept.
  for (std::size_t i = 0; i + kept < copies.size(); ++i) {
    std::error_code error;
    if (fs::remove(copies[i].path, error))
      Log(std::string(owner) + ": removed the older damaged copy " + copies[i].path.string());
  }
}

}  // namespace ps
