// A match archive held in memory, for tests and for runs without a data folder.
#pragma once

#include <vector>

#include "services/match_archive.h"

namespace ps {

class MemoryArchive final : public MatchArchive {
 public:
  bool Add(const ArchivedMatch& match) override;
  std::vector<ArchivedMatch> Recent(int limit) const override;
  int Count() const override { return static_cast<int>(matches_.size()); }

 private:
  std::vector<ArchivedMatch> matches_;  // oldest first
};

}  // namespace ps
