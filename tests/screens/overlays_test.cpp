// What lies over a screen owns the keys: the privacy pop-up, the rate panel, an advert card, a question. The focus
// stays among the topmost layer's controls, Escape closes it (the privacy pop-up waits for its answer), and
// nothing below reacts; the ways back from the online waiting panels.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "match/play_manager.h"
#include "menus/main_menu_manager.h"
#include "menus/menu_keyboard.h"
#include "menus/overlay.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "tests/game/game_screen.h"

namespace ps {
namespace {

bool Shown(GameScreen& game, const std::string& name) {
  GameObject* object = game.engine.Find(name, true);
  return object != nullptr && object->activeInHierarchy();
}

MenuKeyboard& Keyboard(GameScreen& game) { return *game.engine.FindObjectOfType<MenuKeyboard>(); }

std::vector<std::string> FocusNames(GameScreen& game) {
  std::vector<std::string> names;
  for (const Selectable* s : Keyboard(game).Candidates()) names.push_back(s->gameObject().name());
  return names;
}

void Key(GameScreen& game, ps::Key key) {
  game.engine.PressKey(key);
  game.engine.StepFrames(2);
}

void Back(GameScreen& game) {
  game.engine.PressBack();
  game.engine.StepFrames(2);
}

// Tab until the control `name` has the focus; false when it never comes.
bool TabTo(GameScreen& game, const std::string& name) {
  for (int i = 0; i < 40; ++i) {
    const Selectable* focused = Keyboard(game).focused;
    if (focused != nullptr && focused->gameObject().name() == name) return true;
    Key(game, Key::Tab);
  }
  return false;
}

TEST(OverlaysTest, ThePrivacyPopUpTakesTheKeyboardAndWaitsForItsAnswer) {
  GameScreen game({.mode = std::nullopt, .consentAnswered = false});
  ASSERT_TRUE(Shown(game, "PopUpPortrait"));
  EXPECT_EQ(FocusNames(game),
            (std::vector<std::string>{"ConsentAddress", "ConsentPolicy", "ConsentAccept", "ConsentDecline"}));
  // Escape, Tab and Enter never reach the menu below: no quit question, no quitting, no sound switch.
  for (int i = 0; i < 3; ++i) Back(game);
  Key(game, Key::Tab);
  Key(game, Key::Enter);
  ASSERT_TRUE(Shown(game, "PopUpPortrait"));
  EXPECT_FALSE(Shown(game, "QuitDialog"));
  EXPECT_EQ(game.engine.recordingDevice().quitRequests(), 0);
  EXPECT_EQ(game.engine.settings().GetInt("Mute", 0), 0);
  EXPECT_FALSE(game.engine.settings().HasKey("gdprfirst")) << "not answered yet";

  ASSERT_TRUE(TabTo(game, "ConsentDecline"));
  Key(game, Key::Enter);
  EXPECT_FALSE(Shown(game, "PopUpPortrait"));
  EXPECT_EQ(game.engine.memorySettings().savedValues().at("gdprfirst"), SettingsValue(0));
  EXPECT_EQ(game.engine.memorySettings().savedValues().at("gdprconsent"), SettingsValue(0));
  // Answered, the menu has the keys again and Escape asks before quitting.
  EXPECT_NE(FocusNames(game).size(), 4U);
  Back(game);
  EXPECT_TRUE(Shown(game, "QuitDialog"));
}

TEST(OverlaysTest, EscapeClosesTheTopmostLayerOnlyAndTheFocusStaysInsideIt) {
  GameScreen game({.mode = std::nullopt});
  game.TapObject("RateButton");
  ASSERT_TRUE(Shown(game, "RatePanel"));
  ASSERT_FALSE(Keyboard(game).Candidates().empty());
  for (const Selectable* control : Keyboard(game).Candidates()) {
    EXPECT_TRUE(IsInside(control->gameObject(), game.Find("RatePanel"))) << control->gameObject().name();
  }
  ASSERT_TRUE(TabTo(game, "RateLater"));
  Back(game);
  EXPECT_FALSE(Shown(game, "RatePanel"));
  EXPECT_FALSE(Shown(game, "QuitDialog")) << "one press closes one layer";
  EXPECT_EQ(game.engine.settings().GetInt("Rated", 0), 0) << "closing is no answer";

  // The quit question: the focus is on its two answers, Escape means stay.
  Back(game);
  ASSERT_TRUE(Shown(game, "QuitDialog"));
  EXPECT_EQ(FocusNames(game), (std::vector<std::string>{"QuitDialogYes", "QuitDialogNo"}));
  Back(game);
  EXPECT_FALSE(Shown(game, "QuitDialog"));
  EXPECT_EQ(game.engine.recordingDevice().quitRequests(), 0);
}

TEST(OverlaysTest, TheLanguageListIsReachedByTabAndPickedByTheArrows) {
  GameScreen game({.mode = std::nullopt});
  auto& picker = *game.Find("LanguagePicker").GetComponent<Dropdown>();
  ASSERT_EQ(picker.value(), 0);
  ASSERT_TRUE(TabTo(game, "LanguagePicker"));
  Key(game, Key::Enter);
  ASSERT_TRUE(picker.IsExpanded());
  // While it is open the arrows walk its entries, not the menu's buttons.
  Key(game, Key::Down);
  EXPECT_EQ(Keyboard(game).listEntry(), 1);
  EXPECT_EQ(Keyboard(game).focused, &picker);
  // The back key closes the list rather than asking to quit.
  Back(game);
  EXPECT_FALSE(picker.IsExpanded());
  EXPECT_FALSE(Shown(game, "QuitDialog"));
  Key(game, Key::Enter);
  Key(game, Key::Down);
  Key(game, Key::Enter);
  EXPECT_FALSE(picker.IsExpanded());
  EXPECT_EQ(picker.value(), 1);
  EXPECT_EQ(game.engine.settings().GetString("Language"), "German");

  // Opened by the pointer, the list has the arrows as well.
  game.TapObject("LanguagePicker");
  ASSERT_TRUE(picker.IsExpanded());
  Key(game, Key::Up);
  EXPECT_EQ(Keyboard(game).focused, &picker);
  EXPECT_EQ(Keyboard(game).listEntry(), 0);
  Key(game, Key::Enter);
  EXPECT_EQ(game.engine.settings().GetString("Language"), "English");
}

TEST(OverlaysTest, ATextFieldIsEditedByKeyboardAndLeftWithEnter) {
  GameScreen game({.mode = std::nullopt});
  MainMenuManager::Instance.of(game.engine)->SwitchToPanel(std::string_view{"OnlinePrivate"}, false);
  game.Find("Main").SetActive(false);
  game.engine.StepFrames(2);
  ASSERT_TRUE(TabTo(game, "RoomNameInput"));
  Key(game, Key::Enter);
  auto& field = *game.Find("RoomNameInput").GetComponent<InputField>();
  ASSERT_TRUE(field.isFocused());
  game.engine.TypeText("Clubhouse");
  game.engine.Step();
  Key(game, Key::Enter);
  EXPECT_FALSE(field.isFocused()) << "the Enter that ends the edit does not start a new one";
  EXPECT_EQ(field.text(), "Clubhouse");
  Key(game, Key::Tab);
  EXPECT_NE(Keyboard(game).focused, &field) << "the keys move the focus again";
}

TEST(OverlaysTest, TheLastHelpSlideOffersOnlyItsCloseButton) {
  GameScreen game({.mode = std::nullopt});
  game.TapObject("HelpButton");
  game.engine.StepSeconds(0.6);
  for (int slide = 1; slide < 6; ++slide) {
    ASSERT_TRUE(Shown(game, "HelpNextButton")) << slide;
    game.TapObject("HelpNextButton");
  }
  ASSERT_TRUE(Shown(game, "HelpSlide6"));
  EXPECT_FALSE(Shown(game, "HelpNextButton"));
  EXPECT_TRUE(Shown(game, "HelpCloseButton"));
  game.TapObject("HelpCloseButton");
  game.TapObject("HelpButton");
  EXPECT_TRUE(Shown(game, "HelpNextButton")) << "a new opening starts at the first slide";
}

TEST(OverlaysTest, TheOnlineWaitingAndDisconnectedPanelsHaveAWayBackToTheMenu) {
  for (const auto& [panel, button] : {std::pair{"WaitForOtherPlayer", "WaitingBackButton"},
                                      std::pair{"DisconnectedPanel", "DisconnectedBackButton"}}) {
    SCOPED_TRACE(panel);
    GameScreen game({.mode = GameType::Online});
    ASSERT_TRUE(game.engine.StepUntil([&] { return Shown(game, "WaitForOtherPlayer"); }, 200));
    if (std::string(panel) != "WaitForOtherPlayer") {
      game.Find("WaitForOtherPlayer").SetActive(false);
      game.Find(panel).SetActive(true);
      game.engine.Step();
    }
    // The panel covers the screen's own menu button.
    game.TapObject("MenuButton");
    EXPECT_EQ(game.engine.activeScene().name(), "Gameplay");
    game.TapObject(button);
    game.engine.StepFrames(2);
    EXPECT_EQ(game.engine.activeScene().name(), "MainMenu");
  }
}

TEST(OverlaysTest, ARoomLinkOnAFirstStartAsksAboutPrivacyBeforeTheRoom) {
  GameScreen game({.mode = GameType::Online, .consentAnswered = false, .room = "friends"});
  ASSERT_EQ(game.engine.activeScene().name(), "MainMenu") << "the menu asks first, as on any first start";
  ASSERT_TRUE(Shown(game, "PopUpPortrait"));
  game.engine.StepFrames(10);
  EXPECT_EQ(game.engine.activeScene().name(), "MainMenu") << "no room before the answer";
  game.TapObject("ConsentAccept");
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.engine.activeScene().name() == "Gameplay"; }, 10));
  EXPECT_EQ(game.engine.memorySettings().savedValues().at("gdprfirst"), SettingsValue(0));
  EXPECT_EQ(game.engine.memorySettings().savedValues().at("gdprconsent"), SettingsValue(1));
  EXPECT_EQ(game.pm().gameType, GameType::Online);

  // Answered before: the link goes straight to the match.
  GameScreen later({.mode = GameType::Online, .room = "friends"});
  EXPECT_EQ(later.engine.activeScene().name(), "Gameplay");
}

}  // namespace
}  // namespace ps
