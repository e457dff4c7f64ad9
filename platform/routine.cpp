/*
 * Suspends coroutines and resumes them from the frame loop. Awaiting a wait stores the request and
 * the coroutine's handle in its task; the scheduler polls its tasks in the order they were added
 * and resumes those whose wait is over. A child routine shares its parent's task, so one task
 * follows a whole chain of nested routines through a single resume point. Tasks enter the
 * scheduler on construction and leave it on destruction.
 */
#include "platform/routine.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "base/log.h"
#include "platform/engine_internal.h"

namespace ps {

namespace {
// Sums of frame times such as 10 x 0.1 land a hair below the exact total; a microsecond of slack absorbs it.
constexpr double kTimeSlack = 1e-6;
}  // namespace

namespace detail {

// ---- awaiters ----

bool WaitAwaiter::await_suspend(coro::coroutine_handle<RoutinePromise> handle) {
  return handle.promise().task->Wait(std::move(request), handle);
}

// Returning the child's handle transfers control without nesting a resume call. Because the child
// uses the parent's task, a wait made inside it replaces resumeAt with the child's own handle.
coro::coroutine_handle<> ChildAwaiter::await_suspend(coro::coroutine_handle<RoutinePromise> parent) noexcept {
  RoutinePromise& promise = child.handle_.promise();
  promise.task = parent.promise().task;
  promise.continuation = parent;
  return child.handle_;
}

coro::coroutine_handle<> FinalAwaiter::await_suspend(coro::coroutine_handle<RoutinePromise> handle) noexcept {
  RoutinePromise& promise = handle.promise();
  if (promise.continuation) return promise.continuation;
  // Only a routine without a continuation, the root, ends the task; Resume reads the flag once
  // control is back there.
  if (promise.task != nullptr) promise.task->finished = true;
  return coro::noop_coroutine();
}

void RoutinePromise::unhandled_exception() noexcept {
  Log("A routine threw an exception; routines must not throw");
  std::terminate();
}

// ---- task ----

RoutineTask::RoutineTask(Component& owner_, std::uint64_t id_, Routine root_)
    : owner(&owner_), id(id_), root(std::move(root_)) {
  root.handle_.promise().task = this;
  // The root must hold a frame. It is still suspended at its start, so the first Resume runs it
  // from the top.
  resumeAt = root.handle_;
  owner->engine().impl().routines.Add(this);
}

RoutineTask::~RoutineTask() { owner->engine().impl().routines.Remove(this); }

bool RoutineTask::Wait(WaitRequest request, coro::coroutine_handle<> at) {
  Engine::Impl& impl = owner->engine().impl();
  if (request.kind == WaitRequest::Kind::Until && request.condition && request.condition()) return false;
  // An empty predicate counts as already met; Ready could not call it.
  if (request.kind == WaitRequest::Kind::Until && !request.condition) return false;
  if (request.kind == WaitRequest::Kind::Routine && !impl.routines.IsRunning(request.routineId)) return false;
  if (request.kind == WaitRequest::Kind::Seconds) wakeTime = impl.time.time + request.seconds;
  if (request.kind == WaitRequest::Kind::RealtimeSeconds) wakeTime = impl.time.unscaledTime + request.seconds;
  wait = std::move(request);
  resumeAt = at;
  waiting = true;
  waitFrame = impl.time.frameCount;
  waitPhase = impl.phase;
  return true;
}

bool RoutineTask::Ready(FramePhase phase) const {
  if (!waiting || running) return false;
  const Engine::Impl& impl = owner->engine().impl();
  const std::int64_t frame = impl.time.frameCount;
  using Kind = WaitRequest::Kind;
  if (wait.kind == Kind::EndOfFrame) {
    if (phase != FramePhase::EndOfFrame) return false;
    // Idle (between frames) sorts before every step; a wait made in the end step itself waits a frame.
    return waitFrame < frame || (waitFrame == frame && waitPhase != FramePhase::EndOfFrame &&
                                 waitPhase != FramePhase::Cleanup && waitPhase != FramePhase::Draw);
  }
  if (phase != FramePhase::Routines) return false;
  // Tested before the frame check, so a routine can continue in the same step in which the awaited
  // one ended.
  if (wait.kind == Kind::Routine) return !impl.routines.IsRunning(wait.routineId);
  // Other waits need a later frame: zero seconds awaited in frame 7 end in frame 8 at the
  // earliest. This also keeps RunPhase's repeated passes from resuming them again.
  if (waitFrame >= frame) return false;
  switch (wait.kind) {
    case Kind::NextFrame: return true;
    case Kind::Seconds: return impl.time.time + kTimeSlack >= wakeTime;
    case Kind::RealtimeSeconds: return impl.time.unscaledTime + kTimeSlack >= wakeTime;
    case Kind::Until: return wait.condition();
    default: return false;
  }
}

void RoutineTask::Resume() {
  // Cleared before resuming, because the coroutine may register its next wait before resume()
  // returns.
  waiting = false;
  wait.condition = nullptr;
  running = true;
  resumeAt.resume();
  running = false;
  // Checked once the coroutine has suspended again or ended, since destroying a running frame is
  // undefined behaviour.
  if (finished || stopRequested) owner->RemoveTask(this);  // destroys this task
}

// ---- scheduler ----

void RoutineScheduler::Add(RoutineTask* task) {
  order_.push_back(task);
  byId_[task->id] = task;
}

void RoutineScheduler::Remove(RoutineTask* task) {
  byId_.erase(task->id);
  // The slot is nulled, not erased, so RunPhase's index stays right when a task goes away during
  // the loop; Compact drops the nulls.
  std::replace(order_.begin(), order_.end(), task, static_cast<RoutineTask*>(nullptr));
}

void RoutineScheduler::Compact() { order_.erase(std::remove(order_.begin(), order_.end(), nullptr), order_.end()); }

void RoutineScheduler::RunPhase(FramePhase phase) {
  Compact();
  // Later passes only pick up routines whose awaited routine ended during this step.
  for (bool progress = true; progress;) {
    progress = false;
    // Indexed with the size read anew, because a resumed routine may start others and so grow
    // order_.
    for (std::size_t i = 0; i < order_.size(); ++i) {
      RoutineTask* task = order_[i];
      if (task == nullptr || !task->Ready(phase)) continue;
      task->Resume();
      progress = true;
    }
    if (phase != FramePhase::Routines) break;
  }
  Compact();
}

// Gives real seconds: 2 scaled seconds left at time scale 0.5 make 4. Scaled waits count for
// nothing at scale 0, nor do predicate and routine waits, which have no known time; infinity means
// no timed wait.
double RoutineScheduler::SecondsUntilWake(const GameTime& time, float timeScale) const {
  double soonest = std::numeric_limits<double>::infinity();
  for (const RoutineTask* task : order_) {
    if (task == nullptr || !task->waiting || task->finished) continue;
    switch (task->wait.kind) {
      case WaitRequest::Kind::NextFrame:
      case WaitRequest::Kind::EndOfFrame: return 0.0;
      case WaitRequest::Kind::Seconds:
        if (timeScale > 0.0F) soonest = std::min(soonest, std::max(task->wakeTime - time.time, 0.0) / timeScale);
        break;
      case WaitRequest::Kind::RealtimeSeconds:
        soonest = std::min(soonest, std::max(task->wakeTime - time.unscaledTime, 0.0));
        break;
      default: break;
    }
  }
  return soonest;
}

}  // namespace detail

}  // namespace ps
