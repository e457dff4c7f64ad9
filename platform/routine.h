// Resumable routines: coroutines of the frame loop that wait a frame, the frame's end, seconds or another routine.
//
// A routine is a member coroutine returning `Routine`, started with Component::StartRoutine, which runs its
// first stretch at once (up to its first co_await). Inside it only these can be awaited:
//   co_await NextFrame{};             resumes in the next frame's routine step
//   co_await EndOfFrame{};            resumes in this frame's end-of-frame step (the next one if already there)
//   co_await WaitSeconds{1.0F};       resumes in the first later frame whose scaled game time reached now + 1
//   co_await WaitSecondsRealtime{1};  the same on unscaled time
//   co_await WaitUntil{predicate};    resumes in the first later frame in which predicate() holds (at once if it holds
//   now) co_await OtherRoutine();          runs the other routine inside this one and continues when it ends co_await
//   handle;                  waits for a routine started elsewhere (continues at once if it already ended)
// Write routines as member functions or free functions that take their arguments by value: a capturing
// lambda's captures die with the lambda object, before the routine ends.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "base/coroutine.h"

namespace ps {

namespace detail {
class RoutineTask;
struct RoutinePromise;
struct ChildAwaiter;
}  // namespace detail

struct NextFrame {};
struct EndOfFrame {};
struct WaitSeconds {
  float seconds = 0.0F;
};
struct WaitSecondsRealtime {
  float seconds = 0.0F;
};
struct WaitUntil {
  std::function<bool()> condition{};
};

// Names a started routine; copies are cheap and stay safe after the routine ended (it then reads as not running).
class RoutineHandle {
 public:
  RoutineHandle() = default;
  // Whether this handle names a routine at all (running or ended).
  explicit operator bool() const { return id_ != 0; }
  // The engine-wide number of the routine; 0 for an empty handle.
  std::uint64_t id() const { return id_; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;

 private:
  friend class Component;
  explicit RoutineHandle(std::uint64_t id) : id_(id) {}
  std::uint64_t id_ = 0;
};

// The coroutine frame of a routine that has not been started yet; move-only, so a routine has one owner.
class [[nodiscard]] Routine {
 public:
  using promise_type = detail::RoutinePromise;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  // Destroys the frame (and any routine it was awaiting) if it is still owned.
  ~Routine();

  // Whether this object holds a routine.
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  friend struct detail::RoutinePromise;
  friend class detail::RoutineTask;
  friend struct detail::ChildAwaiter;
  explicit Routine(coro::coroutine_handle<detail::RoutinePromise> handle) : handle_(handle) {}
  coro::coroutine_handle<detail::RoutinePromise> handle_;
};

namespace detail {

// What a suspended routine waits for.
struct WaitRequest {
  enum class Kind { NextFrame, EndOfFrame, Seconds, RealtimeSeconds, Until, Routine };
  Kind kind = Kind::NextFrame;
  double seconds = 0.0;
  std::function<bool()> condition{};
  std::uint64_t routineId = 0;
};

struct WaitAwaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  // Registers the wait with the routine's task; false (no suspension) when it is already over.
  bool await_suspend(coro::coroutine_handle<RoutinePromise> handle);
  void await_resume() const noexcept {}
};

struct ChildAwaiter {
  Routine child;
  bool await_ready() const noexcept { return !child; }
  // Hands the parent's task to the child and runs the child's first stretch.
  coro::coroutine_handle<> await_suspend(coro::coroutine_handle<RoutinePromise> parent) noexcept;
  void await_resume() const noexcept {}
};

struct FinalAwaiter {
  bool await_ready() const noexcept { return false; }
  // Continues the awaiting parent, or marks the task ended.
  coro::coroutine_handle<> await_suspend(coro::coroutine_handle<RoutinePromise> handle) noexcept;
  void await_resume() const noexcept {}
};

struct RoutinePromise {
  RoutineTask* task = nullptr;
  coro::coroutine_handle<> continuation;

  Routine get_return_object() noexcept { return Routine(coro::coroutine_handle<RoutinePromise>::from_promise(*this)); }
  coro::suspend_always initial_suspend() noexcept { return {}; }
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  // Routines must not throw: logs and terminates.
  void unhandled_exception() noexcept;

  WaitAwaiter await_transform(NextFrame) { return Wait(WaitRequest::Kind::NextFrame); }
  WaitAwaiter await_transform(EndOfFrame) { return Wait(WaitRequest::Kind::EndOfFrame); }
  WaitAwaiter await_transform(WaitSeconds w) { return Wait(WaitRequest::Kind::Seconds, w.seconds); }
  WaitAwaiter await_transform(WaitSecondsRealtime w) { return Wait(WaitRequest::Kind::RealtimeSeconds, w.seconds); }
  WaitAwaiter await_transform(WaitUntil w) {
    WaitAwaiter a = Wait(WaitRequest::Kind::Until);
    a.request.condition = std::move(w.condition);
    return a;
  }
  WaitAwaiter await_transform(RoutineHandle h) {
    WaitAwaiter a = Wait(WaitRequest::Kind::Routine);
    a.request.routineId = h.id();
    return a;
  }
  ChildAwaiter await_transform(Routine&& child) noexcept { return {std::move(child)}; }
  // A routine object is awaited by value: co_await Child() or co_await std::move(routine).
  void await_transform(Routine& child) = delete;
  // Only the waits above can be awaited inside a routine.
  template <class T>
  void await_transform(T&&) = delete;

 private:
  static WaitAwaiter Wait(WaitRequest::Kind kind, double seconds = 0.0) {
    WaitAwaiter a;
    a.request.kind = kind;
    a.request.seconds = seconds;
    return a;
  }
};

}  // namespace detail

inline Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

inline Routine::~Routine() {
  if (handle_) handle_.destroy();
}

}  // namespace ps
