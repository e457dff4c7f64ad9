// The social, privacy and advert pieces in the real scenes: the start-up scene opens the menu, a first start
// asks about privacy, the menu's rate, share and privacy controls, adverts between matches, and the review
// question's two answers on the match screen.
#include <gtest/gtest.h>

#include <string>

#include "consent/gdpr_consent_panel.h"
#include "match/play_manager.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "social/social_system.h"
#include "tests/game/game_screen.h"

namespace ps {
namespace {

bool Shown(GameScreen& game, const std::string& name) {
  GameObject* object = game.engine.Find(name, true);
  return object != nullptr && object->activeInHierarchy();
}

TEST(SocialScreensTest, AFirstStartGoesThroughTheStartupSceneToTheMenuAndAsksAboutPrivacy) {
  GameScreen game({.mode = std::nullopt, .consentAnswered = false});
  EXPECT_EQ(game.engine.activeScene().name(), "MainMenu");
  EXPECT_EQ(game.engine.activeScene().buildIndex(), 1);
  ASSERT_TRUE(Shown(game, "PopUpPortrait"));
  EXPECT_FALSE(Shown(game, "PopUpLandscape"));
  game.engine.Step();
  EXPECT_EQ(game.Find("ConsentTitle").GetComponent<Text>()->text, "YOUR PRIVACY");
  EXPECT_EQ(game.Find("ConsentAccept").FindChild("ConsentAcceptText")->GetComponent<Text>()->text, "Allow");
  EXPECT_EQ(game.Find("ConsentAddress").GetComponent<Text>()->text, "https://game.example/privacy");

  game.TapObject("ConsentDecline");
  EXPECT_FALSE(Shown(game, "PopUpPortrait"));
  EXPECT_EQ(game.engine.memorySettings().savedValues().at("gdprfirst"), SettingsValue(0));
  EXPECT_EQ(game.engine.memorySettings().GetInt("gdprconsent", -1), 0);
  // The privacy button opens it again, and the new answer replaces the old one.
  game.TapObject("PrivacyButton");
  ASSERT_TRUE(Shown(game, "PopUpPortrait"));
  game.TapObject("ConsentAccept");
  EXPECT_EQ(game.engine.memorySettings().GetInt("gdprconsent", -1), 1);

  GameScreen later({.mode = std::nullopt});
  EXPECT_FALSE(Shown(later, "PopUpPortrait"));
}

TEST(SocialScreensTest, TheMenusRateAndShareControls) {
  GameScreen game({.mode = std::nullopt});
  game.TapObject("RateButton");
  ASSERT_TRUE(Shown(game, "RatePanel"));
  game.engine.Step();
  EXPECT_EQ(game.Find("RateTitle").GetComponent<Text>()->text, "Enjoying it?");
  game.TapObject("RateNeutral");
  EXPECT_FALSE(Shown(game, "RatePanel"));
  const auto& opened = game.engine.recordingDevice().openedUrls();
  ASSERT_EQ(opened.size(), 1U);
  EXPECT_EQ(opened[0], "mailto:help@game.example?subject=Paper%20Soccer%20(Headless)%20-%20Normal%20rate");
  game.TapObject("RateButton");
  EXPECT_FALSE(Shown(game, "RatePanel")) << "answered once, never offered again";

  game.TapObject("ShareButton");
  const auto& shared = game.engine.recordingDevice().sharedTexts();
  ASSERT_EQ(shared.size(), 1U);
  EXPECT_EQ(shared[0].body, "https://game.example/page?id=org.example.soccer");
}

TEST(SocialScreensTest, UnsetAddressesHideShareAndThePrivacyPolicyAndOpenNothing) {
  const std::string unset =
      "game_title=Paper Soccer\nstore_link=\npackage_name=org.example.soccer\ndeveloper_page=https://game.example/dev\n"
      "support_email=help@game.example\nprivacy_policy=\nprivacy_document=\n";
  for (const bool set : {true, false}) {
    SCOPED_TRACE(set ? "set" : "unset");
    GameScreen game({.mode = std::nullopt, .consentAnswered = false, .links = set ? std::string() : unset});
    ASSERT_TRUE(Shown(game, "PopUpPortrait"));
    EXPECT_EQ(Shown(game, "ConsentAddress"), set);
    EXPECT_EQ(Shown(game, "ConsentPolicy"), set);
    EXPECT_TRUE(Shown(game, "ConsentAccept"));
    game.TapObject("ConsentAccept");
    EXPECT_EQ(Shown(game, "ShareButton"), set);
    EXPECT_TRUE(Shown(game, "RateButton"));
    game.TapObject("RateButton");
    game.TapObject("RatePositive");
    const auto& opened = game.engine.recordingDevice().openedUrls();
    if (set) {
      ASSERT_EQ(opened.size(), 1U);
      EXPECT_EQ(opened[0], "https://game.example/page?id=org.example.soccer");
    } else {
      EXPECT_TRUE(opened.empty()) << "no page to open";
      EXPECT_FALSE(game.log.HasPrefix("Refused to open"));
    }
  }
}

TEST(SocialScreensTest, TheOwnAdvertCardComesInTheMenuClosesAtOnceAndNeverDuringAMatch) {
  GameScreen menu({.mode = std::nullopt, .adverts = true});
  menu.engine.StepSeconds(1.0, 0.1);
  EXPECT_EQ(menu.engine.Find("AdvertCard"), nullptr);
  menu.engine.StepSeconds(5.0, 0.1);  // checked at 2 s, loaded 3 s later
  ASSERT_NE(menu.engine.Find("AdvertCard"), nullptr);
  EXPECT_EQ(menu.Find("CardTitle").GetComponent<Text>()->text, "Like it?");
  menu.TapObject("CardClose");
  menu.engine.Step();
  EXPECT_EQ(menu.engine.Find("AdvertCard"), nullptr);

  GameScreen match({.adverts = true});
  match.engine.StepSeconds(10.0, 0.1);
  EXPECT_EQ(match.engine.Find("AdvertCard"), nullptr);
}

TEST(SocialScreensTest, TheReviewQuestionsYesAndNo) {
  const struct Case {
    const char* button;
    int stored;
    std::size_t opened;
  } cases[] = {{"ReviewYesButton", 1, 1}, {"ReviewCloseButton", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    GameScreen game;
    GameObject& panel = game.Find("AskForReviewPanel");
    panel.SetActive(true);
    game.engine.Step();
    game.TapObject(c.button);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(game.engine.memorySettings().GetInt("RatedApp", -1), c.stored);
    ASSERT_EQ(game.engine.recordingDevice().openedUrls().size(), c.opened);
    if (c.opened == 1) {
      EXPECT_EQ(game.engine.recordingDevice().openedUrls()[0], "https://game.example/page?id=org.example.soccer");
    }
  }
}

}  // namespace
}  // namespace ps
