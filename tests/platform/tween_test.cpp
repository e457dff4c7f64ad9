// Tweens: timing against the engine clock, easing end values, kills, loops, sequences and linking.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "backends/headless/headless_engine.h"

namespace ps {
namespace {

using ::testing::ElementsAre;

struct EaseCase {
  Ease ease;
  float atHalf;
};

TEST(Easing, CurvesRunFromZeroToOneWithTheirOwnMiddle) {
  // This is the sine of 45 degrees, about 0.7071: the out-sine curve halfway, while in-sine gives
  // one minus it, about 0.2929.
  const float root = std::numbers::sqrt2_v<float> / 2.0F;
  // The middles follow from the powers: in-quad is 0.5 squared, and out-cubic is 1 - 0.5 cubed =
  // 0.875. Out-back passes 1 on its way and comes back to it, which is why its middle is above the
  // end value.
  const EaseCase cases[] = {
      {Ease::Linear, 0.5F},    {Ease::InQuad, 0.25F},    {Ease::OutQuad, 0.75F},      {Ease::InOutQuad, 0.5F},
      {Ease::InCubic, 0.125F}, {Ease::OutCubic, 0.875F}, {Ease::InOutCubic, 0.5F},    {Ease::InSine, 1.0F - root},
      {Ease::OutSine, root},   {Ease::InOutSine, 0.5F},  {Ease::OutBack, 1.0876975F},
  };
  for (const EaseCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(Evaluate(c.ease, 0.0F), 0.0F, 1e-6F);
    EXPECT_NEAR(Evaluate(c.ease, 1.0F), 1.0F, 1e-6F);
    EXPECT_NEAR(Evaluate(c.ease, 0.5F), c.atHalf, 1e-4F);
    EXPECT_NEAR(Evaluate(c.ease, 2.0F), 1.0F, 1e-6F);  // progress is clamped
  }
  // Tests that give no ease count on this, such as the one that expects 0.75 at half time.
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

// A float the tests animate, with a log of completions.
struct Target {
  float value = 0.0F;
  int completions = 0;
  // The three closures hold this object's address, so a Target must stay in place for as long as a
  // tween may call them.
  std::function<float()> get() {
    return [this] { return value; };
  }
  std::function<void(float)> set() {
    return [this](float v) { value = v; };
  }
  std::function<void()> done() {
    // Counts instead of setting a flag, so a completion that ran twice would show.
    return [this] { ++completions; };
  }
};

struct TimingCase {
  const char* name;
  float duration;
  float delay;
  float timeScale;
  bool ignoreTimeScale;
  int completesAfterFrames;  // frames of 0.1 s after the frame the tween was made in; -1: never in 40
};

class TweenTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(TweenTiming, CompletesOnTheEngineClock) {
  const TimingCase& c = GetParam();
  HeadlessEngine engine({.frameTime = 0.1});
  engine.SetTimeScale(c.timeScale);
  // Moves the clock on before the tween is made, so timing must count from the tween's creation
  // and not from the engine's start.
  engine.Step();
  Target t;
  engine.tweens().To(
      t.get(), t.set(), 1.0F, c.duration,
      {.ease = Ease::Linear, .delay = c.delay, .ignoreTimeScale = c.ignoreTimeScale, .onComplete = t.done()});
  int frames = 0;
  // The limit of 40 frames ends the case in which the tween never completes.
  while (t.completions == 0 && frames < 40) {
    engine.Step();
    ++frames;
  }
  if (c.completesAfterFrames < 0) {
    EXPECT_EQ(t.completions, 0);
    return;
  }
  EXPECT_EQ(frames, c.completesAfterFrames);
  // Exact equality is meant: the last frame must land on the end value, not near it.
  EXPECT_EQ(t.value, 1.0F);
  // Further frames show that completion runs once and that the finished tween has left the active
  // list.
  engine.StepFrames(3);
  EXPECT_EQ(t.completions, 1);
  EXPECT_EQ(engine.tweens().activeCount(), 0);
}

// The frame counts are time over 0.1 s: 0.3 gives 3, a delay of 0.5 added gives 8, and half speed
// doubles 3 to 6. A zero duration still completes in the next frame and not inside To. At time
// scale 0 a tween stands still unless it ignores the scale.
INSTANTIATE_TEST_SUITE_P(Tweens, TweenTiming,
                         ::testing::Values(TimingCase{"plain", 0.3F, 0, 1, false, 3},
                                           TimingCase{"delayed", 0.3F, 0.5F, 1, false, 8},
                                           TimingCase{"zero_duration", 0, 0, 1, false, 1},
                                           TimingCase{"half_speed", 0.3F, 0, 0.5F, false, 6},
                                           TimingCase{"paused_game", 0.3F, 0, 0, false, -1},
                                           TimingCase{"paused_game_unscaled", 0.3F, 0, 0, true, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Tweens, ValuesFollowTheCurveAndTheStartIsReadWhenTheDelayEnds) {
  HeadlessEngine engine({.frameTime = 0.25});
  Target t;
  // To has no start value of its own, so it has to read one through the getter; when it does so is
  // what this test pins down.
  engine.tweens().To(t.get(), t.set(), 10.0F, 1.0F, {.ease = Ease::Linear, .delay = 0.5F});
  engine.Step();
  t.value = 2.0F;  // changed during the delay: the tween starts from here
  engine.Step();
  // Two frames of 0.25 s use up the delay exactly, so the tween is at progress 0 and the value is
  // still the new start.
  EXPECT_EQ(t.value, 2.0F);
  engine.Step();
  // A quarter of the way from 2 to 10 is 2 + 8 * 0.25 = 4. Had the start been read at creation,
  // this would be 2.5.
  EXPECT_FLOAT_EQ(t.value, 4.0F);
  engine.StepFrames(3);
  EXPECT_FLOAT_EQ(t.value, 10.0F);

  // The default ease is out-quad.
  Target d;
  engine.tweens().FromTo<float>(d.set(), 0.0F, 1.0F, 1.0F);
  engine.StepFrames(2);
  // Half the time has passed, and out-quad gives 1 - 0.5 * 0.5 = 0.75.
  EXPECT_FLOAT_EQ(d.value, 0.75F);
}

// The three value types run side by side. Only the colour is linear, so only its middle is
// checked: alpha falls from white's 1 to 0.5 after half the time. All three must hit their ends
// exactly.
TEST(Tweens, VectorAndColourValuesReachTheirEnds) {
  HeadlessEngine engine({.frameTime = 0.5});
  Vector3 position;
  Color color = Color::White();
  Vector2 size{10, 10};
  engine.tweens().To([&] { return position; }, [&](Vector3 v) { position = v; }, Vector3{4, -2, 1}, 1.0F);
  engine.tweens().To([&] { return color; }, [&](Color c) { color = c; }, Color{1, 0, 0, 0}, 1.0F,
                     {.ease = Ease::Linear});
  engine.tweens().To([&] { return size; }, [&](Vector2 v) { size = v; }, Vector2{2, 2}, 1.0F);
  engine.Step();
  EXPECT_FLOAT_EQ(color.a, 0.5F);
  engine.Step();
  EXPECT_EQ(position, (Vector3{4, -2, 1}));
  EXPECT_EQ(color, (Color{1, 0, 0, 0}));
  EXPECT_EQ(size, (Vector2{2, 2}));
}

TEST(Tweens, KillingByIdentityStopsWithoutCompletionAndSparesTheRest) {
  HeadlessEngine engine({.frameTime = 0.1});
  GameObject& owner = engine.CreateObject("owner");
  GameObject& other = engine.CreateObject("other");
  Target a;
  Target b;
  Target c;
  // The address of the owner serves as the identity, and two tweens share it, so one call can stop
  // both.
  engine.tweens().To(a.get(), a.set(), 1.0F, 1.0F, {.id = &owner, .onComplete = a.done()});
  engine.tweens().To(b.get(), b.set(), 1.0F, 1.0F, {.id = &owner, .onComplete = b.done()});
  engine.tweens().To(c.get(), c.set(), 1.0F, 1.0F, {.id = &other, .onComplete = c.done()});
  engine.StepFrames(3);
  const float frozen = a.value;
  EXPECT_TRUE(engine.tweens().IsTweening(&owner));
  // The result is the number of tweens stopped. No completion runs and the values stay where they
  // were.
  EXPECT_EQ(engine.KillTweens(&owner), 2);
  EXPECT_FALSE(engine.tweens().IsTweening(&owner));
  engine.StepFrames(20);
  EXPECT_EQ(a.value, frozen);
  EXPECT_EQ(a.completions + b.completions, 0);
  // 23 frames of 0.1 s are more than the one second this tween needs, so the kill left it alone.
  EXPECT_EQ(c.completions, 1);

  // Integer identities work the same way; a handle pauses, resumes and finishes its tween.
  Target d;
  TweenHandle h = engine.tweens().To(d.get(), d.set(), 5.0F, 1.0F, {.id = 42, .onComplete = d.done()});
  EXPECT_TRUE(engine.tweens().IsTweening(42));
  engine.StepFrames(2);
  h.Pause();
  // After two of ten frames the out-quad value is 5 * (1 - 0.8 * 0.8) = 1.8, and the pause must
  // keep it there.
  const float held = d.value;
  engine.StepFrames(5);
  EXPECT_EQ(d.value, held);
  // A paused tween still counts as active; only IsPlaying tells the two states apart.
  EXPECT_TRUE(h.IsActive());
  EXPECT_FALSE(h.IsPlaying());
  h.Play();
  engine.Step();
  EXPECT_GT(d.value, held);
  // With true, Kill jumps to the end value and runs the completion, unlike the kill by identity
  // above.
  h.Kill(true);
  EXPECT_EQ(d.value, 5.0F);
  EXPECT_EQ(d.completions, 1);
  EXPECT_FALSE(h.IsActive());
}

// The values list one entry for each frame and so also set how long the test runs. The finite
// cases go one frame past the end to show that the value rests.
struct LoopCase {
  const char* name;
  int loops;
  LoopType type;
  std::vector<float> values;  // after each frame of 0.25 s (duration 0.5, linear 0 -> 1)
  int completions;
};

class TweenLoops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(TweenLoops, RestartAndYoyo) {
  const LoopCase& c = GetParam();
  HeadlessEngine engine({.frameTime = 0.25});
  Target t;
  engine.tweens().FromTo<float>(t.set(), 0.0F, 1.0F, 0.5F,
                                {.ease = Ease::Linear, .loops = c.loops, .loopType = c.type, .onComplete = t.done()});
  std::vector<float> seen;
  for (std::size_t i = 0; i < c.values.size(); ++i) {
    engine.Step();
    seen.push_back(t.value);
  }
  // Exact comparison works because quarters and halves have no rounding error in binary.
  EXPECT_EQ(seen, c.values);
  EXPECT_EQ(t.completions, c.completions);
}

// One pass takes two frames. With Restart, the frame that ends the first pass already shows the
// start of the second, hence 0 in second place and not 1. With Yoyo every other pass runs
// backwards, so two passes end at 0 and three at 1. Completion comes once after the last pass, and
// never with -1 loops.
INSTANTIATE_TEST_SUITE_P(
    Tweens, TweenLoops,
    ::testing::Values(
        LoopCase{"restart_twice", 2, LoopType::Restart, {0.5F, 0.0F, 0.5F, 1.0F, 1.0F}, 1},
        LoopCase{"yoyo_twice", 2, LoopType::Yoyo, {0.5F, 1.0F, 0.5F, 0.0F, 0.0F}, 1},
        LoopCase{"yoyo_three_times", 3, LoopType::Yoyo, {0.5F, 1.0F, 0.5F, 0.0F, 0.5F, 1.0F, 1.0F}, 1},
        LoopCase{"yoyo_endless", -1, LoopType::Yoyo, {0.5F, 1.0F, 0.5F, 0.0F, 0.5F, 1.0F, 0.5F, 0.0F, 0.5F}, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Sequences, StepsRunAtTheirTimesAndTheSequenceCompletesOnce) {
  HeadlessEngine engine({.frameTime = 0.5});
  std::vector<std::string> log;
  Target fade;
  Target side;
  int done = 0;
  Sequence s({.id = 7, .onComplete = [&] { ++done; }});
  // Append puts each step at the current end: intro at 0, music after the interval at 1, and the
  // fade from 1 to 2. Insert places the side tween at 0.5 to 1 beside them, which leaves the total
  // at 2.
  s.AppendCallback([&] { log.push_back("intro@" + std::to_string(engine.time().time)); })
      .AppendInterval(1.0F)
      .AppendCallback([&] { log.push_back("music@" + std::to_string(engine.time().time)); })
      .Append(TweenSpec::FromTo<float>(fade.set(), 0.0F, 1.0F, 1.0F, {.ease = Ease::Linear}))
      .Insert(0.5F, TweenSpec::FromTo<float>(side.set(), 0.0F, 1.0F, 0.5F, {.ease = Ease::Linear}));
  EXPECT_FLOAT_EQ(s.duration(), 2.0F);
  // The sequence is moved into the engine, so s must not be used after this.
  engine.tweens().Play(std::move(s));
  engine.StepFrames(2);
  // At 1.0 s the inserted tween has just ended, while the fade is only starting.
  EXPECT_EQ(side.value, 1.0F);
  EXPECT_EQ(fade.value, 0.0F);
  engine.Step();
  EXPECT_FLOAT_EQ(fade.value, 0.5F);
  // The first of these frames reaches 2.0 s and the end; the other two would reveal a second
  // completion.
  engine.StepFrames(3);
  EXPECT_EQ(fade.value, 1.0F);
  EXPECT_EQ(done, 1);
  // The first step is due at once but runs in the first frame after Play, so it logs 0.5 and not
  // 0.
  EXPECT_THAT(log, ElementsAre("intro@0.500000", "music@1.000000"));
}

TEST(Sequences, KilledSequenceRunsNoFurtherStepsNorCompletion) {
  HeadlessEngine engine({.frameTime = 0.5});
  int steps = 0;
  int done = 0;
  Sequence s({.onComplete = [&] { ++done; }});
  s.AppendCallback([&] { ++steps; }).AppendInterval(1.0F).AppendCallback([&] { ++steps; });
  TweenHandle h = engine.tweens().Play(std::move(s));
  engine.Step();
  EXPECT_TRUE(h.IsActive());
  // Only the callback at time 0 has run by now. The four frames after this go well past 1.0 s,
  // where the second one was due.
  h.Kill();
  engine.StepFrames(4);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(h.IsActive());
}

TEST(Tweens, DestroyingAnObjectKillsItsLinkedAndIdentifiedTweens) {
  HeadlessEngine engine({.frameTime = 0.1});
  GameObject& panel = engine.CreateObject("Panel");
  Component& marker = panel.AddComponent<Component>();
  Target linked;
  Target byComponent;
  Target free;
  // Bound to the object through link, while the next tween is tied only by the identity of a
  // component on that object. Both have to end with the panel.
  engine.tweens().To(linked.get(), linked.set(), 1.0F, 1.0F, {.link = &panel, .onComplete = linked.done()});
  engine.tweens().To(byComponent.get(), byComponent.set(), 1.0F, 1.0F,
                     {.id = &marker, .onComplete = byComponent.done()});
  engine.tweens().To(free.get(), free.set(), 1.0F, 1.0F, {.onComplete = free.done()});
  engine.StepFrames(2);
  panel.Destroy();
  // Checked with no frame in between, so the tweens must be removed within Destroy itself.
  EXPECT_EQ(engine.tweens().activeCount(), 1);
  engine.StepFrames(20);
  EXPECT_EQ(linked.completions + byComponent.completions, 0);
  EXPECT_EQ(free.completions, 1);
}

TEST(Tweens, AnIdentityKeptPastItsOwnerNamesNoLaterOwner) {
  // The freed slot goes to the next holder with a new generation.
  TweenId staleSlot;
  {
    const TweenSlot gone;
    // The id is copied out while the slot lives; the closing brace then frees the slot for the
    // next holder.
    staleSlot = gone.id();
  }
  const TweenSlot next;
  EXPECT_NE(staleSlot, next.id());
  // The old id keeps its value after the slot is gone, so it differs from the new one by content
  // and not because it was emptied.
  EXPECT_FALSE(staleSlot.empty());

  HeadlessEngine engine({.frameTime = 0.1});
  GameObject& first = engine.CreateObject("first");
  // Taken while the object still exists, because the identity is built from the object itself.
  const TweenId stale(&first);
  first.Destroy();
  engine.StepFrames(1);
  GameObject& second = engine.CreateObject("second");
  Target t;
  engine.tweens().To(t.get(), t.set(), 1.0F, 1.0F, {.id = &second, .onComplete = t.done()});
  EXPECT_NE(stale, TweenId(&second));
  EXPECT_FALSE(engine.tweens().IsTweening(stale));
  // An outdated identity finds nothing to stop, and the second object's tween runs on to its
  // completion.
  EXPECT_EQ(engine.KillTweens(stale), 0);
  engine.StepFrames(20);
  EXPECT_EQ(t.completions, 1);
}

}  // namespace
}  // namespace ps
