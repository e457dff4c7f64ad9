// The game screen drawn through the desktop backend in an offscreen window: after a few scripted steps the
// picture shows the pitch's lines, both team colours on their segments and the ball where the board has it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/sdl_app.h"
#include "base/log.h"
#include "board/map.h"
#include "countries/country_manager.h"
#include "match/play_manager.h"
#include "menus/screen_builders.h"
#include "platform/drawing.h"
#include "platform/scene.h"
#include "render/draw_script.h"
#include "screens/game_scenes.h"
#include "screens/gameplay_scene.h"
#include "tests/backends/sdl/sdl_test_support.h"

namespace ps {
namespace {

using testing::Near;
using testing::PixelAt;
using testing::Rgb;
using testing::ToRgb;

class ScreenPictureTest : public ::testing::Test {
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
  }

  // The window pixel (y down) of board point (x, y), or the midpoint between two points.
  Rgb At(float x, float y) {
    Engine& engine = app_->engine();
    const PlayManager& pm = *PlayManager::Instance.of(app_->engine());
    const Vector3 kickOff = BoardToWorld(pm.sizeX, pm.sizeY, 0, 0);
    const Vector3 world{kickOff.x + x, kickOff.y + y, 0.0F};
    const Vector2 screen = engine.mainCamera()->WorldToScreenPoint(world, engine.input().screenSize());
    const Vector2 pixel = app_->layout().ToDrawable(screen);
    return PixelAt(*frame_, static_cast<int>(pixel.x), static_cast<int>(pixel.y));
  }

  ScopedLogCapture log_;
  testing::ScratchFolder folder_;
  std::unique_ptr<SdlApp> app_;
  SurfacePtr frame_;
};

TEST_F(ScreenPictureTest, LinesTeamColoursAndBallLandWhereTheBoardSays) {
  GameLaunch launch;
  launch.mode = GameType::Hotseat;
  launch.country1 = "Italy";
  launch.country2 = "Netherlands";
  launch.script = {0, 1, 2, 3};  // (4,5) up, up-right, right, down-right: the ball ends on (7,6)
  app_->engine().LoadScene(RegisterGameScenes(app_->engine(), launch));
  for (int i = 0; i < 150; ++i) ASSERT_TRUE(app_->Step(1.0 / 60.0));
  frame_ = app_->StepAndCapture(1.0 / 60.0);
  ASSERT_NE(frame_, nullptr);

  const PlayManager& pm = *PlayManager::Instance.of(app_->engine());
  ASSERT_EQ(pm.currentLocation, pm.gameMap->getPoint(7, 6));
  ASSERT_NE(pm.countryPlayer1, nullptr);
  ASSERT_NE(pm.countryPlayer2, nullptr);
  Color c1;
  Color c2;
  CountryManager::GetTeamColors(pm.countryPlayer1, pm.countryPlayer2, c1, c2);
  ASSERT_NE(pm.drawScript, nullptr);
  const Rgb chalk = ToRgb(dynamic_cast<const DrawScript&>(*pm.drawScript).lineNone->color);
  const struct Probe {
    const char* what;
    float x, y;
    Rgb expected;
  } probes[] = {
      {"left touchline", 0.0F, 2.5F, chalk},           {"right touchline", 8.0F, 7.5F, chalk},
      {"bottom goal line", 1.5F, 0.0F, chalk},         {"player 1's first step", 4.0F, 5.5F, ToRgb(c1)},
      {"player 2's step", 4.5F, 6.5F, ToRgb(c2)},      {"player 1's second step", 5.5F, 7.0F, ToRgb(c1)},
      {"player 2's last step", 6.5F, 6.5F, ToRgb(c2)},
  };
  for (const Probe& p : probes) EXPECT_PRED3(Near, At(p.x, p.y), p.expected, 12) << p.what;
  EXPECT_FALSE(Near(ToRgb(c1), ToRgb(c2), 40)) << "two distinct team colours";
  EXPECT_PRED3(Near, At(7.0F, 6.0F), (Rgb{0x22, 0x22, 0x22}), 24) << "the ball's dark centre on (7,6)";
  EXPECT_FALSE(Near(At(2.0F, 2.0F), (Rgb{0x22, 0x22, 0x22}), 60)) << "grass elsewhere";
}

// At each end an arrow in the side's team colour points from its own goal towards the goal it attacks: player 1
// (bottom) upwards, player 2 downwards; beside the mover's goal its turn line is written in light letters.
TEST_F(ScreenPictureTest, ArrowsInTheTeamColoursPointAtTheGoalEachSideAttacks) {
  GameLaunch launch;
  launch.mode = GameType::Hotseat;
  launch.country1 = "Italy";
  launch.country2 = "Netherlands";
  app_->engine().LoadScene(RegisterGameScenes(app_->engine(), launch));
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(app_->Step(1.0 / 60.0));
  frame_ = app_->StepAndCapture(1.0 / 60.0);
  ASSERT_NE(frame_, nullptr);
  if (const char* keep = std::getenv("PS_KEEP_PICTURES")) SavePng(*frame_, std::string(keep) + "/arrows.png");
  const PlayManager& pm = *PlayManager::Instance.of(app_->engine());
  Color c1;
  Color c2;
  CountryManager::GetTeamColors(pm.countryPlayer1, pm.countryPlayer2, c1, c2);
  // Board 9 by 11: the arrows stand 1.15 points from the left touchline, outside the goal lines y = 0 and y = 10.
  const float x = 1.15F;
  const float top = 10.0F;
  EXPECT_PRED3(Near, At(x, -0.9F), ToRgb(c1), 16) << "player 1's shaft";
  EXPECT_PRED3(Near, At(x, top + 0.9F), ToRgb(c2), 16) << "player 2's shaft";
  // An arrowhead's arms open backwards from its tip, so they lie on the goal line's side for player 1...
  EXPECT_PRED3(Near, At(x - 0.2F, -0.53F), ToRgb(c1), 24) << "player 1's head, near the pitch";
  EXPECT_FALSE(Near(At(x - 0.2F, -1.3F), ToRgb(c1), 60)) << "no head at player 1's tail";
  // ... and on the far side of the top goal line for player 2.
  EXPECT_PRED3(Near, At(x - 0.2F, top + 0.53F), ToRgb(c2), 24) << "player 2's head, near the pitch";
  EXPECT_FALSE(Near(At(x - 0.2F, top + 1.3F), ToRgb(c2), 60)) << "no head at player 2's tail";
  // Player 1 moves first: light letters across the bottom right corner, none in the top right one.
  const auto letters = [&](float y) {
    int light = 0;
    for (float f = 5.2F; f <= 8.5F; f += 0.05F) light += At(f, y).r > 200 ? 1 : 0;
    return light;
  };
  EXPECT_GT(letters(-0.85F), 3) << "player 1's turn line";
  EXPECT_EQ(letters(top + 0.85F), 0) << "no line at the other end";
}

// A match won by a goal: the goal's net shines gold, and on the end panel gold rays stand round the winner's flag.
TEST_F(ScreenPictureTest, AGoalLightsTheNetAndRaysStandRoundTheWinnersFlag) {
  GameLaunch launch;
  launch.mode = GameType::Hotseat;
  launch.country1 = "Italy";
  launch.country2 = "Netherlands";
  launch.script = {0, 0, 0, 0, 0, 0};  // straight up from (4,5) into the top goal
  Engine& engine = app_->engine();
  engine.LoadScene(RegisterGameScenes(engine, launch));
  for (int i = 0; i < 600 && (engine.Find("EndGamePanel", true) == nullptr ||
                              !engine.Find("EndGamePanel", true)->activeInHierarchy());
       ++i) {
    ASSERT_TRUE(app_->Step(1.0 / 60.0));
  }
  ASSERT_EQ(PlayManager::Instance.of(app_->engine())->GetWinPlayer(), 1);
  frame_ = app_->StepAndCapture(1.0 / 60.0);
  ASSERT_NE(frame_, nullptr);
  if (const char* keep = std::getenv("PS_KEEP_PICTURES")) SavePng(*frame_, std::string(keep) + "/goal.png");
  // Gold, seen through the end panel's dimming: red and green well above blue.
  const auto golden = [](Rgb c) { return c.r > c.b + 40 && c.g > c.b + 25; };
  EXPECT_TRUE(golden(At(4.0F, 10.7F))) << "the top goal's net";
  EXPECT_FALSE(golden(At(4.0F, -0.7F))) << "the bottom goal's net";
  // Round the flag, 170 canvas units from its centre, the rays cross a circle up to a dozen times, the flag hiding
  // some.
  const Rect flag = engine.Find("WinFlag", true)->GetComponent<RectTransform>()->PixelRect();
  const float unit =
      engine.Find("WinFlag", true)->GetComponent<RectTransform>()->canvasScale(engine.input().screenSize());
  const auto onCircle = [&](int degrees) {
    const float a = static_cast<float>(degrees) * 3.14159265F / 180.0F;
    const Vector2 p = app_->layout().ToDrawable(flag.center() + Vector2{std::cos(a), std::sin(a)} * (170.0F * unit));
    return golden(PixelAt(*frame_, static_cast<int>(p.x), static_cast<int>(p.y)));
  };
  int crossings = 0;
  bool before = onCircle(0);
  for (int i = 1; i <= 360; ++i) {
    const bool now = onCircle(i);
    crossings += now && !before ? 1 : 0;
    before = now;
  }
  EXPECT_GE(crossings, 6);
  EXPECT_LE(crossings, 12);
}

// A first start without a chosen mode: the start-up scene opens the menu, and the privacy pop-up covers it.
TEST_F(ScreenPictureTest, AFirstStartShowsTheStartupSceneThenThePrivacyPopUpOverTheMenu) {
  Engine& engine = app_->engine();
  std::vector<std::string> loaded;
  engine.sceneLoaded().AddListener([&loaded](Scene& scene) { loaded.push_back(scene.name()); });
  engine.LoadScene(RegisterGameScenes(engine, GameLaunch{}));
  for (int i = 0; i < 60; ++i) ASSERT_TRUE(app_->Step(1.0 / 60.0));
  frame_ = app_->StepAndCapture(1.0 / 60.0);
  ASSERT_NE(frame_, nullptr);
  // PS_PICTURE_FOLDER keeps the picture for a look.
  if (const char* keep = std::getenv("PS_PICTURE_FOLDER")) SavePng(*frame_, std::string(keep) + "/first_start.png");
  EXPECT_EQ(loaded, (std::vector<std::string>{"Startup", "MainMenu"}));

  GameObject* popUp = engine.Find("PopUpPortrait");
  ASSERT_NE(popUp, nullptr);
  ASSERT_TRUE(popUp->activeInHierarchy());
  const auto pixel = [&](Vector2 screen) {
    const Vector2 p = app_->layout().ToDrawable(screen);
    return PixelAt(*frame_, static_cast<int>(p.x), static_cast<int>(p.y));
  };
  const Rect accept = engine.Find("ConsentAccept")->GetComponent<RectTransform>()->PixelRect();
  const Rgb face = ToRgb(kButtonColor);
  EXPECT_PRED3(Near, pixel({accept.x + accept.width * 0.08F, accept.center().y}), face, 16) << "the accept button";
  // Around the pop-up's box the menu is dimmed: darker than the menu's own green.
  const Rgb corner = pixel({4.0F, 4.0F});
  EXPECT_LT(corner.g, 40) << "the dimmed menu";
  const Rect picture = engine.Find("ConsentPicture")->GetComponent<RectTransform>()->PixelRect();
  const Rgb shield = pixel({picture.center().x - picture.width * 0.3F, picture.center().y});
  EXPECT_PRED3(Near, shield, (Rgb{0x2f, 0x7d, 0x4a}), 24) << "the privacy picture's shield";
}

// The hint stands out on the pitch: its whole turn, a bounce on the goal line and the goal, is drawn in gold
// over the grass, with a mark on the point where it bounces.
TEST_F(ScreenPictureTest, TheHintsWholeTurnShowsInGold) {
  GameLaunch launch;
  launch.mode = GameType::Hotseat;
  launch.country1 = "Italy";
  launch.country2 = "Netherlands";
  Engine& engine = app_->engine();
  engine.LoadScene(RegisterGameScenes(engine, launch));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(app_->Step(1.0 / 60.0));
  PlayManager& pm = *PlayManager::Instance.of(app_->engine());
  ASSERT_EQ(pm.ApplyStepsSilently({{4, 6}, {4, 7}, {4, 8}, {4, 9}, {4, 10}, {3, 9}}), 6);
  ASSERT_TRUE(app_->Step(1.0 / 60.0));
  pm.GetComponent<ComputerPlayer>()->RequestHint();
  GameObject* line = engine.Find("HintLine", true);
  ASSERT_NE(line, nullptr);
  for (int i = 0; i < 600 && !line->activeSelf(); ++i) ASSERT_TRUE(app_->Step(1.0 / 60.0));
  ASSERT_TRUE(line->activeSelf());
  frame_ = app_->StepAndCapture(1.0 / 60.0);
  ASSERT_NE(frame_, nullptr);
  if (const char* keep = std::getenv("PS_PICTURE_FOLDER")) SavePng(*frame_, std::string(keep) + "/hint.png");
  const auto& hint = *line->GetComponent<LineRenderer>();
  ASSERT_EQ(hint.positionCount(), 3);
  const Rgb gold{0xFF, 0xDB, 0x29};
  for (int i = 0; i + 1 < hint.positionCount(); ++i) {
    const Vector3 a = hint.GetPosition(i);
    const Vector3 b = hint.GetPosition(i + 1);
    EXPECT_PRED3(Near, At((a.x + b.x) / 2.0F, (a.y + b.y) / 2.0F), gold, 40) << "segment " << i;
  }
  const Vector3 bounce = hint.GetPosition(1);
  EXPECT_PRED3(Near, At(bounce.x, bounce.y), gold, 40) << "the mark on the bounce";
}

TEST_F(ScreenPictureTest, TheOnlineWaitingPanelShowsItsWayBack) {
  app_->engine().settings().SetInt("gdprfirst", 0);
  GameLaunch launch;
  launch.mode = GameType::Online;
  app_->engine().LoadScene(RegisterGameScenes(app_->engine(), launch));
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(app_->Step(1.0 / 60.0));
  frame_ = app_->StepAndCapture(1.0 / 60.0);
  ASSERT_NE(frame_, nullptr);
  if (const char* keep = std::getenv("PS_KEEP_PICTURES")) SavePng(*frame_, std::string(keep) + "/waiting.png");
  GameObject* back = app_->engine().Find("WaitingBackButton", true);
  ASSERT_NE(back, nullptr);
  ASSERT_TRUE(back->activeInHierarchy());
  const Rect r = back->GetComponent<RectTransform>()->PixelRect();
  const Vector2 pixel = app_->layout().ToDrawable({r.x + r.width * 0.1F, r.center().y});
  EXPECT_TRUE(Near(PixelAt(*frame_, static_cast<int>(pixel.x), static_cast<int>(pixel.y)), ToRgb(kButtonColor), 8))
      << "its light face, not dimmed by the panel";
}

}  // namespace
}  // namespace ps
