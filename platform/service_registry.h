// A typed table of an engine's services: one object per type, borrowed or owned, found by its type.
#pragma once

#include <memory>
#include <unordered_map>

#include "base/contract.h"

namespace ps {

// New kinds of service (a room service, an advert bridge) join by type; the engine needs no field for them.
class ServiceRegistry {
 public:
  // The service of type T; null when none is set.
  template <class T>
  T* Find() const {
    const auto it = entries_.find(Key<T>());
    return it == entries_.end() ? nullptr : static_cast<T*>(it->second.object);
  }
  // Sets a borrowed service that must outlive the registry's use of it; null removes the entry.
  template <class T>
  void Set(T* service) {
    if (service == nullptr) {
      entries_.erase(Key<T>());
      return;
    }
    entries_[Key<T>()] = Entry{service, nullptr};
  }
  // Sets a service the registry owns from now on, replacing any earlier one; returns it.
  template <class T>
  T& Own(std::unique_ptr<T> service) {
    PS_ASSERT(service != nullptr, "a service to own");
    T& ref = *service;
    entries_[Key<T>()] = Entry{service.get(), std::shared_ptr<void>(std::move(service))};
    return ref;
  }
  // The service of type T, made (owned, default-constructed) on first use.
  template <class T>
  T& FindOrMake() {
    if (T* found = Find<T>()) return *found;
    return Own(std::make_unique<T>());
  }

 private:
  struct Entry {
    void* object = nullptr;
    std::shared_ptr<void> owned;
  };
  // One address per type, the same in every translation unit.
  template <class T>
  static const void* Key() {
    static const char key = 0;
    return &key;
  }
  std::unordered_map<const void*, Entry> entries_;
};

}  // namespace ps
