// What the engine tells a backend that draws only on change: whether the last frame changed the picture, and
// how long it can sleep before routines or tweens have work.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "backends/headless/headless_engine.h"
#include "platform/drawing.h"

namespace ps {
namespace {

// Steps a headless engine by chosen amounts of time and checks two answers it gives between
// frames: the real seconds until something has work, and whether the last frame altered the
// picture. Routine waits run as a table of cases through one component, tweens and sequences share
// one timeline, and picture changes are applied one by one with an idle frame after each. Zero
// means work is due at once, infinity that no moment is known at which work falls due.
constexpr double kNever = std::numeric_limits<double>::infinity();

// Runs one routine that waits as it is told.
class Waiter : public Component {
 public:
  // Has to be set before the first Step, because Start calls it there and calling an empty
  // std::function throws.
  std::function<Routine(Waiter&)> body;

 protected:
  void Start() override { StartRoutine(body(*this)); }
};

Routine WaitFor(WaitSeconds wait) { co_await wait; }
Routine WaitForRealtime(WaitSecondsRealtime wait) { co_await wait; }
Routine WaitAFrame() {
  for (;;) co_await NextFrame{};
}
// The condition stays false and names no moment, so this wait reports infinity rather than zero:
// it gives a backend no time to wake for.
Routine WaitForNothing() {
  co_await WaitUntil{[] { return false; }};
}

struct WakeCase {
  const char* name;
  std::function<Routine(Waiter&)> body;
  float timeScale;
  double expected;  // seconds until work after a frame of 0.5 s
};

class RoutineWake : public ::testing::TestWithParam<WakeCase> {};

TEST_P(RoutineWake, TimedWaitsTellTheRealTimeLeft) {
  const WakeCase& c = GetParam();
  HeadlessEngine engine;
  engine.SetTimeScale(c.timeScale);
  engine.CreateObject("Waiter").AddComponent<Waiter>().body = c.body;
  EXPECT_EQ(engine.SecondsUntilWork(), 0.0) << "its Start is due";
  engine.Step(0.5);  // Start runs; the wait begins now
  // Half a real second of the wait passes here. At full speed 2 - 0.5 leaves 1.5 s. At half speed
  // only 0.25 game seconds passed, and the remaining 1.75 take 3.5 real seconds.
  engine.Step(0.5);
  // Infinity is compared exactly, since the difference of two infinities is not a number and fits
  // no tolerance.
  if (c.expected == kNever) {
    EXPECT_EQ(engine.SecondsUntilWork(), kNever);
  } else {
    EXPECT_NEAR(engine.SecondsUntilWork(), c.expected, 1e-6);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pacing, RoutineWake,
    ::testing::Values(WakeCase{"Seconds", [](Waiter&) { return WaitFor({2.0F}); }, 1.0F, 1.5},
                      WakeCase{"SecondsAtHalfSpeed", [](Waiter&) { return WaitFor({2.0F}); }, 0.5F, 3.5},
                      WakeCase{"SecondsStopped", [](Waiter&) { return WaitFor({2.0F}); }, 0.0F, kNever},
                      WakeCase{"Realtime", [](Waiter&) { return WaitForRealtime({2.0F}); }, 0.5F, 1.5},
                      WakeCase{"NextFrame", [](Waiter&) { return WaitAFrame(); }, 1.0F, 0.0},
                      WakeCase{"ConditionIsPolled", [](Waiter&) { return WaitForNothing(); }, 1.0F, kNever}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PacingTest, TweensAskForFramesOnlyWhileTheyMove) {
  HeadlessEngine engine;
  engine.Step(0.1);
  EXPECT_EQ(engine.SecondsUntilWork(), kNever) << "nothing runs";
  float value = 0.0F;
  const auto set = [&value](float v) { value = v; };
  TweenHandle delayed = engine.tweens().FromTo<float>(set, 0.0F, 1.0F, 1.0F, {.delay = 2.0F});
  engine.Step(0.5);
  EXPECT_NEAR(engine.SecondsUntilWork(), 1.5, 1e-6) << "the rest of its delay";
  delayed.Pause();
  EXPECT_EQ(engine.SecondsUntilWork(), kNever) << "paused";
  delayed.Play();
  // 1.5 s of delay were left, so this step ends 0.1 s into the one-second move. The next step of
  // 1.0 s carries it past its end.
  engine.Step(1.6);
  EXPECT_EQ(engine.SecondsUntilWork(), 0.0) << "moving";
  engine.Step(1.0);
  EXPECT_EQ(engine.SecondsUntilWork(), kNever) << "done";

  // A sequence waits through its pause, then has a callback due.
  bool called = false;
  Sequence sequence;
  sequence.AppendInterval(3.0F).AppendCallback([&called] { called = true; });
  engine.tweens().Play(std::move(sequence));
  engine.Step(1.0);
  EXPECT_NEAR(engine.SecondsUntilWork(), 2.0, 1e-6);
  engine.SetTimeScale(2.0F);
  EXPECT_NEAR(engine.SecondsUntilWork(), 1.0, 1e-6) << "game time runs twice as fast";
  // One real second at double speed covers the 2 game seconds left of the interval, so the
  // callback runs in this very step.
  engine.Step(1.0);
  EXPECT_TRUE(called);
}

TEST(PacingTest, AFrameChangesThePictureOnlyWhenWhatIsDrawnChanges) {
  HeadlessEngine engine;
  GameObject& eye = engine.CreateObject("Camera");
  eye.transform().localPosition = {0, 0, -10};
  eye.AddComponent<Camera>();
  auto& sprite = engine.CreateObject("Ball").AddComponent<SpriteRenderer>();
  sprite.size = {1.0F, 1.0F};
  engine.Step();
  EXPECT_TRUE(engine.lastFrameChangedPicture()) << "the first frame";
  // Nothing was touched since the first frame, so this one has to report an unchanged picture.
  engine.Step();
  EXPECT_FALSE(engine.lastFrameChangedPicture());
  const struct Change {
    const char* what;
    std::function<void()> apply;
  } changes[] = {
      {"moved", [&] { sprite.transform().localPosition.x += 0.5F; }},
      {"recoloured", [&] { sprite.color.g = 0.5F; }},
      {"screen resized", [&] { engine.SetScreen(800, 600, 0.0F); }},
      {"hidden", [&] { sprite.gameObject().SetActive(false); }},
  };
  // The changes build on each other, and hiding comes last because a hidden sprite could no longer
  // show a move or a new colour. The second Step of each round proves that the answer covers one
  // frame only and does not stick.
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    engine.Step();
    EXPECT_TRUE(engine.lastFrameChangedPicture());
    engine.Step();
    EXPECT_FALSE(engine.lastFrameChangedPicture());
  }
}

}  // namespace
}  // namespace ps
