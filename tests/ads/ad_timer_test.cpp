// The start-up timer: it starts the source once and opens the menu; checks come 2 s after the source is ready
// and every 150 s after that, none before; ShowAd shows only what is loaded, a break only after the first minute.
#include <gtest/gtest.h>

#include <thread>

#include "ads/ad_timer.h"
#include "backends/headless/headless_engine.h"
#include "backends/headless/simulated_adverts.h"
#include "base/log.h"
#include "platform/scene.h"

namespace ps {
namespace {

struct AdvertGame {
  AdvertGame() {
    engine.services().Set<AdvertSource>(&adverts);
    engine.AddScene("Startup", [](Scene& scene) {
      GameObject& object = scene.CreateObject("AdTimer");
      object.SetTag(std::string(kAdManagerTag));
      object.AddComponent<AdTimer>();
    });
    engine.AddScene("MainMenu", [](Scene& scene) { scene.CreateObject("Menu"); });
    engine.LoadScene(0);
    engine.StepFrames(2);
  }
  AdTimer& timer() { return *engine.FindObjectOfType<AdTimer>(); }
  // Runs `seconds` of game time in frames of a tenth of a second.
  void Run(double seconds) { engine.StepSeconds(seconds, 0.1); }

  ScopedLogCapture log;
  SimulatedAdverts adverts;
  HeadlessEngine engine;
};

TEST(AdTimerTest, StartsTheSourceOnceAndOpensTheMenu) {
  AdvertGame game;
  EXPECT_EQ(game.engine.activeScene().name(), "MainMenu");
  EXPECT_EQ(game.adverts.initialisations(), 1);
  // Back to the start-up scene: its new timer goes at once, and nothing starts again.
  game.engine.LoadScene(0);
  game.engine.StepFrames(3);
  EXPECT_EQ(game.engine.FindObjectsOfType<AdTimer>().size(), 1U);
  EXPECT_EQ(game.adverts.initialisations(), 1);
}

TEST(AdTimerTest, NoCheckBeforeTheSourceIsReady) {
  AdvertGame game;
  game.Run(1000.0);
  EXPECT_EQ(game.adverts.requests(), 0);
  EXPECT_FALSE(game.timer().start->load());
}

TEST(AdTimerTest, WithNoAdvertAvailableARequestAtTwoSecondsThenEveryHundredFifty) {
  AdvertGame game;
  game.adverts.SetFailLoads(true);
  game.adverts.ReportReady();
  game.Run(1.9);
  EXPECT_EQ(game.adverts.requests(), 0);
  game.Run(0.2);
  EXPECT_EQ(game.adverts.requests(), 1);
  EXPECT_TRUE(game.log.HasPrefix("Adverts: requesting a new advert"));
  game.Run(149.8);
  EXPECT_EQ(game.adverts.requests(), 1);
  game.Run(0.2);
  EXPECT_EQ(game.adverts.requests(), 2);
  game.Run(150.0 * 3 + 0.5);  // the 32-bit countdown drifts a little over thousands of frames
  EXPECT_EQ(game.adverts.requests(), 5);
}

TEST(AdTimerTest, ALoadedAdvertIsNotRequestedAgain) {
  AdvertGame game;
  game.adverts.ReportReady();
  game.Run(2.1);
  ASSERT_EQ(game.adverts.requests(), 1);
  ASSERT_TRUE(game.adverts.IsLoaded());
  game.Run(150.0);
  EXPECT_EQ(game.adverts.requests(), 1);
  EXPECT_TRUE(game.log.HasPrefix("Adverts: an advert is ready"));
}

TEST(AdTimerTest, ReadyReportedFromAnotherThreadStartsTheCountdown) {
  AdvertGame game;
  std::thread sdk([&game] { game.adverts.ReportReady(); });
  sdk.join();
  game.Run(2.1);
  EXPECT_EQ(game.adverts.requests(), 1);
}

TEST(AdsShowTest, ShowsOnlyWhatIsLoadedAndRequestsNothing) {
  AdvertGame game;
  game.adverts.SetLoadsAtOnce(false);
  auto& show = game.engine.activeScene().CreateObject("Show").AddComponent<AdsShow>();
  show.ShowAd();
  EXPECT_EQ(game.adverts.shown(), 0);
  EXPECT_EQ(game.adverts.requests(), 0);
  game.adverts.FinishLoad();
  show.ShowAd();
  EXPECT_EQ(game.adverts.shown(), 1);

  // At a break: never in the run's first minute, and only while the screen allows it.
  bool allowed = false;
  show.mayShowNow = [&allowed] { return allowed; };
  game.adverts.FinishLoad();
  game.Run(59.0 - game.engine.time().unscaledTime);
  allowed = true;
  EXPECT_FALSE(show.ShowAtBreak()) << "the first minute";
  game.Run(1.1);
  allowed = false;
  EXPECT_FALSE(show.ShowAtBreak()) << "the screen refuses";
  game.engine.StepFrames(30);
  EXPECT_EQ(game.adverts.shown(), 1) << "a break that passed is not taken up later";
  allowed = true;
  EXPECT_TRUE(show.ShowAtBreak());
  EXPECT_EQ(game.adverts.shown(), 2);
  EXPECT_FALSE(show.ShowAtBreak()) << "nothing loaded any more";
  EXPECT_EQ(game.adverts.shown(), 2);
  EXPECT_EQ(game.adverts.requests(), 0);
}

}  // namespace
}  // namespace ps
