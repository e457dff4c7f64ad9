// Engine internals shared by the platform's own sources; game code includes engine.h instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/draw_list.h"
#include "platform/drawing.h"
#include "platform/engine.h"
#include "platform/routine.h"
#include "platform/ui.h"

namespace ps {

namespace detail {

// One started routine: owns the root coroutine frame and records what it waits for.
class RoutineTask {
 public:
  RoutineTask(Component& owner, std::uint64_t id, Routine root);
  ~RoutineTask();
  RoutineTask(const RoutineTask&) = delete;
  RoutineTask& operator=(const RoutineTask&) = delete;

  // Registers a wait; false when it is already over (the routine continues without suspending).
  bool Wait(WaitRequest request, coro::coroutine_handle<> resumeAt);
  // Whether the wait is over in the step `phase` of the current frame.
  bool Ready(FramePhase phase) const;
  // Runs the routine on from where it waits; removes it from its owner when it ended or was stopped.
  void Resume();

  Component* owner;
  std::uint64_t id;
  Routine root;
  coro::coroutine_handle<> resumeAt;
  WaitRequest wait;
  bool waiting = false;
  std::int64_t waitFrame = 0;
  FramePhase waitPhase = FramePhase::Idle;
  double wakeTime = 0.0;
  bool running = false;
  bool finished = false;
  bool stopRequested = false;
};

// The engine's list of running routines in start order.
class RoutineScheduler {
 public:
  void Add(RoutineTask* task);
  void Remove(RoutineTask* task);
  bool IsRunning(std::uint64_t id) const { return byId_.count(id) != 0; }
  // Resumes every routine whose wait is over in `phase`; routine waits on other routines settle in the same step.
  void RunPhase(FramePhase phase);
  std::uint64_t NextId() { return ++lastId_; }
  // Real seconds until a waiting routine resumes at `time` with `timeScale` ahead: 0 for a frame or end-of-frame
  // wait, the remaining time of a timed one; infinity for none (conditions and other routines are polled).
  double SecondsUntilWake(const GameTime& time, float timeScale) const;

 private:
  void Compact();
  std::vector<RoutineTask*> order_;
  std::unordered_map<std::uint64_t, RoutineTask*> byId_;
  std::uint64_t lastId_ = 0;
};

// Waking, enabling, disabling and removing objects and components.
class Lifecycle {
 public:
  // Brings the components of `object` and everything below it in line with their switches.
  static void Reconcile(GameObject& object);
  // The same for one component.
  static void ReconcileComponent(Component& component);
  // Marks `object` and everything below for removal and disables them now.
  static void MarkDestroyed(GameObject& object);
  // Removes every marked object (OnDestroy, then freed).
  static void RemoveDestroyed(Engine& engine);
  // Whether OnEnable ran and no OnDisable since: enabled, active, woken and not marked.
  static bool IsLive(const Component& component);
  // Notes which engine-known bases `component` has, so per-frame scans need no casts.
  static void Classify(Component& component);
  static unsigned Kinds(const Component& component);
  // Wakes and enables the components of `objects` (made while building), in order.
  static void Wake(const std::vector<GameObject*>& objects);
  // Calls Start, Update or LateUpdate of the components live at the start of the step.
  static void RunUpdate(Engine& engine);
  static void RunLateUpdate(Engine& engine);
  // Whether a live component still waits for its Start.
  static bool AnyWaitingForStart(const Engine& engine);

 private:
  // Every object at or below `object`, breadth first, marked ones included.
  static std::vector<GameObject*> AllBelow(GameObject& object);
  static void Disable(Component& component);
  static void RemoveFrom(Engine& engine, std::vector<std::unique_ptr<GameObject>>& list);
  static void CallOnDestroy(GameObject& object);
};

// While alive, objects made or given components are not woken; the outermost scope wakes them all.
class BuildScope {
 public:
  explicit BuildScope(Engine& engine);
  ~BuildScope();
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;

 private:
  Engine& engine_;
};

// The interface's pointer state between frames.
struct InterfaceState {
  Selectable* pressed = nullptr;
  Dropdown* pressedList = nullptr;  // an open drop-down list the press went to
  int pressedOption = -1;
  Vector2 pressPosition;
  bool dragging = false;
  InputField* focused = nullptr;
};

// Every live (woken, enabled, active) component of type T, in creation order; cheaper than a walk of the trees.
template <class T>
std::vector<T*> LiveComponents(Engine& engine);

// The interface's objects in drawing order (canvas order, then depth first), active ones only.
std::vector<GameObject*> InterfaceDrawOrder(Engine& engine);
// Hands this frame's pointer and keys to the interface controls.
void ProcessInterfaceInput(Engine& engine);
// Forgets a component that is going away.
void ForgetInterfaceComponent(Engine& engine, const Component* component);

}  // namespace detail

struct Engine::Impl {
  struct SceneEntry {
    std::string name;
    SceneSetup setup;
  };

  explicit Impl(Engine& engine, EngineParams p);

  Engine& self;
  EngineParams params;
  GameTime time;
  float nextTimeScale = 1.0F;
  FramePhase phase = FramePhase::Idle;
  Input input;
  Tweens tweens;
  std::vector<SceneEntry> scenes;
  std::unique_ptr<Scene> active;
  std::unique_ptr<Scene> survivors;
  int pendingLoad = -1;
  Event<Scene&> sceneLoaded;
  int buildDepth = 0;
  std::vector<GameObject*> toWake;
  std::vector<Component*> components;  // every component in creation order; null once removed
  bool anyDestroyed = false;
  DrawList lastDrawList;        // what the last frame showed, to tell whether the next one changed it
  bool pictureChanged = false;  // the last frame's draw list differed from the one before
  detail::RoutineScheduler routines;
  detail::InterfaceState ui;
  // The core services, found once in params.services (made there when missing).
  StoredSettings* settings = nullptr;
  Resources* resources = nullptr;
  AudioDevice* audio = nullptr;
  DeviceServices* device = nullptr;
  RandomSource* random = nullptr;
  std::unique_ptr<RandomSource> ownRandom;  // when the services brought none, or after SetRandom

  bool building() const { return buildDepth > 0; }
  void ApplySceneLoad(int index);
};

namespace detail {

// The engine-known bases that Classify notes; 0 for any other type.
template <class T>
constexpr unsigned KindBit() {
  if constexpr (std::is_same_v<T, Renderer>) return 1U << 0;
  if constexpr (std::is_same_v<T, Camera>) return 1U << 1;
  if constexpr (std::is_same_v<T, Canvas>) return 1U << 2;
  if constexpr (std::is_same_v<T, Dropdown>) return 1U << 3;
  if constexpr (std::is_same_v<T, EventSystem>) return 1U << 4;
  return 0;
}

template <class T>
std::vector<T*> LiveComponents(Engine& engine) {
  constexpr unsigned bit = KindBit<T>();
  std::vector<T*> found;
  for (Component* c : engine.impl().components) {
    if (c == nullptr || !Lifecycle::IsLive(*c)) continue;
    if constexpr (bit != 0) {
      if ((Lifecycle::Kinds(*c) & bit) != 0) found.push_back(static_cast<T*>(c));
    } else if (T* t = dynamic_cast<T*>(c)) {
      found.push_back(t);
    }
  }
  return found;
}

}  // namespace detail

}  // namespace ps
