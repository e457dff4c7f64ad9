// The rate panel's answers and what they open, the one-second busy flag, the subject escaping, sharing, and the
// two answers of the review question.
#include <gtest/gtest.h>

#include <string>

#include "backends/headless/headless_engine.h"
#include "base/log.h"
#include "platform/engine_local.h"
#include "platform/ui.h"
#include "social/social_system.h"

namespace ps::QuorvelSocial {
namespace {

// Drives the rating panel, sharing and the star row on a headless engine and reads the results
// from its recording device and its settings. The fixture builds the social objects while their
// root is inactive, fills in their settings, wakes them and runs one frame, so a test starts from
// a running system with panel and notice hidden. An answer or a share then leaves its trace as an
// opened address, a shared text or a stored number. The raw pointers lead into objects held by the
// engine and are good only as long as the fixture lives.
struct SocialGame {
  explicit SocialGame(RecordingDeviceParams device = {}) : engine(HeadlessParams{.device = std::move(device)}) {
    GameObject& root = engine.activeScene().CreateObject("SocialSystem");
    // Inactive until the settings are in, so the components do not wake with empty ones.
    root.SetActive(false);
    social = &root.AddComponent<SocialSystem>();
    social->AndroidPackageName = "org.example.soccer";
    social->SetShareLinkBase("https://game.example/page?id=");
    social->MailSubject = "Paper Soccer";
    social->Email = "help@game.example";
    panel = &root.CreateChild("RatePanel");
    panel->SetActive(false);
    social->rateCanvasAndroid = panel;
    share = &root.AddComponent<ShareSystem>();
    notice = &root.CreateChild("Notice");
    notice->SetActive(false);
    share->notice = notice;
    root.SetActive(true);
    // One frame, so that the components have started before a test calls them.
    engine.Step();
  }
  const std::vector<std::string>& opened() { return engine.recordingDevice().openedUrls(); }

  ScopedLogCapture log;
  HeadlessEngine engine;
  SocialSystem* social = nullptr;
  ShareSystem* share = nullptr;
  GameObject* panel = nullptr;
  GameObject* notice = nullptr;
};

TEST(SocialSystemTest, EachAnswerStoresRatedFirstAndOpensItsAddress) {
  const struct Case {
    const char* name;
    // A pointer to a member function lets the three answers run through the same checks.
    void (SocialSystem::*answer)();
    const char* opened;
  } cases[] = {
      {"positive", &SocialSystem::PositiveFeedback, "https://game.example/page?id=org.example.soccer"},
      {"neutral", &SocialSystem::NeutralFeedback,
       "mailto:help@game.example?subject=Paper%20Soccer%20(Headless)%20-%20Normal%20rate"},
      {"negative", &SocialSystem::NegativeFeedback,
       "mailto:help@game.example?subject=Paper%20Soccer%20(Headless)%20-%20Negative%20rate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SocialGame game;
    // With no rating stored, this shows the panel; the second game below makes the same call with
    // one stored and must keep it hidden.
    game.social->RatePopUp();
    ASSERT_TRUE(game.panel->activeSelf());
    (game.social->*c.answer)();
    EXPECT_FALSE(game.panel->activeSelf());
    ASSERT_EQ(game.opened().size(), 1U);
    EXPECT_EQ(game.opened()[0], c.opened);

    // The answer is flushed, so a restart finds it and the panel is not offered again.
    SocialGame restarted;
    // Only saved values are carried over, so an answer that was set but not flushed would be lost
    // here. std::get throws on anything but an integer, so this also relies on the answers storing
    // nothing else.
    for (const auto& [key, value] : game.engine.memorySettings().savedValues()) {
      restarted.engine.memorySettings().SetInt(key, std::get<int>(value));
    }
    restarted.social->RatePopUp();
    EXPECT_FALSE(restarted.panel->activeSelf());
    // A panel that was not shown must not leave the busy flag on either.
    EXPECT_FALSE(restarted.social->RateInProgress);
  }
}

TEST(SocialSystemTest, ClosingWithoutAnAnswerStoresNothingAndStaysBusyForOneSecond) {
  SocialGame game;
  game.social->OpenRatePanel();
  EXPECT_TRUE(game.social->RateInProgress);
  game.social->CloseRatePanel();
  EXPECT_FALSE(game.panel->activeSelf());
  // Sampled on both sides of the second: a shorter or longer delay shows on one of them.
  game.engine.StepSeconds(0.5, 0.05);
  EXPECT_TRUE(game.social->RateInProgress) << "still on half a second after closing";
  // The steps add up from the closing: 0.5 s, then 0.95 s with the flag still on, then 1.05 s with
  // it off.
  game.engine.StepSeconds(0.45, 0.05);
  EXPECT_TRUE(game.social->RateInProgress) << "still on just before the second";
  game.engine.StepSeconds(0.1, 0.05);
  EXPECT_FALSE(game.social->RateInProgress) << "off just after one second";
  // The key itself must be missing, since a stored value could keep the panel from being offered
  // again.
  EXPECT_FALSE(game.engine.memorySettings().HasKey("Rated"));
  game.social->RatePopUp();
  EXPECT_TRUE(game.panel->activeSelf()) << "the panel may be offered again";
}

TEST(SocialSystemTest, SubjectEscaping) {
  // Letters, digits, parentheses and ~*._- stay as they are, and a space becomes %20 rather than a
  // plus. The other bytes turn into a percent sign and two lower-case hex digits, byte by byte: ß
  // is two bytes in UTF-8 and gives %c3%9f.
  const struct Case {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"Game Title (Android) - Normal rate", "Game%20Title%20(Android)%20-%20Normal%20rate"},
      {"Tom & Jerry?", "Tom%20%26%20Jerry%3f"},
      {"1+1", "1%2b1"},
      {"Fußball", "Fu%c3%9fball"},
      {"a\tb\x7f", "a%09b%7f"},
      {"@;:<>=\"'/\\!#%$,{}|^[]`", "%40%3b%3a%3c%3e%3d%22%27%2f%5c%21%23%25%24%2c%7b%7d%7c%5e%5b%5d%60"},
      {"~*._-", "~*._-"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SocialSystem::MyEscapeURL(c.text), c.escaped) << c.text;
}

TEST(SocialSystemTest, ATitleWithReservedCharactersKeepsTheAddressWhole) {
  SocialGame game;
  // Left bare, the ampersand would end the subject and start another field of the mail address.
  // Title and platform name are changed after the start, so they must be read when the answer is
  // given.
  game.social->MailSubject = "Ball & Chalk?";
  game.engine.recordingDevice().SetPlatformName("Linux");
  game.social->NegativeFeedback();
  ASSERT_EQ(game.opened().size(), 1U);
  EXPECT_EQ(game.opened()[0], "mailto:help@game.example?subject=Ball%20%26%20Chalk%3f%20(Linux)%20-%20Negative%20rate");
}

TEST(SocialSystemTest, SharingSendsTheLinkWithThePackageNameOnceAndSaysSoWhereItCopies) {
  SocialGame game({.productName = "Paper Soccer", .shareCopiesToClipboard = true});
  game.engine.Step();
  game.share->ShareGame();
  // Shared twice on purpose: if the package name were added to the stored link each time, the
  // second body would carry it twice.
  game.share->ShareGame();
  const auto& shared = game.engine.recordingDevice().sharedTexts();
  ASSERT_EQ(shared.size(), 2U);
  EXPECT_EQ(shared[1].subject, "Paper Soccer");
  EXPECT_EQ(shared[1].body, "https://game.example/page?id=org.example.soccer");
  EXPECT_TRUE(game.notice->activeSelf());
  // The notice goes away by itself within these three seconds.
  game.engine.StepSeconds(3.0, 0.1);
  EXPECT_FALSE(game.notice->activeSelf());

  // The default device does not copy to the clipboard, so no notice is due.
  SocialGame sheet;  // a device with a share sheet tells the player itself
  sheet.share->ShareText("Hi", "there");
  EXPECT_FALSE(sheet.notice->activeSelf());
}

TEST(SocialSystemTest, StarsCountAsTheHappyAnswerAndDoNothingWithoutASocialSystem) {
  // A star button with no social system in the scene: the click must pass without opening
  // anything.
  HeadlessEngine lone;
  GameObject& button = lone.activeScene().CreateObject("Stars");
  auto& click = button.AddComponent<Button>();
  button.AddComponent<Quorvel_Rate::RateButtonWrapper>();
  lone.Step();
  click.Click();
  EXPECT_TRUE(lone.recordingDevice().openedUrls().empty());

  SocialGame game;
  GameObject& stars = game.engine.activeScene().CreateObject("Stars");
  auto& starButton = stars.AddComponent<Button>();
  stars.AddComponent<Quorvel_Rate::RateButtonWrapper>();
  game.engine.Step();
  starButton.Click();
  // The click takes the same path as the positive answer, storing 1 and opening one address.
  EXPECT_EQ(game.engine.memorySettings().GetInt("Rated"), 1);
  ASSERT_EQ(game.opened().size(), 1U);
}

TEST(StarScriptTest, TheWholeRowLightsWhilePressedAndDimsOnRelease) {
  HeadlessEngine engine;
  GameObject& row = engine.activeScene().CreateObject("Stars");
  auto& rect = row.AddComponent<RectTransform>();
  rect.sizeDelta = {400, 100};
  auto& stars = row.AddComponent<Quorvel_Rate::StarScript>();
  for (int i = 0; i < 3; ++i) stars.stars.push_back(&row.CreateChild("Star").AddComponent<Image>());
  engine.Step();
  const Vector2 centre = rect.PixelRect().center();
  // True only if each star has exactly this colour, so a row lit in part counts as not lit.
  const auto all = [&stars](Color c) {
    for (const Image* star : stars.stars) {
      if (!(star->color == c)) return false;
    }
    return true;
  };
  // The row is 400 wide, which puts its edge 200 from the centre at a scale of one, and 500 is
  // well outside.
  engine.PressPointer(centre.x + 500, centre.y);  // beside the row
  engine.Step();
  EXPECT_FALSE(all(stars.pressedColor));
  // Released first, so that the next press begins on the row instead of being the old one moved
  // there.
  engine.ReleasePointer();
  engine.Step();
  engine.PressPointer(centre.x, centre.y);
  engine.Step();
  EXPECT_TRUE(all(stars.pressedColor));
  // A further frame without new input shows that the colour lasts as long as the press.
  engine.Step();
  EXPECT_TRUE(all(stars.pressedColor)) << "held";
  engine.ReleasePointer();
  engine.Step();
  EXPECT_TRUE(all(stars.normalColor));
}

TEST(UIButtonRateAskTest, YesOpensTheGamesPageAndStoresOneNoStoresZero) {
  HeadlessEngine engine;
  auto& ask = engine.activeScene().CreateObject("Review").AddComponent<UI_ButtonRateAsk>();
  ask.gamePage = "https://game.example/page?id=org.example.soccer";
  ask.No();
  // No must save a real 0 and not just leave the key out. The default of -1 in the next check
  // tells the two apart.
  EXPECT_TRUE(engine.memorySettings().savedValues().count("RatedApp"));
  EXPECT_EQ(engine.memorySettings().GetInt("RatedApp", -1), 0);
  EXPECT_TRUE(engine.recordingDevice().openedUrls().empty());
  ask.Yes();
  // Yes replaces the 0 stored before it, and the address list then holds its page alone, as No
  // opened nothing.
  EXPECT_EQ(engine.memorySettings().GetInt("RatedApp", -1), 1);
  EXPECT_EQ(engine.recordingDevice().openedUrls(), std::vector<std::string>{ask.gamePage});
}

}  // namespace
}  // namespace ps::QuorvelSocial
