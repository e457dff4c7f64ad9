// Per-engine long-lived components and notifications under static names: every read names its engine
// (`GameManager::Instance.of(engine)`), so several engines in one process keep theirs apart.
#pragma once

#include "base/event.h"
#include "platform/engine.h"
#include "platform/service_registry.h"

namespace ps {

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

// A class's static `Instance`, kept per engine: a read names the engine whose instance it wants.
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
  // The slot of `engine`, for the first-instance rule.
  T*& slotOf(Engine& engine) const { return engine.services().FindOrMake<detail::InstanceSlot<T>>().instance; }
};

// A class's static notification, kept per engine: listeners join, and are raised on, the event of a named engine.
template <class Owner, class... Args>
class EngineEvent {
 public:
  // The event of `engine`.
  Event<Args...>& of(Engine& engine) const {
    return engine.services().FindOrMake<detail::EventSlot<Owner, Args...>>().event;
  }
};

}  // namespace ps
