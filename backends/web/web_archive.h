// The match archive in the browser's local storage: each match under its own key, written in one storage write;
// the match being played when the page was hidden under "<key>-unfinished", added when the archive opens next.
#pragma once

#include <string>
#include <vector>

#include "services/match_archive.h"

namespace ps {

struct WebArchiveParams {
  std::string key = "paper-soccer-matches";  // the count under this key, match n under "<key>-<n>"
};

class WebArchive final : public MatchArchive {
 public:
  // Adds the match left unfinished by the last page, if any.
  explicit WebArchive(WebArchiveParams params = {});

  // Writes the match under the next number, then the count: a tab closed in between loses only that match.
  bool Add(const ArchivedMatch& match) override;
  // An unreadable match is moved to "<its key>.damaged" with a log line and skipped.
  std::vector<ArchivedMatch> Recent(int limit) const override;
  int Count() const override { return count_; }
  void KeepUnfinished(const ArchivedMatch& match) override;
  void DropUnfinished() override;

 private:
  std::string MatchKey(int number) const;
  std::string UnfinishedKey() const { return params_.key + "-unfinished"; }
  // Adds the match a page left unfinished; one that cannot be read is kept aside.
  void AdoptUnfinished();

  WebArchiveParams params_;
  int count_ = 0;
};

}  // namespace ps
