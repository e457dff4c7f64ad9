// The desktop runner in an offscreen window: a small scene drawn through the engine lands at its pixels and
// inside the bars of a wider window, screenshots are written, and arguments and layouts are read right.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/sdl/sdl_app.h"
#include "backends/sdl/window_placement.h"
#include "base/log.h"
#include "platform/device.h"
#include "platform/draw_list.h"
#include "platform/drawing.h"
#include "platform/routine.h"
#include "platform/ui.h"
#include "tests/backends/sdl/sdl_test_support.h"

namespace ps {
namespace {

using testing::Near;
using testing::PixelAt;
using testing::Rgb;

// Opens the desktop app with offscreen drivers and checks its pixels, window handling, settings
// and run loop. The drawing tests register BuildScene, load it as scene 0 and advance the app by
// hand with Step or StepAndCapture, so game time moves by fixed amounts; the tests of screenshots,
// idling and quitting hand control to Run instead. What an app leaves behind, its settings and
// pictures, goes to the fixture's scratch folder. The window placement, argument and screen layout
// tests call plain functions and need no app.
const Color kSky{0.1F, 0.2F, 0.3F, 1.0F};
const Rgb kSkyRgb = testing::ToRgb(kSky);

// Gives a test its own scratch folder and a short way to open an app in it. A test may open
// several apps one after another; they share the settings file, so what one stores on closing the
// next one reads.
class SdlAppTest : public ::testing::Test {
 protected:
  // Runs before the test body, so the drivers are chosen before Open creates a window.
  void SetUp() override { testing::UseOffscreenDrivers(); }

  // Audio is silent, and assets and settings come from the scratch folder, so a run does not touch
  // the user's own files. A dpi of 0 means that no density is given. Callers must check the result
  // for null before using it.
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
    GameObject& eye = scene.CreateObject("Camera");
    eye.transform().localPosition = {0, 0, -10};
    Camera& camera = eye.AddComponent<Camera>();
    // Half the visible height in units: 5 up and 5 down make 10 units, which on 200 rows is 20
    // pixels a unit.
    camera.orthographicSize = 5.0F;
    camera.backgroundColor = kSky;

    auto circle = std::make_shared<Picture>();
    circle->name = kCirclePictureName;
    GameObject& ball = scene.CreateObject("Ball");
    // On a 200 x 200 screen the centre lands at x = (-2.5 + 5) * 20 = 50 and row (5 - 2.5) * 20 =
    // 50. The size of 2 units makes a radius of 20 pixels.
    ball.transform().localPosition = {-2.5F, 2.5F, 0};
    SpriteRenderer& sprite = ball.AddComponent<SpriteRenderer>();
    sprite.sprite = circle;
    sprite.size = {2.0F, 2.0F};
    sprite.color = {1, 0, 0, 1};

    GameObject& segment = scene.CreateObject("Segment");
    LineRenderer& line = segment.AddComponent<LineRenderer>();
    // y = -1 is row (5 + 1) * 20 = 120, and the width of 0.4 units is 8 pixels, so the line covers
    // about rows 116 to 124, from x = 20 to 180.
    line.SetPositions({{-4, -1, 0}, {4, -1, 0}});
    line.width = 0.4F;
    line.material = MakeMaterial("player 1", {0, 1, 0, 1});

    GameObject& canvasObject = scene.CreateObject("Canvas");
    canvasObject.AddComponent<Canvas>();
    const auto place = [](GameObject& o, Vector2 at, Vector2 size) {
      // The pointer is used unchecked, so the object must already have a RectTransform. Both calls
      // below come after the Text or Image has been added.
      RectTransform& rt = *o.GetComponent<RectTransform>();
      // With anchors and pivot at the lower left corner, `at` is the distance of the rectangle's
      // own lower left corner from that of the canvas, in pixels with y up.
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
    image.fillAmount = 0.25F;
    // Covers x 110 to 190 and y 10 to 50, which is rows 150 to 190 of a 200-row window. The pie's
    // centre is thus x = 150, row 170, and the probes are placed around it.
    place(timer, {110, 10}, {80, 40});
  }

  testing::ScratchFolder folder_;
};

// Whether some pixel of the rectangle (window pixels, y down) differs from `background`.
bool HasInk(const SDL_Surface& s, SDL_Rect r, Rgb background) {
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
  // Steps one frame and hands back its picture, which the caller owns.
  SurfacePtr frame = app->StepAndCapture(1.0 / 60.0);
  ASSERT_NE(frame, nullptr);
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
  // The probes sit a little inside or outside an edge. Row 35 is 15 pixels above the circle's
  // centre and row 80 is 30 below it, against a radius of 20; row 126 is just past the line's edge
  // at 124. The pie's filled quarter is the upper right one. The tolerance of 4 leaves room for
  // colour rounding.
  for (const Probe& p : probes) {
    EXPECT_PRED3(Near, PixelAt(*frame, p.x, p.row), p.expected, 4) << p.what;
  }
  // Glyph shapes depend on the font, so the label is only required to leave some mark in its
  // rectangle.
  EXPECT_TRUE(HasInk(*frame, {10, 150, 80, 40}, kSkyRgb)) << "the label";
  // Rows 128 to 147 lie between the line's lower edge at 124 and the top of the interface at 150,
  // so a stray or shifted drawing would show here.
  EXPECT_FALSE(HasInk(*frame, {0, 128, 200, 20}, kSkyRgb)) << "nothing between the line and the interface";
}

TEST_F(SdlAppTest, AWiderWindowKeepsTheGameScreenCentredBetweenBars) {
  std::unique_ptr<SdlApp> app = Open(200, 200);
  ASSERT_NE(app, nullptr);
  app->engine().AddScene("Test", BuildScene);
  app->engine().LoadScene(0);
  // One frame at the original size comes first, so the next one has to notice the change and lay
  // the screen out anew.
  app->Step(1.0 / 60.0);
  SDL_SetWindowSize(&app->window(), 300, 200);
  SurfacePtr frame = app->StepAndCapture(1.0 / 60.0);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->w, 300);
  // The game keeps its square shape at the full height of 200, which leaves (300 - 200) / 2 = 50
  // columns on either side.
  EXPECT_EQ(app->layout().x, 50);
  EXPECT_EQ(app->layout().width, 200);
  EXPECT_EQ(app->engine().input().screenWidth(), 200);
  EXPECT_EQ(PixelAt(*frame, 20, 100), (Rgb{0, 0, 0})) << "left bar";
  EXPECT_EQ(PixelAt(*frame, 280, 100), (Rgb{0, 0, 0})) << "right bar";
  // The circle's x = 50 on the game screen plus the bar of 50 gives column 100. Column 200 is
  // likewise x = 150 of the game, which is empty sky.
  EXPECT_PRED3(Near, PixelAt(*frame, 100, 50), (Rgb{255, 0, 0}), 4) << "circle moved with the screen";
  EXPECT_PRED3(Near, PixelAt(*frame, 200, 50), kSkyRgb, 4);
}

// A key press as SDL delivers it.
void PushKey(SDL_Keycode key, Uint16 mod) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  event.key.keysym.mod = mod;
  SDL_PushEvent(&event);
  event.type = SDL_KEYUP;
  SDL_PushEvent(&event);
}

TEST_F(SdlAppTest, TheWindowShrinksNoFurtherThanItsMinimumAndF11OrAltEnterFillTheDisplay) {
  // Opened above 360 both ways so that the minimum can show. A window opened smaller is not held
  // to it: the 200 x 200 one of the test before takes 300 x 200.
  std::unique_ptr<SdlApp> app = Open(400, 500);
  ASSERT_NE(app, nullptr);
  app->engine().AddScene("Test", BuildScene);
  app->engine().LoadScene(0);
  app->Step(1.0 / 60.0);
  int width = 0;
  int height = 0;
  SDL_SetWindowSize(&app->window(), 100, 80);
  app->Step(1.0 / 60.0);
  SDL_GetWindowSize(&app->window(), &width, &height);
  EXPECT_EQ(width, 360);
  EXPECT_EQ(height, 360);
  // Back to a known size, which is also the one that leaving fullscreen must restore below.
  SDL_SetWindowSize(&app->window(), 400, 500);
  app->Step(1.0 / 60.0);

  SDL_Rect display{};
  ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
  // KMOD_NONE stands for the F11 round and KMOD_LALT for the Alt+Enter round. The same key is
  // pushed twice in each: once to fill the display, once to return.
  for (const Uint16 mod : {Uint16{KMOD_NONE}, Uint16{KMOD_LALT}}) {
    SCOPED_TRACE(mod == KMOD_NONE ? "F11" : "Alt+Enter");
    PushKey(mod == KMOD_NONE ? SDLK_F11 : SDLK_RETURN, mod);
    app->Step(1.0 / 60.0);
    EXPECT_TRUE(app->isFullscreen());
    EXPECT_FALSE(app->engine().input().keyPressed(Key::Enter)) << "the toggle is not also an Enter";
    SDL_GetWindowSize(&app->window(), &width, &height);
    EXPECT_EQ(width, display.w);
    EXPECT_EQ(height, display.h);
    // The size is checked after the same single Step that took the key, so a game told one frame
    // late would fail here.
    EXPECT_EQ(app->engine().input().screenHeight(), display.h) << "the game is told at once";
    PushKey(mod == KMOD_NONE ? SDLK_F11 : SDLK_RETURN, mod);
    app->Step(1.0 / 60.0);
    EXPECT_FALSE(app->isFullscreen());
    SDL_GetWindowSize(&app->window(), &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 500);
  }
}

TEST_F(SdlAppTest, AScreenshotRunWritesThePngAfterItsFramesAndStops) {
  const std::string file = folder_ / "shot.png";
  std::unique_ptr<SdlApp> app = Open(120, 90, file, 3);
  ASSERT_NE(app, nullptr);
  app->engine().AddScene("Test", BuildScene);
  app->engine().LoadScene(0);
  ScopedLogCapture log;
  EXPECT_EQ(app->Run(), 0);
  EXPECT_EQ(app->engine().time().frameCount, 3);
  // Three frames of exactly 1/60 s: a screenshot run advances by a fixed step and not by the
  // clock, which makes its picture repeatable.
  EXPECT_NEAR(app->engine().time().unscaledTime, 3.0 / 60.0, 1e-9);
  EXPECT_EQ(log.Count("Screenshot saved: " + file), 1);
  SurfacePtr loaded(IMG_Load(file.c_str()));
  ASSERT_NE(loaded, nullptr);
  // IMG_Load picks a pixel format to suit the file, so the picture is brought to one known format
  // before its pixels are read.
  SurfacePtr saved(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  EXPECT_EQ(saved->w, 120);
  EXPECT_EQ(saved->h, 90);
  // On 90 rows a unit is 9 pixels, so the circle lies around column 37, row 22, and the pie starts
  // at row 40. Column 100, row 10 is therefore plain sky.
  EXPECT_PRED3(Near, PixelAt(*saved, 100, 10), kSkyRgb, 4) << "the picture is the frame, not an empty one";

  std::unique_ptr<SdlApp> nowhere = Open(40, 30, folder_ / "no such folder/shot.png");
  ASSERT_NE(nowhere, nullptr);
  // The folder in the path does not exist, so the picture cannot be written, and Run reports that
  // as exit code 1.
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

TEST_F(SdlAppTest, OnlyFramesThatChangeThePictureAreDrawn) {
  std::unique_ptr<SdlApp> app = Open(200, 200);
  ASSERT_NE(app, nullptr);
  app->engine().AddScene("Test", BuildScene);
  app->engine().LoadScene(0);
  for (int i = 0; i < 5; ++i) app->Step(1.0 / 60.0);
  EXPECT_EQ(app->paintedFrames(), 1) << "the scene does not move";
  // The ball has the only SpriteRenderer in the scene, so this recolours the circle.
  app->engine().FindObjectOfType<SpriteRenderer>()->color = {0, 0, 1, 1};
  app->Step(1.0 / 60.0);
  // The second step after the change must add no painting. The count is read before the capture
  // below, which would raise it.
  app->Step(1.0 / 60.0);
  EXPECT_EQ(app->paintedFrames(), 2);
  // A captured frame is always drawn, and shows the change.
  SurfacePtr frame = app->StepAndCapture(1.0 / 60.0);
  ASSERT_NE(frame, nullptr);
  EXPECT_PRED3(Near, PixelAt(*frame, 50, 50), (Rgb{0, 0, 255}), 4);
}

TEST_F(SdlAppTest, AfterManyPartlyDrawnFramesTheWindowShowsWhatAWholeDrawingWould) {
  std::unique_ptr<SdlApp> app = Open(200, 200);
  ASSERT_NE(app, nullptr);
  app->engine().AddScene("Test", BuildScene);
  app->engine().LoadScene(0);
  app->Step(1.0 / 60.0);
  auto* ball = app->engine().Find("Ball");
  auto* label = app->engine().FindObjectOfType<Text>();
  ASSERT_NE(ball, nullptr);
  // Each step moves the circle 3 pixels right and 2 down, less than its own size, so its old and
  // new places overlap. It ends around column 140, row 110, where it covers part of the green
  // line, so what lies beneath has to be repainted too.
  for (int i = 0; i < 30; ++i) {
    ball->transform().localPosition.x += 0.15F;
    ball->transform().localPosition.y -= 0.1F;
    // A longer text changes the label's extent in the middle of the run.
    if (i == 20) label->text = "Bye";
    app->Step(1.0 / 60.0);
  }
  SurfacePtr partly = app->StepAndCapture(1.0 / 60.0);
  ASSERT_NE(partly, nullptr);
  Engine& engine = app->engine();
  // Draws the same moment again in full: no step lies between the two pictures, so a difference
  // can only come from the drawing.
  app->painter().Paint(CollectDrawList(engine, engine.input().screenSize()), app->layout(), kSky);
  SurfacePtr whole(SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_ARGB8888));
  ASSERT_EQ(SDL_RenderReadPixels(&app->renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, whole->pixels, whole->pitch), 0);
  // No tolerance here: a single pixel left over from an earlier frame fails the test.
  EXPECT_EQ(testing::DifferingPixels(*partly, *whole), 0);
}

TEST_F(SdlAppTest, AnIdleRunSleepsAndItsTimersFollowTheClock) {
  // A routine that waits a second of game time, then quits: the run must not spin nor stretch the second.
  struct QuitLater : Component {
    void Start() override { StartRoutine(Later()); }
    Routine Later() {
      // As a double, 0.6F is slightly above 0.6, so a wait of full length also meets the lower
      // bound checked below.
      co_await WaitSeconds{0.6F};
      engine().device().Quit();
    }
  };
  std::unique_ptr<SdlApp> app = Open(100, 100);
  ASSERT_NE(app, nullptr);
  app->engine().CreateObject("Quit").AddComponent<QuitLater>();
  const Uint64 start = SDL_GetTicks64();
  EXPECT_EQ(app->Run(), 0);
  const double wall = static_cast<double>(SDL_GetTicks64() - start) / 1000.0;
  EXPECT_GE(app->engine().time().time, 0.6);
  EXPECT_LT(app->engine().time().time, 0.6 + 0.5) << "game time kept up with real time while asleep";
  EXPECT_LT(wall, 2.0);
  // Without sleeping, 0.6 s at 60 frames a second would take about 36 frames.
  EXPECT_LT(app->engine().time().frameCount, 20) << "frames only at the start, the idle ticks and the wake";
}

TEST_F(SdlAppTest, TheWindowOpensWhereItWasLeftIfThatIsStillOnADisplay) {
  SDL_Rect display{};
  {
    std::unique_ptr<SdlApp> app = Open(120, 200);
    ASSERT_NE(app, nullptr);
    // SDL knows the displays only once its video part is running, so this is asked after the app
    // has opened.
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    SDL_SetWindowSize(&app->window(), 150, 250);
    SDL_SetWindowPosition(&app->window(), display.x + 10, display.y + 20);
    app->Step(0.0);
  }  // stored as it closes
  const struct Case {
    const char* name;
    std::string stored;
    int width, height;
  } cases[] = {
      {"as left", FormatWindowRect({display.x + 10, display.y + 20, 150, 250}), 150, 250},
      {"off every display", FormatWindowRect({display.x + display.w + 5000, display.y, 150, 250}), 120, 200},
      {"damaged", "10 20 wide", 120, 200},
  };
  // The order matters: "as left" must come first, because it reads what the app above stored on
  // closing. The other cases overwrite that entry. The stored 150 x 250 differs from the 120 x 200
  // asked for, so the size tells which of the two was used.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) != "as left") {
      FileSettings settings(FileSettingsParams{folder_ / "settings.txt"});
      settings.SetString(kWindowRectKey, c.stored);
      // Must be on disk before the app below opens and reads the file.
      ASSERT_TRUE(settings.Save());
    }
    std::unique_ptr<SdlApp> app = Open(120, 200);
    ASSERT_NE(app, nullptr);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(&app->window(), &w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
}

TEST(SdlWindowPlacementTest, TheFirstWindowFitsTheUsableAreaInTheGameShape) {
  const struct Case {
    const char* name;
    int width, height;
    WindowRect usable;
    // Rows kept free above the window for its title bar. The expected y is the top of the window's
    // content, below that bar.
    int titleBar;
    WindowRect expected;
  } cases[] = {
      {"room enough: as asked, centred", 540, 960, {0, 0, 1920, 1080}, 32, {690, 76, 540, 960}},
      {"too tall: shrunk in shape", 540, 960, {0, 0, 1280, 800}, 32, {424, 32, 432, 768}},
      {"panel at the top", 540, 960, {0, 40, 1280, 760}, 0, {426, 40, 427, 760}},
      {"too wide", 1000, 500, {0, 0, 800, 1200}, 0, {0, 400, 800, 400}},
      {"just fits", 400, 768, {0, 0, 400, 800}, 32, {0, 32, 400, 768}},
      {"second display", 540, 960, {1920, 0, 1280, 800}, 32, {2344, 32, 432, 768}},
      {"no usable area", 540, 960, {0, 0, 0, 0}, 32, {0, 0, 540, 960}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Traced for "too tall": 800 - 32 leaves 768 rows, so 540 x 960 shrinks by 0.8 to 432 x 768,
    // at x = (1280 - 432) / 2 = 424 and y = 32. Fractions are cut off: in "panel at the top" the
    // width of 427.5 becomes 427. An area of no size leaves the wish unchanged at 0, 0.
    const WindowRect r = FitWindow(c.width, c.height, c.usable, c.titleBar);
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}),
              (std::vector<int>{c.expected.x, c.expected.y, c.expected.width, c.expected.height}));
  }
}

TEST(SdlWindowPlacementTest, AStoredPlaceCountsOnlyWhereItCanBeSeenAndGrabbed) {
  const std::vector<WindowRect> displays = {{0, 0, 1280, 800}, {1280, 0, 1920, 1080}};
  const struct Case {
    WindowRect rect;
    bool on;
  } cases[] = {
      {{100, 100, 432, 768}, true},    {{1500, 300, 432, 768}, true},  // the second display
      {{1200, 100, 432, 768}, true},                                   // across both
      {{1230, 900, 432, 768}, true},                                   // on the second display's lower part
      {{-300, 100, 432, 768}, true},                                   // its right part on the first
      {{-420, 100, 432, 768}, false},                                  // 12 columns left to grab
      {{100, 790, 432, 768}, false},    // 10 rows left on the first, below the second's top
      {{5000, 5000, 432, 768}, false},  // a display that is gone
  };
  for (const Case& c : cases) {
    // A visible strip is not enough if it is too narrow or too low: 12 columns or 10 rows fail,
    // while 132 columns (x = -300) pass. The cases do not pin down the exact limit.
    EXPECT_EQ(IsOnSomeDisplay(c.rect, displays), c.on) << FormatWindowRect(c.rect);
  }
  EXPECT_EQ(ParseWindowRect("10 -20 432 768"), (WindowRect{10, -20, 432, 768}));
  // The text must be exactly four numbers parted by spaces, with nothing after them, not even a
  // space. Positions may be negative, but a width of 0 is refused.
  for (const char* bad : {"", "10 20 432", "10 20 432 768 1", "10 20 0 768", "10,20,432,768", "10 20 432 768 "}) {
    EXPECT_FALSE(ParseWindowRect(bad)) << bad;
  }
}

TEST_F(SdlAppTest, QuitFromTheGameEndsTheRunLoop) {
  std::unique_ptr<SdlApp> app = Open(40, 30);
  ASSERT_NE(app, nullptr);
  // Asked for before the loop starts: the request must be kept, and Run may do at most one frame.
  app->engine().device().Quit();
  EXPECT_EQ(app->Run(), 0);
  EXPECT_LE(app->engine().time().frameCount, 1);
}

TEST(SdlAppArgumentsTest, OptionsAreReadAndOthersPassedOn) {
  SdlAppParams params;
  std::vector<std::string> rest;
  std::string error;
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
  // Unknown arguments keep their order. The "160" is taken by --dpi, while the "2" after it
  // belongs to no option and is passed on.
  EXPECT_EQ(rest, (std::vector<std::string>{"--level", "2"}));

  const std::vector<std::string_view> bad[] = {
      {"--frames"},       {"--frames", "0"}, {"--frames", "3x"},   {"--size", "720"},
      {"--size", "0x10"}, {"--screenshot"},  {"--screenshot", ""}, {"--dpi", "-3"},
  };
  for (const auto& args : bad) {
    SCOPED_TRACE(args[0]);
    std::string why;
    // Each row must fail and give a reason. A value may be missing, zero, negative, empty or
    // followed by other characters. `params` and `rest` still hold the earlier results and are not
    // looked at again.
    EXPECT_FALSE(ParseSdlAppArguments(args, params, rest, why));
    EXPECT_FALSE(why.empty());
  }
}

TEST(SdlScreenLayoutTest, TheGameScreenKeepsItsShapeCentredInTheDrawable) {
  const struct Case {
    int windowW, windowH, drawableW, drawableH, aspectW, aspectH;
    int x, y, w, h;
  } cases[] = {
      {540, 960, 540, 960, 540, 960, 0, 0, 540, 960},     {1000, 960, 1000, 960, 540, 960, 230, 0, 540, 960},
      {540, 2000, 540, 2000, 540, 960, 0, 520, 540, 960}, {500, 500, 1000, 1000, 1, 2, 250, 0, 500, 1000},
      {800, 600, 800, 600, 0, 0, 0, 0, 800, 600},
  };
  for (const Case& c : cases) {
    // The largest screen of the asked shape is centred: 540:960 in 1000 x 960 leaves (1000 - 540)
    // / 2 = 230 columns on either side. The shape is fitted to the drawable, not to the window. A
    // shape of 0 x 0 means none is set, and the whole drawable is used.
    const ScreenLayout l = ComputeScreenLayout(c.windowW, c.windowH, c.drawableW, c.drawableH, c.aspectW, c.aspectH);
    EXPECT_EQ((std::vector<int>{l.x, l.y, l.width, l.height}), (std::vector<int>{c.x, c.y, c.w, c.h}));
  }
  // On a doubled screen a window point is two drawable pixels; y counts up from the game screen's bottom.
  const ScreenLayout hiDpi = ComputeScreenLayout(500, 500, 1000, 1000, 1, 2);
  // The game screen starts at drawable column 250 and is 1000 high. Window (125, 0) is drawable
  // (250, 0), which gives x = 0, y = 1000; window (250, 400) is drawable (500, 800), which gives x
  // = 250, y = 200.
  EXPECT_EQ(hiDpi.FromWindow(125.0F, 0.0F), (Vector2{0.0F, 1000.0F}));
  EXPECT_EQ(hiDpi.FromWindow(250.0F, 400.0F), (Vector2{250.0F, 200.0F}));
}

}  // namespace
}  // namespace ps
