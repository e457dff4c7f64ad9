// The player store on a thread of its own: the rooms queue its calls and get the answers posted back to them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "roomserver/store_runner.h"

namespace ps::server {

// Runs every call of one store on one thread, in order, so a store that waits (a locked file, a Redis that does
// not answer) never holds up the rooms. The store is used from that thread only.
class ThreadedStoreRunner final : public rooms::StoreRunner {
 public:
  using Post = std::function<void(std::function<void()> task)>;  // runs `task` on the rooms' thread

  ThreadedStoreRunner(std::unique_ptr<rooms::PlayerStore> store, Post post);
  // Stops as Stop does.
  ~ThreadedStoreRunner() override;
  ThreadedStoreRunner(const ThreadedStoreRunner&) = delete;
  ThreadedStoreRunner& operator=(const ThreadedStoreRunner&) = delete;

  void Run(Call call) override;
  // Waits for the call under way, drops those still queued and joins the thread; returns how many were dropped.
  // Calls given afterwards are dropped too.
  std::size_t Stop();

 private:
  void Loop();

  std::unique_ptr<rooms::PlayerStore> store_;
  Post post_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Call> queue_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace ps::server
