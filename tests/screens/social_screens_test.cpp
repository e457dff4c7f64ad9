// The social, privacy and advert pieces in the real scenes: the start-up scene opens the menu, a first start
// asks about privacy, the menu's rate, share and privacy controls, advert cards at the breaks between matches,
// and the review question's two answers on the match screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/own_adverts.h"
#include "consent/gdpr_consent_panel.h"
#include "match/game_manager.h"
#include "match/play_manager.h"
#include "menus/main_menu_manager.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "screens/advert_cards.h"
#include "social/social_system.h"
#include "tests/game/game_screen.h"

namespace ps {
namespace {

// Drives whole games by object names, taps and stepped time, then reads back active panels, texts,
// stored settings and the addresses a recording device was asked to open. Tests build their own
// GameScreen, so answers and records from one don't reach the next. The advert tests chain helpers
// whose order matters: RunUntil moves the clock, PlayADecidedMatch needs the menu's main panel and
// stops on the end panel, and BackToTheMenu goes on from there. Shown treats a missing object like
// an inactive one, so an expected false can't tell a hidden object from a misspelt name.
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
  // Reads the saved values rather than the live ones; at() throws if the key was never saved, so a
  // missing save fails the test as surely as a wrong value.
  EXPECT_EQ(game.engine.memorySettings().savedValues().at("gdprfirst"), SettingsValue(0));
  // The default of -1 keeps a stored refusal (0) apart from no stored answer at all.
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
  // The subject is percent-encoded: "Paper Soccer (Headless) - Normal rate" has its spaces turned
  // into %20 while the parentheses stay as they are.
  EXPECT_EQ(opened[0], "mailto:help@game.example?subject=Paper%20Soccer%20(Headless)%20-%20Normal%20rate");
  game.TapObject("RateButton");
  EXPECT_FALSE(Shown(game, "RatePanel")) << "answered once, never offered again";

  game.TapObject("ShareButton");
  const auto& shared = game.engine.recordingDevice().sharedTexts();
  ASSERT_EQ(shared.size(), 1U);
  EXPECT_EQ(shared[0].body, "https://game.example/page?id=org.example.soccer");
}

TEST(SocialScreensTest, UnsetAddressesHideShareAndThePrivacyPolicyAndOpenNothing) {
  // Only the store link and the two privacy addresses are blank. The package name and support
  // address stay filled, so the rate button is still expected in both runs.
  const std::string unset =
      "game_title=Paper Soccer\nstore_link=\npackage_name=org.example.soccer\ndeveloper_page=https://game.example/dev\n"
      "support_email=help@game.example\nprivacy_policy=\nprivacy_document=\n";
  // The run with addresses is the control: it shows that the same taps do reveal the controls and
  // open a page, so their absence in the second run comes from the blank links.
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
      // Nothing opened could also mean that a blank address was passed on and turned down. The
      // absent log line rules that out: the attempt was not made.
      EXPECT_FALSE(game.log.HasPrefix("Refused to open"));
    }
  }
}

bool CardShown(GameScreen& game) { return game.engine.Find("AdvertCard") != nullptr; }

// From the menu's main panel: a match for two players, decided for player 1, up to its end panel.
void PlayADecidedMatch(GameScreen& game) {
  // Each tap is followed by 0.6 s in steps of 0.1 s so that the next button is there to be tapped.
  // The three taps together move the clock by about 1.8 s, which counts towards the advert times.
  for (const char* tap : {"PlayButton", "TwoPlayersButton", "StartHotseat"}) {
    game.TapObject(tap);
    game.engine.StepSeconds(0.6, 0.1);
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller's later
  // checks still run and may fail as well.
  ASSERT_EQ(game.engine.activeScene().name(), "Gameplay");
  // Ends the match directly with player 1 as winner, without playing any steps.
  game.pm().WaitAndEnd(1);
  ASSERT_TRUE(game.engine.StepUntil([&] { return Shown(game, "EndGamePanel"); }));
  // Extra frames after the panel appears give a card due at this break time to come up, so callers
  // can check CardShown at once.
  game.engine.StepFrames(2);
}

void BackToTheMenu(GameScreen& game) {
  game.TapObject("BackToMenuButton");
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.engine.activeScene().name() == "MainMenu"; }, 10));
  game.engine.StepFrames(3);
}

// Takes a point on the engine's unscaled clock, not a duration: at 12 s, RunUntil(game, 30.0)
// steps 18 s. The target must still lie ahead, otherwise the difference is negative.
void RunUntil(GameScreen& game, double seconds) {
  game.engine.StepSeconds(seconds - game.engine.time().unscaledTime, 0.1);
}

// The clock drives this test. The advert checked at 2 s is ready at about 5 s, but the first match
// ends before 60 s and its break passes unused. The second match ends after 90 s and uses that
// advert up. The check at 152 s loads another by about 155 s, so 160 s is late enough for the
// third match to show it.
TEST(SocialScreensTest, AnAdvertCardComesOnlyAtABreakAfterTheFirstMinuteAndOncePerLoad) {
  GameScreen game({.mode = std::nullopt, .adverts = true});
  RunUntil(game, 30.0);  // checked at 2 s, loaded 3 s later
  EXPECT_FALSE(CardShown(game)) << "the menu at rest is no break";
  PlayADecidedMatch(game);
  // Guards the next check: had the match ended after 60 s, a missing card would no longer show
  // that the first minute is kept free.
  ASSERT_LT(game.engine.time().unscaledTime, 60.0);
  EXPECT_FALSE(CardShown(game)) << "never in the first minute";
  BackToTheMenu(game);
  EXPECT_FALSE(CardShown(game));
  RunUntil(game, 90.0);
  EXPECT_FALSE(CardShown(game)) << "a break that passed is not made up later";

  PlayADecidedMatch(game);
  ASSERT_TRUE(CardShown(game)) << "the end panel of a match after the first minute";
  EXPECT_EQ(game.Find("CardTitle").GetComponent<Text>()->text, "Like it?");
  game.TapObject("CardTitle");
  EXPECT_TRUE(CardShown(game)) << "a press on the card itself keeps it";
  game.engine.PressBack();
  game.engine.StepFrames(2);
  EXPECT_FALSE(CardShown(game));
  EXPECT_TRUE(Shown(game, "EndGamePanel")) << "the back key closed only the card";
  EXPECT_EQ(game.engine.activeScene().name(), "Gameplay");
  BackToTheMenu(game);
  EXPECT_FALSE(CardShown(game)) << "one card per loaded advert: the next check is at 152 s";

  // Loaded again after the check at 152 s: the return to the menu is the next break, and its button leads
  // where the card says.
  RunUntil(game, 160.0);
  EXPECT_FALSE(CardShown(game));
  PlayADecidedMatch(game);
  // The card comes on this match's end panel, and its different title shows that a second advert
  // was loaded rather than the first one shown again.
  ASSERT_TRUE(CardShown(game));
  EXPECT_EQ(game.Find("CardTitle").GetComponent<Text>()->text, "Play a friend");
  game.TapObject("CardAction");
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.engine.activeScene().name() == "MainMenu"; }, 20));
  game.engine.StepSeconds(0.6, 0.1);
  EXPECT_FALSE(CardShown(game));
  const MainMenuManager& menu = *MainMenuManager::Instance.of(game.engine);
  // The whole history is compared, not just the open panel, so stepping back from the private room
  // panel passes through Online and PlayMode to Main.
  EXPECT_EQ(menu.HistoryNames(), (std::vector<std::string>{"Main", "PlayMode", "Online", "OnlinePrivate"}));
  EXPECT_EQ(GameManager::Instance.of(game.engine)->gameType, GameType::Online);
}

TEST(SocialScreensTest, TheReturnToTheMenuIsABreakAndAPressBesideTheCardClosesIt) {
  GameScreen game({.mode = std::nullopt, .adverts = true});
  // By 61 s the advert has long been loaded and the first minute is over, so the return to the
  // menu is the first break that can show it.
  RunUntil(game, 61.0);
  // A match left while it was being played, after the first minute: its end panel never came.
  for (const char* tap : {"PlayButton", "TwoPlayersButton", "StartHotseat"}) {
    game.TapObject(tap);
    game.engine.StepSeconds(0.6, 0.1);
  }
  game.TapObject("MenuButton");
  game.TapObject("LeaveDialogYes");
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.engine.activeScene().name() == "MainMenu"; }, 10));
  game.engine.StepFrames(3);
  ASSERT_TRUE(CardShown(game));
  // A point near the screen's corner, outside the card.
  game.engine.Tap(5.0F, 5.0F);
  game.engine.Step();
  EXPECT_FALSE(CardShown(game));
  EXPECT_FALSE(Shown(game, "PlayMode")) << "the press closed the card and reached nothing below";
}

TEST(SocialScreensTest, NoAdvertCardDuringAMatchOrOverAQuestion) {
  GameScreen game({.mode = std::nullopt, .adverts = true});
  RunUntil(game, 61.0);
  PlayADecidedMatch(game);
  ASSERT_TRUE(CardShown(game));
  // Using up and closing the first card here matters: the later checks need a freshly loaded
  // advert that is waiting for a break.
  game.engine.PressBack();
  game.engine.StepFrames(2);
  // Loaded again after the check at 152 s, while a new match is played.
  RunUntil(game, 160.0);
  game.TapObject("PlayAgainButton");
  game.engine.StepFrames(2);
  // Makes sure a match is really running; otherwise the 40 s wait up to 200 s would not test play
  // at all.
  ASSERT_FALSE(game.pm().gameEnded());
  RunUntil(game, 200.0);
  EXPECT_FALSE(CardShown(game)) << "never during a match";
  game.TapObject("MenuButton");
  ASSERT_TRUE(Shown(game, "LeaveDialog"));
  game.engine.StepFrames(5);
  EXPECT_FALSE(CardShown(game)) << "never over a question";
}

// The panel is switched on by hand, so this covers what the two answers do and not when the
// question is asked. Yes stores 1 and opens the store page; closing stores 0 and opens nothing.
// The -1 default tells that 0 from an answer never stored.
TEST(SocialScreensTest, TheReviewQuestionsYesAndNo) {
  const struct Case {
    const char* button;
    int stored;
    std::size_t opened;
  } cases[] = {{"ReviewYesButton", 1, 1}, {"ReviewCloseButton", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // A new game for each case keeps the first case's stored answer and opened page out of the
    // second's counts.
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

// An advert card stands its picture above its words on a standing screen and beside them on a lying one, and
// follows the phone when it turns while the card is open.
TEST(SocialScreensTest, AnAdvertCardTurnsWithTheScreen) {
  GameScreen game({.mode = std::nullopt, .width = 390, .height = 844, .adverts = true});
  // Presents the card directly, so neither the first minute nor the loading time has to pass.
  PresentCard(game.engine, {"rate", "Adverts/rate", "rate_title", "rate_text", "rate"});
  game.engine.StepFrames(2);
  // Looks the object up and measures it on each call, so the same helper gives the new layout
  // after a turn.
  const auto rect = [&game](const char* name) { return game.Find(name).GetComponent<RectTransform>()->PixelRect(); };
  EXPECT_GT(rect("CardPage").height, rect("CardPage").width);
  // Pixel y grows upwards here: the picture's lower edge must lie above the title's upper edge,
  // which is y plus height.
  EXPECT_GT(rect("CardPicture").y, rect("CardTitle").y + rect("CardTitle").height);
  game.engine.SetScreen(844, 390, 160.0F);
  game.engine.StepFrames(2);
  EXPECT_GT(rect("CardPage").width, rect("CardPage").height);
  // Side by side means that the picture's right edge ends before the title's left edge begins.
  EXPECT_LT(rect("CardPicture").x + rect("CardPicture").width, rect("CardTitle").x);
  // Checked while the screen is only 390 high, where the buttons have the least room.
  for (const char* button : {"CardAction", "CardDismiss", "CardClose"}) EXPECT_GE(rect(button).height, 44.0F) << button;
  // Turning back shows that the layout switches both ways and not just once.
  game.engine.SetScreen(390, 844, 160.0F);
  game.engine.StepFrames(2);
  EXPECT_GT(rect("CardPage").height, rect("CardPage").width);
}

}  // namespace
}  // namespace ps
