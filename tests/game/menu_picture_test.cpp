// The menu drawn through the desktop backend in an offscreen window: the main panel's buttons, the country
// list's tiles with their flags, and the championship bracket with its teams' flags and the places still open.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

#include "countries/country_manager.h"
#include "match/game_manager.h"
#include "menus/main_menu_manager.h"
#include "menus/screen_builders.h"
#include "localization/language_manager.h"
#include "platform/log.h"
#include "platform/sdl/sdl_app.h"
#include "platform/ui.h"
#include "screens/game_scenes.h"
#include "tests/platform_sdl/sdl_test_support.h"

namespace ps {
namespace {

using testing::Near;
using testing::PixelAt;
using testing::Rgb;
using testing::ToRgb;

const Rgb kBackground = ToRgb({0.07F, 0.25F, 0.12F, 1.0F});

class MenuPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UseOffscreenDrivers();
    const char* source = std::getenv("PS_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "the tests are run with the source folder in PS_SOURCE_DIR";
    SdlAppParams params;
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
    const TextTexture* text = app_->painter().text().Render(shown, label.font, size,
                                                            static_cast<int>(std::floor(cell.width)),
                                                            HorizontalAlignment::Center);
    ASSERT_NE(text, nullptr) << head;
    EXPECT_LE(text->width, cell.width) << head;
    EXPECT_LE(text->height, cell.height) << head << ": one line";
  }
  LanguageManager::SetLanguage(app_->engine(), 0);
}

}  // namespace
}  // namespace ps
