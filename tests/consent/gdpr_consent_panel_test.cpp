// The privacy pop-up's starts: the first (pop-up shown, waiting objects hidden until an answer), later ones (the
// stored answer applied again), deleted settings, the layout for the screen's shape, and the privacy controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/headless_engine.h"
#include "base/log.h"
#include "consent/gdpr_consent_panel.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ps::GDPR {
namespace {

// A game with the consent panel (built in a registered scene, as the menu does) and one object that waits.
struct ConsentGame {
  // The default size is taller than wide, so a test that gives no size gets the portrait layout.
  explicit ConsentGame(int width = 1080, int height = 1920) : engine(HeadlessParams{width, height}) {}

  // Stored settings have to be written before this call, because the panel has decided whether to
  // ask by the time it returns. The scene builder stays registered and runs again at each later
  // load of "Menu", which is how one test gets a second panel and a new waiting object.
  void Start() {
    engine.AddScene("Menu", [this](Scene& scene) {
      GameObject& root = scene.CreateObject("GDPRConsentPanel");
      auto& panel = root.AddComponent<GDPRConsentPanel>();
      panel.policyLink = "https://game.example/privacy";
      panel.popUpLandscape = &root.CreateChild("Landscape");
      panel.popUpPortrait = &root.CreateChild("Portrait");
      // Both layouts start hidden, so a layout found active after the start was opened by the
      // panel itself.
      panel.popUpLandscape->SetActive(false);
      panel.popUpPortrait->SetActive(false);
      panel.policyDisplay.push_back(&root.CreateChild("Address").AddComponent<Text>());
      panel.OnConsentChange.AddListener([this] { ++changes; });
      // Each build of the scene overwrites this pointer, so it refers to the newest entry and not
      // to one of a scene already left.
      online = &scene.CreateObject("OnlineEntry");
      online->AddComponent<WaitForConsent>();
    });
    engine.LoadScene("Menu");
    engine.Step();
    engine.Step();
  }
  // Looked up through the engine at each call instead of being kept from the builder, so after a
  // reload it gives the panel that stayed and not the copy that went.
  GDPRConsentPanel& panel() { return *GDPRConsentPanel::Instance.of(engine); }
  StoredSettings& settings() { return engine.memorySettings(); }

  // Declared before the engine, so it is constructed first and destroyed last and covers the
  // engine's whole lifetime.
  ScopedLogCapture log;
  HeadlessEngine engine;
  GameObject* online = nullptr;
  int changes = 0;
};

TEST(GDPRConsentPanelTest, AFirstStartAsksAndEitherAnswerShowsTheWaitingObjects) {
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    ConsentGame game;
    game.Start();
    EXPECT_EQ(game.panel().popUp, game.panel().popUpPortrait);
    EXPECT_TRUE(game.panel().popUp->activeSelf());
    EXPECT_FALSE(game.online->activeSelf());
    // Showing the pop-up is not an answer, so listeners hear nothing until ChangeConsent runs.
    EXPECT_EQ(game.changes, 0);
    EXPECT_EQ(game.panel().policyDisplay[0]->text, "https://game.example/privacy");

    game.panel().ChangeConsent(accept);
    EXPECT_TRUE(game.online->activeSelf());
    EXPECT_EQ(game.changes, 1);
    EXPECT_EQ(game.panel().AsInt(), accept ? 1 : 0);
    // A refusal is stored as an answer too: "gdprfirst" becomes 0 either way, and only
    // "gdprconsent" tells 1 from 0.
    EXPECT_EQ(game.engine.memorySettings().savedValues().at("gdprfirst"), SettingsValue(0));
    EXPECT_EQ(game.engine.memorySettings().savedValues().at("gdprconsent"), SettingsValue(accept ? 1 : 0));
  }
}

TEST(GDPRConsentPanelTest, LaterStartsApplyTheStoredAnswerWithoutAsking) {
  for (const int stored : {0, 1}) {
    SCOPED_TRACE(stored);
    ConsentGame game;
    // These two values stand for an earlier answered start: with "gdprfirst" at 0 the panel does
    // not ask and takes "gdprconsent" as the answer.
    game.settings().SetInt("gdprfirst", 0);
    game.settings().SetInt("gdprconsent", stored);
    game.Start();
    EXPECT_EQ(game.panel().AsInt(), stored);
    EXPECT_EQ(game.panel().AsBool(), stored == 1);
    EXPECT_TRUE(game.online->activeSelf());
    EXPECT_FALSE(game.panel().popUp->activeSelf());
    EXPECT_EQ(game.changes, 1) << "the stored answer is announced once per start";

    // Deleting the settings brings the first start back.
    game.settings().DeleteAll();
    ConsentGame again;
    again.Start();
    EXPECT_TRUE(again.panel().popUp->activeSelf());
    EXPECT_FALSE(again.online->activeSelf());
  }
}

TEST(GDPRConsentPanelTest, TheLayoutIsChosenOnceByTheScreensShape) {
  ConsentGame wide(1920, 1080);
  wide.Start();
  EXPECT_EQ(wide.panel().popUp, wide.panel().popUpLandscape);
  wide.engine.SetScreen(1080, 1920, 160.0F);
  wide.engine.Step();
  // The pop-up is hidden first, so the layout found active below must have been opened by the
  // button.
  wide.panel().popUp->SetActive(false);
  wide.engine.activeScene().CreateObject("Privacy").AddComponent<GDPRButton>().OpenGDPR();
  EXPECT_TRUE(wide.panel().popUpLandscape->activeSelf()) << "turning the screen keeps the first choice";
  EXPECT_FALSE(wide.panel().popUpPortrait->activeSelf());

  // Equal sides count as portrait, so the landscape layout needs a width greater than the height.
  ConsentGame square(1000, 1000);
  square.Start();
  EXPECT_EQ(square.panel().popUp, square.panel().popUpPortrait);
}

TEST(GDPRConsentPanelTest, WaitingObjectsOfALeftSceneAreForgottenAndASecondPanelGoes) {
  ConsentGame game;
  game.Start();
  ASSERT_EQ(game.panel().enableAfterConsent.size(), 1U);
  game.engine.LoadScene("Menu");  // the menu again: its new panel copy goes, its new entry waits too
  game.engine.Step();
  game.engine.Step();
  // The first panel still answers through panel() but is not among the active scene's objects, so
  // a count of zero means that the new copy is gone.
  EXPECT_EQ(game.engine.activeScene().FindObjectsOfType<GDPRConsentPanel>(true).size(), 0U);
  ASSERT_EQ(game.panel().enableAfterConsent.size(), 1U);
  // One entry instead of two shows that the old scene's object was dropped, and the comparison
  // shows that the one left is the object built by the reload.
  EXPECT_EQ(game.panel().enableAfterConsent[0], game.online);
  game.panel().ChangeConsent(true);  // touches only live objects (the sanitizer build would catch a stale one)
  EXPECT_TRUE(game.online->activeSelf());
}

TEST(GDPRConsentPanelTest, PolicyControlsOpenTheirAddresses) {
  ConsentGame game;
  game.Start();
  game.panel().OpenPrivacyPolicy();
  auto& document = game.engine.activeScene().CreateObject("Policy").AddComponent<PrivacyOpen>();
  document.documentLink = "https://game.example/policy.html";
  document.OpenPP();
  EXPECT_EQ(game.engine.recordingDevice().openedUrls(),
            (std::vector<std::string>{"https://game.example/privacy", "https://game.example/policy.html"}));
}

}  // namespace
}  // namespace ps::GDPR
