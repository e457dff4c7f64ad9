// Routines: each kind of wait with exact frame timing, nesting, waiting on handles, and stopping.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <type_traits>

#include "backends/headless/headless_engine.h"
#include "base/log.h"
#include "tests/platform/journal.h"

namespace ps {
namespace {

using ::testing::ElementsAre;
using testing::Journal;

// Misuse that must not compile: copying a routine, awaiting a routine object left in a variable, or
// awaiting something that is not one of our waits.
static_assert(!std::is_copy_constructible_v<Routine>);
static_assert(!std::is_copy_assignable_v<Routine>);
// Asks whether the promise accepts a value in co_await. With a plain type T&& is an rvalue, with
// T& an lvalue, so a temporary Routine can pass while one held in a variable fails.
template <class T>
concept AwaitableInRoutine = requires(detail::RoutinePromise p, T&& t) {
  p.await_transform(std::forward<T>(t));
};
static_assert(!AwaitableInRoutine<Routine&>);
static_assert(!AwaitableInRoutine<int>);
// An ordinary coroutine could await this standard type, so the refusal has to come from the
// promise itself.
static_assert(!AwaitableInRoutine<ps::coro::suspend_always>);
static_assert(AwaitableInRoutine<Routine>);
static_assert(AwaitableInRoutine<WaitSeconds>);
// Unlike a Routine, a handle may be awaited from a variable.
static_assert(AwaitableInRoutine<RoutineHandle&>);

enum class WaitKind { NextFrame, EndOfFrame, Seconds, Realtime, Until };

// Writes "<label>@<frame>" when its routines reach a step; Update writes "U@<frame>".
class Runner : public Component {
 public:
  explicit Runner(Journal& journal) : journal_(journal) {}
  bool flag = false;
  bool logUpdates = false;
  int guardsDestroyed = 0;
  int* guardCount = &guardsDestroyed;  // tests whose runner goes away count elsewhere
  std::function<void()> onUpdate;

  // The frame count is 0 until the first step, so marks made before it end in "@0".
  void Mark(const std::string& label) { journal_.Add(label + "@" + std::to_string(engine().time().frameCount)); }

  // Makes exactly one wait between two marks. The seconds matter only to the two timed kinds.
  Routine WaitOnce(WaitKind kind, float seconds) {
    Mark("begin");
    switch (kind) {
      case WaitKind::NextFrame: co_await NextFrame{}; break;
      case WaitKind::EndOfFrame: co_await EndOfFrame{}; break;
      case WaitKind::Seconds: co_await WaitSeconds{seconds}; break;
      case WaitKind::Realtime: co_await WaitSecondsRealtime{seconds}; break;
      case WaitKind::Until: co_await WaitUntil{[this] { return flag; }}; break;
    }
    Mark("end");
  }

  // The label is taken by value because the coroutine outlives the call, and a reference to a
  // temporary would dangle after the first wait. With 0 frames it marks at once.
  Routine Frames(std::string label, int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    Mark(label);
  }

  Routine Parent() {
    Mark("parent");
    co_await Frames("child", 2);
    Mark("parent-after");
  }

  Routine AwaitHandle(RoutineHandle other) {
    co_await other;
    Mark("waiter");
  }

  // A local whose destructor shows that the frame was destroyed.
  struct Guard {
    // Points outside the coroutine frame, and its target must still exist when the frame is
    // destroyed.
    int* count;
    ~Guard() { ++*count; }
  };
  // The loop has no exit, so the guard is counted only when someone destroys the suspended frame.
  Routine Forever() {
    Guard guard{guardCount};
    for (;;) {
      Mark("tick");
      co_await NextFrame{};
    }
  }

  Routine AroundForever() {
    Guard guard{guardCount};
    co_await Forever();
  }

  // Stopping from within does not cut the routine off at once: it runs on to its next co_await and
  // is never resumed, so the last mark is not reached.
  Routine StopsItself() {
    Guard guard{guardCount};
    StopAllRoutines();
    Mark("still running");
    co_await NextFrame{};
    Mark("never");
  }

  Routine EndOfFrameTwice() {
    co_await EndOfFrame{};
    Mark("eof");
    co_await EndOfFrame{};
    Mark("eof");
  }

 protected:
  void Update() override {
    // Marked before the hook runs, so whatever the hook starts appears after "U" in the journal.
    if (logUpdates) Mark("U");
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override {
    if (logUpdates) Mark("L");
  }

 private:
  Journal& journal_;
};

struct WaitCase {
  const char* name;
  WaitKind kind;
  float seconds;
  double frameTime;
  float timeScale;
  int resumesInFrame;
};

class Waits : public ::testing::TestWithParam<WaitCase> {};

TEST_P(Waits, ResumeInTheExpectedFrame) {
  const WaitCase& c = GetParam();
  Journal j;
  HeadlessEngine engine({.frameTime = c.frameTime});
  engine.SetTimeScale(c.timeScale);
  auto& runner = engine.CreateObject("Runner").AddComponent<Runner>(j);
  // Started between frames, before frame 1: the first stretch runs at once.
  runner.StartRoutine(runner.WaitOnce(c.kind, c.seconds));
  // The flag is true during frame 3 only, as the next Update clears it again. The condition must
  // therefore be checked after Update in the same frame, or the wait would never end.
  if (c.kind == WaitKind::Until) runner.onUpdate = [&] { runner.flag = engine.time().frameCount == 3; };
  // More frames than the slowest case needs, which is 10, so a late or repeated mark would show up
  // too.
  engine.StepFrames(12);
  EXPECT_THAT(j.Take(), ElementsAre("begin@0", "end@" + std::to_string(c.resumesInFrame)));
}

INSTANTIATE_TEST_SUITE_P(Routines, Waits,
                         ::testing::Values(WaitCase{"next_frame", WaitKind::NextFrame, 0, 0.25, 1, 1},
                                           WaitCase{"end_of_frame", WaitKind::EndOfFrame, 0, 0.25, 1, 1},
                                           WaitCase{"one_second_quarters", WaitKind::Seconds, 1, 0.25, 1, 4},
                                           WaitCase{"one_second_tenths", WaitKind::Seconds, 1, 0.1, 1, 10},
                                           WaitCase{"zero_seconds", WaitKind::Seconds, 0, 0.25, 1, 1},
                                           WaitCase{"half_speed", WaitKind::Seconds, 1, 0.25, 0.5F, 8},
                                           WaitCase{"realtime_ignores_scale", WaitKind::Realtime, 1, 0.25, 0.5F, 4},
                                           WaitCase{"until_set_in_frame_3", WaitKind::Until, 0, 0.25, 1, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Routines, WaitsStartedDuringAFrameKeepTheFrameOrder) {
  Journal j;
  HeadlessEngine engine({.frameTime = 0.25});
  auto& runner = engine.CreateObject("Runner").AddComponent<Runner>(j);
  runner.logUpdates = true;
  runner.onUpdate = [&] {
    if (engine.time().frameCount == 2) {
      runner.StartRoutine(runner.WaitOnce(WaitKind::NextFrame, 0));
      runner.StartRoutine(runner.WaitOnce(WaitKind::EndOfFrame, 0));
    }
  };
  engine.StepFrames(3);
  // Both routines begin inside Update of frame 2. The end-of-frame wait resumes after LateUpdate
  // of that same frame, the next-frame wait between Update and LateUpdate of frame 3.
  EXPECT_THAT(j.Take(), ElementsAre("U@1", "L@1", "U@2", "begin@2", "begin@2", "L@2", "end@2", "U@3", "end@3", "L@3"));

  // An end-of-frame wait made at the end of a frame waits for the next frame's end.
  runner.logUpdates = false;
  runner.onUpdate = nullptr;
  // Started between frames 3 and 4, so its first wait ends with frame 4.
  runner.StartRoutine(runner.EndOfFrameTwice());
  engine.StepFrames(3);
  EXPECT_THAT(j.Take(), ElementsAre("eof@4", "eof@5"));
}

TEST(Routines, AwaitingARoutineContinuesInTheFrameItEnds) {
  Journal j;
  HeadlessEngine engine;
  auto& runner = engine.CreateObject("Runner").AddComponent<Runner>(j);
  runner.StartRoutine(runner.Parent());
  engine.StepFrames(4);
  // The child's second wait ends in frame 2, and the parent goes on in that frame without losing
  // another.
  EXPECT_THAT(j.Take(), ElementsAre("parent@0", "child@2", "parent-after@2"));

  auto& other = engine.CreateObject("Other").AddComponent<Runner>(j);
  // Begins at frame 4, so three waits end it in frame 7. It belongs to another component, which
  // shows that a handle can be awaited across runners.
  const RoutineHandle three = other.StartRoutine(other.Frames("three", 3));
  runner.StartRoutine(runner.AwaitHandle(three));
  EXPECT_TRUE(engine.IsRoutineRunning(three));
  engine.StepFrames(5);
  EXPECT_THAT(j.Take(), ElementsAre("three@7", "waiter@7"));
  EXPECT_FALSE(engine.IsRoutineRunning(three));

  // An ended routine's handle is awaited at once.
  runner.StartRoutine(runner.AwaitHandle(three));
  // No step lies between the start and this check, so the mark at frame 9 proves that nothing was
  // waited for.
  EXPECT_THAT(j.Take(), ElementsAre("waiter@9"));
}

struct StopCase {
  const char* name;
  std::function<void(Runner&, RoutineHandle)> stop;
};

class Stops : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stops, RoutineEndsAndItsFrameIsDestroyed) {
  Journal j;
  HeadlessEngine engine;
  // Kept outside the runner, because one case destroys it, and with it its own counter.
  int guards = 0;
  auto& runner = engine.CreateObject("Runner").AddComponent<Runner>(j);
  runner.guardCount = &guards;
  const RoutineHandle forever = runner.StartRoutine(runner.Forever());
  engine.StepFrames(2);
  GetParam().stop(runner, forever);
  engine.StepFrames(3);  // the runner itself may be gone now
  // Ticks come at the start and in frames 1 and 2. The stop falls before frame 3, so none may
  // follow.
  EXPECT_THAT(j.Take(), ElementsAre("tick@0", "tick@1", "tick@2"));
  // Exactly one: the frame is destroyed, and not twice.
  EXPECT_EQ(guards, 1);
  // The engine is asked, not the runner, so the handle can be checked even after its owner is
  // gone.
  EXPECT_FALSE(engine.IsRoutineRunning(forever));
}

INSTANTIATE_TEST_SUITE_P(
    Routines, Stops,
    ::testing::Values(StopCase{"stop_routine", [](Runner& r, RoutineHandle h) { r.StopRoutine(h); }},
                      StopCase{"stop_all", [](Runner& r, RoutineHandle) { r.StopAllRoutines(); }},
                      StopCase{"component_disabled", [](Runner& r, RoutineHandle) { r.SetEnabled(false); }},
                      StopCase{"object_hidden", [](Runner& r, RoutineHandle) { r.gameObject().SetActive(false); }},
                      StopCase{"parent_hidden",
                               [](Runner& r, RoutineHandle) {
                                 // Only the holder is hidden while the runner's own object is left
                                 // alone, so the stop has to reach it through the hierarchy.
                                 GameObject& holder = r.engine().CreateObject("Holder");
                                 r.gameObject().SetParent(&holder);
                                 holder.SetActive(false);
                               }},
                      StopCase{"object_destroyed", [](Runner& r, RoutineHandle) { r.gameObject().Destroy(); }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Routines, SelfStopEndsAtTheNextWaitAndStoppedCompanionsDoNotRestart) {
  Journal j;
  HeadlessEngine engine;
  auto& runner = engine.CreateObject("Runner").AddComponent<Runner>(j);
  runner.StartRoutine(runner.StopsItself());
  engine.StepFrames(2);
  EXPECT_THAT(j.Take(), ElementsAre("still running@0"));
  EXPECT_EQ(runner.guardsDestroyed, 1);

  // Enabling again does not bring a stopped routine back.
  runner.StartRoutine(runner.Forever());
  // Off and on again with no step between, so disabling must stop the routine at once and not at
  // the next frame. Otherwise a "tick@3" would follow.
  runner.SetEnabled(false);
  runner.SetEnabled(true);
  engine.StepFrames(2);
  EXPECT_THAT(j.Take(), ElementsAre("tick@2"));
}

TEST(Routines, StoppingAParentDestroysTheRoutineItAwaits) {
  Journal j;
  HeadlessEngine engine;
  auto& runner = engine.CreateObject("Runner").AddComponent<Runner>(j);
  const RoutineHandle outer = runner.StartRoutine(runner.AroundForever());
  engine.Step();
  runner.StopRoutine(outer);
  engine.StepFrames(2);
  // The child ticks at the start and in frame 1. If stopping the parent left it running, ticks for
  // frames 2 and 3 would follow.
  EXPECT_THAT(j.Take(), ElementsAre("tick@0", "tick@1"));
  EXPECT_EQ(runner.guardsDestroyed, 2);  // the parent's and the child's
}

TEST(Routines, InactiveOrDisabledComponentRefusesToStartOne) {
  Journal j;
  HeadlessEngine engine;
  auto& runner = engine.CreateObject("Runner").AddComponent<Runner>(j);
  runner.SetEnabled(false);
  ScopedLogCapture log;
  // Calling Forever only creates the coroutine; its body runs once it is started. The refusal
  // therefore leaves no tick, and the caller gets an empty handle.
  const RoutineHandle h = runner.StartRoutine(runner.Forever());
  EXPECT_FALSE(h);
  EXPECT_TRUE(j.Take().empty());
  EXPECT_EQ(runner.guardsDestroyed, 0);  // never ran, so its local never existed
  EXPECT_TRUE(log.HasPrefix("StartRoutine refused"));
}

}  // namespace
}  // namespace ps
