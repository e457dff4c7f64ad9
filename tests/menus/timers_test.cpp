// The turn clock's colour stages and countdown, and the thinking timer's pop-up and hiding on the game clock.
#include <gtest/gtest.h>

#include <string>

#include "backends/headless/headless_engine.h"
#include "match/play_manager.h"
#include "menus/ui_timer.h"
#include "menus/ui_turn_timer.h"
#include "platform/ui.h"

namespace ps {
namespace {

// Checks two on-screen timers on a headless engine that the tests step by hand. For the turn
// clock, a table of fill amounts is compared with the colour and visibility that Fill must give,
// then waking and a whole Play run are checked. For the thinking timer, a fixture hands it a
// PlayManager whose willStartAI flag keeps it up after its callback. The pop-up and the shrink are
// timed against the timer's own constants.
constexpr Color kSafe{0, 1, 0, 1};
constexpr Color kMedium{1, 1, 0, 1};
// Its alpha differs from the other two, so the blend towards it must change alpha as well as
// green.
constexpr Color kDanger{1, 0, 0, 0.5F};

// A turn clock with its base image and fill.
struct Clock {
  HeadlessEngine engine;
  GameObject& object = engine.CreateObject("Clock");
  Image& base = AddImage(object);
  Image& fill = AddImage(object.CreateChild("Fill"));
  UI_TurnTimer& clock = object.AddComponent<UI_TurnTimer>();
  Clock() {
    clock.timerImage = &base;
    clock.timerImageFill = &fill;
  }
  static Image& AddImage(GameObject& o) { return o.AddComponent<Image>(); }
};

struct FillCase {
  const char* name;
  float amount;
  bool shown;
  Color from;  // the colour is Lerp(from, to, t)
  Color to;
  float t;
};

class TurnClockFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(TurnClockFill, ColourStages) {
  const FillCase& c = GetParam();
  Clock c_;
  Image& base = c_.base;
  Image& fill = c_.fill;
  UI_TurnTimer& clock = c_.clock;
  clock.safeColor = kSafe;
  clock.mediumColor = kMedium;
  clock.dangerColor = kDanger;
  // Both images are shown first, so the Empty and Full rows prove that the next call hides them.
  clock.Fill(0.5F);
  clock.Fill(c.amount);
  EXPECT_EQ(base.enabled(), c.shown);
  EXPECT_EQ(fill.enabled(), c.shown);
  if (!c.shown) return;
  EXPECT_FLOAT_EQ(fill.fillAmount, c.amount);
  const Color want = Lerp(c.from, c.to, c.t);
  EXPECT_NEAR(fill.color.r, want.r, 1e-3);
  EXPECT_NEAR(fill.color.g, want.g, 1e-3);
  EXPECT_NEAR(fill.color.b, want.b, 1e-3);
  EXPECT_NEAR(fill.color.a, want.a, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, TurnClockFill,
    ::testing::Values(FillCase{"Empty", 0.0F, false, {}, {}, 0}, FillCase{"Full", 1.0F, false, {}, {}, 0},
                      FillCase{"Half", 0.5F, true, kMedium, kDanger, 1.0F - 0.49F / 0.69F},
                      FillCase{"MediumAtStage1", 0.7F, true, kMedium, kDanger, 0.0F},
                      FillCase{"JustAboveStage0", 0.011F, true, kMedium, kDanger, 1.0F - 0.001F / 0.69F},
                      FillCase{"EightTenths", 0.8F, true, kSafe, kMedium, 0.6F},
                      FillCase{"SafeAtStage2", 0.95F, true, kSafe, kMedium, 0.0F},
                      FillCase{"AboveStage2", 0.97F, true, kSafe, kSafe, 0},
                      FillCase{"AtOrBelowStage0", 0.005F, true, kSafe, kSafe, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(TurnClockTest, HiddenWhenItWakes) {
  HeadlessEngine engine;
  GameObject& object = engine.CreateObject("Clock");
  object.SetActive(false);  // linked first, woken after, as a screen's setup does
  Image& base = object.AddComponent<Image>();
  Image& fill = object.CreateChild("Fill").AddComponent<Image>();
  UI_TurnTimer& clock = object.AddComponent<UI_TurnTimer>();
  clock.timerImage = &base;
  clock.timerImageFill = &fill;
  // The images start enabled, so it is the waking below that hides them.
  ASSERT_TRUE(base.enabled());
  object.SetActive(true);
  EXPECT_FALSE(base.enabled());
  EXPECT_FALSE(fill.enabled());
}

TEST(TurnClockTest, PlayEmptiesOverItsTimeThenHides) {
  Clock c_;
  Image& base = c_.base;
  Image& fill = c_.fill;
  UI_TurnTimer& clock = c_.clock;
  HeadlessEngine& engine = c_.engine;
  clock.timerTime = 2.0F;
  clock.Play();
  EXPECT_TRUE(fill.enabled());
  // Play starts with a full clock on show, whereas Fill(1.0) hides it.
  EXPECT_EQ(fill.fillAmount, 1.0F);
  engine.StepSeconds(1.0);
  EXPECT_GT(fill.fillAmount, 0.0F);
  EXPECT_LT(fill.fillAmount, 1.0F);
  // 2.1 s in all, a little past timerTime, so no frame has to land exactly on 2 s.
  engine.StepSeconds(1.1);
  EXPECT_EQ(fill.fillAmount, 0.0F);
  EXPECT_FALSE(base.enabled());
  EXPECT_FALSE(fill.enabled());
}

class ThinkingTimerTest : public ::testing::Test {
 protected:
  ThinkingTimerTest() {
    GameObject& object = engine.CreateObject("ThinkingTimer");
    // The size is set before the timer is added, since the tests expect it back as normalSize.
    object.AddComponent<RectTransform>().sizeDelta = {150, 100};
    image = &object.AddComponent<Image>();
    image->SetEnabled(false);
    timer = &object.AddComponent<UI_Timer>();
    timer->game = &pm;
    engine.Step();
  }
  Vector2 Size() const { return image->GetComponent<RectTransform>()->sizeDelta; }

  HeadlessEngine engine;
  PlayManager pm;  // the live controller the timer watches
  Image* image = nullptr;
  UI_Timer* timer = nullptr;
  int calls = 0;
};

TEST_F(ThinkingTimerTest, PopsUpInThreeTenthsThenRunsTheCallback) {
  EXPECT_EQ(timer->normalSize, (Vector2{150, 100}));
  pm.willStartAI = true;  // still due: the timer stays up
  const double start = engine.time().time;
  timer->PlayTimerAnimation([this] { ++calls; });
  EXPECT_TRUE(image->enabled());
  // A fifth of normalSize: 150 / 5 by 100 / 5.
  EXPECT_EQ(Size(), (Vector2{30, 20}));
  EXPECT_EQ(image->color.a, 0.0F);
  ASSERT_TRUE(engine.StepUntil([this] { return calls > 0; }));
  // The margin is 0.025 s, one and a half frames at 60 a second, because the callback can come
  // only on a frame.
  EXPECT_NEAR(engine.time().time - start, UI_Timer::kPopUpSeconds, 1.5 / 60.0);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(timer->timerActive);
  EXPECT_EQ(Size(), timer->normalSize);
  EXPECT_EQ(image->color.a, 1.0F);
  engine.StepSeconds(1.0);
  EXPECT_TRUE(image->enabled()) << "up while the computer is due or searching";
}

TEST_F(ThinkingTimerTest, HidesOnceTheComputerIsDone) {
  timer->PlayTimerAnimation([this] { ++calls; });
  ASSERT_TRUE(engine.StepUntil([this] { return calls > 0; }));
  const double done = engine.time().time;
  // willStartAI is not set in this test, so one frame is enough for the timer to start hiding.
  engine.Step();
  EXPECT_FALSE(timer->timerActive);
  engine.StepSeconds(UI_Timer::kFadeOutSeconds + 0.05);
  EXPECT_EQ(image->color.a, 0.0F);
  EXPECT_TRUE(image->enabled()) << "the shrink runs 1.5 s";
  ASSERT_TRUE(engine.StepUntil([this] { return !image->enabled(); }));
  // Counted from the callback, while the hiding may start a frame later, hence the wider margin of
  // 0.05 s.
  EXPECT_NEAR(engine.time().time - done, UI_Timer::kShrinkSeconds, 3.0 / 60.0);
  EXPECT_EQ(Size(), timer->normalSize / 5.0F);
}

TEST_F(ThinkingTimerTest, PoppingUpAgainDuringTheShrinkStillHidesWhenItEnds) {
  timer->PlayTimerAnimation([this] { ++calls; });
  ASSERT_TRUE(engine.StepUntil([this] { return calls > 0; }));
  // Of the 1.5 s shrink about 0.9 s is left, enough for the 0.3 s pop-up to finish first.
  engine.StepSeconds(0.6);
  // With the computer due, the second pop-up alone would stay up, so it is the first shrink
  // reaching its end that disables the image.
  pm.willStartAI = true;
  timer->PlayTimerAnimation([this] { ++calls; });
  ASSERT_TRUE(engine.StepUntil([this] { return !image->enabled(); }, 200));
  EXPECT_EQ(calls, 2) << "the second pop-up completed first";
}

}  // namespace
}  // namespace ps
