// Runs the player store's calls for the rooms: at once, or elsewhere with each answer handed back to the rooms.
#pragma once

#include <functional>

#include "roomserver/player_store.h"

namespace ps::rooms {

class StoreRunner {
 public:
  // One call on the store; what it returns is its answer, which runs on the rooms' thread.
  using Call = std::function<std::function<void()>(PlayerStore& store)>;

  virtual ~StoreRunner() = default;
  // Runs `call` on the store, then its answer on the rooms' thread; calls run in the order they were given.
  virtual void Run(Call call) = 0;
};

// Runs each call and its answer at once, on the caller's thread: for a store that never waits.
class InlineStoreRunner final : public StoreRunner {
 public:
  explicit InlineStoreRunner(PlayerStore& store) : store_(store) {}
  void Run(Call call) override {
    if (std::function<void()> answer = call(store_)) answer();
  }

 private:
  PlayerStore& store_;
};

}  // namespace ps::rooms
