// The rooms' thread of a test: what a directory or store thread posts waits here until the test runs it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace ps::testing {

class Mailbox {
 public:
  void Post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
  }
  // Runs posted tasks until `done` holds; false when it still does not after 20 s.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::unique_lock lock(mutex_);
    while (!done()) {
      if (!wake_.wait_until(lock, deadline, [&] { return !tasks_.empty(); })) return false;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      ++ran_;
      lock.lock();
    }
    return true;
  }
  // Runs the next `count` tasks as they come; false when they do not come within 20 s.
  bool Run(std::size_t count) {
    const std::size_t target = ran_ + count;
    return RunUntil([&] { return ran_ >= target; });
  }
  // Tasks posted and not run yet.
  std::size_t Waiting() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::size_t ran_ = 0;  // read and written on the test's thread only
};

}  // namespace ps::testing
