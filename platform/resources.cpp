/*
 * Checks and shapes resource names purely as text, without looking at the disk, and writes the log
 * lines for refused and missing ones.
 */
#include "platform/resources.h"

#include <string>

#include "base/log.h"

namespace ps {

bool IsSafeResourceName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  // Compares whole parts, so "a..b" passes and "a/../b" doesn't. The last part sets start to size
  // + 1, which ends the loop.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool AcceptResourceName(std::string_view name) {
  if (IsSafeResourceName(name)) return true;
  // Control bytes and NUL would garble the log line; show them as "?".
  std::string shown(name);
  for (char& c : shown) {
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and turn
    // into "?" too.
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  Log("Refused unsafe resource name: " + shown);
  return false;
}

void LogMissingResource(std::string_view name) { Log("Resource not found: " + std::string(name)); }

std::string_view TrimFolderName(std::string_view folder) {
  while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
  return folder;
}

std::string ResourceBaseName(std::string_view name) {
  if (std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  return std::string(name);
}

}  // namespace ps
