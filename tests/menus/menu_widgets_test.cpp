// The menu's self-wired controls keep one listener through any number of hide-and-show cycles; the pulses
// restart from their low alpha; the cup flashes in 0.3 s cycles; the confirm dialog runs only the chosen answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "backends/headless/headless_engine.h"
#include "menus/confirm_dialog.h"
#include "menus/country_select.h"
#include "menus/menu_actions.h"
#include "menus/ui_effects.h"
#include "platform/ui.h"

namespace ps {
namespace {

// Runs the menu controls on a headless engine in which time passes just when a test steps it, so
// alpha values can be read at known moments. KeepsOneListener builds a button with one self-wired
// control and hides, shows, disables and enables it, following the listener handle and the
// button's own count. The remaining tests step the pulses, hide and show them, or answer a dialog
// and count which callback ran.
template <class T>
void KeepsOneListener(const char* name) {
  SCOPED_TRACE(name);
  HeadlessEngine engine;
  GameObject& object = engine.CreateObject(name);
  object.AddComponent<RectTransform>();
  auto& button = object.AddComponent<Button>();
  auto& wired = object.AddComponent<T>();
  for (int cycle = 0; cycle < 3; ++cycle) {
    object.SetActive(false);
    // A handle of 0 means that nothing is registered.
    EXPECT_EQ(wired.registeredListener(), 0U);
    object.SetActive(true);
    wired.SetEnabled(false);
    wired.SetEnabled(true);
  }
  ASSERT_NE(wired.registeredListener(), 0U);
  EXPECT_TRUE(button.onClick.HasListener(wired.registeredListener()));
  // Three cycles enable the control six more times after the first, so a listener left behind by
  // any of them would raise the count above one.
  EXPECT_EQ(button.onClick.listenerCount(), 1);
}

TEST(MenuWidgets, SelfWiredButtonsKeepExactlyOneListener) {
  KeepsOneListener<UI_BtnFindAMatch>("FindAMatch");
  KeepsOneListener<UI_BtnPlayPrivateOnline>("PlayPrivate");
  KeepsOneListener<UI_BtnPlayWithFriend>("PlayWithFriend");
  KeepsOneListener<UI_Button>("Sound");
  KeepsOneListener<UI_BtnSelectCountry>("SelectCountry");
}

TEST(MenuWidgets, PulseRestartsFromItsLowAlpha) {
  HeadlessEngine engine;
  GameObject& object = engine.CreateObject("Glow");
  auto& image = object.AddComponent<Image>();
  object.AddComponent<UI_Glow>();
  EXPECT_FLOAT_EQ(image.color.a, UI_Glow::minAlpha);
  engine.StepSeconds(1.0);
  EXPECT_GT(image.color.a, UI_Glow::minAlpha + 0.1F);
  object.SetActive(false);
  const float stopped = image.color.a;
  // Time passes while the object is hidden, so a pulse that kept running would change the alpha.
  engine.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(image.color.a, stopped) << "stopped where it was";
  object.SetActive(true);
  EXPECT_FLOAT_EQ(image.color.a, UI_Glow::minAlpha);
}

TEST(MenuWidgets, CupFlashesInShortCyclesAndLeavesOtherAnimationsAlone) {
  HeadlessEngine engine;
  GameObject& object = engine.CreateObject("Cup");
  auto& image = object.AddComponent<Image>();
  auto& cup = object.AddComponent<UI_Glow_Cup>();
  cup.minAlpha = 0.2F;
  GameObject& other = engine.CreateObject("Other");
  auto& otherImage = other.AddComponent<Image>();
  other.AddComponent<UI_Glow>();
  EXPECT_TRUE(image.enabled());
  float highest = 0.0F;
  // Twenty steps of 0.01 s cover the rise. The highest value is kept because the peak may fall
  // between the ends of the loop.
  for (int i = 0; i < 20; ++i) {
    engine.Step(0.01);
    highest = std::max(highest, image.color.a);
  }
  EXPECT_GT(highest, 0.9F) << "up within the first 0.2 s";
  // Brings the total to 0.35 s, by which time the alpha has to be back at the low value set above.
  engine.StepSeconds(0.15, 0.01);
  EXPECT_NEAR(image.color.a, 0.2F, 0.01F) << "down again 0.3 s after the cycle began";
  object.SetActive(false);
  EXPECT_FALSE(image.enabled());
  const float before = otherImage.color.a;
  engine.StepSeconds(0.2);
  EXPECT_NE(otherImage.color.a, before) << "the other pulse runs on";
}

TEST(MenuWidgets, ConfirmDialogRunsOnlyTheChosenAnswer) {
  HeadlessEngine engine;
  GameObject& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  ConfirmDialog& dialog = BuildConfirmDialog(canvas, {.name = "Ask", .questionKey = "q", .yesKey = "y", .noKey = "n"});
  EXPECT_FALSE(dialog.IsOpen());
  int yes = 0;
  int no = 0;
  dialog.Ask([&yes] { ++yes; }, [&no] { ++no; });
  EXPECT_TRUE(dialog.IsOpen());
  dialog.Answer(false);
  // Both counts in one number: 10 means one no and no yes, while 11 would mean that both ran.
  EXPECT_EQ(yes + no * 10, 10);
  EXPECT_FALSE(dialog.IsOpen());
  // Asked without a callback for no. The first question's callbacks must not run again with this
  // one.
  dialog.Ask([&yes] { ++yes; });
  dialog.Answer(true);
  // The dialog is already answered here, so this call must find nothing left to run.
  dialog.Answer(true);
  EXPECT_EQ(yes, 1) << "an answer is taken once";
}

}  // namespace
}  // namespace ps
