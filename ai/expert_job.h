// One expert search run apart from its caller: a worker thread on the desktop, in place where there are none.
#pragma once

#include <memory>
#include <optional>

#include "ai/expert_board.h"
#include "ai/expert_search.h"

namespace ps {

// The caller starts a search and polls it each frame; the job owns the copy of the position it searches.
class ExpertJob {
 public:
  virtual ~ExpertJob() = default;
  // Starts a search of `board`; a running one is cancelled first.
  virtual void Start(ExpertBoard board, const ExpertSettings& settings) = 0;
  // The result once, when the search has finished; empty while it runs or when none was started.
  virtual std::optional<ExpertResult> Poll() = 0;
  // Ends a running search and forgets it; its result is never handed out.
  virtual void Cancel() = 0;
  // A search was started and its result not yet handed out.
  virtual bool Running() const = 0;
};

// Makes the jobs of one kind; the desktop sets a threaded maker as an engine service.
class ExpertJobMaker {
 public:
  virtual ~ExpertJobMaker() = default;
  virtual std::unique_ptr<ExpertJob> MakeJob() = 0;
};

// Runs the whole search inside the first Poll after Start, on the caller's thread, on a table of its own.
class InPlaceExpertJob final : public ExpertJob {
 public:
  void Start(ExpertBoard board, const ExpertSettings& settings) override;
  std::optional<ExpertResult> Poll() override;
  void Cancel() override { pending_.reset(); }
  bool Running() const override { return pending_.has_value(); }

 private:
  std::optional<ExpertBoard> pending_;
  ExpertSettings settings_;
};

}  // namespace ps
