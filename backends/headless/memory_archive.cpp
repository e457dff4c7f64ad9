/*
 * Appends finished matches, numbering them from 1 by position, and reads them back newest first;
 * adding one also drops the unfinished match.
 */
#include "backends/headless/memory_archive.h"

namespace ps {

bool MemoryArchive::Add(const ArchivedMatch& match) {
  ArchivedMatch& kept = matches_.emplace_back(match);
  kept.id = static_cast<std::int64_t>(matches_.size());
  if (kept.finishedAt.empty()) kept.finishedAt = ArchiveTimeNow();
  unfinished_.reset();
  return true;
}

std::vector<ArchivedMatch> MemoryArchive::Recent(int limit) const {
  std::vector<ArchivedMatch> newest;
  // A limit of zero or less gives an empty list.
  for (auto it = matches_.rbegin(); it != matches_.rend() && static_cast<int>(newest.size()) < limit; ++it) {
    newest.push_back(*it);
  }
  return newest;
}

}  // namespace ps
