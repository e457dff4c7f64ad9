// A match archive held in memory, for tests and for runs without a data folder.
#pragma once

#include <optional>
#include <vector>

#include "services/match_archive.h"

namespace ps {

class MemoryArchive final : public MatchArchive {
 public:
  bool Add(const ArchivedMatch& match) override;
  std::vector<ArchivedMatch> Recent(int limit) const override;
  int Count() const override { return static_cast<int>(matches_.size()); }
  void KeepUnfinished(const ArchivedMatch& match) override { unfinished_ = match; }
  void DropUnfinished() override { unfinished_.reset(); }

  // The match kept by KeepUnfinished and not replaced since; empty when none.
  const std::optional<ArchivedMatch>& unfinished() const { return unfinished_; }

 private:
  std::vector<ArchivedMatch> matches_;  // oldest first
  std::optional<ArchivedMatch> unfinished_;
};

}  // namespace ps
