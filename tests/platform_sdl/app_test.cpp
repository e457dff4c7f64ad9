// The desktop runner in an offscreen window: a small scene drawn through the engine lands at its pixels and
// inside the bars of a wider window, screenshots are written, and arguments and layouts are read right.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drawing.h"
#include "platform/log.h"
#include "platform/sdl/sdl_app.h"
#include "platform/ui.h"
#include "tests/platform_sdl/sdl_test_support.h"

namespace ps {
namespace {

using testing::Near;
using testing::PixelAt;
using testing::Rgb;

const Color kSky{0.1F, 0.2F, 0.3F, 1.0F};
// The channels come to 25.5, 51 and 76.5 out of 255, so rounding may go either way. The sky probes
// therefore compare with a tolerance of 4 instead of exactly.
const Rgb kSkyRgb = testing::ToRgb(kSky);

class SdlAppTest : public ::testing::Test {
 protected:
  // Runs before the test body, so the drivers are chosen before Open creates an app.
  void SetUp() override { testing::UseOffscreenDrivers(); }

  // The app reads and writes under the scratch folder, and audio is silent. An empty screenshot
  // name means a normal run, and a dpi of 0 means no density is given. Callers assert that the
  // result is not null before using it.
  std::unique_ptr<SdlApp> Open(int width, int height, std::string screenshot = {}, int frames = 1, float dpi = 0.0F) {
    SdlAppParams params;
    params.dpi = dpi;
    params.width = width;
    params.height = height;
    params.audio.silent = true;
    params.assetFolder = folder_.path().string();
    params.settingsFile = folder_ / "settings.txt";
    params.screenshotFile = std::move(screenshot);
    params.screenshotFrames = frames;
    return SdlApp::Create(params);
  }

  // A camera showing 10 x 10 units on a 200 x 200 screen (20 pixels a unit), a red circle, a green line, a
  // label and a quarter-filled blue image.
  static void BuildScene(Scene& scene) {
    // Objects are placed in world units. With the camera at the origin, pixel x is 100 + 20 * x
    // and the window row is 100 - 20 * y on a 200 x 200 screen.
    GameObject& eye = scene.CreateObject("Camera");
    eye.transform().localPosition = {0, 0, -10};
    Camera& camera = eye.AddComponent<Camera>();
    // This is half the visible height: 5 units up and 5 down over 200 rows give the 20 pixels a
    // unit.
    camera.orthographicSize = 5.0F;
    camera.backgroundColor = kSky;

    auto circle = std::make_shared<Picture>();
    circle->name = kCirclePictureName;
    GameObject& ball = scene.CreateObject("Ball");
    // Lands at x = 100 - 50 = 50, row 100 - 50 = 50. The size of 2 units below is a diameter of 40
    // pixels, so the circle covers rows 30 to 70 at its centre column.
    ball.transform().localPosition = {-2.5F, 2.5F, 0};
    SpriteRenderer& sprite = ball.AddComponent<SpriteRenderer>();
    sprite.sprite = circle;
    sprite.size = {2.0F, 2.0F};
    sprite.color = {1, 0, 0, 1};

    GameObject& segment = scene.CreateObject("Segment");
    LineRenderer& line = segment.AddComponent<LineRenderer>();
    // y = -1 is row 120, and the 0.4 width is 8 pixels, so the line covers rows 116 to 124. The
    // probe at row 126 lies just outside it.
    line.SetPositions({{-4, -1, 0}, {4, -1, 0}});
    line.width = 0.4F;
    line.material = MakeMaterial("player 1", {0, 1, 0, 1});

    GameObject& canvasObject = scene.CreateObject("Canvas");
    canvasObject.AddComponent<Canvas>();
    // Dereferences the RectTransform without a check, so the object must already have one. The
    // label and the timer are placed after their Text and Image are added.
    const auto place = [](GameObject& o, Vector2 at, Vector2 size) {
      RectTransform& rt = *o.GetComponent<RectTransform>();
      // With anchors and pivot at the lower left, `at` is the lower left corner in pixels, y up.
      // The label at (10, 10) sized 80 x 40 then covers window rows 150 to 190.
      rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
      rt.anchoredPosition = at;
      rt.sizeDelta = size;
    };
    GameObject& label = canvasObject.CreateChild("Label");
    Text& text = label.AddComponent<Text>();
    text.text = "Hi";
    text.fontSize = 30;
    text.alignment = TextAlignment::MiddleCenter;
    place(label, {10, 10}, {80, 40});
    GameObject& timer = canvasObject.CreateChild("Timer");
    Image& image = timer.AddComponent<Image>();
    image.color = {0, 0, 1, 1};
    image.fillMethod = FillMethod::Radial360;
    // The timer's centre is x = 150, row 170. The test expects the filled quarter to be the upper
    // right one, so (180, 165) is blue while (120, 165) and (180, 185) show sky.
    image.fillAmount = 0.25F;
    place(timer, {110, 10}, {80, 40});
  }

  // GoogleTest builds a new fixture for each test, so tests do not share settings or screenshots.
  // The folder also outlives the apps, which are locals of the test bodies.
  testing::ScratchFolder folder_;
};

// Whether some pixel of the rectangle (window pixels, y down) differs from `background`.
bool HasInk(const SDL_Surface& s, SDL_Rect r, Rgb background) {
  // The right and bottom edges are excluded, and an empty rectangle has no ink. The tolerance of
  // 40 lets slight colour differences pass as background.
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      if (!Near(PixelAt(s, x, y), background, 40)) return true;
    }
  }
  return false;
}

TEST_F(SdlAppTest, ASceneIsDrawnWhereItsCameraPutsIt) {
  std::unique_ptr<SdlApp> app = Open(200, 200);
  ASSERT_NE(app, nullptr);
  app->engine().AddScene("Test", BuildScene);
  app->engine().LoadScene(0);
  SurfacePtr frame = app->StepAndCapture(1.0 / 60.0);
  ASSERT_NE(frame, nullptr);
  // The probes below are fixed pixel positions, so a frame of another size stops the test here.
  ASSERT_EQ(frame->w, 200);
  ASSERT_EQ(frame->h, 200);
  // Window rows count downwards: the game's y = 150 is row 50.
  const struct Probe {
    const char* what;
    int x, row;
    Rgb expected;
  } probes[] = {
      {"circle centre", 50, 50, {255, 0, 0}},
      {"inside the circle", 50, 35, {255, 0, 0}},
      {"outside the circle", 50, 80, kSkyRgb},
      {"line", 100, 120, {0, 255, 0}},
      {"beside the line", 100, 126, kSkyRgb},
      {"pie's filled quarter", 180, 165, {0, 0, 255}},
      {"pie's empty left half", 120, 165, kSkyRgb},
      {"pie's empty lower right", 180, 185, kSkyRgb},
      {"empty sky", 150, 50, kSkyRgb},
  };
  for (const Probe& p : probes) {
    EXPECT_PRED3(Near, PixelAt(*frame, p.x, p.row), p.expected, 4) << p.what;
  }
  // Any ink in the label's rectangle is enough; the shapes of the letters are not pinned.
  EXPECT_TRUE(HasInk(*frame, {10, 150, 80, 40}, kSkyRgb)) << "the label";
  // Rows 128 to 147 lie between the line's lower edge at 124 and the interface's top at 150.
  EXPECT_FALSE(HasInk(*frame, {0, 128, 200, 20}, kSkyRgb)) << "nothing between the line and the interface";
}

TEST_F(SdlAppTest, AWiderWindowKeepsTheGameScreenCentredBetweenBars) {
  std::unique_ptr<SdlApp> app = Open(200, 200);
  ASSERT_NE(app, nullptr);
  app->engine().AddScene("Test", BuildScene);
  app->engine().LoadScene(0);
  // One frame is drawn at the first size, so the resize has to change a layout already in use.
  app->Step(1.0 / 60.0);
  SDL_SetWindowSize(&app->window(), 300, 200);
  SurfacePtr frame = app->StepAndCapture(1.0 / 60.0);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->w, 300);
  // The 200 x 200 game screen leaves 100 of the 300 columns, 50 on each side. The game itself must
  // still see a width of 200.
  EXPECT_EQ(app->layout().x, 50);
  EXPECT_EQ(app->layout().width, 200);
  EXPECT_EQ(app->engine().input().screenWidth(), 200);
  EXPECT_EQ(PixelAt(*frame, 20, 100), (Rgb{0, 0, 0})) << "left bar";
  EXPECT_EQ(PixelAt(*frame, 280, 100), (Rgb{0, 0, 0})) << "right bar";
  // The circle's column 50 moves right by the 50 pixel bar. In the same way column 200 below is
  // the game's 150, which is empty sky.
  EXPECT_PRED3(Near, PixelAt(*frame, 100, 50), (Rgb{255, 0, 0}), 4) << "circle moved with the screen";
  EXPECT_PRED3(Near, PixelAt(*frame, 200, 50), kSkyRgb, 4);
}

TEST_F(SdlAppTest, AScreenshotRunWritesThePngAfterItsFramesAndStops) {
  const std::string file = folder_ / "shot.png";
  std::unique_ptr<SdlApp> app = Open(120, 90, file, 3);
  ASSERT_NE(app, nullptr);
  app->engine().AddScene("Test", BuildScene);
  app->engine().LoadScene(0);
  // Must be in place before Run, or the message about the saved file would not be counted.
  ScopedLogCapture log;
  EXPECT_EQ(app->Run(), 0);
  EXPECT_EQ(app->engine().time().frameCount, 3);
  // A screenshot run advances a fixed 1/60 second a frame whatever the real time, so three frames
  // give exactly 0.05 seconds.
  EXPECT_NEAR(app->engine().time().unscaledTime, 3.0 / 60.0, 1e-9);
  EXPECT_EQ(log.Count("Screenshot saved: " + file), 1);
  SurfacePtr loaded(IMG_Load(file.c_str()));
  ASSERT_NE(loaded, nullptr);
  // IMG_Load takes the surface format from the file, so the picture is brought to one known format
  // before its pixels are read.
  SurfacePtr saved(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  EXPECT_EQ(saved->w, 120);
  EXPECT_EQ(saved->h, 90);
  // On 90 rows a unit is 9 pixels, which puts the circle near (37, 22) with a radius of 9. The
  // pixel (100, 10) is well clear of it.
  EXPECT_PRED3(Near, PixelAt(*saved, 100, 10), kSkyRgb, 4) << "the picture is the frame, not an empty one";

  // The app still opens with an unwritable path; the failure shows as exit code 1 from Run.
  std::unique_ptr<SdlApp> nowhere = Open(40, 30, folder_ / "no such folder/shot.png");
  ASSERT_NE(nowhere, nullptr);
  EXPECT_EQ(nowhere->Run(), 1);
}

TEST_F(SdlAppTest, TheGameIsToldTheDensityGivenOrNoneWhenTheDisplayDoesNotSay) {
  // The offscreen display reports no density, so only a given one reaches the game.
  for (const float dpi : {0.0F, 160.0F}) {
    std::unique_ptr<SdlApp> app = Open(40, 30, {}, 1, dpi);
    ASSERT_NE(app, nullptr);
    app->Step(0.0);
    EXPECT_EQ(app->engine().input().screenDpi(), dpi);
    EXPECT_EQ(app->engine().input().screenWidth(), 40);
    EXPECT_EQ(app->engine().input().screenHeight(), 30);
  }
}

TEST_F(SdlAppTest, QuitFromTheGameEndsTheRunLoop) {
  std::unique_ptr<SdlApp> app = Open(40, 30);
  ASSERT_NE(app, nullptr);
  // Asked before the loop starts and without a screenshot to end the run. The bound of one frame
  // below allows the loop to check for quitting before or after a step.
  app->engine().device().Quit();
  EXPECT_EQ(app->Run(), 0);
  EXPECT_LE(app->engine().time().frameCount, 1);
}

TEST(SdlAppArgumentsTest, OptionsAreReadAndOthersPassedOn) {
  SdlAppParams params;
  std::vector<std::string> rest;
  std::string error;
  // "--level" and "2" are unknown to the parser and stand apart here, yet must come out together
  // in their original order.
  ASSERT_TRUE(ParseSdlAppArguments({"--screenshot", "menu.png", "--frames", "30", "--size", "720x1280", "--level",
                                    "--fullscreen", "--no-vsync", "--silent", "--dpi", "160", "2"},
                                   params, rest, error))
      << error;
  EXPECT_EQ(params.screenshotFile, "menu.png");
  EXPECT_EQ(params.screenshotFrames, 30);
  EXPECT_EQ(params.width, 720);
  EXPECT_EQ(params.height, 1280);
  EXPECT_TRUE(params.fullscreen);
  EXPECT_FALSE(params.vsync);
  EXPECT_TRUE(params.audio.silent);
  EXPECT_EQ(params.dpi, 160.0F);
  EXPECT_EQ(rest, (std::vector<std::string>{"--level", "2"}));

  // Missing values, zero, trailing characters, a size without its second half, an empty name and a
  // negative density each have to be refused with a reason.
  const std::vector<std::string_view> bad[] = {
      {"--frames"}, {"--frames", "0"}, {"--frames", "3x"}, {"--size", "720"}, {"--size", "0x10"},
      {"--screenshot"}, {"--screenshot", ""}, {"--dpi", "-3"},
  };
  for (const auto& args : bad) {
    SCOPED_TRACE(args[0]);
    std::string why;
    EXPECT_FALSE(ParseSdlAppArguments(args, params, rest, why));
    EXPECT_FALSE(why.empty());
  }
}

TEST(SdlScreenLayoutTest, TheGameScreenKeepsItsShapeCentredInTheDrawable) {
  const struct Case {
    int windowW, windowH, drawableW, drawableH, aspectW, aspectH;
    // The expected rectangle is in drawable pixels. For 1000 x 960 at 540:960 the height is the
    // limit, so the width stays 540 and x is (1000 - 540) / 2 = 230. An aspect of 0:0 fills the
    // whole drawable.
    int x, y, w, h;
  } cases[] = {
      {540, 960, 540, 960, 540, 960, 0, 0, 540, 960},
      {1000, 960, 1000, 960, 540, 960, 230, 0, 540, 960},
      {540, 2000, 540, 2000, 540, 960, 0, 520, 540, 960},
      {500, 500, 1000, 1000, 1, 2, 250, 0, 500, 1000},
      {800, 600, 800, 600, 0, 0, 0, 0, 800, 600},
  };
  for (const Case& c : cases) {
    const ScreenLayout l = ComputeScreenLayout(c.windowW, c.windowH, c.drawableW, c.drawableH, c.aspectW, c.aspectH);
    EXPECT_EQ((std::vector<int>{l.x, l.y, l.width, l.height}), (std::vector<int>{c.x, c.y, c.w, c.h}));
  }
  // On a doubled screen a window point is two drawable pixels; y counts up from the game screen's bottom.
  const ScreenLayout hiDpi = ComputeScreenLayout(500, 500, 1000, 1000, 1, 2);
  // x is 125 * 2 - 250 = 0, the game screen's left edge, and the window's top row is the game's y
  // = 1000. The next point gives 250 * 2 - 250 = 250 and 1000 - 400 * 2 = 200.
  EXPECT_EQ(hiDpi.FromWindow(125.0F, 0.0F), (Vector2{0.0F, 1000.0F}));
  EXPECT_EQ(hiDpi.FromWindow(250.0F, 400.0F), (Vector2{250.0F, 200.0F}));
}

}  // namespace
}  // namespace ps
