// Interface model: rectangle layout, hit testing in drawing order, clicks, drop-downs, text fields, input state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backends/headless/headless_engine.h"
#include "platform/ui.h"

namespace ps {
namespace {

using ::testing::ElementsAre;

// The anchors are fractions of the parent, the size is added to the span between them, and the
// pivot is the point of the rectangle that the offset places.
struct LayoutCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
  Rect expected;  // canvas units on a 1000 x 2000 canvas
};

TEST(RectLayout, PlacesRectanglesInsideTheirParent) {
  // For "centred", the anchor point is (500, 1000) and half the size goes off it, which gives
  // (400, 950). With stretched anchors the size is relative: 1000 - 100 = 900 wide with 50 left on
  // either side. For the corner, x is 1000 - 10 - 100 = 890. Y grows upwards, so the bottom strip
  // starts at 20.
  const LayoutCase cases[] = {
      {"centred", {.5F, .5F}, {.5F, .5F}, {.5F, .5F}, {200, 100}, {0, 0}, {400, 950, 200, 100}},
      {"stretched", {0, 0}, {1, 1}, {.5F, .5F}, {0, 0}, {0, 0}, {0, 0, 1000, 2000}},
      {"stretched_with_margin", {0, 0}, {1, 1}, {.5F, .5F}, {-100, -100}, {0, 0}, {50, 50, 900, 1900}},
      {"top_right_corner", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}, {890, 1940, 100, 50}},
      {"bottom_strip", {0, 0}, {1, 0}, {.5F, 0}, {0, 300}, {0, 20}, {0, 20, 1000, 300}},
      {"slid_off_left", {.5F, .5F}, {.5F, .5F}, {.5F, .5F}, {200, 100}, {-2000, 0}, {-1600, 950, 200, 100}},
  };
  HeadlessEngine engine({.screenWidth = 1000, .screenHeight = 2000});
  GameObject& canvas = engine.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto& rt = canvas.CreateChild(c.name).AddComponent<RectTransform>();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.sizeDelta = c.sizeDelta;
    rt.anchoredPosition = c.anchoredPosition;
    EXPECT_EQ(rt.CanvasRect(), c.expected);
    // The canvas scale is 1 here, so pixels and canvas units agree.
    EXPECT_EQ(rt.PixelRect(), c.expected);
  }
}

TEST(RectLayout, NestsAndScalesWithTheCanvas) {
  HeadlessEngine engine({.screenWidth = 1000, .screenHeight = 2000});
  GameObject& root = engine.CreateObject("Canvas");
  auto& canvas = root.AddComponent<Canvas>();
  // At factor 2 the 1000 x 2000 pixel screen is 500 x 1000 canvas units.
  canvas.scaleFactor = 2.0F;
  auto& panel = root.CreateChild("Panel").AddComponent<RectTransform>();
  panel.anchorMin = {0, 0};
  panel.anchorMax = {1, 1};
  panel.sizeDelta = {-100, -100};
  auto& inner = panel.gameObject().CreateChild("Inner").AddComponent<RectTransform>();
  inner.anchorMin = inner.anchorMax = {0, 0};
  inner.pivot = {0, 0};
  inner.sizeDelta = {10, 20};
  // The panel leaves a margin of 50 on every side, and the inner rectangle sits in its lower left
  // corner. In pixels each number doubles. No frame has run yet, so the layout is worked out when
  // asked for.
  EXPECT_EQ(inner.CanvasRect(), (Rect{50, 50, 10, 20}));
  EXPECT_EQ(inner.PixelRect(), (Rect{100, 100, 20, 40}));

  // The canvas declares the screen (in canvas units) as its own size, and follows screen changes.
  engine.Step();
  EXPECT_EQ(root.GetComponent<RectTransform>()->sizeDelta, (Vector2{500, 1000}));
  engine.SetScreen(600, 800, 0);
  engine.Step();
  EXPECT_EQ(root.GetComponent<RectTransform>()->sizeDelta, (Vector2{300, 400}));

  canvas.referenceResolution = {1080, 1920};
  canvas.matchWidthOrHeight = 0.0F;
  // A match of 0 goes by width alone, 540 / 1080, and a match of 1 by height alone, 3840 / 1920.
  EXPECT_FLOAT_EQ(canvas.ScaleFor({540, 960}), 0.5F);
  canvas.matchWidthOrHeight = 1.0F;
  EXPECT_FLOAT_EQ(canvas.ScaleFor({1080, 3840}), 2.0F);
  // Fitted, the whole reference stays on screen whichever side is short; turned, a lying screen scales as a standing
  // one.
  canvas.fitReference = true;
  // Fitting takes the smaller of the two ratios: here the lesser of 2 and 1, and on the next line
  // of 1 and 2, where matching by height would give 2.
  EXPECT_FLOAT_EQ(canvas.ScaleFor({2160, 1920}), 1.0F);
  EXPECT_FLOAT_EQ(canvas.ScaleFor({1080, 3840}), 1.0F);
  // Held upright, the reference fits by height: 540 / 1920 = 0.28125.
  EXPECT_FLOAT_EQ(canvas.ScaleFor({1920, 540}), 0.28125F);
  canvas.turnReference = true;
  // Turned to 1920 x 1080, the reference gives the lesser of 1 and 540 / 1080 = 0.5, the same as
  // the upright screen below.
  EXPECT_FLOAT_EQ(canvas.ScaleFor({1920, 540}), 0.5F);
  EXPECT_FLOAT_EQ(canvas.ScaleFor({540, 1920}), 0.5F);
}

// Two overlapping buttons A and B (B later, so on top) in one canvas, plus extras the cases switch on.
struct TwoButtons {
  // A covers x from 350 to 650 and B from 400 to 700, both with y from 900 to 1100. So x = 500 is
  // over both, 360 only over A, and 10 over neither.
  TwoButtons() : engine({.screenWidth = 1000, .screenHeight = 2000}) {
    canvas = &engine.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    a = &MakeButton(*canvas, "A", {0, 0});
    b = &MakeButton(*canvas, "B", {50, 0});
  }

  Button& MakeButton(GameObject& parent, const std::string& name, Vector2 offset) {
    GameObject& o = parent.CreateChild(name);
    auto& rt = o.AddComponent<RectTransform>();
    rt.sizeDelta = {300, 200};
    rt.anchoredPosition = offset;
    o.AddComponent<Image>();
    auto& button = o.AddComponent<Button>();
    // The name is captured by copy because the parameter is gone by the time of a click. The
    // listener also keeps this object's address, so a TwoButtons must not be copied or moved.
    button.onClick.AddListener([this, name] { clicks.push_back(name); });
    return button;
  }

  // A press at (x, y) in one frame, a move to (x + drag, y), and the release there.
  void Press(float x, float y, float drag = 0.0F) {
    engine.PressPointer(x, y);
    // One frame for each event, so that press, move and release are seen as separate states.
    engine.Step();
    engine.MovePointer(x + drag, y);
    engine.Step();
    engine.ReleasePointer(x + drag, y);
    engine.Step();
  }

  // Comes first among the members because the objects behind the pointers below belong to it.
  HeadlessEngine engine;
  GameObject* canvas = nullptr;
  Button* a = nullptr;
  Button* b = nullptr;
  std::vector<std::string> clicks;
};

class HitTesting : public ::testing::Test, public TwoButtons {};

TEST_F(HitTesting, TopmostControlUnderThePointerGetsTheClick) {
  struct Case {
    const char* name;
    // Changes the scene before the press; left empty when the case needs the plain two buttons.
    std::function<void(TwoButtons&)> arrange;
    float x;
    float dragX;
    std::vector<std::string> expected;
  };
  // The control on top takes the press even if it cannot react, so a disabled button or a covering
  // image gives no click to what lies below. A drag of 9 pixels is still a click and one of 10 is
  // not, unless an EventSystem sets another threshold.
  const Case cases[] = {
      {"overlap_later_sibling_wins", {}, 500, 0, {"B"}},
      {"only_a_under_pointer", {}, 360, 0, {"A"}},
      {"outside_both", {}, 10, 0, {}},
      {"reordered", [](TwoButtons& t) { t.b->gameObject().SetAsFirstSibling(); }, 500, 0, {"A"}},
      {"top_not_interactable_swallows", [](TwoButtons& t) { t.b->interactable = false; }, 500, 0, {}},
      {"top_hidden", [](TwoButtons& t) { t.b->gameObject().SetActive(false); }, 500, 0, {"A"}},
      {"image_above_blocks",
       [](TwoButtons& t) {
         // Created after both buttons, the cover is drawn last and so lies on top of them.
         auto& cover = t.canvas->CreateChild("Cover").AddComponent<Image>();
         cover.GetComponent<RectTransform>()->sizeDelta = {1000, 2000};
       },
       500,
       0,
       {}},
      {"image_above_without_raycast",
       [](TwoButtons& t) {
         auto& cover = t.canvas->CreateChild("Cover").AddComponent<Image>();
         cover.GetComponent<RectTransform>()->sizeDelta = {1000, 2000};
         // Without this flag the image is still drawn but lets the pointer through to B.
         cover.raycastTarget = false;
       },
       500,
       0,
       {"B"}},
      {"higher_canvas_wins",
       [](TwoButtons& t) {
         GameObject& top = t.engine.CreateObject("Popup");
         top.AddComponent<Canvas>().sortingOrder = 5;
         t.MakeButton(top, "C", {0, 0});
         // Placing the popup first among the roots shows that the sorting order decides, not the
         // place in the hierarchy.
         top.SetAsFirstSibling();
       },
       500,
       0,
       {"C"}},
      {"small_drag_still_clicks", {}, 500, 9, {"B"}},
      {"drag_past_threshold_is_no_click", {}, 500, 10, {}},
      {"threshold_from_event_system",
       [](TwoButtons& t) { t.engine.CreateObject("EventSystem").AddComponent<EventSystem>().pixelDragThreshold = 40; },
       500,
       30,
       {"B"}},
      {"released_elsewhere", {}, 500, 400, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own scene, since the arrangements change it for good; the fixture's own
    // buttons stay unused here.
    TwoButtons t;
    // Calling an empty std::function would throw.
    if (c.arrange) c.arrange(t);
    t.Press(c.x, 1000, c.dragX);
    EXPECT_EQ(t.clicks, c.expected);
  }
}

TEST_F(HitTesting, ButtonListenersAreAddedAndRemovedById) {
  int extra = 0;
  // Added beside the listener from MakeButton, which stays when this one is removed. That is why
  // clicks gets two entries while extra stops at 1.
  const ListenerId id = b->onClick.AddListener([&] { ++extra; });
  b->Click();
  EXPECT_TRUE(b->onClick.RemoveListener(id));
  // The id is used up by the first removal, so a second one reports false.
  EXPECT_FALSE(b->onClick.RemoveListener(id));
  b->Click();
  b->interactable = false;
  // Click itself respects the interactable flag, even when called directly without a pointer.
  b->Click();
  EXPECT_EQ(extra, 1);
  EXPECT_THAT(clicks, ElementsAre("B", "B"));
}

TEST_F(HitTesting, DropdownNotifiesOnlyOnChangesAndPicksFromItsList) {
  GameObject& o = canvas->CreateChild("Languages");
  o.AddComponent<RectTransform>().sizeDelta = {400, 100};  // centred at (500, 1000), over A and B
  o.AddComponent<Image>();
  auto& caption = o.CreateChild("Label").AddComponent<Text>();
  auto& dropdown = o.AddComponent<Dropdown>();
  dropdown.captionText = &caption;
  dropdown.AddOptions({"English", "Deutsch", "Polski"});
  std::vector<int> seen;
  dropdown.onValueChanged.AddListener([&](int v) { seen.push_back(v); });

  dropdown.SetValue(1);
  // The same value again, so listeners hear nothing.
  dropdown.SetValue(1);
  // The caption follows although no listener is called.
  dropdown.SetValueWithoutNotify(2);
  EXPECT_EQ(caption.text, "Polski");
  // -1 is let through as a value of its own and reported, so the return to 2 on the next line
  // counts as a change again.
  dropdown.SetValue(-1);  // redraw the caption even if the entry stays the same
  dropdown.SetValue(2);
  dropdown.SetValue(9);  // clamped to the last entry: no change
  EXPECT_THAT(seen, ElementsAre(1, -1, 2));
  EXPECT_EQ(dropdown.value(), 2);

  seen.clear();
  Press(500, 1000);
  ASSERT_TRUE(dropdown.IsExpanded());
  // An open list draws two items for each entry, which makes seven with the image.
  EXPECT_EQ(engine.DrawnItems("Languages").size(), 1U + 2U * 3U);  // its image and three entries
  // Asked for only once the list is open, and pressed at its centre to pick entry 1 while the
  // value is 2, so the listener must be told.
  const Rect second = dropdown.OptionPixelRect(1, {1000, 2000});
  Press(second.center().x, second.center().y);
  EXPECT_FALSE(dropdown.IsExpanded());
  EXPECT_THAT(seen, ElementsAre(1));
  EXPECT_EQ(caption.text, "Deutsch");

  // A press outside an open list only closes it.
  Press(500, 1000);
  ASSERT_TRUE(dropdown.IsExpanded());
  Press(500, 1080);  // over button B, outside the control and its list
  EXPECT_FALSE(dropdown.IsExpanded());
  EXPECT_THAT(seen, ElementsAre(1));
  // B lies under that last press but gets no click: while the list is open, it takes the press for
  // itself.
  EXPECT_TRUE(clicks.empty());
}

TEST_F(HitTesting, InputFieldTakesTypedTextAndReportsTheEndOfEditing) {
  GameObject& o = canvas->CreateChild("NickName");
  auto& rt = o.AddComponent<RectTransform>();
  rt.sizeDelta = {400, 100};
  // Puts the field at a centre of (500, 1500), well clear of the buttons, which reach only up to
  // 1100.
  rt.anchoredPosition = {0, 500};
  o.AddComponent<Image>();
  auto& label = o.CreateChild("Text").AddComponent<Text>();
  auto& field = o.AddComponent<InputField>();
  field.textComponent = &label;
  // The limit counts characters and not bytes: the five that remain below take eight bytes in
  // UTF-8.
  field.characterLimit = 5;
  std::vector<std::string> ended;
  field.onEndEdit.AddListener([&](const std::string& text) { ended.push_back(text); });

  Press(500, 1500);
  ASSERT_TRUE(field.isFocused());
  engine.TypeText("Żółwik");  // six characters, limited to five
  engine.Step();
  EXPECT_EQ(field.text(), "Żółwi");
  engine.PressKey(Key::Backspace);
  engine.Step();
  // The visible label is kept in step with the field's text.
  EXPECT_EQ(label.text, "Żółw");
  engine.PressKey(Key::Enter);
  engine.Step();
  EXPECT_FALSE(field.isFocused());

  // Focusing again keeps the old text and puts new input at its end, hence the second result with
  // the added mark.
  Press(500, 1500);
  engine.TypeText("!");
  engine.Step();
  Press(500, 1000);  // a press elsewhere ends the edit too
  EXPECT_THAT(ended, ElementsAre("Żółw", "Żółw!"));
  // The press that ended the edit also reached B as a normal click, while the two presses on the
  // field clicked no button.
  EXPECT_THAT(clicks, ElementsAre("B"));
}

TEST(InputState, PointerStatesFollowTheFedEvents) {
  HeadlessEngine engine;
  struct FrameCase {
    std::function<void(HeadlessEngine&)> feed;
    bool down, held, up;
    Vector2 position;
  };
  // The rows build on each other, since one engine runs through them all. Down and up last a
  // single frame and held tells the state at its end, so a press and release within one frame
  // gives down and up but not held.
  const FrameCase frames[] = {
      {[](HeadlessEngine& e) { e.PressPointer(10, 20); }, true, true, false, {10, 20}},
      {[](HeadlessEngine&) {}, false, true, false, {10, 20}},
      {[](HeadlessEngine& e) { e.MovePointer(30, 40); }, false, true, false, {30, 40}},
      {[](HeadlessEngine& e) { e.ReleasePointer(); }, false, false, true, {30, 40}},
      {[](HeadlessEngine&) {}, false, false, false, {30, 40}},
      {[](HeadlessEngine& e) {
         e.PressPointer(1, 2);
         e.ReleasePointer(1, 2);
       },
       true,
       false,
       true,
       {1, 2}},
  };
  int n = 0;
  for (const FrameCase& f : frames) {
    SCOPED_TRACE(++n);
    f.feed(engine);
    // What was fed becomes visible in the input state with this step.
    engine.Step();
    const Input& in = engine.input();
    EXPECT_EQ(in.pointerDown(), f.down);
    EXPECT_EQ(in.pointerHeld(), f.held);
    EXPECT_EQ(in.pointerUp(), f.up);
    EXPECT_EQ(in.pointerPosition(), f.position);
  }

  engine.PressBack();
  engine.PressKey(Key::Keypad8);
  engine.Step();
  EXPECT_TRUE(engine.input().backPressed());
  EXPECT_TRUE(engine.input().keyPressed(Key::Keypad8));
  EXPECT_FALSE(engine.input().keyPressed(Key::Up));
  engine.Step();
  EXPECT_FALSE(engine.input().backPressed());
  // The key was never released, yet its pressed state is over after one frame, as is the back
  // button's.
  EXPECT_FALSE(engine.input().keyPressed(Key::Keypad8));

  engine.SetScreen(720, 1280, 0);
  // The new screen size shows at once, without a step in between.
  EXPECT_EQ(engine.input().screenWidth(), 720);
  EXPECT_EQ(engine.input().screenHeight(), 1280);
  EXPECT_EQ(engine.input().screenDpi(), 0.0F);
}

TEST(InputState, KeyStatesFollowTheFedEvents) {
  HeadlessEngine engine;
  struct FrameCase {
    const char* what;
    std::function<void(HeadlessEngine&)> feed;
    bool pressed, held, released;
  };
  // Each row starts from the state the row before left. Pressed and released report what happened
  // during the frame, held what was true at its end: letting go and pressing again in one frame
  // sets all three. Releasing a key that is already up reports nothing.
  const FrameCase frames[] = {
      {"press", [](HeadlessEngine& e) { e.PressKey(Key::Up); }, true, true, false},
      {"still held", [](HeadlessEngine&) {}, false, true, false},
      {"release", [](HeadlessEngine& e) { e.ReleaseKey(Key::Up); }, false, false, true},
      {"idle", [](HeadlessEngine&) {}, false, false, false},
      {"a release of a key that is up", [](HeadlessEngine& e) { e.ReleaseKey(Key::Up); }, false, false, false},
      {"down and up in one frame",
       [](HeadlessEngine& e) {
         e.PressKey(Key::Up);
         e.ReleaseKey(Key::Up);
       },
       true, false, true},
      {"press again", [](HeadlessEngine& e) { e.PressKey(Key::Up); }, true, true, false},
      {"up and down again in one frame",
       [](HeadlessEngine& e) {
         e.ReleaseKey(Key::Up);
         e.PressKey(Key::Up);
       },
       true, true, true},
  };
  for (const FrameCase& f : frames) {
    SCOPED_TRACE(f.what);
    f.feed(engine);
    engine.Step();
    const Input& in = engine.input();
    EXPECT_EQ(in.keyPressed(Key::Up), f.pressed);
    EXPECT_EQ(in.keyHeld(Key::Up), f.held);
    EXPECT_EQ(in.keyReleased(Key::Up), f.released);
    // Down is never fed, so this would catch events for one key leaking into another.
    EXPECT_FALSE(in.keyHeld(Key::Down) || in.keyPressed(Key::Down) || in.keyReleased(Key::Down))
        << "other keys stay up";
  }
}

}  // namespace
}  // namespace ps
