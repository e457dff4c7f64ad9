// The expert search on a worker thread, so the window keeps drawing while the computer thinks (desktop only).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "ai/expert_job.h"

namespace ps {

// One worker thread per search; Cancel and the destructor stop it and wait for it.
class ThreadedExpertJob final : public ExpertJob {
 public:
  ThreadedExpertJob() = default;
  ~ThreadedExpertJob() override;
  ThreadedExpertJob(const ThreadedExpertJob&) = delete;
  ThreadedExpertJob& operator=(const ThreadedExpertJob&) = delete;

  void Start(ExpertBoard board, const ExpertSettings& settings) override;
  std::optional<ExpertResult> Poll() override;
  void Cancel() override;
  bool Running() const override { return running_; }

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::optional<ExpertResult> done_;  // guarded by lock_
  bool running_ = false;              // caller's thread only
};

// Makes threaded jobs; set on the desktop engine's services.
class ThreadedExpertJobMaker final : public ExpertJobMaker {
 public:
  std::unique_ptr<ExpertJob> MakeJob() override { return std::make_unique<ThreadedExpertJob>(); }
};

}  // namespace ps
