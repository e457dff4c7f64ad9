// The painter on a software renderer: every kind of draw item lands where the game's pixels (y up) say, with
// its picture the right way round, its tint, its fill and its text alignment.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "backends/files/file_resources.h"
#include "backends/sdl/painter.h"
#include "base/log.h"
#include "tests/backends/sdl/sdl_test_support.h"

namespace ps {
namespace {

using testing::Near;
using testing::PixelAt;
using testing::Rgb;

// Paints draw lists onto a 200 x 200 surface in memory and reads the pixels back. The fixture
// links surface, renderer, resources and painter; tests build items with Item, hand them to Paint
// and then look at single pixels with At, at the bounds of all ink with InkBox, or at a whole
// copied surface. Positions in the tests are game pixels with y upwards, and At turns them over
// for the surface. Painting a list whole covers what was there before, so one test can paint many
// times.
constexpr int kSize = 200;
const Color kBackground{0.2F, 0.2F, 0.2F, 1.0F};
const Rgb kBack = testing::ToRgb(kBackground);
const Rgb kRed{255, 0, 0};
const Rgb kBlue{0, 0, 255};

// The box around every pixel that is not background; maxX < 0 when nothing was drawn.
struct Ink {
  // The start values lie outside the surface on the far side, so the first ink pixel replaces all
  // four.
  int minX = kSize, minY = kSize, maxX = -1, maxY = -1;
};

// Each object here works on the one before it: the renderer draws on the surface, and the painter
// is given the renderer and the resources. They are built in that order and must be released from
// the painter backwards.
class SdlPainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0);
    IMG_Init(IMG_INIT_PNG);
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888));
    renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
    ASSERT_TRUE(renderer_);
    FileResourcesParams files;
    files.assetFolder = folder_.path().string();
    files.searchPaths = SystemResourceSearchPaths();
    resources_ = std::make_unique<FileResources>(files);
    painter_ = std::make_unique<DrawListPainter>(*renderer_, *resources_);
    // Screen and window have the same size and the offsets are zero, so one game pixel is one
    // surface pixel and the expected positions need no scaling.
    layout_ = ComputeScreenLayout(kSize, kSize, kSize, kSize, 0, 0);
  }
  void TearDown() override {
    // The painter goes before the renderer, and both before the libraries shut down. Left to the
    // member destructors, they would go only after TTF_Quit, too late for an open font.
    painter_.reset();
    renderer_.reset();
    IMG_Quit();
    TTF_Quit();
  }

  void Paint(const DrawList& list) { painter_->Paint(list, layout_, kBackground); }
  // The painted colour at the game's pixel (x, y), y counted upwards.
  Rgb At(int x, int y) const { return PixelAt(*surface_, x, kSize - 1 - y); }
  Ink InkBox() const {
    Ink ink;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        // The wide tolerance leaves out faint, smoothed edges that hardly differ from the
        // background, so the box follows the visible shape.
        if (Near(At(x, y), kBack, 40)) continue;
        ink = {std::min(ink.minX, x), std::min(ink.minY, y), std::max(ink.maxX, x), std::max(ink.maxY, y)};
      }
    }
    return ink;
  }
  PictureHandle PictureFile(const char* name, Rgb left, Rgb right) {
    auto p = std::make_shared<Picture>();
    p->name = name;
    p->path = testing::WriteTwoColourPng(folder_, std::string(name) + ".png", 64, 32, left, right);
    // The stated size, 2 x 1, is not the file's 64 x 32. The colours must still meet in the middle
    // of the item's rect, so drawing can't take these numbers for the file's pixels.
    p->width = 2;
    p->height = 1;
    return p;
  }

  testing::ScratchFolder folder_;
  SurfacePtr surface_;
  RendererPtr renderer_;
  std::unique_ptr<FileResources> resources_;
  std::unique_ptr<DrawListPainter> painter_;
  ScreenLayout layout_;
};

// Lines pass an empty rect, since their place comes from `points` and `width`, which the caller
// sets afterwards.
DrawItem Item(DrawKind kind, Rect rect, Color color, PictureHandle picture = nullptr) {
  DrawItem item;
  item.kind = kind;
  item.rect = rect;
  item.color = color;
  item.picture = std::move(picture);
  return item;
}

TEST_F(SdlPainterTest, EachKindOfItemLandsWhereItsGamePixelsSay) {
  const PictureHandle redBlue = PictureFile("red-blue", kRed, kBlue);
  const PictureHandle white = PictureFile("white", {255, 255, 255}, {255, 255, 255});
  auto circle = std::make_shared<Picture>();
  // Has no path: the painter knows this picture by its name and draws the disc itself.
  circle->name = kCirclePictureName;

  folder_.Write("red-blue.svg",
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                "<rect width=\"20\" height=\"20\" fill=\"#ff0000\"/><rect x=\"20\" width=\"20\" height=\"20\" "
                "fill=\"#0000ff\"/></svg>");
  auto vector = std::make_shared<Picture>(Picture{"red-blue", folder_ / "red-blue.svg", nullptr, 40, 20});

  DrawList list;
  list.push_back(Item(DrawKind::Sprite, {10, 130, 40, 20}, Color::White(), redBlue));
  list.push_back(Item(DrawKind::Sprite, {10, 165, 40, 20}, Color::White(), vector));
  DrawItem flipped = Item(DrawKind::Sprite, {60, 130, 40, 20}, Color::White(), redBlue);
  flipped.flipX = true;
  list.push_back(flipped);
  // Turns about the middle of its rect, (130, 140), so the 40 x 20 shape then covers x 120 to 140
  // and y 120 to 160. That is why (112, 132), inside the unturned rect, must show background.
  DrawItem turned = Item(DrawKind::Sprite, {110, 130, 40, 20}, Color::White(), redBlue);
  turned.rotation = 90.0F;  // anticlockwise: the red left half ends up at the bottom  // anticlockwise: the red left
                            // half ends up at the bottom
  list.push_back(turned);
  // Half red over the grey of 51 gives 127.5 + 25.5 = 153 in red and 25.5, rounded to 26, in green
  // and blue.
  list.push_back(Item(DrawKind::Sprite, {160, 130, 30, 20}, {1.0F, 0.0F, 0.0F, 0.5F}, white));
  DrawItem line = Item(DrawKind::Line, {}, {0, 1, 0, 1});
  line.points = {{10, 100}, {150, 100}};
  // Reaches 4 to each side, so y 102 is inside and 106 outside. The round cap has the same radius:
  // from the end at 150 it covers 152 but not 157.
  line.width = 8.0F;
  list.push_back(line);
  DrawItem corner = Item(DrawKind::Line, {}, Color::White());
  // The bend at (180, 170) is rounded with radius 4. The probe at (181, 168) is about 2.2 away and
  // filled; (183, 166) is 5 away and empty, though a square corner would cover it.
  corner.points = {{120, 170}, {180, 170}, {180, 195}};
  corner.width = 8.0F;
  list.push_back(corner);
  // Centre (40, 40), radius 20: the probe 17 above the centre is inside, while (23, 23) is about
  // 24 away and outside, though still in the rect.
  list.push_back(Item(DrawKind::Sprite, {20, 20, 40, 40}, {1, 1, 0, 1}, circle));
  DrawItem pie = Item(DrawKind::UiImage, {120, 20, 60, 60}, {0, 0, 1, 1});
  pie.fillMethod = FillMethod::Radial360;
  pie.fillAmount = 0.25F;
  list.push_back(pie);
  // Has no picture, so the fill must also work on a plain coloured rect. Half of the width runs
  // from x 70 to 90, which takes in the probe at 75 but not the one at 105.
  DrawItem across = Item(DrawKind::UiImage, {70, 20, 40, 20}, Color::White());
  across.fillMethod = FillMethod::Horizontal;
  across.fillAmount = 0.5F;
  list.push_back(across);
  DrawItem up = Item(DrawKind::UiImage, {70, 50, 40, 30}, Color::White(), white);
  // Fills from the bottom: half of the 30 pixels ends at y 65, between the probes at 55 and 75.
  up.fillMethod = FillMethod::Vertical;
  up.fillAmount = 0.5F;
  list.push_back(up);
  Paint(list);

  const Rgb yellow{255, 255, 0};
  const Rgb green{0, 255, 0};
  const Rgb whiteRgb{255, 255, 255};
  const struct Probe {
    const char* what;
    int x, y;
    Rgb expected;
  } probes[] = {
      {"vector picture left half", 20, 175, kRed},
      {"vector picture right half", 40, 175, kBlue},
      {"sprite left half", 20, 140, kRed},
      {"sprite right half", 40, 140, kBlue},
      {"mirrored sprite left half", 70, 140, kBlue},
      {"mirrored sprite right half", 90, 140, kRed},
      {"turned sprite bottom", 130, 127, kRed},
      {"turned sprite top", 130, 153, kBlue},
      {"turned sprite beside its old corner", 112, 132, kBack},
      {"half-transparent red tint over the background", 175, 140, {153, 26, 26}},
      {"line middle", 80, 100, green},
      {"line inside its width", 80, 102, green},
      {"outside the line's width", 80, 106, kBack},
      {"round cap past the end", 152, 100, green},
      {"beyond the cap", 157, 100, kBack},
      {"round join fills the corner's outer side", 181, 168, whiteRgb},
      {"but not its square tip", 183, 166, kBack},
      {"circle centre", 40, 40, yellow},
      {"circle near its top", 40, 57, yellow},
      {"square corner outside the circle", 23, 23, kBack},
      {"pie: upper right quarter", 165, 65, kBlue},
      {"pie: upper left stays empty", 135, 65, kBack},
      {"pie: lower right stays empty", 165, 35, kBack},
      {"horizontal fill: left half", 75, 30, whiteRgb},
      {"horizontal fill: right half empty", 105, 30, kBack},
      {"vertical fill: bottom half", 90, 55, whiteRgb},
      {"vertical fill: top half empty", 90, 75, kBack},
      {"nothing drawn here", 190, 190, kBack},
  };
  for (const Probe& p : probes) {
    // The tolerance of 4 allows for rounding in blending and scaling.
    EXPECT_PRED3(Near, At(p.x, p.y), p.expected, 4) << p.what << " at (" << p.x << ", " << p.y << ")";
  }
}

TEST_F(SdlPainterTest, PaintingOnlyTheChangesGivesTheSamePictureAsPaintingAll) {
  auto circle = std::make_shared<Picture>();
  circle->name = kCirclePictureName;
  DrawItem ball = Item(DrawKind::Sprite, {20, 20, 30, 30}, {1, 1, 0, 1}, circle);
  DrawItem segment = Item(DrawKind::Line, {}, {0, 1, 0, 1});
  segment.points = {{10, 100}, {60, 100}};
  segment.width = 6.0F;
  // Half transparent, so a partial repaint has to restore what lies beneath before blending it
  // again; blending it onto its own old result would change the colour.
  DrawItem cover = Item(DrawKind::UiImage, {0, 90, 200, 20}, {0, 0, 1, 0.5F});  // blends over the segment
  DrawItem label = Item(DrawKind::UiText, {100, 150, 90, 40}, Color::White());
  label.text = "1";
  label.fontSize = 24.0F;
  const DrawList before = {ball, segment, cover, label};
  // Gives each case its own changed copy, so `before` stays the common start.
  const auto with = [&](auto change) {
    DrawList list = before;
    change(list);
    return list;
  };
  const struct Case {
    const char* name;
    DrawList after;
  } cases[] = {
      {"ball moved", with([](DrawList& l) { l[0].rect.x += 60.0F; })},
      {"segment grew under the cover", with([](DrawList& l) {
         l[1].points[1] = {150, 120};
       })},
      {"segment added", with([&](DrawList& l) {
         DrawItem added = segment;
         added.points = {{100, 40}, {150, 60}};
         // Put in the middle, so the cover and the label move up one index: comparing the lists by
         // position alone sees more changes than the one new line.
         l.insert(l.begin() + 2, added);
       })},
      {"label removed", with([](DrawList& l) { l.pop_back(); })},
      {"label changed", with([](DrawList& l) { l[3].text = "10"; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Paint(c.after);
    // A real copy is needed, because the next paints overwrite the fixture's surface.
    SurfacePtr whole(SDL_ConvertSurfaceFormat(surface_.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    // Brings the surface and the painter's last list back to the start, so that PaintChanges works
    // from `before` and not from the finished picture.
    Paint(before);
    EXPECT_TRUE(painter_->PaintChanges(c.after, layout_, kBackground));
    // No tolerance here: both ways must agree in every pixel.
    EXPECT_EQ(testing::DifferingPixels(*whole, *surface_), 0);
  }
  // The sizes are the same as before; only the last two layout values differ, and that is enough
  // to be turned down.
  EXPECT_FALSE(painter_->PaintChanges(before, ComputeScreenLayout(kSize, kSize, kSize, kSize, 1, 2), kBackground))
      << "a new screen is painted whole";
}

TEST_F(SdlPainterTest, TextSitsInTheCornerItsAlignmentNames) {
  const struct Case {
    const char* text;
    TextAlignment alignment;
    bool left;   // ink in the rect's left half
    bool upper;  // ink in the rect's upper half
  } cases[] = {
      {"Ab", TextAlignment::UpperLeft, true, true},
      {"Ab", TextAlignment::LowerLeft, true, false},
      {"Ab", TextAlignment::UpperRight, false, true},
      {"Ab", TextAlignment::LowerRight, false, false},
      // Text written right to left starts at the right; aligned right it stays there.
      {"قيّم", TextAlignment::UpperLeft, false, true},
      {"قيّم", TextAlignment::LowerLeft, false, false},
      {"قيّم", TextAlignment::LowerRight, false, false},
  };
  const Rect rect{20, 20, 160, 160};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(static_cast<int>(c.alignment)));
    DrawItem label = Item(DrawKind::UiText, rect, Color::White());
    label.text = c.text;
    label.fontSize = 24.0F;
    label.alignment = c.alignment;
    Paint({label});
    const Ink ink = InkBox();
    // Needed before the checks below: with no ink maxX stays -1, and "less than 100" would hold
    // without any text.
    ASSERT_GE(ink.maxX, 0) << "no text drawn";
    EXPECT_GE(ink.minX, 20);
    EXPECT_LE(ink.maxX, 180);
    EXPECT_GE(ink.minY, 20);
    EXPECT_LE(ink.maxY, 180);
    // The rect's middle is 100. This check and the next together want all ink on one side: text
    // from 60 to 140 would fail for a left and for a right alignment alike.
    EXPECT_EQ(ink.maxX < 100, c.left);
    EXPECT_EQ(ink.minX > 100, !c.left);
    EXPECT_EQ(ink.minY > 100, c.upper);
    EXPECT_EQ(ink.maxY < 100, !c.upper);
  }
}

TEST_F(SdlPainterTest, ALabelTooLongForItsRectIsDrawnSmallerInsideIt) {
  const Rect rect{40, 80, 120, 40};
  DrawItem label = Item(DrawKind::UiText, rect, Color::White());
  // Twenty letters without a space can't be wrapped, and 120 pixels leave 6 for each, far too few
  // at size 32. Only smaller letters fit.
  label.text = "Unbreakablewordlabel";
  label.fontSize = 32.0F;
  Paint({label});
  const Ink ink = InkBox();
  ASSERT_GE(ink.maxX, 0) << "no text drawn";
  EXPECT_GE(ink.minX, 40);
  EXPECT_LE(ink.maxX, 160);
  EXPECT_GE(ink.minY, 80);
  EXPECT_LE(ink.maxY, 120);
}

TEST_F(SdlPainterTest, APictureThatDoesNotDecodeIsSkippedAndToldOnce) {
  auto broken = std::make_shared<Picture>();
  broken->name = "broken";
  folder_.Write("broken.png", "not a picture");
  broken->path = folder_ / "broken.png";
  ScopedLogCapture log;
  // Covers the whole surface, so background in the middle means that the item was skipped.
  DrawList list{Item(DrawKind::Sprite, {0, 0, 200, 200}, Color::White(), broken)};
  Paint(list);
  // The second paint meets the same bad file; it must neither fail nor log again.
  Paint(list);
  EXPECT_EQ(At(100, 100), kBack);
  int told = 0;
  // rfind from position 0 matches only at the start of a line, so other messages are not counted.
  for (const std::string& line : log.lines()) told += line.rfind("Picture broken could not be drawn", 0) == 0 ? 1 : 0;
  EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace ps
