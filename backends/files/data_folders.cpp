/*
 * Works out folders from environment variables, the executable's location and a path fixed at
 * build time. Nothing is cached or created: each call reads the environment and the disk again,
 * and an empty string means no answer. FindAssetFolder is LocateAssetFolder without a given
 * folder, so both follow one search order.
 */
#include "backends/files/data_folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ps {
namespace {

// Unset and empty variables both come back empty, so callers need a single test.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

std::string UserDataFolder() {
  // Taken as it stands, even when relative or not yet existing.
  if (std::string folder = Environment("PS_DATA_DIR"); !folder.empty()) return folder;
  // Relative values are invalid for the base-directory variables and are ignored.
  if (std::string base = Environment("XDG_DATA_HOME"); !base.empty() && base.front() == '/') {
    return (std::filesystem::path(base) / "paper-soccer").string();
  }
  if (std::string home = Environment("HOME"); !home.empty()) {
    return (std::filesystem::path(home) / ".local" / "share" / "paper-soccer").string();
  }
  return {};
}

std::string ExecutableFolder() {
  std::error_code error;
  // The link is Linux's own pointer to the running binary, so the result does not depend on the
  // current folder or on how the program was started.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : exe.parent_path().string();
}

std::string FindAssetFolder() { return LocateAssetFolder({}).folder; }

AssetFolderSearch LocateAssetFolder(const std::string& given) {
  AssetFolderSearch search;
  const auto found = [&search](const std::string& candidate) {
    // Recorded before the check, so the list also holds the folders that failed.
    search.searched.push_back(candidate);
    if (IsFolder(candidate)) search.folder = candidate;
    return !search.folder.empty();
  };
  // A folder named by the player or the environment is the only one tried: another would hide the mistake.
  if (!given.empty()) {
    found(given);
    return search;
  }
  if (std::string folder = Environment("PS_ASSET_DIR"); !folder.empty()) {
    found(folder);
    return search;
  }
  if (std::string exeFolder = ExecutableFolder(); !exeFolder.empty()) {
    const std::filesystem::path exe(exeFolder);
    for (const std::filesystem::path& candidate : {exe / "assets", exe / ".." / "share" / "paper-soccer" / "assets"}) {
      // Normalising works on the text alone: from /usr/bin the second candidate becomes
      // /usr/share/paper-soccer/assets.
      if (found(candidate.lexically_normal().string())) return search;
    }
  }
#ifdef PS_SOURCE_ASSET_DIR
  // Reached only when the folders beside the executable failed; if this one is missing too, folder
  // stays empty and searched tells what was tried.
  found(PS_SOURCE_ASSET_DIR);
#endif
  return search;
}

}  // namespace ps
