#include "ai/expert_worker.h"

#include <utility>

namespace ps {

ThreadedExpertJob::~ThreadedExpertJob() { Cancel(); }

void ThreadedExpertJob::Start(ExpertBoard board, const ExpertSettings& settings) {
  Cancel();
  stop_.store(false);
  running_ = true;
  ExpertSettings own = settings;
  own.stop = &stop_;
  // The thread owns its copy of the position and its search; it shares only the result slot and the stop flag.
  thread_ = std::thread([this, board = std::move(board), own]() mutable {
    ExpertSearch search(own);
    ExpertResult result = search.Search(board);
    std::lock_guard<std::mutex> hold(lock_);
    done_ = std::move(result);
  });
}

std::optional<ExpertResult> ThreadedExpertJob::Poll() {
  if (!running_) return std::nullopt;
  std::optional<ExpertResult> result;
  {
    std::lock_guard<std::mutex> hold(lock_);
    result.swap(done_);
  }
  if (!result) return std::nullopt;
  thread_.join();
  running_ = false;
  return result;
}

void ThreadedExpertJob::Cancel() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> hold(lock_);
  done_.reset();
  running_ = false;
}

}  // namespace ps
