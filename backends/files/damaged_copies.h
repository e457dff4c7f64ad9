// Damaged stored files moved out of the way, never lost: "<file>.damaged-<UTC time>[-n]", the newest few kept.
#pragma once

#include <string>
#include <string_view>

namespace ps {

// Renames the file at `path` after every earlier copy and never over one; the new name, or empty when it failed.
std::string MoveAsideDamaged(const std::string& path);
// Removes all but the newest `keep` (at least 1) damaged copies of `path`, one log line each naming `owner`.
void RemoveOldDamagedCopies(const std::string& path, int keep, std::string_view owner);

}  // namespace ps
