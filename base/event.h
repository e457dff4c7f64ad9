// Listener lists for notifications (button clicks, value changes, scene loads, language changes).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace ps {

// Names one registration of a listener; 0 is never handed out.
using ListenerId = std::uint64_t;

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  // Registers `listener` and returns the id that removes it; an empty function is ignored (returns 0).
  ListenerId AddListener(Listener listener) {
    if (!listener) return 0;
    entries_.push_back({++lastId_, std::move(listener)});
    return lastId_;
  }
  // Removes one registration; false when the id is not registered.
  bool RemoveListener(ListenerId id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->id == id) {
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }
  // Removes every registration.
  void RemoveAllListeners() { entries_.clear(); }
  // Whether `id` is registered.
  bool HasListener(ListenerId id) const {
    for (const auto& e : entries_)
      if (e.id == id) return true;
    return false;
  }
  // How many listeners are registered.
  int listenerCount() const { return static_cast<int>(entries_.size()); }

  // Calls the listeners in registration order; listeners removed meanwhile are skipped, added ones wait for the next
  // call.
  void Invoke(Args... args) {
    const std::vector<Entry> snapshot = entries_;
    for (const auto& e : snapshot) {
      if (HasListener(e.id)) e.listener(args...);
    }
  }

 private:
  struct Entry {
    ListenerId id;
    Listener listener;
  };
  std::vector<Entry> entries_;
  ListenerId lastId_ = 0;
};

}  // namespace ps
