// The draw list: camera mapping, sorting, lines in local space, shared materials, and the interface on top.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backends/headless/headless_engine.h"
#include "platform/drawing.h"

namespace ps {
namespace {

using ::testing::ElementsAre;

// Builds small scenes, runs one engine step and inspects the draw list that step leaves behind.
// The order of the list is the order of drawing, so most checks compare the objects' names in
// sequence and then the pixel values of single items. The fixture supplies an engine with a fixed
// screen and a camera, which makes those pixel values easy to work out by hand. Changes to a scene
// must come before Step, because the list is read only afterwards.
std::vector<std::string> Names(const DrawList& list) {
  std::vector<std::string> names;
  for (const DrawItem& item : list) names.push_back(item.object != nullptr ? item.object->name() : "?");
  return names;
}

class DrawListTest : public ::testing::Test {
 protected:
  DrawListTest()
      : engine({.screenWidth = 1000, .screenHeight = 2000, .sortingLayers = {"Background", "Default", "Foreground"}}) {
    // The size is half the visible height, so 10 units cover the 2000 pixels. The world's origin
    // falls on the screen's centre, (500, 1000), and pixel y grows with world y.
    engine.CreateObject("Camera").AddComponent<Camera>().orthographicSize = 5.0F;  // 200 pixels per unit
  }
  HeadlessEngine engine;
};

TEST_F(DrawListTest, SceneItemsSortByLayerThenOrderAndMapThroughTheCamera) {
  auto& ball = engine.CreateObject("Ball").AddComponent<SpriteRenderer>();
  ball.sortingLayerName = "Foreground";
  ball.transform().localPosition = {1, 0, 0};
  auto& board = engine.CreateObject("Board").AddComponent<SpriteRenderer>();
  board.sortingLayerName = "Background";
  // The layer is compared before the order, so even 10 leaves the board behind everything in the
  // later layers.
  board.sortingOrder = 10;
  board.size = {2, 3};
  auto& label = engine.CreateObject("Label").AddComponent<TextMesh>();
  label.sortingOrder = 1;
  label.text = "7";
  auto& line = engine.CreateObject("Line").AddComponent<LineRenderer>();
  line.sortingOrder = 0;
  engine.CreateObject("Hidden").AddComponent<SpriteRenderer>().gameObject().SetActive(false);
  engine.CreateObject("Off").AddComponent<SpriteRenderer>().SetEnabled(false);
  // A layer name the engine doesn't have sorts like "Default". With order 0 it ties with the line,
  // and the one created first is drawn first.
  engine.CreateObject("Unknown layer").AddComponent<SpriteRenderer>().sortingLayerName = "Nowhere";
  engine.Step();

  EXPECT_THAT(Names(engine.lastDrawList()), ElementsAre("Board", "Line", "Unknown layer", "Label", "Ball"));
  const DrawItem& b = *engine.DrawnItems("Ball").front();
  // One unit to the right puts the centre at (700, 1000). The ball is one unit wide, 200 pixels,
  // so its corner lies 100 pixels before the centre on both axes.
  EXPECT_EQ(b.rect, (Rect{600, 900, 200, 200}));
  EXPECT_EQ(engine.DrawnItems("Board").front()->rect, (Rect{300, 700, 400, 600}));
  EXPECT_EQ(engine.DrawnItems("Label").front()->fontSize, 100.0F);
  EXPECT_EQ(ball.bounds().extents, (Vector3{0.5F, 0.5F, 0.0F}));
}

TEST_F(DrawListTest, LinesUseLocalSpaceAndSharedMaterials) {
  const MaterialHandle player1 = MakeMaterial("player 1", Color{1, 0, 0, 1});
  GameObject& lines = engine.CreateObject("Lines");
  lines.transform().localPosition = {-1, -1, 0};
  for (int i = 0; i < 2; ++i) {
    auto& line = lines.CreateChild("Segment").AddComponent<LineRenderer>();
    line.useWorldSpace = false;
    line.material = player1;
    line.width = 0.1F;
    line.transform().localPosition = {static_cast<float>(i), 0, 0};
    // Makes two points. The first is never set and stays at the local origin, so each segment runs
    // from its object's position to (1, 1) beyond it.
    line.SetPositionCount(2);
    line.SetPosition(1, {1, 1, 0});
    line.SetPosition(7, {9, 9, 9});  // ignored
  }
  // Both renderers hold the same handle, and the colour is read when the list is built, not when
  // the material is assigned.
  player1->color = Color{0, 0, 1, 1};  // recolours both lines
  engine.Step();
  const auto segments = engine.DrawnItems("Segment");
  ASSERT_EQ(segments.size(), 2U);
  // The second segment starts at (-1, -1) + (1, 0) = (0, -1), which is pixel (500, 800), and ends
  // at (1, 0), which is pixel (700, 1000).
  EXPECT_THAT(segments[1]->points, ElementsAre(Vector2{500, 800}, Vector2{700, 1000}));
  // The width is in world units as well: 0.1 times 200 pixels.
  EXPECT_EQ(segments[1]->width, 20.0F);
  for (const DrawItem* s : segments) EXPECT_EQ(s->color, (Color{0, 0, 1, 1}));
}

TEST_F(DrawListTest, InterfaceDrawsAfterTheSceneInCanvasOrder) {
  engine.CreateObject("Pitch").AddComponent<SpriteRenderer>();
  GameObject& popup = engine.CreateObject("Popup");
  // The popup is created before the hud, so only this order puts its image last. Inside one canvas
  // the children draw in the order they were created.
  popup.AddComponent<Canvas>().sortingOrder = 1;
  popup.CreateChild("Popup image").AddComponent<Image>();
  GameObject& hud = engine.CreateObject("Hud");
  hud.AddComponent<Canvas>();
  auto& timer = hud.CreateChild("Timer").AddComponent<Image>();
  timer.fillMethod = FillMethod::Radial360;
  timer.fillAmount = 0.25F;
  timer.color = Color{1, 1, 1, 0.5F};
  auto& score = hud.CreateChild("Score").AddComponent<Text>();
  score.text = "2";
  GameObject& entry = hud.CreateChild("Online");
  entry.AddComponent<Image>();
  // A button that can't be pressed tints the image on its own object, which the last check reads
  // from the drawn colour.
  entry.AddComponent<Button>().interactable = false;
  engine.Step();

  EXPECT_THAT(Names(engine.lastDrawList()), ElementsAre("Pitch", "Timer", "Score", "Online", "Popup image"));
  const DrawItem& t = *engine.DrawnItems("Timer").front();
  EXPECT_EQ(t.kind, DrawKind::UiImage);
  EXPECT_EQ(t.fillMethod, FillMethod::Radial360);
  EXPECT_EQ(t.fillAmount, 0.25F);
  EXPECT_EQ(t.rect, (Rect{450, 950, 100, 100}));
  EXPECT_EQ(engine.DrawnItems("Score").front()->text, "2");
  EXPECT_EQ(engine.DrawnItems("Online").front()->color, Selectable{}.disabledTint);
}

// An interface line is a line item through its points, taken from its rect's centre in canvas units and scaled
// to pixels with its width, in canvas order between the other interface items.
TEST_F(DrawListTest, InterfaceLinesAreDrawnFromTheirRectsCentreAtTheCanvasScale) {
  GameObject& hud = engine.CreateObject("Hud");
  hud.AddComponent<Canvas>().scaleFactor = 2.0F;
  hud.CreateChild("Back").AddComponent<Image>();
  auto& stroke = hud.CreateChild("Stroke").AddComponent<UILine>();
  stroke.GetComponent<RectTransform>()->anchoredPosition = {10, 20};
  stroke.points = {{0, 0}, {30, -40}};
  stroke.width = 4.0F;
  stroke.color = Color{1, 0, 0, 1};
  hud.CreateChild("Front").AddComponent<Image>();
  engine.Step();
  EXPECT_THAT(Names(engine.lastDrawList()), ElementsAre("Back", "Stroke", "Front"));
  const DrawItem& line = *engine.DrawnItems("Stroke").front();
  EXPECT_EQ(line.kind, DrawKind::Line);
  // The screen's centre (500, 1000) plus twice (10, 20), then twice each point.
  EXPECT_THAT(line.points, ElementsAre(Vector2{520, 1040}, Vector2{580, 960}));
  EXPECT_EQ(line.width, 8.0F);
  EXPECT_EQ(line.color, (Color{1, 0, 0, 1}));
  EXPECT_FALSE(stroke.raycastTarget) << "a picture's stroke catches no presses";
}

// An image that keeps its picture's shape is drawn as large as fits, centred; the others fill their rect.
struct AspectCase {
  int pictureWidth;
  int pictureHeight;
  bool preserve;
  Rect drawn;
};
// Takes the screen and engine from DrawListTest and adds one AspectCase per run.
class ImageAspect : public DrawListTest, public ::testing::WithParamInterface<AspectCase> {};

TEST_P(ImageAspect, PreserveAspectFitsThePictureInsideItsRect) {
  GameObject& hud = engine.CreateObject("Hud");
  hud.AddComponent<Canvas>();
  auto& image = hud.CreateChild("Star").AddComponent<Image>();
  // Centred on the screen, this rect covers (400, 950) to (600, 1050).
  image.GetComponent<RectTransform>()->sizeDelta = {200, 100};
  image.sprite =
      std::make_shared<const Picture>(Picture{"star", "", nullptr, GetParam().pictureWidth, GetParam().pictureHeight});
  image.preserveAspect = GetParam().preserve;
  engine.Step();
  EXPECT_EQ(engine.DrawnItems("Star").front()->rect, GetParam().drawn);
}

// The scale is the smaller of 200 / width and 100 / height. A 400 x 100 picture gets 0.5 and
// becomes 200 x 50, centred at y 975. A picture without a size has no shape to keep and fills the
// rect.
INSTANTIATE_TEST_SUITE_P(DrawList, ImageAspect,
                         ::testing::Values(AspectCase{128, 128, true, Rect{450, 950, 100, 100}},
                                           AspectCase{128, 128, false, Rect{400, 950, 200, 100}},
                                           AspectCase{400, 100, true, Rect{400, 975, 200, 50}},
                                           AspectCase{200, 100, true, Rect{400, 950, 200, 100}},
                                           AspectCase{0, 0, true, Rect{400, 950, 200, 100}}));

// Uses an engine of its own, since the fixture would add a camera.
TEST(DrawList, NothingOfTheSceneWithoutACamera) {
  HeadlessEngine engine;
  engine.CreateObject("Ball").AddComponent<SpriteRenderer>();
  engine.Step();
  EXPECT_TRUE(engine.lastDrawList().empty());
}

}  // namespace
}  // namespace ps
