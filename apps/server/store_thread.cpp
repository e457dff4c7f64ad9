/*
 * Hands store calls from the rooms' thread to a single worker through a locked queue, and passes
 * each non-empty answer to `post_`.
 */
#include "apps/server/store_thread.h"

#include <utility>

namespace ps::server {

// The thread is the last member, so the mutex and queue exist before Loop touches them.
ThreadedStoreRunner::ThreadedStoreRunner(std::unique_ptr<rooms::PlayerStore> store, Post post)
    : store_(std::move(store)), post_(std::move(post)), thread_([this] { Loop(); }) {}

ThreadedStoreRunner::~ThreadedStoreRunner() { Stop(); }

void ThreadedStoreRunner::Run(Call call) {
  {
    std::lock_guard lock(mutex_);
    if (stop_) return;
    queue_.push_back(std::move(call));
  }
  wake_.notify_one();
}

std::size_t ThreadedStoreRunner::Stop() {
  std::size_t dropped = 0;
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    dropped = queue_.size();
    queue_.clear();
  }
  wake_.notify_all();
  // The destructor may follow an explicit Stop; the thread is then already joined.
  if (thread_.joinable()) thread_.join();
  return dropped;
}

void ThreadedStoreRunner::Loop() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) return;
    Call call = std::move(queue_.front());
    queue_.pop_front();
    // Unlocked during the call, so Run can queue more without waiting for the store.
    lock.unlock();
    if (std::function<void()> answer = call(*store_)) post_(std::move(answer));
    call = nullptr;  // what it holds goes here, not under the lock
    lock.lock();
  }
}

}  // namespace ps::server
