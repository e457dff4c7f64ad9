// The menu drawn through the desktop backend in an offscreen window: the main panel's buttons, the country
// list's tiles with their flags, and the championship bracket with its teams' flags and the places still open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "backends/sdl/sdl_app.h"
#include "base/log.h"
#include "common/online_entry.h"
#include "consent/gdpr_consent_panel.h"
#include "countries/country_manager.h"
#include "localization/language_manager.h"
#include "match/game_manager.h"
#include "menus/championship_panel.h"
#include "menus/confirm_dialog.h"
#include "menus/country_select.h"
#include "menus/help_board.h"
#include "menus/main_menu_manager.h"
#include "menus/menu_keyboard.h"
#include "menus/overlay.h"
#include "menus/screen_builders.h"
#include "platform/ui.h"
#include "screens/game_scenes.h"
#include "services/adverts.h"
#include "tests/backends/sdl/sdl_test_support.h"
#include "tests/platform/scoped_environment.h"

namespace ps {
namespace {

using testing::Near;
using testing::PixelAt;
using testing::Rgb;
using testing::ToRgb;

const Rgb kBackground = ToRgb({0.07F, 0.25F, 0.12F, 1.0F});

class MenuPictureTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }

  // The menu in a new window, its text drawn with `text`.
  void Start(const TextPainterParams& text = {}) {
    testing::UseOffscreenDrivers();
    const char* source = std::getenv("PS_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "the tests are run with the source folder in PS_SOURCE_DIR";
    app_.reset();
    SdlAppParams params;
    params.painter.text = text;
    params.width = 540;
    params.height = 960;
    params.audio.silent = true;
    params.assetFolder = std::string(source) + "/assets";
    params.settingsFile = folder_ / "settings.txt";
    app_ = SdlApp::Create(params);
    ASSERT_NE(app_, nullptr);
    // Not a first start: the privacy question was answered before, so the menu shows uncovered.
    app_->engine().settings().SetInt("gdprfirst", 0);
    GameLaunch launch;
    launch.country1 = "Italy";
    launch.country2 = "Brazil";
    app_->engine().LoadScene(RegisterGameScenes(app_->engine(), launch));
    Run(20);
  }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) ASSERT_TRUE(app_->Step(1.0 / 60.0));
    frame_ = app_->StepAndCapture(1.0 / 60.0);
    ASSERT_NE(frame_, nullptr);
    if (const char* keep = std::getenv("PS_KEEP_PICTURES")) SavePng(*frame_, std::string(keep) + "/" + name_ + ".png");
  }

  // The window pixel of interface object `name` at (fx, fy) of its half-size from its centre (1: its edge).
  Rgb At(const std::string& name, float fx = 0.0F, float fy = 0.0F) {
    // "parent/child" names a child of the first object called parent.
    const std::size_t slash = name.find('/');
    GameObject* object = app_->engine().Find(name.substr(0, slash), true);
    if (object != nullptr && slash != std::string::npos) object = object->FindChild(name.substr(slash + 1));
    EXPECT_NE(object, nullptr) << name;
    if (object == nullptr) return {};
    const Rect r = object->GetComponent<RectTransform>()->PixelRect();
    const Vector2 pixel =
        app_->layout().ToDrawable({r.center().x + fx * r.width / 2.0F, r.center().y + fy * r.height / 2.0F});
    return PixelAt(*frame_, static_cast<int>(pixel.x), static_cast<int>(pixel.y));
  }

  // The window pixels of interface object `name`.
  SDL_Rect PixelRect(const std::string& name) {
    GameObject* object = app_->engine().Find(name, true);
    EXPECT_NE(object, nullptr) << name;
    if (object == nullptr) return {};
    const Rect r = object->GetComponent<RectTransform>()->PixelRect();
    const Vector2 a = app_->layout().ToDrawable({r.x, r.y});
    const Vector2 b = app_->layout().ToDrawable({r.x + r.width, r.y + r.height});
    const int left = static_cast<int>(std::min(a.x, b.x));
    const int top = static_cast<int>(std::min(a.y, b.y));
    return {left, top, static_cast<int>(std::max(a.x, b.x)) - left, static_cast<int>(std::max(a.y, b.y)) - top};
  }

  MainMenuManager& Menu() { return *MainMenuManager::Instance.of(app_->engine()); }

  ScopedLogCapture log_;
  testing::ScratchFolder folder_;
  std::unique_ptr<SdlApp> app_;
  SurfacePtr frame_;
  std::string name_ = "menu";
};

TEST_F(MenuPictureTest, MainPanelShowsItsButtonsOnTheGreen) {
  for (const char* button : {"PlayButton", "StatisticsButton", "HelpButton"}) {
    EXPECT_TRUE(Near(At(button, -0.7F), ToRgb(kButtonColor), 8)) << button << " has its light face";
  }
  // The caption's dark letters across the middle of Play.
  bool letters = false;
  for (float f = -0.3F; f <= 0.3F; f += 0.01F) letters = letters || At("PlayButton", f).r < 120;
  EXPECT_TRUE(letters);
  EXPECT_TRUE(Near(At("PlayButton", 0, 1.5F), kBackground, 6)) << "the menu's green above the buttons";
  bool title = false;
  for (float f = -0.6F; f <= 0.6F; f += 0.01F) title = title || At("Title", f).r > 200;
  EXPECT_TRUE(title) << "the title's light letters";
}

// The first slide plays its slanted step as a solid stroke growing from the kick-off point, the ball at its tip.
TEST_F(MenuPictureTest, TheFirstHelpSlidePlaysItsStepAsAGrowingStroke) {
  name_ = "help_step";
  Menu().SwitchToHelp();
  Run(14);  // about a quarter second into the half-second step
  GameObject* board = app_->engine().Find("HelpSlide1", true)->FindChild("HelpBoard");
  ASSERT_NE(board, nullptr);
  const auto* rect = board->GetComponent<RectTransform>();
  // The pixel a share `t` of the way from the centre point (2,3) to its up-right neighbour (3,4), 100 units apart.
  const auto along = [&](float t) {
    const Vector2 centre = rect->PixelRect().center();
    const float unit = rect->canvasScale(app_->engine().input().screenSize());
    const Vector2 p = app_->layout().ToDrawable({centre.x + t * 100.0F * unit, centre.y + t * 100.0F * unit});
    return PixelAt(*frame_, static_cast<int>(p.x), static_cast<int>(p.y));
  };
  const Rgb ink{242, 77, 64};  // player 1's red
  EXPECT_PRED3(Near, along(0.12F), ink, 16) << "the stroke's drawn part";
  EXPECT_FALSE(Near(along(0.8F), ink, 60)) << "the part still to come";
  Run(30);
  for (const float t : {0.3F, 0.5F, 0.8F}) EXPECT_PRED3(Near, along(t), ink, 16) << "the whole stroke at " << t;
  EXPECT_FALSE(Near(along(0.5F), along(-0.5F), 60)) << "grass below the centre point";
}

// Behind the main panel a chalk pitch of points fills the screen and a few steps of a match fill its lower half;
// the played steps stay away from the panels whose tiles they would show through.
// The third slide's ball bounces off the touched point (1,4): during the step after it, a ring spreads from there.
TEST_F(MenuPictureTest, TheBounceSlideShowsARingWhereTheBallBounces) {
  Menu().SwitchToHelp();
  GameObject* slide = app_->engine().Find("HelpSlide3", true);
  ASSERT_NE(slide, nullptr);
  GameObject* board = slide->FindChild("HelpBoard");
  auto& animation = *board->GetComponent<HelpPathAnimation>();
  const auto* ring = board->FindChild("HelpBounce")->GetComponent<UILine>();
  const auto ringAt = [&](float seconds) {
    animation.ShowAt(seconds);
    return ring->enabled();
  };
  // Its steps: (2,3) to (1,4), then the bounce on to (2,5), half a second each.
  EXPECT_FALSE(ringAt(0.25F)) << "on the way to the point";
  ASSERT_TRUE(ringAt(0.6F));
  ASSERT_FALSE(ring->points.empty());
  // Around (1,4), 100 canvas units a point, from the board's centre (2,3).
  Vector2 centre{};
  for (const Vector2 p : ring->points) centre = centre + p / static_cast<float>(ring->points.size());
  EXPECT_NEAR(centre.x, -100.0F, 3.0F);
  EXPECT_NEAR(centre.y, 100.0F, 3.0F);
  EXPECT_FALSE(ringAt(1.1F)) << "gone once the step after it has ended";
}

TEST_F(MenuPictureTest, TheMenusBackdropIsAPitchWithAMatchPlayedInItsLowerHalf) {
  name_ = "menu_backdrop";
  GameObject* backdrop = app_->engine().Find("MenuBackdrop", true);
  ASSERT_NE(backdrop, nullptr);
  const auto* rect = backdrop->GetComponent<RectTransform>();
  // The pixel `cells` grid cells of 120 canvas units from the screen's centre.
  const auto cell = [&](float x, float y) {
    const float unit = rect->canvasScale(app_->engine().input().screenSize());
    const Vector2 p = app_->layout().ToDrawable(rect->PixelRect().center() + Vector2{x, y} * (120.0F * unit));
    return PixelAt(*frame_, static_cast<int>(p.x), static_cast<int>(p.y));
  };
  const Rgb red{242, 77, 64};
  // The first step, from (-1,-3) to (-2,-4), in red ink over the green: red well above the green's.
  const Rgb step = cell(-1.5F, -3.5F);
  EXPECT_GT(step.r, kBackground.r + 60) << "the first step's red";
  EXPECT_FALSE(Near(step, red, 10)) << "drawn faintly, not at full strength";
  EXPECT_FALSE(Near(cell(-3.0F, -6.0F), kBackground, 3)) << "a grid point";
  EXPECT_TRUE(Near(cell(-3.5F, -5.5F), kBackground, 3)) << "between the points";
  EXPECT_FALSE(Near(At("BackdropBall"), kBackground, 30)) << "the ball where the last step stopped";
  Menu().SwitchToPanel(std::string_view{"SelectCountry"}, false);
  Menu().FindPanel("Main")->gameObject().SetActive(false);
  Run(3);
  EXPECT_FALSE(app_->engine().Find("BackdropPlay", true)->activeInHierarchy());
  EXPECT_TRUE(app_->engine().Find("BackdropPicture", true)->activeInHierarchy());
}

TEST_F(MenuPictureTest, CountryListShowsEachTileWithItsFlag) {
  name_ = "countries";
  Menu().SwitchToPanel(std::string_view{"SelectCountry"}, false);
  Menu().FindPanel("Main")->gameObject().SetActive(false);
  Run(10);
  const CountryManager& countries = *CountryManager::Instance.of(app_->engine());
  ASSERT_GE(countries.Countries.size(), 3U);
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string name = countries.Countries[i].name;
    SCOPED_TRACE(name);
    // The flag differs from the tile's plate beside it, and the name is drawn in light letters.
    const Rgb flag = At(name + "/TileFlag");
    const Rgb plate = At(name, 0.95F);
    EXPECT_FALSE(Near(flag, plate, 10));
    bool letters = false;
    for (float f = -1.0F; f <= 0.0F; f += 0.01F) letters = letters || At(name + "/TileName", f).r > 200;
    EXPECT_TRUE(letters);
  }
}

TEST_F(MenuPictureTest, BracketShowsTheDrawnTeamsAndOpenPlaces) {
  name_ = "bracket";
  GameManager& settings = *GameManager::Instance.of(app_->engine());
  settings.gameType = GameType::Championship;
  Menu().SwitchToPanel(std::string_view{"Championship"}, false);
  Menu().FindPanel("Main")->gameObject().SetActive(false);
  Run(10);
  ASSERT_EQ(settings.championship.stage, Championship::Stage::Playing);
  // Eight flags in the first column; the champion's place is still open.
  for (int i = 0; i < 8; ++i) {
    EXPECT_FALSE(Near(At("Bracket0_" + std::to_string(i) + "Flag"), kBackground, 10)) << i;
  }
  EXPECT_TRUE(Near(At("Bracket3_0Flag"), kBackground, 10));
  EXPECT_TRUE(Near(At("StartChampionship", -0.6F), ToRgb(kButtonColor), 8));
}

TEST_F(MenuPictureTest, ALostCupShowsTheChampionItWasPlayedOutTo) {
  name_ = "bracket_lost";
  GameManager& settings = *GameManager::Instance.of(app_->engine());
  settings.gameType = GameType::Championship;
  ASSERT_TRUE(settings.StartNewChampionship());
  settings.RecordChampionshipResult(true);
  settings.RecordChampionshipResult(false);
  Menu().SwitchToPanel(std::string_view{"Championship"}, false);
  Menu().FindPanel("Main")->gameObject().SetActive(false);
  Run(10);
  ASSERT_EQ(settings.championship.stage, Championship::Stage::Lost);
  // Every place is filled, the champion's too; no trophy for the player.
  for (const char* place : {"Bracket1_3Flag", "Bracket2_1Flag", "Bracket3_0Flag"}) {
    EXPECT_FALSE(Near(At(place), kBackground, 10)) << place;
  }
  EXPECT_TRUE(Near(At("NewCupButton", -0.6F), ToRgb(kButtonColor), 8));
}

// The bracket is a tree: each place has a branch to the place its winner moves on to, gold where a team went on,
// faint where it lost or the match is still to come.
TEST_F(MenuPictureTest, TheBracketsBranchesLeadTheWinnersOnInGold) {
  name_ = "bracket_branches";
  GameManager& settings = *GameManager::Instance.of(app_->engine());
  settings.gameType = GameType::Championship;
  ASSERT_TRUE(settings.StartNewChampionship());
  settings.RecordChampionshipResult(true);  // the player (place 0) beats place 1 in the quarter-final
  Menu().SwitchToPanel(std::string_view{"Championship"}, false);
  Menu().FindPanel("Main")->gameObject().SetActive(false);
  Run(10);
  const Championship& cup = settings.championship;
  ASSERT_EQ(cup.round(), 1);
  // The pixels across the middle of the first stretch of branch "BracketLink<c>_<i>", which leaves its place sideways.
  const auto across = [&](const std::string& name) {
    std::vector<Rgb> column;
    GameObject* object = app_->engine().Find(name, true);
    EXPECT_NE(object, nullptr) << name;
    if (object == nullptr) return column;
    const auto& line = *object->GetComponent<UILine>();
    EXPECT_EQ(line.points.size(), 4U) << name;
    if (line.points.size() < 2) return column;
    const auto* rect = object->GetComponent<RectTransform>();
    const float unit = rect->canvasScale(app_->engine().input().screenSize());
    const Vector2 mid = (line.points[0] + line.points[1]) / 2.0F;
    const Vector2 p = app_->layout().ToDrawable(rect->PixelRect().center() + mid * unit);
    for (int dy = -3; dy <= 3; ++dy)
      column.push_back(PixelAt(*frame_, static_cast<int>(p.x), static_cast<int>(p.y) + dy));
    return column;
  };
  const auto has = [](const std::vector<Rgb>& column, Rgb colour, int tolerance) {
    return std::any_of(column.begin(), column.end(), [&](Rgb c) { return Near(c, colour, tolerance); });
  };
  const auto drawn = [](const std::vector<Rgb>& column) {
    return std::any_of(column.begin(), column.end(), [](Rgb c) { return !Near(c, kBackground, 10); });
  };
  const Rgb gold{255, 214, 51};
  EXPECT_TRUE(has(across("BracketLink0_0"), gold, 24)) << "the player's way into the semi-final";
  EXPECT_FALSE(has(across("BracketLink0_1"), gold, 80)) << "the beaten team's branch";
  EXPECT_TRUE(drawn(across("BracketLink0_1"))) << "still drawn, faintly";
  EXPECT_FALSE(has(across("BracketLink1_0"), gold, 80)) << "the semi-final is still to play";
  EXPECT_TRUE(drawn(across("BracketLink1_0")));
  // Some other quarter-final was played as well, its winner's branch lit.
  int lit = 0;
  for (int i = 2; i < 8; ++i) lit += has(across("BracketLink0_" + std::to_string(i)), gold, 24) ? 1 : 0;
  EXPECT_EQ(lit, 3);
}

// Back at the bracket after a round, its winners slide from the places they won in to the next column's places.
TEST_F(MenuPictureTest, TheNewestWinnersMoveOnToTheirNextPlaces) {
  GameManager& settings = *GameManager::Instance.of(app_->engine());
  settings.gameType = GameType::Championship;
  ASSERT_TRUE(settings.StartNewChampionship());
  settings.RecordChampionshipResult(true);
  const auto x = [&](const char* name) {
    return app_->engine().Find(name, true)->GetComponent<RectTransform>()->anchoredPosition.x;
  };
  const float from = x("Bracket0_0Flag");  // the player's quarter-final place
  Menu().SwitchToPanel(std::string_view{"Championship"}, false);
  Menu().FindPanel("Main")->gameObject().SetActive(false);
  Run(5);
  const auto& bracket = *app_->engine().Find("Bracket", true)->GetComponent<UI_ChampionshipBracket>();
  ASSERT_TRUE(bracket.MovingOn());
  const float midway = x("Bracket1_0Flag");
  Run(60);  // past the move's 0.8 s
  EXPECT_FALSE(bracket.MovingOn());
  const float rest = x("Bracket1_0Flag");
  EXPECT_LT(from, midway);
  EXPECT_LT(midway, rest);
  EXPECT_FLOAT_EQ(x("Bracket0_0Flag"), from) << "the place it won in keeps its flag";
}

// On a small phone (320 by 568) the statistics' column heads keep a readable size, 12 pixels, and the German
// heads ("Siege", "Niederlagen") fit their cells at it on one line, so the painter need not shrink them.
TEST_F(MenuPictureTest, StatisticsHeadsKeepTheirSizeInGermanOnASmallPhone) {
  LanguageManager::SetLanguage(app_->engine(), 1);  // German
  const Vector2 phone{320.0F, 568.0F};
  for (const auto& [head, key, expected] : {std::tuple{"StatsHeadWins", "stats_wins", "Siege"},
                                            std::tuple{"StatsHeadLosses", "stats_losses", "Niederlagen"}}) {
    GameObject* object = app_->engine().Find(head, true);
    ASSERT_NE(object, nullptr) << head;
    const Text& label = *object->GetComponent<Text>();
    const std::string shown = LanguageManager::GetS(app_->engine(), key);
    EXPECT_EQ(shown, expected);
    const auto& rect = *object->GetComponent<RectTransform>();
    const Rect cell = rect.PixelRect(phone);
    const int size = static_cast<int>(std::lround(static_cast<float>(label.fontSize) * rect.canvasScale(phone)));
    EXPECT_EQ(size, 12) << head;
    const TextTexture* text = app_->painter().text().Render(
        shown, label.font, size, static_cast<int>(std::floor(cell.width)), HorizontalAlignment::Center);
    ASSERT_NE(text, nullptr) << head;
    EXPECT_LE(text->width, cell.width) << head;
    EXPECT_LE(text->height, cell.height) << head << ": one line";
  }
  LanguageManager::SetLanguage(app_->engine(), 0);
}

TEST_F(MenuPictureTest, TheKeyboardFocusIsARingThatLeavesTheFaceAlone) {
  name_ = "focus";
  auto& keyboard = *app_->engine().FindObjectOfType<MenuKeyboard>();
  keyboard.focused = app_->engine().Find("PlayButton", true)->GetComponent<Button>();
  Run(2);
  EXPECT_TRUE(Near(At("PlayButton", -0.7F), ToRgb(kButtonColor), 8)) << "the face keeps its colour";
  EXPECT_TRUE(Near(At("FocusFrame", 0.0F, 0.985F), ToRgb({1.0F, 0.84F, 0.2F, 1.0F}), 12)) << "the ring above it";
  EXPECT_TRUE(Near(At("PlayButton", 0, 1.6F), kBackground, 6)) << "and nothing beyond";
}

TEST_F(MenuPictureTest, TheQuitQuestionHidesWhatLiesBehindItsBox) {
  name_ = "quit";
  app_->engine().Find("Canvas", true)->GetComponent<QuitQuestion>()->AskBeforeQuitting();
  Run(2);
  // The box covers the Statistics button: its plain colour, with no trace of the button's light face.
  const Rgb box = ToRgb({kPanelColor.r, kPanelColor.g, kPanelColor.b, 1.0F});
  EXPECT_TRUE(Near(At("QuitDialogBox", 0.95F, 0.0F), box, 3));
  EXPECT_TRUE(Near(At("StatisticsButton", -0.7F), box, 3));
}

TEST_F(MenuPictureTest, TheOpenLanguageListLiesOverTheTitleWithAMargin) {
  name_ = "languages";
  auto& picker = *app_->engine().Find("LanguagePicker", true)->GetComponent<Dropdown>();
  picker.Show();
  Run(2);
  const Vector2 screen = app_->engine().input().screenSize();
  const auto pixel = [&](int entry, float fx) {
    const Rect r = picker.OptionPixelRect(entry, screen);
    const Vector2 p = app_->layout().ToDrawable({r.x + fx * r.width, r.center().y});
    return PixelAt(*frame_, static_cast<int>(p.x), static_cast<int>(p.y));
  };
  // "Deutsch": dark letters in the row, none at its very left edge.
  bool letters = false;
  for (float f = 0.0F; f <= 0.4F; f += 0.005F) letters = letters || pixel(1, f).r < 100;
  EXPECT_TRUE(letters);
  for (float f = 0.0F; f <= 0.03F; f += 0.005F) EXPECT_GT(pixel(1, f).r, 200) << f;
  // The rows that cross the title show the list, not the title's letters on the green.
  const Rect title = app_->engine().Find("Title", true)->GetComponent<RectTransform>()->PixelRect();
  for (int entry = 0; entry < static_cast<int>(picker.options.size()); ++entry) {
    const Rect r = picker.OptionPixelRect(entry, screen);
    if (r.center().y < title.y || r.center().y > title.y + title.height) continue;
    EXPECT_FALSE(Near(pixel(entry, 0.9F), kBackground, 30)) << entry;
  }
}

TEST_F(MenuPictureTest, AnAdvertCardIsABoxOverTheDimmedMenuWithItsButton) {
  name_ = "card";
  AdvertSource& adverts = *app_->engine().services().Find<AdvertSource>();
  adverts.RequestAd();
  for (int i = 0; i < 400 && !adverts.IsLoaded(); ++i) ASSERT_TRUE(app_->Step(1.0 / 60.0));
  ASSERT_TRUE(adverts.IsLoaded());
  adverts.ShowAd();
  auto& keyboard = *app_->engine().FindObjectOfType<MenuKeyboard>();
  Run(2);
  keyboard.MoveFocus(1);
  Run(2);
  ASSERT_NE(keyboard.focused, nullptr);
  EXPECT_TRUE(IsInside(keyboard.focused->gameObject(), *app_->engine().Find("AdvertCard", true)));
  EXPECT_TRUE(Near(At("CardAction", -0.7F), ToRgb(kButtonColor), 8)) << "the offer's button";
  const Rgb outside = At("CardPage", 0.0F, 1.02F);
  EXPECT_LT(outside.g, kBackground.g) << "the menu dimmed around the card";
}

TEST_F(MenuPictureTest, TheCountryListScrollsUnderItsTitle) {
  name_ = "countries_scrolled";
  Menu().SwitchToPanel(std::string_view{"SelectCountry"}, false);
  Menu().FindPanel("Main")->gameObject().SetActive(false);
  Run(5);
  auto& select = *app_->engine().FindObjectOfType<UI_CountrySelect>();
  const CountryManager& countries = *CountryManager::Instance.of(app_->engine());
  select.ScrollToShow(*app_->engine().Find(countries.Countries.back().name, true));
  Run(5);
  // The title keeps a band of the menu's green below it, whatever tile passes beneath.
  for (float fx = -0.9F; fx <= 0.9F; fx += 0.1F) {
    EXPECT_TRUE(Near(At("SelectCountryTitle", fx, -1.8F), kBackground, 6)) << fx;
  }
}

TEST_F(MenuPictureTest, ThePrivacyPopUpsAnswersTakeAVisibleFocus) {
  name_ = "privacy_focus";
  GDPR::GDPRConsentPanel::Instance.of(app_->engine())->OpenPopUp();
  auto& keyboard = *app_->engine().FindObjectOfType<MenuKeyboard>();
  Run(2);
  for (int i = 0; i < 8 && (keyboard.focused == nullptr || keyboard.focused->gameObject().name() != "ConsentAccept");
       ++i) {
    keyboard.MoveFocus(1);
  }
  ASSERT_NE(keyboard.focused, nullptr);
  ASSERT_EQ(keyboard.focused->gameObject().name(), "ConsentAccept");
  Run(2);
  // The ring is drawn over the pop-up, not under it.
  EXPECT_TRUE(Near(At("FocusFrame", 0.0F, 0.985F), ToRgb({1.0F, 0.84F, 0.2F, 1.0F}), 12));
}

// A connection that never reaches its server.
class UnreachableOnline : public Component, public OnlineEntry {
 public:
  bool IsConnected() const override { return false; }
  bool IsPrivateGame() const override { return false; }
  void SetPrivateGame(bool) override {}
  std::string GetUserNickname() const override { return {}; }
  void SetUserNickname(const std::string&) override {}
  std::string GetPrivateRoomName() const override { return {}; }
  void SetPrivateRoomName(const std::string&) override {}
  bool ConnectionFailed() const override { return true; }
  std::string ServerAddress() const override { return "ws://rooms.example:7777"; }
};

TEST_F(MenuPictureTest, AnUnreachableServerIsSaidBelowTheOnlineEntry) {
  name_ = "no_server";
  if (GameObject* real = app_->engine().Find("TarvixConnect")) real->Destroy();
  GameObject& fake = app_->engine().CreateObject("UnreachableOnline");
  fake.AddComponent<UnreachableOnline>();
  app_->engine().DontDestroyOnLoad(fake);
  Menu().SwitchToPanel(std::string_view{"PlayMode"}, false);
  Menu().FindPanel("Main")->gameObject().SetActive(false);
  Run(5);
  EXPECT_TRUE(Near(At("OnlineProblemRetry", -0.7F), ToRgb(kButtonColor), 8)) << "the retry button";
  bool letters = false;
  for (float f = -0.8F; f <= 0.8F; f += 0.01F) letters = letters || At("OnlineProblemText", f, 0.4F).r > 200;
  EXPECT_TRUE(letters) << "the line naming the problem";
  EXPECT_TRUE(Near(At("OnlineProblem", 0.0F, 1.04F), kBackground, 6)) << "clear of the online entry above";
}

// The rating pop-up on a device set to Arabic, over the menu in English.
class ArabicPopUpPictureTest : public MenuPictureTest {
 protected:
  void OpenRatePopUp() {
    GameObject* rate = app_->engine().Find("RateButton", true);
    ASSERT_NE(rate, nullptr);
    rate->GetComponent<Button>()->Click();
    Run(60);
  }

  testing::ScopedEnvironment locale_{"LC_ALL", "ar_EG.UTF-8"};
};

// How many pixels of `r` differ between two frames.
int DifferingIn(const SDL_Surface& a, const SDL_Surface& b, const SDL_Rect& r) {
  int differing = 0;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) differing += Near(PixelAt(a, x, y), PixelAt(b, x, y), 8) ? 0 : 1;
  }
  return differing;
}

// The ground of a label: its colour near the left end of its middle row, where a centred text leaves it plain.
Rgb GroundOf(const SDL_Surface& frame, const SDL_Rect& r) { return PixelAt(frame, r.x + r.w / 20, r.y + r.h / 2); }

// Whether a pixel is a letter's rather than its ground's, on the far side of halfway between them.
bool IsInk(Rgb pixel, Rgb ground) {
  return std::abs(pixel.r - ground.r) + std::abs(pixel.g - ground.g) + std::abs(pixel.b - ground.b) > 180;
}

// The box of the letters' pixels in `r`, at most `r`; empty when there are none.
SDL_Rect InkIn(const SDL_Surface& frame, const SDL_Rect& r) {
  const Rgb ground = GroundOf(frame, r);
  int minX = r.x + r.w, minY = r.y + r.h, maxX = -1, maxY = -1;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      if (!IsInk(PixelAt(frame, x, y), ground)) continue;
      minX = std::min(minX, x);
      minY = std::min(minY, y);
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
    }
  }
  return maxX < 0 ? SDL_Rect{} : SDL_Rect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

TEST_F(ArabicPopUpPictureTest, TheRatingPopUpDrawsArabicLettersRatherThanEmptyBoxes) {
  const char* labels[] = {"RateTitle", "RateMessage", "RatePositive", "RateNeutral", "RateNegative", "RateLater"};
  name_ = "rate_arabic";
  OpenRatePopUp();
  const SurfacePtr letters = std::move(frame_);
  // The same pop-up drawn from fonts without Arabic: a font's empty box for every letter.
  TextPainterParams withoutArabic;
  withoutArabic.fallbackFonts = {{"Fonts/NotoSansCJK-Regular", 0}};
  name_ = "rate_arabic_boxes";
  Start(withoutArabic);
  OpenRatePopUp();
  for (const char* label : labels) {
    SCOPED_TRACE(label);
    const SDL_Rect rect = PixelRect(label);
    // Inside the answers' rounded corners, where only the label's letters are ink.
    const SDL_Rect ink = InkIn(*frame_, {rect.x + rect.w / 8, rect.y + rect.h / 4, rect.w * 3 / 4, rect.h / 2});
    ASSERT_GT(ink.w, 0) << "the boxes are drawn";
    EXPECT_GT(DifferingIn(*letters, *frame_, rect), ink.w * ink.h / 10);
  }
  // Away from the text the two pictures agree.
  EXPECT_EQ(DifferingIn(*letters, *frame_, PixelRect("Stars")), 0);
}

TEST_F(ArabicPopUpPictureTest, TheRatingQuestionReadsFromTheRightWithTheGamesNameInPlace) {
  name_ = "rate_arabic";
  OpenRatePopUp();
  // The question in the roomier message label, which draws it and the name alone at one size.
  Text& label = *app_->engine().Find("RateMessage", true)->GetComponent<Text>();
  label.text = app_->engine().Find("RateTitle", true)->GetComponent<Text>()->text;
  ASSERT_NE(label.text.find("Paper Soccer"), std::string::npos);
  name_ = "rate_question";
  Run(2);
  const SurfacePtr arabic = std::move(frame_);
  const SDL_Rect title = PixelRect("RateMessage");
  const SDL_Rect whole = InkIn(*arabic, title);
  // The game's name alone, to find in the Arabic question.
  label.text = "Paper Soccer";
  name_ = "rate_name";
  Run(2);
  const SDL_Rect name = InkIn(*frame_, title);
  ASSERT_GT(name.w, 0);
  ASSERT_LT(name.w, whole.w);
  // The letters' pixels are compared, not their shades.
  const Rgb ground = GroundOf(*frame_, title);
  int bestX = -1;
  int bestMisses = name.w * name.h;
  for (int top = title.y; top + name.h <= title.y + title.h; ++top) {
    for (int left = title.x; left + name.w <= title.x + title.w; ++left) {
      int misses = 0;
      for (int y = 0; y < name.h && misses < bestMisses; ++y) {
        for (int x = 0; x < name.w; ++x) {
          misses += IsInk(PixelAt(*arabic, left + x, top + y), ground) ==
                            IsInk(PixelAt(*frame_, name.x + x, name.y + y), ground)
                        ? 0
                        : 1;
        }
      }
      if (misses < bestMisses) {
        bestMisses = misses;
        bestX = left;
      }
    }
  }
  // The quads' texture sampling may shade the two a little differently; elsewhere the letters differ in half.
  ASSERT_LE(bestMisses, name.w * name.h / 5) << "the name is drawn in the question as it is alone";
  // Read from the right, the question starts with its Arabic words and ends, at the left, with the name and the
  // question mark.
  EXPECT_LT(bestX + name.w / 2, title.x + title.w / 2);
  const int before = bestX - whole.x;
  const int after = whole.x + whole.w - (bestX + name.w);
  EXPECT_GT(before, 0) << "the question mark";
  EXPECT_GT(after, 2 * before);
}

}  // namespace
}  // namespace ps
