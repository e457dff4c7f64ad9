// Per-engine long-lived components and notifications, reached by static names: `GameManager::Instance` is the
// instance of the engine whose work runs now, so several engines (two game screens in one test) keep theirs apart.
#pragma once

#include <utility>

#include "platform/engine.h"
#include "platform/event.h"
#include "platform/service_registry.h"

namespace ps {

// The engine whose frame, scene load or object wake-up runs on this thread; outside those, the innermost
// EngineScope's engine, else the only live engine; null when none or when several live and none is named.
Engine* CurrentEngine();

// Names `engine` as the current one while the scope lives (tests and tools driving an engine between frames).
class EngineScope {
 public:
  explicit EngineScope(Engine& engine);
  ~EngineScope();
  EngineScope(const EngineScope&) = delete;
  EngineScope& operator=(const EngineScope&) = delete;

 private:
  Engine* previous_;
};

namespace detail {
template <class T>
struct InstanceSlot {
  T* instance = nullptr;
};
template <class Owner, class... Args>
struct EventSlot {
  Event<Args...> event;
};
}  // namespace detail

// A class's static `Instance`, kept per engine: reads give the current engine's instance (null when none).
template <class T>
class EngineInstance {
 public:
  // The instance of `engine`; null when none.
  T* of(const Engine& engine) const {
    const auto* slot = engine.services().Find<detail::InstanceSlot<T>>();
    return slot != nullptr ? slot->instance : nullptr;
  }
  // The instance of `engine`; null when none or without an engine.
  T* of(const Engine* engine) const { return engine != nullptr ? of(*engine) : nullptr; }
  // The instance of the current engine; null when none.
  T* get() const {
    Engine* engine = CurrentEngine();
    return engine != nullptr ? of(*engine) : nullptr;
  }
  operator T*() const { return get(); }  // NOLINT: reads like the plain static field it stands for
  T* operator->() const { return get(); }
  // The slot of `engine`, for the first-instance rule.
  T*& slotOf(Engine& engine) const { return engine.services().FindOrMake<detail::InstanceSlot<T>>().instance; }
};

// A class's static notification, kept per engine: listeners join and are raised on the current engine's event.
template <class Owner, class... Args>
class EngineEvent {
 public:
  // The event of `engine`.
  Event<Args...>& of(Engine& engine) const {
    return engine.services().FindOrMake<detail::EventSlot<Owner, Args...>>().event;
  }
  // Registers on the current engine's event; 0 (nothing registered) without a current engine.
  ListenerId AddListener(typename Event<Args...>::Listener listener) const {
    Engine* engine = CurrentEngine();
    return engine != nullptr ? of(*engine).AddListener(std::move(listener)) : 0;
  }
  // Removes a registration from the current engine's event; false when it is not there.
  bool RemoveListener(ListenerId id) const {
    Engine* engine = CurrentEngine();
    return engine != nullptr && of(*engine).RemoveListener(id);
  }
  // Raises the current engine's event.
  void Invoke(Args... args) const {
    if (Engine* engine = CurrentEngine()) of(*engine).Invoke(args...);
  }
  // Listeners registered on the current engine's event.
  int listenerCount() const {
    Engine* engine = CurrentEngine();
    return engine != nullptr ? of(*engine).listenerCount() : 0;
  }
};

}  // namespace ps
