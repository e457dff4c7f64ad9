/*
 * Runs one expert search over several threads, and wraps such a search in a job that a caller can
 * start, poll and cancel. The calling thread's search gives the result; helpers work on their own
 * boards and meet it only in the shared table. The job moves all of this to a worker thread, which
 * leaves its result in a locked slot until Poll takes it and joins the thread.
 */
#include "ai/expert_worker.h"

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

namespace ps {

int ExpertThreadCount(const ExpertSettings& settings) { return std::clamp(settings.threads, 1, kMaxExpertThreads); }

ExpertResult SearchOnThreads(ExpertBoard& board, const ExpertSettings& settings) {
  ExpertTable table(settings.tableBits);
  return SearchOnThreads(board, settings, table);
}

ExpertResult SearchOnThreads(ExpertBoard& board, const ExpertSettings& settings, ExpertTable& table) {
  const int threads = ExpertThreadCount(settings);
  table.Resize(settings.tableBits);
  table.NewSearch();
  if (threads <= 1) return ExpertSearch(settings, table).Search(board);
  ExpertSearch lead(settings, table);
  std::atomic<bool> stopHelpers{false};
  ExpertSettings helping = settings;
  // Helpers have no budget of their own: only stopHelpers ends them. The caller's stop flag
  // reaches the lead alone, and the helpers follow once the lead returns.
  helping.timeMs = 0;
  helping.maxNodes = 0;
  helping.minDepth = 0;
  helping.stop = &stopHelpers;
  // Sized before the threads start, so each helper writes its own element without a lock; one that
  // never started leaves 0.
  std::vector<std::int64_t> nodes(static_cast<std::size_t>(threads - 1), 0);
  std::vector<std::thread> helpers;
  for (int i = 0; i < threads - 1; ++i) {
    try {
      helpers.emplace_back([&table, &nodes, helping, i, copy = board]() mutable {
        ExpertSearch helper(helping, table);
        nodes[static_cast<std::size_t>(i)] = helper.Help(copy, i);
      });
    } catch (const std::system_error&) {
      break;  // fewer helpers than asked: the lead's search alone still decides
    }
  }
  ExpertResult result = lead.Search(board);
  // Must come before the joins, which would otherwise wait on helpers that have no limit.
  stopHelpers.store(true);
  for (std::thread& t : helpers) t.join();
  for (const std::int64_t n : nodes) result.nodes += n;
  return result;
}

ThreadedExpertJob::~ThreadedExpertJob() { Cancel(); }

void ThreadedExpertJob::Start(ExpertBoard board, const ExpertSettings& settings) {
  // Joins the old worker first, since assigning to a joinable std::thread terminates the program.
  // It also raises stop_, so the flag is cleared after it.
  Cancel();
  stop_.store(false);
  running_ = true;
  ExpertSettings own = settings;
  own.stop = &stop_;
  own.threads = threads_;
  // The thread owns its copy of the position and its search; it shares only the result slot and the stop flag.
  thread_ = std::thread([this, board = std::move(board), own]() mutable {
    if (!table_) table_ = std::make_unique<ExpertTable>(own.tableBits);
    ExpertResult result = SearchOnThreads(board, own, *table_);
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
  // The result is already stored, so the worker is about to return and this join is short.
  if (thread_.joinable()) thread_.join();
  running_ = false;
  return result;
}

void ThreadedExpertJob::Wait() {
  if (thread_.joinable()) thread_.join();
}

void ThreadedExpertJob::Cancel() {
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> hold(lock_);
  // A search may have finished before the stop reached it; its result is dropped so that a later
  // Poll can't hand it out.
  done_.reset();
  running_ = false;
}

}  // namespace ps
