// The expert search on a worker thread, so the window keeps drawing while the computer thinks (desktop only).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "ai/expert_job.h"

namespace ps {

// The most threads one search uses: the most it was measured on.
inline constexpr int kMaxExpertThreads = 8;

// The threads a search uses for `settings.threads`: from 1 to kMaxExpertThreads.
int ExpertThreadCount(const ExpertSettings& settings);

// Searches `board` on ExpertThreadCount threads sharing one table: the calling thread's search decides the turn
// and its budgets; the others deepen beside it to fill the table and stop when it has finished. With one thread
// this is ExpertSearch::Search, deterministic for a node budget.
ExpertResult SearchOnThreads(ExpertBoard& board, const ExpertSettings& settings);
// The same on `table`, kept by the caller from turn to turn (sized to the settings, a new generation each call):
// it answers as a new table would, without the cost of one.
ExpertResult SearchOnThreads(ExpertBoard& board, const ExpertSettings& settings, ExpertTable& table);

// One worker thread per search, with `threads` threads searching (whatever the settings ask); Cancel and the
// destructor stop it and wait for it.
class ThreadedExpertJob final : public ExpertJob {
 public:
  explicit ThreadedExpertJob(int threads = 1) : threads_(threads) {}
  ~ThreadedExpertJob() override;
  ThreadedExpertJob(const ThreadedExpertJob&) = delete;
  ThreadedExpertJob& operator=(const ThreadedExpertJob&) = delete;

  void Start(ExpertBoard board, const ExpertSettings& settings) override;
  std::optional<ExpertResult> Poll() override;
  void Cancel() override;
  bool Running() const override { return running_; }
  // Blocks until a running search has finished; Poll then hands out its result.
  void Wait();

 private:
  int threads_ = 1;
  std::unique_ptr<ExpertTable> table_;  // made by the first search, kept for the next; the worker's only
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::optional<ExpertResult> done_;  // guarded by lock_
  bool running_ = false;              // caller's thread only
};

// Makes threaded jobs searching on `threads` threads; set on the desktop engine's services.
class ThreadedExpertJobMaker final : public ExpertJobMaker {
 public:
  explicit ThreadedExpertJobMaker(int threads = 1) : threads_(threads) {}
  std::unique_ptr<ExpertJob> MakeJob() override { return std::make_unique<ThreadedExpertJob>(threads_); }

 private:
  int threads_ = 1;
};

}  // namespace ps
