// The start menu: its language picker and mute toggle; every way from the menu to a match; the panels' history
// and slides; the badges; the difficulty picker and the Expert toggle; the help slides; the keyboard; whole
// championships; and the two panels that must fit a tall and a wide screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/online_entry.h"
#include "countries/country_manager.h"
#include "localization/language_manager.h"
#include "match/game_manager.h"
#include "match/play_manager.h"
#include "menus/championship_panel.h"
#include "menus/country_select.h"
#include "menus/main_menu_manager.h"
#include "menus/menu_keyboard.h"
#include "menus/ui_difficulty.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "sound/sound_manager.h"
#include "stats/stats_manager.h"
#include "tests/game/game_screen.h"

namespace ps {
namespace {

// The online connection as the menu sees it, connected from the start.
class FakeOnline : public Component, public OnlineEntry {
 public:
  // Tests write these fields directly and the menu reads them through the interface, so a change
  // shows once a frame has run.
  bool connected = true;
  // Starting at true gives the OnlineRandom path something to prove: its row expects false, so the
  // menu has to clear the flag itself.
  bool isPrivate = true;  // as after an earlier private match
  std::string nickname;
  std::string room;
  bool IsConnected() const override { return connected; }
  bool IsPrivateGame() const override { return isPrivate; }
  void SetPrivateGame(bool p) override { isPrivate = p; }
  std::string GetUserNickname() const override { return nickname; }
  void SetUserNickname(const std::string& n) override {
    // An empty name is dropped and the old one stays, which the text field test relies on when it
    // empties the field and presses Enter.
    if (!n.empty()) nickname = n;
  }
  std::string GetPrivateRoomName() const override { return room; }
  void SetPrivateRoomName(const std::string& r) override {
    if (!r.empty()) room = r;
  }
  // Together with connected this makes three states: neither set means still trying, failed means
  // the problem box is due, and connected means that both the spinner and the box go away.
  bool failed = false;
  int retries = 0;
  bool ConnectionFailed() const override { return failed; }
  std::string ServerAddress() const override { return "ws://rooms.example:7777"; }
  // Counts the request and changes nothing else. The fake goes on reporting a failure until the
  // test itself clears it.
  void RetryConnection() override { ++retries; }
};

FakeOnline& AddOnline(GameScreen& game) {
  // The stand-in replaces the real connection, which has no room server here.
  if (GameObject* real = game.engine.Find("TarvixConnect")) real->Destroy();
  // The engine's object owns the component; callers get a reference that is good for as long as
  // the object lives.
  GameObject& object = game.engine.CreateObject("FakeOnline");
  auto& online = object.AddComponent<FakeOnline>();
  // Tests read the fake after Gameplay has replaced the menu's scene, for example its isPrivate
  // flag. Without this call the object would go with the old scene and leave the returned
  // reference dangling.
  game.engine.DontDestroyOnLoad(object);
  return online;
}

// Looks the menu up at every call. Tests that pass through Gameplay call it again after their
// return instead of holding a reference across the scene change.
MainMenuManager& Menu(GameScreen& game) { return *MainMenuManager::Instance.of(game.engine); }

// Taps a control and lets the panels' slide finish.
void Press(GameScreen& game, const std::string& name) {
  game.TapObject(name);
  // Longer than the half-second slide, so the new panel is in place before the next tap. Tests
  // that tap something without a slide call TapObject directly.
  game.engine.StepSeconds(0.6);
}

// Asks for activity in the hierarchy, so a control that is itself switched on counts as hidden
// while the panel above it is off.
bool Shown(GameScreen& game, const std::string& name) { return game.Find(name).activeInHierarchy(); }

TEST(MainMenuTest, LanguagePickerAndMuteToggle) {
  // Without a mode the game stays in the menu instead of opening a match, which the next line
  // confirms.
  GameScreen game({.mode = std::nullopt});
  ASSERT_EQ(game.engine.activeScene().name(), "MainMenu");
  auto& picker = *game.Find("LanguagePicker").GetComponent<Dropdown>();
  // The picker's value is an index into supportedLangs, so the two lists must have the same length
  // and order. Value 1 below has to mean German in both.
  ASSERT_EQ(picker.options.size(), LanguageManager::Instance.of(game.engine)->supportedLangs.size());
  EXPECT_EQ(picker.value(), 0);
  picker.SetValue(1);
  EXPECT_EQ(LanguageManager::Instance.of(game.engine)->currentLang.name, "German");
  EXPECT_EQ(game.engine.settings().GetString("Language"), "German");

  game.TapObject("MuteToggle");
  // The choice is stored as 1 or 0 besides acting on the sound at once. The unmuted volume is
  // compared with zero alone, so the test does not depend on how loud the game is.
  EXPECT_EQ(game.engine.settings().GetInt("Mute"), 1);
  EXPECT_EQ(game.engine.recordingAudio().masterVolume(), 0.0F);
  game.TapObject("MuteToggle");
  EXPECT_EQ(game.engine.settings().GetInt("Mute"), 0);
  EXPECT_GT(game.engine.recordingAudio().masterVolume(), 0.0F);
}

TEST(MainMenuTest, BackKeyAsksBeforeQuitting) {
  GameScreen game({.mode = std::nullopt});
  // A press takes effect when frames run, so the helper steps the engine before the test looks at
  // the dialog.
  const auto back = [&] {
    game.engine.PressBack();
    game.engine.StepFrames(2);
  };
  const auto shown = [&] { return game.Find("QuitDialog").activeInHierarchy(); };
  back();
  EXPECT_TRUE(shown());
  back();
  EXPECT_FALSE(shown()) << "the key again means stay";
  back();
  game.TapObject("QuitDialogNo");
  EXPECT_FALSE(shown());
  // The dialog has been opened twice and closed once by the key and once by No. With the counters
  // still at zero here, the single request below can come from Yes alone.
  EXPECT_EQ(game.engine.recordingDevice().quitRequests(), 0);
  EXPECT_EQ(game.log.Count("Quitting App"), 0);

  back();
  game.TapObject("QuitDialogYes");
  EXPECT_EQ(game.engine.recordingDevice().quitRequests(), 1);
  EXPECT_EQ(game.log.Count("Quitting App"), 1);
}

// One route from the menu to a match. level is checked for the offline modes and isPrivate for the
// online ones; in the other rows these two fields are just fillers.
struct PathCase {
  const char* name;
  // Names of controls in the order they are tapped. Each has to be on show when its turn comes, so
  // the list also fixes which panel leads to which.
  std::vector<std::string> taps;  // from the main panel
  GameType mode;
  GameDifficulty level;
  bool isPrivate;
  const char* country2;  // player 2's side; empty when the path does not fix it
};

class MenuPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(MenuPath, ReachesTheGameScreenWithItsChoices) {
  const PathCase& c = GetParam();
  // The larger catalogue serves two rows: TwoPlayers picks Spain from the list, and the cup needs
  // eight teams.
  GameScreen game({.mode = std::nullopt, .catalogue = kTenCountries});
  FakeOnline& online = AddOnline(game);
  ASSERT_EQ(game.engine.activeScene().name(), "MainMenu");
  for (const std::string& tap : c.taps) {
    // Stops at the first control that is not on show and names it, rather than failing later on
    // the wrong screen.
    ASSERT_TRUE(Shown(game, tap)) << tap;
    Press(game, tap);
  }
  game.engine.StepFrames(2);
  ASSERT_EQ(game.engine.activeScene().name(), "Gameplay");
  EXPECT_EQ(game.pm().gameType, c.mode);
  // An online match is judged by its privacy flag alone; level and player 1's country are compared
  // just for the modes played on this device.
  if (c.mode != GameType::Online) {
    EXPECT_EQ(game.pm().gameDifficulty, c.level);
    ASSERT_NE(game.pm().countryPlayer1, nullptr);
    EXPECT_EQ(game.pm().countryPlayer1->name, "Italy");
  } else {
    EXPECT_EQ(online.isPrivate, c.isPrivate);
  }
  // Tests the first character, so an empty string in the row skips the check on player 2's side.
  if (*c.country2 != '\0') {
    ASSERT_NE(game.pm().countryPlayer2, nullptr);
    EXPECT_EQ(game.pm().countryPlayer2->name, c.country2);
  }
}

// The Computer row also pins the picker's order, since one step right of Easy must give Medium.
// The lambda turns each row's name into the test's name, and GoogleTest accepts letters and digits
// there, so the names have no blanks.
INSTANTIATE_TEST_SUITE_P(
    Menu, MenuPath,
    ::testing::Values(PathCase{"Computer",
                               {"PlayButton", "QuickGameButton", "DifficultyRight", "StartSinglePlayer"},
                               GameType::SinglePlayer,
                               GameDifficulty::Medium,
                               false,
                               ""},
                      PathCase{"ComputerExpert",
                               {"PlayButton", "QuickGameButton", "DifficultyExpert", "StartSinglePlayer"},
                               GameType::SinglePlayer,
                               GameDifficulty::Expert,
                               false,
                               ""},
                      PathCase{"TwoPlayers",
                               {"PlayButton", "TwoPlayersButton", "CountryP2", "Spain", "StartHotseat"},
                               GameType::Hotseat,
                               GameDifficulty::Easy,
                               false,
                               "Spain"},
                      PathCase{"Championship",
                               {"PlayButton", "ChampionshipButton", "StartChampionship"},
                               GameType::Championship,
                               GameDifficulty::Easy,
                               false,
                               ""},
                      PathCase{"OnlineRandom",
                               {"PlayButton", "OnlineButton", "FindMatchButton"},
                               GameType::Online,
                               GameDifficulty::Easy,
                               false,
                               ""},
                      PathCase{"OnlineFriend",
                               {"PlayButton", "OnlineButton", "PlayWithFriendButton", "PlayPrivateButton"},
                               GameType::Online,
                               GameDifficulty::Easy,
                               true,
                               ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MainMenuTest, OnlineEntryWaitsForTheConnection) {
  GameScreen game({.mode = std::nullopt});
  FakeOnline& online = AddOnline(game);
  // Cleared before Play is pressed, so the panel opens in its waiting state.
  online.connected = false;
  Press(game, "PlayButton");
  EXPECT_TRUE(Shown(game, "OnlineLoading"));
  // This tap has to be ignored: the active panel stays PlayMode, and the same tap leads to Online
  // once the connection is there.
  Press(game, "OnlineButton");
  EXPECT_EQ(Menu(game).activePanel->gameObject().name(), "PlayMode") << "pressed before the connection";
  online.connected = true;
  // One frame is enough for the menu to notice the connection; no tap or reopening of the panel is
  // needed.
  game.engine.Step();
  EXPECT_FALSE(Shown(game, "OnlineLoading"));
  Press(game, "OnlineButton");
  EXPECT_EQ(Menu(game).activePanel->gameObject().name(), "Online");
}

TEST(MainMenuTest, AnUnreachableServerIsNamedWithARetry) {
  // The device must report some network here. The text would otherwise be "No internet" from the
  // start, as it is further down, and the server's address would not be shown.
  GameScreen game({.mode = std::nullopt, .reachability = InternetReachability::LocalNetwork});
  FakeOnline& online = AddOnline(game);
  online.connected = false;
  Press(game, "PlayButton");
  EXPECT_TRUE(Shown(game, "OnlineLoading"));
  EXPECT_FALSE(Shown(game, "OnlineProblem")) << "still trying: the spinner says so";
  // connected is still false, so failed alone turns the spinner into the problem box.
  online.failed = true;
  game.engine.Step();
  EXPECT_FALSE(Shown(game, "OnlineLoading"));
  ASSERT_TRUE(Shown(game, "OnlineProblem"));
  EXPECT_EQ(game.Find("OnlineProblemText").GetComponent<Text>()->text, "No server at\nws://rooms.example:7777");
  game.TapObject("OnlineProblemRetry");
  // The retry reaches the fake, which just counts it. The failure therefore stands, and the box is
  // still open when the network changes below.
  EXPECT_EQ(online.retries, 1);
  // Having no network outranks the failed server: the text of the open box changes after a single
  // frame, though failed is still set.
  game.engine.recordingDevice().SetInternetReachability(InternetReachability::NotReachable);
  game.engine.Step();
  EXPECT_EQ(game.Find("OnlineProblemText").GetComponent<Text>()->text, "No internet");
  online.failed = false;
  online.connected = true;
  game.engine.Step();
  EXPECT_FALSE(Shown(game, "OnlineProblem"));
  EXPECT_FALSE(Shown(game, "OnlineLoading"));
}

// Focuses the field `name`, types `text` and finishes with Enter.
void Type(GameScreen& game, const std::string& name, const std::string& text) {
  game.TapObject(name);
  game.engine.TypeText(text);
  // The typed text gets a frame of its own before Enter, so the field has taken it in by the time
  // it is asked to finish.
  game.engine.Step();
  game.engine.PressKey(Key::Enter);
  game.engine.Step();
}

TEST(MainMenuTest, TextFieldsShowAndStoreTheNicknameAndRoom) {
  GameScreen game({.mode = std::nullopt});
  FakeOnline& online = AddOnline(game);
  // Set before the Online panel opens, because the field is expected to show the stored nickname
  // as soon as the panel is there.
  online.nickname = "Keeper";
  Press(game, "PlayButton");
  Press(game, "OnlineButton");
  auto& nickname = *game.Find("NicknameInput").GetComponent<InputField>();
  EXPECT_EQ(nickname.text(), "Keeper");
  // Emptied and left: the old nickname stays.
  game.TapObject("NicknameInput");
  // Six presses for the six letters of "Keeper", with a frame after each so that they count as
  // separate presses.
  for (int i = 0; i < 6; ++i) {
    game.engine.PressKey(Key::Backspace);
    game.engine.Step();
  }
  game.engine.PressKey(Key::Enter);
  game.engine.Step();
  EXPECT_EQ(online.nickname, "Keeper");
  Type(game, "NicknameInput", "Striker");
  EXPECT_EQ(online.nickname, "Striker");

  Press(game, "PlayWithFriendButton");
  Type(game, "RoomNameInput", "attic");
  EXPECT_EQ(online.room, "attic");
}

// ---- the panels' history ----

struct HistoryCase {
  // A walk through the panels and the history it must leave. The last name in history is also the
  // panel that has to be active at the end.
  const char* name;
  std::vector<std::string> switches;  // "<" goes back
  std::vector<std::string> history;
};

class PanelHistory : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(PanelHistory, RecordsSwitchesAndSteps) {
  const HistoryCase& c = GetParam();
  GameScreen game({.mode = std::nullopt});
  MainMenuManager& menu = Menu(game);
  // The rows' histories begin with Main, so the walk must start from exactly that.
  ASSERT_EQ(menu.HistoryNames(), std::vector<std::string>{"Main"});
  for (const std::string& s : c.switches) {
    if (s == "<") {
      menu.ShowPreviousPanel();
    } else {
      menu.SwitchToPanel(std::string_view{s}, true);
    }
    // Lets each slide finish before the next switch, so the rows test the order of panels and not
    // what happens when slides overlap.
    game.engine.StepSeconds(0.6);
  }
  EXPECT_EQ(menu.HistoryNames(), c.history);
  EXPECT_EQ(menu.activePanel->gameObject().name(), c.history.back());
  EXPECT_TRUE(menu.activePanel->gameObject().activeSelf());
}

// Switching to the panel just before the current one counts as going back: after Main, PlayMode,
// SinglePlayer a switch to PlayMode removes SinglePlayer instead of adding a fourth entry. Main
// cuts the history down to itself, and an unknown name or a repeated one leaves it as it was.
INSTANTIATE_TEST_SUITE_P(
    Menu, PanelHistory,
    ::testing::Values(HistoryCase{"Back", {"PlayMode", "SinglePlayer", "<"}, {"Main", "PlayMode"}},
                      HistoryCase{
                          "ControlBackToBeforeLast", {"PlayMode", "SinglePlayer", "PlayMode"}, {"Main", "PlayMode"}},
                      HistoryCase{"SamePanelTwice", {"PlayMode", "PlayMode"}, {"Main", "PlayMode"}},
                      HistoryCase{"MainResets", {"PlayMode", "SinglePlayer", "Main"}, {"Main"}},
                      HistoryCase{"BackOnMain", {"<"}, {"Main"}},
                      HistoryCase{"UnknownName", {"PlayMode", "Nowhere"}, {"Main", "PlayMode"}},
                      HistoryCase{"Deep", {"PlayMode", "Hotseat", "SelectCountry", "<", "<"}, {"Main", "PlayMode"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MainMenuTest, PanelsSlideByTheirOrderAndEndStretched) {
  GameScreen game({.mode = std::nullopt});
  MainMenuManager& menu = Menu(game);
  menu.SwitchToPanel(std::string_view{"PlayMode"}, true);
  game.engine.StepSeconds(0.6);
  // Both rectangles are taken before the switch, since the test follows the leaving panel and the
  // arriving one through the same slide.
  RectTransform& play = *menu.FindPanel("PlayMode")->RT;
  RectTransform& single = *menu.FindPanel("SinglePlayer")->RT;

  // Forward: the new panel comes in from the right, the old one leaves to the left.
  menu.SwitchToPanel(std::string_view{"SinglePlayer"}, true);
  // About halfway through the slide. Both panels have to be active now, or the old one would
  // vanish while it is still crossing the screen.
  game.engine.StepSeconds(0.25);
  EXPECT_GT(single.anchoredPosition.x, 0.0F);
  EXPECT_LT(play.anchoredPosition.x, 0.0F);
  EXPECT_TRUE(play.gameObject().activeSelf());
  // Half a second long: still under way just before it, over just after.
  game.engine.StepSeconds(0.2);
  // 0.45 s have passed since the switch, and the next step of 0.15 s brings it to 0.6 s, so the
  // two checks enclose the half second.
  EXPECT_GT(single.anchoredPosition.x, 0.0F);
  EXPECT_TRUE(play.gameObject().activeSelf());
  game.engine.StepSeconds(0.15);
  EXPECT_FALSE(play.gameObject().activeSelf());
  EXPECT_TRUE(single.gameObject().activeSelf());
  // Anchors at the parent's corners with zero offset and zero size make the panel fill its parent.
  // It must end like this to follow later changes of the screen's size.
  EXPECT_EQ(single.anchorMin, (Vector2{0, 0}));
  EXPECT_EQ(single.anchorMax, (Vector2{1, 1}));
  EXPECT_EQ(single.anchoredPosition, (Vector2{0, 0}));
  EXPECT_EQ(single.sizeDelta, (Vector2{0, 0}));

  // Back: the earlier panel comes in from the left.
  menu.ShowPreviousPanel();
  game.engine.StepSeconds(0.25);
  // The signs are the reverse of the forward slide. sizeDelta.x holds the panel's width just while
  // it slides and is zero afterwards, so the comparison with it has to be made in the middle of
  // the move.
  EXPECT_LT(play.anchoredPosition.x, 0.0F);
  EXPECT_GT(single.anchoredPosition.x, 0.0F);
  // Twice the panel's width away at the start: past the screen's edge.
  EXPECT_GT(single.anchoredPosition.x, 0.5F * play.sizeDelta.x);
  game.engine.StepSeconds(0.35);
  EXPECT_FALSE(single.gameObject().activeSelf());
  EXPECT_EQ(play.anchoredPosition, (Vector2{0, 0}));
}

TEST(MainMenuTest, BackKeyGoesBackAPanelAndAsksOnMain) {
  GameScreen game({.mode = std::nullopt});
  Press(game, "PlayButton");
  Press(game, "QuickGameButton");
  // The history is Main, PlayMode, SinglePlayer. Two presses walk back to Main without a quit
  // request, and the third, with nothing left to go back to, opens the question.
  game.engine.PressBack();
  game.engine.StepSeconds(0.6);
  EXPECT_EQ(Menu(game).activePanel->gameObject().name(), "PlayMode");
  game.engine.PressBack();
  game.engine.StepSeconds(0.6);
  EXPECT_EQ(Menu(game).activePanel->gameObject().name(), "Main");
  EXPECT_EQ(game.engine.recordingDevice().quitRequests(), 0);
  game.engine.PressBack();
  game.engine.Step();
  EXPECT_TRUE(Shown(game, "QuitDialog"));
  EXPECT_EQ(game.engine.recordingDevice().quitRequests(), 0);
}

TEST(MainMenuTest, QuitButtonAsksFirst) {
  GameScreen game({.mode = std::nullopt});
  game.TapObject("QuitButton");
  ASSERT_TRUE(Shown(game, "QuitDialog"));
  game.TapObject("QuitDialogNo");
  EXPECT_FALSE(Shown(game, "QuitDialog"));
  EXPECT_EQ(game.engine.recordingDevice().quitRequests(), 0);
  // The back key declines the question.
  game.TapObject("QuitButton");
  game.engine.PressBack();
  game.engine.Step();
  EXPECT_FALSE(Shown(game, "QuitDialog"));
  EXPECT_EQ(game.engine.recordingDevice().quitRequests(), 0);
  game.TapObject("QuitButton");
  game.TapObject("QuitDialogYes");
  // The question was opened three times and declined twice, so a count of one shows that neither
  // refusal asked the device to quit.
  EXPECT_EQ(game.engine.recordingDevice().quitRequests(), 1);
}

// ---- badges ----

TEST(MainMenuTest, BadgesFollowTheChoiceAndTheLanguage) {
  GameScreen game({.mode = std::nullopt});
  MainMenuManager& menu = Menu(game);
  // The badges show names in capitals, while the settings and the catalogue use the plain name,
  // such as "Brazil".
  EXPECT_EQ(menu.CountrySP->text->text, "ITALY");
  EXPECT_EQ(menu.CountryP2->text->text, "GERMANY");
  Press(game, "PlayButton");
  Press(game, "TwoPlayersButton");
  Press(game, "CountryP2");
  ASSERT_EQ(menu.activePanel->gameObject().name(), "SelectCountry");
  // Picking a country closes the list and returns to the panel that opened it, here Hotseat, and
  // changes the one badge that was tapped.
  Press(game, "Brazil");
  EXPECT_EQ(menu.activePanel->gameObject().name(), "Hotseat");
  EXPECT_EQ(menu.CountryP2->text->text, "BRAZIL");
  EXPECT_EQ(menu.CountryP1->text->text, "ITALY") << "player 1 untouched";
  // The stored value is the catalogue's name, not the text on the badge, so it still matches after
  // the language has changed.
  EXPECT_EQ(game.engine.settings().GetString("CountryP2"), "Brazil");
  EXPECT_EQ(menu.CountryP2->flag->sprite, CountryManager::Instance.of(game.engine)->GetCountryByName("Brazil")->sprite);

  // No frame runs between this call and the checks, so the badges must be rewritten at once.
  // CountrySP is on a panel that is hidden at this point and has to follow as well.
  LanguageManager::SetLanguage(game.engine, 1);
  EXPECT_EQ(menu.CountryP2->text->text, "BRASILIEN");
  EXPECT_EQ(menu.CountrySP->text->text, "ITALIEN");
  EXPECT_EQ(menu.CountryMP->text->text, "ITALIEN");
}

TEST(MainMenuTest, CountryListBackChangesNothingAndScrolls) {
  GameScreen game({.mode = std::nullopt, .catalogue = kTenCountries});
  Press(game, "PlayButton");
  Press(game, "QuickGameButton");
  Press(game, "CountrySP");
  auto& select = *game.Find("SelectCountry").GetComponent<UI_CountrySelect>();
  ASSERT_EQ(select.uiCountries.size(), 10U);
  EXPECT_EQ(select.uiCountries[3]->name(), "Spain");
  // One column of ten tiles, each taking 191.4 units, makes 1914. The scrolling below depends on
  // the grid being as tall as its content.
  EXPECT_FLOAT_EQ(select.CountryGrid->GetComponent<RectTransform>()->sizeDelta.y, 10 * 191.4F);
  // A drag upwards shows later countries and clicks none.
  auto& grid = *select.CountryGrid->GetComponent<RectTransform>();
  game.engine.PressPointer(540, 700);
  // Press, move and release each get a frame, so the engine sees a drag of 200 pixels. Seen as a
  // click, it would pick a tile and leave this panel.
  game.engine.Step();
  game.engine.MovePointer(540, 900);
  game.engine.Step();
  game.engine.ReleasePointer(540, 900);
  game.engine.Step();
  // Kept as the mark that the wheel has to move beyond.
  const float dragged = grid.anchoredPosition.y;
  EXPECT_GT(dragged, 0.0F);
  EXPECT_EQ(Menu(game).activePanel->gameObject().name(), "SelectCountry");
  // The wheel scrolls too, and never past either end.
  game.engine.ScrollWheel(2.0F);
  game.engine.Step();
  EXPECT_GT(grid.anchoredPosition.y, dragged);
  // Far more than the list can scroll, so the position has to stop at exactly zero.
  game.engine.ScrollWheel(-100.0F);
  game.engine.Step();
  EXPECT_EQ(grid.anchoredPosition.y, 0.0F);
  // Leaving by the button returns to the panel the list was opened from and keeps Italy as the
  // choice.
  Press(game, "SelectCountryBack");
  EXPECT_EQ(Menu(game).activePanel->gameObject().name(), "SinglePlayer");
  EXPECT_EQ(CountryManager::Instance.of(game.engine)->selectedCountry1->name, "Italy");
}

// ---- difficulty and help ----

TEST(MainMenuTest, DifficultyPickerOpensOnTheStoredLevelAndWraps) {
  GameScreen game({.mode = std::nullopt, .level = GameDifficulty::Hard});
  Press(game, "PlayButton");
  Press(game, "QuickGameButton");
  EXPECT_TRUE(Shown(game, "DifficultyHard"));
  EXPECT_FALSE(Shown(game, "DifficultyEasy"));
  // The level starts at Hard, the last of the three, so a step right wraps to Easy. The first step
  // left wraps back to Hard and the second gives Medium.
  game.TapObject("DifficultyRight");
  EXPECT_TRUE(Shown(game, "DifficultyEasy"));
  EXPECT_FALSE(Shown(game, "DifficultyHard"));
  // The setting changes with the tap itself, before a match is started.
  EXPECT_EQ(game.engine.settings().GetString("Difficulty"), "Easy");
  game.TapObject("DifficultyLeft");
  EXPECT_TRUE(Shown(game, "DifficultyHard"));
  EXPECT_EQ(GameManager::Instance.of(game.engine)->gameDifficulty, GameDifficulty::Hard);
  game.TapObject("DifficultyLeft");
  EXPECT_EQ(GameManager::Instance.of(game.engine)->gameDifficulty, GameDifficulty::Medium);
}

TEST(MainMenuTest, LaunchChoicesLastOneRun) {
  // Declared outside the block so that it outlives the first game. The block ends that game before
  // the second begins, which makes the pair a restart.
  SettingsValues onDisk;
  {
    GameScreen game({.mode = std::nullopt,
                     .level = GameDifficulty::Hard,
                     .country1 = "Germany",
                     .stored = {{"Difficulty", std::string("Medium")}, {"CountryP1", std::string("Brazil")}}});
    // The launch choices win over the stored ones for this run: Hard over Medium, and Germany over
    // Brazil.
    EXPECT_EQ(GameManager::Instance.of(game.engine)->gameDifficulty, GameDifficulty::Hard);
    EXPECT_EQ(CountryManager::Instance.of(game.engine)->selectedCountry1->name, "Germany");
    // Saves on purpose while the launch choices are in force. Had they been written into the
    // settings, they would now be in onDisk and the second run would open with Hard and Germany.
    game.engine.memorySettings().Save();
    onDisk = game.engine.memorySettings().savedValues();
  }
  // No level and an empty country mean no launch choices, so whatever this run shows comes from
  // the stored values.
  GameScreen game({.mode = std::nullopt, .level = std::nullopt, .country1 = "", .stored = onDisk});
  EXPECT_EQ(game.engine.settings().GetString("Difficulty"), "Medium");
  EXPECT_EQ(GameManager::Instance.of(game.engine)->gameDifficulty, GameDifficulty::Medium);
  EXPECT_EQ(game.engine.settings().GetString("CountryP1"), "Brazil");
  EXPECT_EQ(CountryManager::Instance.of(game.engine)->selectedCountry1->name, "Brazil");
}

// Whether the picker shows the view `name` alone among the three, dimmed or not, and the Expert mark or not.
void ExpectPicker(GameScreen& game, const std::string& name, bool expert) {
  for (const char* view : {"DifficultyEasy", "DifficultyMedium", "DifficultyHard"}) {
    EXPECT_EQ(Shown(game, view), view == name) << view;
  }
  // Expert is no fourth view. The level picked before stays visible but dimmed, meaning an alpha
  // below 1, and the separate mark is lit.
  EXPECT_EQ(game.Find(name).GetComponent<Text>()->color.a < 1.0F, expert) << name << " dimmed";
  EXPECT_EQ(Shown(game, "DifficultyExpertMark"), expert);
}

TEST(MainMenuTest, ExpertChoiceIsStoredSurvivesARestartAndPlaysTheExpert) {
  SettingsValues onDisk;
  {
    GameScreen game({.mode = std::nullopt, .level = GameDifficulty::Medium});
    Press(game, "PlayButton");
    Press(game, "QuickGameButton");
    ExpectPicker(game, "DifficultyMedium", false);
    game.TapObject("DifficultyExpert");
    // Medium stays visible under the mark in this run, though the setting holds just the word
    // "Expert".
    ExpectPicker(game, "DifficultyMedium", true);
    EXPECT_EQ(game.engine.settings().GetString("Difficulty"), "Expert");
    game.engine.memorySettings().Save();
    onDisk = game.engine.memorySettings().savedValues();
  }
  GameScreen game({.mode = std::nullopt, .level = std::nullopt, .stored = onDisk});
  Press(game, "PlayButton");
  Press(game, "QuickGameButton");
  // The level under the mark is not part of the stored value, so after the restart the picker
  // falls back to Hard, dimmed, and not to the Medium of the first run.
  ExpectPicker(game, "DifficultyHard", true);
  // The arrows go back to the three levels, wrapping as ever.
  game.TapObject("DifficultyRight");
  // The step counts from the Hard under the mark, so right wraps to Easy and switches Expert off.
  ExpectPicker(game, "DifficultyEasy", false);
  EXPECT_EQ(game.engine.settings().GetString("Difficulty"), "Easy");
  game.TapObject("DifficultyLeft");
  ExpectPicker(game, "DifficultyHard", false);
  EXPECT_EQ(GameManager::Instance.of(game.engine)->gameDifficulty, GameDifficulty::Hard);
  game.TapObject("DifficultyExpert");
  Press(game, "StartSinglePlayer");
  game.engine.StepFrames(2);
  ASSERT_EQ(game.engine.activeScene().name(), "Gameplay");
  EXPECT_EQ(game.pm().gameDifficulty, GameDifficulty::Expert);
  game.DragStep(FirstLegalDirection(game.pm(), {0, 1, 7}));
  // The player's step has to finish and the turn come back before the log is read, because the
  // search runs in the computer's turn.
  ASSERT_TRUE(game.Settle());
  EXPECT_TRUE(game.log.HasPrefix("Expert: depth")) << "the Expert's search answered";
  EXPECT_EQ(game.pm().PlayerNum, 1);
}

TEST(MainMenuTest, KeyboardReachesTheExpertToggle) {
  GameScreen game({.mode = std::nullopt});
  Press(game, "PlayButton");
  Press(game, "QuickGameButton");
  auto& keyboard = *game.engine.FindObjectOfType<MenuKeyboard>();
  std::vector<std::string> order;
  for (const Selectable* b : keyboard.Candidates()) order.push_back(b->gameObject().name());
  const auto right = std::find(order.begin(), order.end(), "DifficultyRight");
  ASSERT_NE(right, order.end());
  // Checked before the next line reads the entry after DifficultyRight; if that were the last
  // candidate, the read would go past the end.
  ASSERT_LT(right + 1, order.end());
  EXPECT_EQ(*(right + 1), "DifficultyExpert") << "beside the picker, in its row";
  // At most one Tab for each candidate, so a focus that does not arrive ends in the assertions
  // below and not in an endless loop. The test for null comes first because nothing is focused at
  // the start.
  for (std::size_t i = 0;
       i < order.size() && (keyboard.focused == nullptr || keyboard.focused->gameObject().name() != "DifficultyExpert");
       ++i) {
    game.engine.PressKey(Key::Tab);
    game.engine.Step();
  }
  ASSERT_NE(keyboard.focused, nullptr);
  ASSERT_EQ(keyboard.focused->gameObject().name(), "DifficultyExpert");
  game.engine.PressKey(Key::Space);
  game.engine.Step();
  EXPECT_EQ(GameManager::Instance.of(game.engine)->gameDifficulty, GameDifficulty::Expert);
  // Space and Enter both press the focused control, and a second press takes Expert back: the
  // level returns to the Easy it started from.
  game.engine.PressKey(Key::Enter);
  game.engine.Step();
  EXPECT_EQ(GameManager::Instance.of(game.engine)->gameDifficulty, GameDifficulty::Easy);
}

TEST(MainMenuTest, HelpSlidesAdvanceAndCloseToMain) {
  GameScreen game({.mode = std::nullopt});
  MainMenuManager& menu = Menu(game);
  Press(game, "HelpButton");
  ASSERT_TRUE(Shown(game, "Help"));
  EXPECT_FALSE(Shown(game, "Main"));
  const std::size_t slides = menu.helpMenu->Slides.size();
  ASSERT_EQ(slides, 6U);
  // The tap on the sixth slide has none to go to and closes the help, so the loop leaves it
  // closed.
  for (std::size_t i = 0; i < slides; ++i) {
    EXPECT_TRUE(Shown(game, "HelpSlide" + std::to_string(i + 1)));
    // Checks that the following slide is hidden. After the last one the number wraps to 1: for i =
    // 5, 7 is beyond 6, so HelpSlide1 is looked at. With a single slide that would be the visible
    // one itself, hence the comparison with slides == 1.
    EXPECT_EQ(Shown(game, "HelpSlide" + std::to_string(i + 2 > slides ? 1 : i + 2)), slides == 1);
    game.TapObject("HelpNextButton");
  }
  EXPECT_FALSE(Shown(game, "Help"));
  EXPECT_TRUE(Shown(game, "Main"));
  // The history still holds Main alone, so the back key has no help entry to return to.
  EXPECT_EQ(menu.HistoryNames(), std::vector<std::string>{"Main"});

  // The back key closes the help instead of quitting under it.
  Press(game, "HelpButton");
  game.TapObject("HelpNextButton");
  // Pressed on the second slide, the key closes the help altogether instead of going back one
  // slide.
  game.engine.PressBack();
  game.engine.Step();
  EXPECT_FALSE(Shown(game, "Help"));
  EXPECT_TRUE(Shown(game, "Main"));
  EXPECT_EQ(game.engine.recordingDevice().quitRequests(), 0);
}

TEST(MainMenuTest, KeyboardMovesTheFocusAndPresses) {
  GameScreen game({.mode = std::nullopt});
  auto& keyboard = *game.engine.FindObjectOfType<MenuKeyboard>();
  EXPECT_EQ(keyboard.focused, nullptr);
  // Top to bottom: the language picker row first, then Play.
  std::vector<std::string> order;
  for (const Selectable* b : keyboard.Candidates()) order.push_back(b->gameObject().name());
  const auto play = std::find(order.begin(), order.end(), "PlayButton");
  const auto stats = std::find(order.begin(), order.end(), "StatisticsButton");
  ASSERT_NE(play, order.end());
  // Statistics follows Play directly in the order that Tab takes.
  EXPECT_EQ(stats - play, 1);
  // The loop ends when the focus reaches PlayButton, which is why the test first asserts that it
  // is among the candidates.
  while (keyboard.focused == nullptr || keyboard.focused->gameObject().name() != "PlayButton") {
    game.engine.PressKey(Key::Tab);
    game.engine.Step();
  }
  EXPECT_TRUE(keyboard.focusFrame->activeSelf());
  game.engine.PressKey(Key::Enter);
  game.engine.StepSeconds(0.6);
  EXPECT_EQ(Menu(game).activePanel->gameObject().name(), "PlayMode");
  // A press of the pointer, here near a corner, takes the focus away from the keyboard.
  game.engine.PressPointer(10, 10);
  game.engine.Step();
  EXPECT_EQ(keyboard.focused, nullptr);
}

// ---- the championship ----

// Decides the shown cup match for the player (`won`) and waits for the end panel.
void DecideCupMatch(GameScreen& game, bool won) {
  // Ends the match through the game's own ending without playing it: 1 makes the player the winner
  // and 2 the opponent. Callers read the cup and the statistics right after the wait.
  game.pm().WaitAndEnd(won ? 1 : 2);
  game.engine.StepSeconds(1.5);
}

// Starts from the main panel. After a cup match the menu opens on the cup's panel, so the tests
// use BackToTheBracket there instead.
void OpenCup(GameScreen& game) {
  Press(game, "PlayButton");
  Press(game, "ChampionshipButton");
}

// The end panel's play-again after a cup match: back to the cup's bracket in the menu.
void BackToTheBracket(GameScreen& game) {
  game.pm().PlayAgain();
  game.engine.StepFrames(3);
  // A failed ASSERT leaves just this helper, not the test that called it, so the caller's later
  // checks would still run.
  ASSERT_EQ(game.engine.activeScene().name(), "MainMenu");
  EXPECT_EQ(Menu(game).activePanel->gameObject().name(), "Championship");
}

std::string TextOf(GameScreen& game, const std::string& name) { return game.Find(name).GetComponent<Text>()->text; }

// A country's name as the bracket writes it.
std::string Upper(const Engine& engine, const std::string& name) { return LanguageManager::ToUpperS(engine, name); }
// The bracket labels a team by the first three letters of its name (the test's names are ASCII).
std::string Label(const Engine& engine, const std::string& name) { return Upper(engine, name).substr(0, 3); }

TEST(ChampionshipTest, AWholeCupWonSurvivesARestartAndCounts) {
  SettingsValues onDisk;
  std::string opponentBefore;
  {
    GameScreen game({.mode = std::nullopt, .catalogue = kTenCountries});
    OpenCup(game);
    // Read again after scene changes, so the tests count on the manager and its cup staying in
    // place while scenes come and go.
    const Championship& cup = GameManager::Instance.of(game.engine)->championship;
    ASSERT_EQ(cup.stage, Championship::Stage::Playing);
    ASSERT_EQ(cup.teams.size(), 8U);
    EXPECT_EQ(cup.teams.front(), "Italy");
    EXPECT_TRUE(Shown(game, "StartChampionship"));
    EXPECT_FALSE(Shown(game, "CupTrophy"));
    // Copied before the match, because after a win Opponent() names the next round's team.
    opponentBefore = cup.Opponent();
    Press(game, "StartChampionship");
    ASSERT_EQ(game.engine.activeScene().name(), "Gameplay");
    EXPECT_EQ(game.pm().countryPlayer2->name, opponentBefore);
    EXPECT_EQ(game.pm().gameDifficulty, GameDifficulty::Easy);
    DecideCupMatch(game, true);
    // Rounds count from 0: the quarter-final is 0, the semi-final 1 and the final 2. One win
    // therefore gives 1.
    EXPECT_EQ(cup.round(), 1);
    game.engine.memorySettings().Save();
    onDisk = game.engine.memorySettings().savedValues();
  }
  GameScreen game({.mode = std::nullopt, .catalogue = kTenCountries, .stored = onDisk});
  const Championship& cup = GameManager::Instance.of(game.engine)->championship;
  ASSERT_EQ(cup.round(), 1) << "the cup survives a restart";
  EXPECT_TRUE(cup.WonRound(0, 0));
  OpenCup(game);
  // The quarter-final's loser is dimmed; the player stands in the semi-final column.
  auto* bracketFlag = game.Find("Bracket1_0Flag").GetComponent<Image>();
  // The names give column and place, counted from 0: Bracket1_0 is the first semi-final place, and
  // Bracket0_1 is the team the player has just beaten.
  EXPECT_EQ(bracketFlag->sprite, CountryManager::Instance.of(game.engine)->GetCountryByName("Italy")->sprite);
  EXPECT_LT(game.Find("Bracket0_1Name").GetComponent<Text>()->color.a, 1.0F);
  // The level rises with the rounds, from Easy through Medium to Hard, and the line names the
  // level of the match to come.
  EXPECT_EQ(TextOf(game, "CupNextMatch"), "Semi-final (Medium): ITALY - " + Upper(game.engine, cup.Opponent()));
  Press(game, "StartChampionship");
  EXPECT_EQ(game.pm().gameDifficulty, GameDifficulty::Medium);
  DecideCupMatch(game, true);
  EXPECT_EQ(game.pm().ScorePlayer1, 1);
  // The end panel's play-again goes back to the bracket, which names the final, its level and opponent.
  BackToTheBracket(game);
  EXPECT_TRUE(cup.NextIsFinal());
  const std::string finalist = cup.Opponent();
  EXPECT_EQ(TextOf(game, "CupNextMatch"), "Final (Hard): ITALY - " + Upper(game.engine, finalist));
  EXPECT_EQ(TextOf(game, "Bracket2_1Name"), Label(game.engine, finalist));
  Press(game, "StartChampionship");
  EXPECT_EQ(game.pm().gameDifficulty, GameDifficulty::Hard);
  EXPECT_EQ(game.pm().countryPlayer2->name, finalist);
  EXPECT_EQ(game.pm().ScorePlayer1, 0) << "a score belongs to one match, not to the cup";
  EXPECT_EQ(game.pm().ScorePlayer2, 0);
  DecideCupMatch(game, true);
  EXPECT_EQ(cup.stage, Championship::Stage::Won);
  // After the cup's last match the way on is the cup's panel, with the trophy.
  BackToTheBracket(game);
  // The cup's panel is on show with Main behind it, so going back leads to the main panel.
  EXPECT_EQ(Menu(game).HistoryNames(), (std::vector<std::string>{"Main", "Championship"}));
  EXPECT_EQ(TextOf(game, "Bracket3_0Name"), "ITA");
  EXPECT_FALSE(Shown(game, "Main"));
  EXPECT_TRUE(Shown(game, "CupTrophy"));
  EXPECT_FALSE(Shown(game, "StartChampionship"));
  EXPECT_TRUE(Shown(game, "NewCupButton"));
  const StatsManager& stats = game.stats();
  // One win was recorded before the restart and two after it, so a total of 3 also shows that the
  // statistics were carried over.
  EXPECT_EQ(stats.total_wins, 3);
  EXPECT_EQ(stats.ch_final_wins, 1);
  EXPECT_EQ(stats.ch_final_loss, 0);
  EXPECT_EQ(stats.sp_total_wins, 0) << "cup matches are not matches against the computer's levels";
}

TEST(ChampionshipTest, ALostMatchEndsTheCupAndOnlyAFinalCountsAsOne) {
  // Round 0 is a quarter-final and round 2 the final. Both add to the total losses, and just the
  // second adds to the lost finals.
  for (const int lostRound : {0, 2}) {
    SCOPED_TRACE(lostRound);
    GameScreen game({.mode = std::nullopt, .catalogue = kTenCountries});
    OpenCup(game);
    Press(game, "StartChampionship");
    const Championship& cup = GameManager::Instance.of(game.engine)->championship;
    // Wins the rounds before the one to be lost. Each turn ends with the next match open, and for
    // lostRound 0 the loop does not run because the first match is already on.
    for (int round = 0; round < lostRound; ++round) {
      DecideCupMatch(game, true);
      BackToTheBracket(game);
      Press(game, "StartChampionship");
    }
    DecideCupMatch(game, false);
    EXPECT_EQ(cup.stage, Championship::Stage::Lost);
    EXPECT_EQ(game.stats().total_loss, 1);
    EXPECT_EQ(game.stats().ch_final_loss, lostRound == 2 ? 1 : 0);
    // The rest of the cup is played out without the player: it has a champion.
    ASSERT_EQ(cup.round(), Championship::kRounds);
    // The player is team 0, so a champion above 0 is another team. The assertion also keeps a
    // negative index from being cast and used to look up the name below.
    ASSERT_GT(cup.Champion(), 0);
    BackToTheBracket(game);
    EXPECT_FALSE(Shown(game, "CupTrophy"));
    EXPECT_FALSE(Shown(game, "StartChampionship"));
    EXPECT_EQ(TextOf(game, "Bracket3_0Name"), Label(game.engine, cup.teams[static_cast<std::size_t>(cup.Champion())]));
    EXPECT_EQ(TextOf(game, "CupNextMatch"), "");
    // A new cup starts from the panel.
    Press(game, "NewCupButton");
    // The same reference shows the new cup, so the old one was replaced in place.
    EXPECT_EQ(cup.stage, Championship::Stage::Playing);
    EXPECT_EQ(cup.round(), 0);
    EXPECT_TRUE(Shown(game, "StartChampionship"));
  }
}

TEST(ChampionshipTest, TheComputerPlaysTheCupsSecondSide) {
  GameScreen game({.mode = std::nullopt, .catalogue = kTenCountries});
  OpenCup(game);
  Press(game, "StartChampionship");
  ASSERT_TRUE(game.pm().canControl) << "the player moves first";
  game.DragStep(FirstLegalDirection(game.pm(), {0, 1, 7, 2, 6}));
  ASSERT_TRUE(game.Settle());
  // The player made one step, so a higher count means that the other side moved too, and the turn
  // is back with player 1.
  EXPECT_GT(game.StepCount(), 1) << "the computer answered";
  EXPECT_EQ(game.pm().PlayerNum, 1);
}

TEST(ChampionshipTest, TheCupKeepsItsOwnLevelsAndThePlayersExpertChoice) {
  GameScreen game({.mode = std::nullopt, .level = GameDifficulty::Expert, .catalogue = kTenCountries});
  OpenCup(game);
  Press(game, "StartChampionship");
  // The match takes its level from the cup's round even though the player chose Expert.
  EXPECT_EQ(game.pm().gameDifficulty, GameDifficulty::Easy) << "the quarter-final's level";
  DecideCupMatch(game, true);
  // The win goes into the total but not into the Expert record, although Expert is the stored
  // choice.
  EXPECT_EQ(game.stats().sp_expert_wins, 0);
  EXPECT_EQ(game.stats().total_wins, 1);
  BackToTheBracket(game);
  Press(game, "StartChampionship");
  EXPECT_EQ(game.pm().gameDifficulty, GameDifficulty::Medium) << "the semi-final's level";
  // Leaves in the middle of the semi-final. The cup's level belonged to that match, so the menu's
  // own difficulty must still be Expert.
  game.pm().BackToMenu();
  game.engine.StepFrames(3);
  ASSERT_EQ(game.engine.activeScene().name(), "MainMenu");
  EXPECT_EQ(GameManager::Instance.of(game.engine)->gameDifficulty, GameDifficulty::Expert);
  // Back from the cup's panel, where the menu opens, to the main panel.
  Menu(game).ShowPreviousPanel();
  game.engine.StepSeconds(0.6);
  Press(game, "PlayButton");
  Press(game, "QuickGameButton");
  ExpectPicker(game, "DifficultyHard", true);
  Press(game, "StartSinglePlayer");
  game.engine.StepFrames(2);
  EXPECT_EQ(game.pm().gameType, GameType::SinglePlayer);
  EXPECT_EQ(game.pm().gameDifficulty, GameDifficulty::Expert);
}

TEST(ChampionshipTest, DamagedRecordStartsANewCupAndSaysSo) {
  GameScreen game(
      {.mode = std::nullopt, .catalogue = kTenCountries, .stored = {{"Championship", std::string("1|9|x")}}});
  const Championship& cup = GameManager::Instance.of(game.engine)->championship;
  EXPECT_EQ(cup.stage, Championship::Stage::Playing);
  EXPECT_EQ(cup.round(), 0);
  EXPECT_TRUE(game.log.HasPrefix("Championship record damaged"));
  // The new cup has to be written over the damaged record as well; otherwise the next start would
  // read the damage again.
  EXPECT_EQ(Championship::Decode(game.engine.settings().GetString("Championship"))->teams, cup.teams);
}

TEST(ChampionshipTest, AnOldLostCupIsPlayedOutWhenRead) {
  // The player's team comes first, as index 0. The final group, 1246, lists the quarter-final
  // winners by index: Spain over Italy, France over Japan, Brazil over Mexico, Portugal over
  // Argentina. Index 0 is not among them, so the player is out.
  const std::string teams = "|Italy|Spain|France|Japan|Brazil|Mexico|Portugal|Argentina";
  GameScreen game(
      {.mode = std::nullopt, .catalogue = kTenCountries, .stored = {{"Championship", "1|3" + teams + "|1246"}}});
  const Championship& cup = GameManager::Instance.of(game.engine)->championship;
  EXPECT_EQ(cup.stage, Championship::Stage::Lost);
  ASSERT_EQ(cup.round(), Championship::kRounds);
  EXPECT_EQ(cup.winners.front(), (std::vector<int>{1, 2, 4, 6}));
  // The test does not call Save itself, so finding the completed record here means that reading it
  // also saved it.
  const SettingsValues& saved = game.engine.memorySettings().savedValues();
  const auto stored = saved.find("Championship");
  ASSERT_NE(stored, saved.end());
  const std::string text = std::get<std::string>(stored->second);
  // rfind with position 0 checks for a prefix. The old part must be unchanged and further results
  // must follow; which teams win those rounds is left open, and the next line just compares the
  // text with the cup's own encoding.
  EXPECT_EQ(text.rfind("1|3" + teams + "|1246|", 0), 0u) << text;
  EXPECT_EQ(text, cup.Encode());
}

// ---- statistics ----

TEST(MainMenuTest, StatisticsPanelShowsTheRecord) {
  GameScreen game({.mode = std::nullopt,
                   .stored = {{"PlayerStats", std::string("{\"sp_easy_wins\":3,\"sp_hard_loss\":2,\"mp_wins\":4,"
                                                          "\"ch_loss\":1,\"total_wins\":9,\"total_loss\":5,"
                                                          "\"sp_expert_wins\":6,\"sp_expert_loss\":8}")}}});
  Press(game, "StatisticsButton");
  // Numbers differ from cell to cell, so a value shown in the wrong place is noticed. Keys that
  // the record leaves out read as zero, as StatsMediumWins shows.
  const auto value = [&game](const char* name) { return game.Find(name).GetComponent<Text>()->text; };
  EXPECT_EQ(value("StatsEasyWins"), "3");
  EXPECT_EQ(value("StatsHardLosses"), "2");
  EXPECT_EQ(value("StatsOnlineWins"), "4");
  EXPECT_EQ(value("StatsFinalsLosses"), "1");
  EXPECT_EQ(value("StatsAllWins"), "9");
  EXPECT_EQ(value("StatsAllLosses"), "5");
  EXPECT_EQ(value("StatsMediumWins"), "0");
  EXPECT_EQ(value("StatsExpertWins"), "6");
  EXPECT_EQ(value("StatsExpertLosses"), "8");
}

// ---- the layout on a tall and a wide screen ----

struct ScreenCase {
  const char* name;
  int width;
  int height;
};

class PanelLayout : public ::testing::TestWithParam<ScreenCase> {};

// The comparisons are strict, so rectangles that merely touch do not overlap: one from 0 to 10 and
// one from 10 to 20 are apart.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The borders belong to the screen, so a rectangle ending exactly at the width or height still
// fits.
bool OnScreen(const Rect& r, const ScreenCase& c) {
  return r.x >= 0 && r.y >= 0 && r.x + r.width <= static_cast<float>(c.width) &&
         r.y + r.height <= static_cast<float>(c.height);
}

// The computer's panel and the statistics lie on the screen below their titles, clear of their back buttons
// and of each other.
TEST_P(PanelLayout, PanelsFitBelowTheirTitles) {
  const ScreenCase& c = GetParam();
  GameScreen game({.mode = std::nullopt, .width = c.width, .height = c.height});
  const auto rect = [&game](const std::string& name) {
    return game.Find(name).GetComponent<RectTransform>()->PixelRect();
  };
  // Each measured as shown: a lying screen scales the canvas for the panel on show.
  const auto show = [&game](const char* panel) {
    // Switches without the slide, so two frames are enough for the layout to settle at its final
    // place.
    Menu(game).SwitchToPanel(std::string_view{panel}, false);
    game.engine.StepFrames(2);
  };
  show("SinglePlayer");
  const std::vector<std::string> single = {"SinglePlayerTitle", "CountrySP",        "DifficultyTitle",
                                           "DifficultyPicker",  "DifficultyExpert", "StartSinglePlayer",
                                           "SinglePlayerBack"};
  // Compares each pair once by starting j behind i: 21 pairs for the seven names.
  for (std::size_t i = 0; i < single.size(); ++i) {
    EXPECT_TRUE(OnScreen(rect(single[i]), c)) << single[i];
    for (std::size_t j = i + 1; j < single.size(); ++j) {
      EXPECT_FALSE(Overlap(rect(single[i]), rect(single[j]))) << single[i] << " and " << single[j];
    }
  }
  show("Leaderboards");
  const Rect title = rect("LeaderboardsTitle");
  const Rect back = rect("LeaderboardsBack");
  std::vector<const Text*> cells;
  for (const Text* cell : game.Find("StatsTable").GetComponentsInChildren<Text>(true)) cells.push_back(cell);
  // Three columns of eight rows at the least. With an empty table the loops below would pass
  // without checking anything.
  ASSERT_GE(cells.size(), 3U * 8U);
  for (const Text* cell : cells) {
    const Rect r = cell->GetComponent<RectTransform>()->PixelRect();
    EXPECT_TRUE(OnScreen(r, c)) << cell->gameObject().name();
    EXPECT_FALSE(Overlap(r, title)) << cell->gameObject().name();
    EXPECT_FALSE(Overlap(r, back)) << cell->gameObject().name();
    // Rows apart: cells of another row share no height with this one (rows that abut may meet to a rounding).
    for (const Text* other : cells) {
      const Rect o = other->GetComponent<RectTransform>()->PixelRect();
      // Cells with the same y are in one row, and this also skips the cell itself.
      if (o.y != r.y) {
        // Both rectangles get the same x and width, so the heights alone decide. This one is
        // trimmed by 0.01 at either end, which lets neighbouring rows meet without counting as an
        // overlap.
        EXPECT_FALSE(Overlap({0, r.y + 0.01F, 1, r.height - 0.02F}, {0, o.y, 1, o.height}))
            << cell->gameObject().name();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Menu, PanelLayout,
                         ::testing::Values(ScreenCase{"Tall", 1080, 1920}, ScreenCase{"Wide", 1920, 1080}),
                         [](const auto& row) { return std::string(row.param.name); });

// Turned on its side, a phone's menu folds in two: the title on the left, the buttons it pushed below on the
// right, all a finger's size; stood up again, the column comes back exactly as it was.
TEST(LyingMenu, APhoneOnItsSideFoldsTheMenuAndStandingUnfoldsIt) {
  GameScreen game({.mode = std::nullopt, .width = 390, .height = 844});
  const auto rect = [&game](const char* name) { return game.Find(name).GetComponent<RectTransform>()->PixelRect(); };
  const Rect title = rect("Title");
  const Rect help = rect("HelpButton");
  const Rect play = rect("PlayButton");
  ASSERT_GT(title.y, help.y);  // standing: one column, the title above help
  // Turns the screen under the running menu; the layout has to notice within the two frames that
  // follow.
  game.engine.SetScreen(844, 390, 160.0F);
  game.engine.StepFrames(2);
  // Measured anew, because the rectangles taken above are copies of the standing layout and are
  // needed for the comparison at the end.
  const Rect lyingTitle = rect("Title");
  const Rect lyingHelp = rect("HelpButton");
  EXPECT_LT(lyingTitle.x + lyingTitle.width, lyingHelp.x);  // help now right of the title
  for (const char* name : {"PlayButton", "HelpButton", "StatisticsButton", "RateButton", "MuteToggle"}) {
    const Rect r = rect(name);
    // The shorter side counts, so a wide but flat button would fail.
    EXPECT_GE(std::min(r.width, r.height), 44.0F) << name;
    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= 844 && r.y + r.height <= 390) << name;
  }
  // A lying window nearly square gets one column with its gaps closed: larger than the standing column fitted in.
  game.engine.SetScreen(640, 480, 160.0F);
  game.engine.StepFrames(2);
  EXPECT_GT(rect("Title").y, rect("HelpButton").y);
  EXPECT_GE(rect("HelpButton").height, 48.0F);
  game.engine.SetScreen(390, 844, 160.0F);
  game.engine.StepFrames(2);
  // Compared exactly and not roughly: after two other layouts the column must return to its
  // original numbers, so a change that builds on the previous layout would show up here.
  EXPECT_EQ(rect("Title"), title);
  EXPECT_EQ(rect("HelpButton"), help);
  EXPECT_EQ(rect("PlayButton"), play);
}

// Lying, the country list sets its tiles side by side under a low header, each named in the chosen language;
// stood up, one column again.
TEST(LyingMenu, TheCountryListTakesColumnsWhenTheScreenLies) {
  GameScreen game({.mode = std::nullopt, .width = 390, .height = 844, .catalogue = kTenCountries});
  LanguageManager::SetLanguage(game.engine, 1);  // German
  Press(game, "PlayButton");
  Press(game, "QuickGameButton");
  Press(game, "CountrySP");
  auto& select = *game.Find("SelectCountry").GetComponent<UI_CountrySelect>();
  const auto rect = [&game](const std::string& name) {
    return game.Find(name).GetComponent<RectTransform>()->PixelRect();
  };
  game.engine.StepFrames(2);
  EXPECT_EQ(select.columns(), 1);
  // The tile's text follows the language while its object keeps the catalogue's name, which is why
  // the tiles can be looked up below as "Italy" and "Germany".
  EXPECT_EQ(select.uiCountries[2]->GetComponentInChildren<Text>(true)->text, "Brasilien");
  game.engine.SetScreen(844, 390, 160.0F);
  game.engine.StepFrames(2);
  EXPECT_EQ(select.columns(), 2);
  const Rect first = rect("Italy");
  const Rect second = rect("Germany");
  EXPECT_EQ(first.y, second.y) << "the first two tiles share a row";
  EXPECT_LT(first.x + first.width, second.x);
  // Ten tiles in two columns make five rows, so the grid's height halves from 1914 to 957 and the
  // scrolling range shrinks with it.
  EXPECT_FLOAT_EQ(select.CountryGrid->GetComponent<RectTransform>()->sizeDelta.y, 5 * 191.4F);
  const Rect back = rect("SelectCountryBack");
  const Rect title = rect("SelectCountryTitle");
  EXPECT_GE(std::min(back.width, back.height), 44.0F);
  EXPECT_GE(first.height, 44.0F);
  EXPECT_LT(back.x + back.width, title.x) << "the back button beside the title, clear of it";
  // y grows upwards, so the button's lower edge lying above the first tile's upper edge puts it
  // above the list.
  EXPECT_GT(back.y, first.y + first.height) << "and above the list";
  game.engine.SetScreen(390, 844, 160.0F);
  game.engine.StepFrames(2);
  EXPECT_EQ(select.columns(), 1);
  EXPECT_FLOAT_EQ(select.CountryGrid->GetComponent<RectTransform>()->sizeDelta.y, 10 * 191.4F);
}

// Lying, the cup's tree runs from both sides to the champion in the middle: the right half's branches run leftwards.
TEST(LyingMenu, TheCupsTreeRunsFromBothSidesWhenTheScreenLies) {
  GameScreen game({.mode = std::nullopt, .width = 844, .height = 390, .catalogue = kTenCountries});
  Menu(game).SwitchToPanel(std::string_view{"Championship"}, false);
  game.engine.StepFrames(3);
  const auto centre = [&game](const std::string& name) {
    return game.Find(name).GetComponent<RectTransform>()->PixelRect().center();
  };
  const float middle = centre("Bracket3_0Flag").x;
  // Half of the 844 pixel width; a pixel of tolerance allows for rounding.
  EXPECT_NEAR(middle, 422.0F, 1.0F);
  EXPECT_LT(centre("Bracket0_0Flag").x, middle);
  EXPECT_GT(centre("Bracket0_4Flag").x, middle);
  // The first column's eight places are split in two: 0 to 3 go down the left side and 4 to 7 down
  // the right, so 0 and 4 are both in the top row.
  EXPECT_EQ(centre("Bracket0_0Flag").y, centre("Bracket0_4Flag").y) << "four rows a side";
  EXPECT_TRUE(Shown(game, "BracketHead3")) << "each round headed on both sides";
  const auto& left = game.Find("BracketLink0_0").GetComponent<UILine>()->points;
  const auto& right = game.Find("BracketLink0_4").GetComponent<UILine>()->points;
  // The sizes are asserted first because front() and back() on an empty list would be undefined.
  ASSERT_EQ(left.size(), 4U);
  ASSERT_EQ(right.size(), 4U);
  // In the bracket's own units from its centre: each branch leaves its flag on the side facing the middle.
  const auto at = [&game](const std::string& name) {
    const Vector2 origin = game.Find("Bracket").GetComponent<RectTransform>()->CanvasRect().center();
    return game.Find(name).GetComponent<RectTransform>()->CanvasRect().center().x - origin.x;
  };
  // A link runs from the earlier round's flag to the later one's. On the left that means growing
  // x; on the right it is mirrored, with place 4 leading to place 2 of the next column.
  EXPECT_GT(left.front().x, at("Bracket0_0Flag"));
  EXPECT_LT(left.back().x, at("Bracket1_0Flag"));
  EXPECT_LT(right.front().x, at("Bracket0_4Flag"));
  EXPECT_GT(right.back().x, at("Bracket1_2Flag"));
  // Turned while the newest winner moves on: it stays in its place for the lying tree, not the standing one.
  game.engine.SetScreen(390, 844, 160.0F);
  game.engine.StepFrames(2);
  GameManager& settings = *GameManager::Instance.of(game.engine);
  settings.gameType = GameType::Championship;
  ASSERT_TRUE(settings.StartNewChampionship());
  // The win puts the player into the first semi-final place, and the bracket shows this as a move
  // the next time its panel opens.
  settings.RecordChampionshipResult(true);
  game.Find("Championship").SetActive(false);  // shown afresh after the round
  Menu(game).SwitchToPanel(std::string_view{"Championship"}, false);
  game.engine.StepFrames(3);
  const auto& bracket = *game.Find("Bracket").GetComponent<UI_ChampionshipBracket>();
  // The turn below has to happen in the middle of the move. If nothing were moving any more, the
  // check of the final place would not test that.
  ASSERT_TRUE(bracket.MovingOn());
  game.engine.SetScreen(844, 390, 160.0F);
  game.engine.StepFrames(60);  // past the move's 0.8 s
  EXPECT_FALSE(bracket.MovingOn());
  const Vector2 semiFinal = game.Find("Bracket1_0Flag").GetComponent<RectTransform>()->anchoredPosition;
  // The move started in the standing tree, so ending here shows that its target was worked out
  // again for the lying one.
  EXPECT_EQ(semiFinal, (Vector2{-460.0F, 114.0F})) << "the left side's first semi-final place";
  // Stood up: one tree left to right, the right heads hidden.
  game.engine.SetScreen(390, 844, 160.0F);
  game.engine.StepFrames(2);
  // In the single tree the whole first column is left of the second, so even place 4, which was on
  // the far right before, is now left of it.
  EXPECT_LT(centre("Bracket0_4Flag").x, centre("Bracket1_0Flag").x);
  EXPECT_FALSE(Shown(game, "BracketHead3"));
  EXPECT_LT(game.Find("BracketLink0_4").GetComponent<UILine>()->points.front().x,
            game.Find("BracketLink0_4").GetComponent<UILine>()->points.back().x);
}

}  // namespace
}  // namespace ps
