// Direction input on the game screen: snapping, the physical threshold, drags that step or cancel, the
// desktop keys (keypad presses, arrows held), and the interface's drag threshold.
#include "input/direction_input.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include <string>
#include <vector>

#include "backends/headless/headless_engine.h"
#include "input/physical_drag_threshold.h"
#include "match/play_manager.h"
#include "platform/ui.h"
#include "render/draw_script.h"
#include "render/step_pointer.h"
#include "tests/game/game_screen.h"

namespace ps {
namespace {

// One row of the snapping test. The drag is an offset in pixels from the press, and only its angle
// matters to the expected result.
struct SnapCase {
  const char* name;
  Vector3 drag;
  // Directions are numbered clockwise in steps of 45 degrees from 0 for up, so 2 is right, 4 is
  // down and 6 is left. The other tables here use the same numbers.
  int direction;
};

class Snap : public ::testing::TestWithParam<SnapCase> {};

// Runs on a bare DirectionInput with no engine, since snapping needs only the press position and
// the point compared with it.
TEST_P(Snap, NearestCompassDirection) {
  DirectionInput input;
  // GetDirection takes an absolute point and measures it from mousePosition, so the press is set
  // by hand and the row's drag is added to it. A press away from the origin shows that the
  // difference is used, not the point itself.
  input.mousePosition = {100, 100, 0};
  EXPECT_EQ(input.GetDirection(input.mousePosition + GetParam().drag), GetParam().direction);
}

// Each direction owns 22.5 degrees to either side. {2, 1} lies 26.6 degrees above the horizontal
// and snaps to up-right, while {3, 1} lies 18.4 degrees above it and snaps to right. The halfway
// rows use the sine and cosine of 22.5 degrees: a tie goes to the lower number, so between 7 and 0
// the answer is 0, and between 1 and 2 it is 1. No movement ties all eight and also gives 0.
INSTANTIATE_TEST_SUITE_P(
    Input, Snap,
    ::testing::Values(SnapCase{"Up", {0, 200, 0}, 0}, SnapCase{"TwoOneIsUpRight", {2, 1, 0}, 1},
                      SnapCase{"ThreeOneIsRight", {3, 1, 0}, 2}, SnapCase{"DownRight", {50, -60, 0}, 3},
                      SnapCase{"Down", {1, -90, 0}, 4}, SnapCase{"DownLeft", {-7, -7, 0}, 5},
                      SnapCase{"Left", {-5, 1, 0}, 6}, SnapCase{"UpLeft", {-3, 4, 0}, 7},
                      SnapCase{"NoMovementTiesToUp", {0, 0, 0}, 0},
                      SnapCase{"HalfwayUpAndUpRightTiesToUp", {0.38268343F, 0.92387953F, 0}, 0},
                      SnapCase{"HalfwayUpLeftAndUpTiesToUp", {-0.38268343F, 0.92387953F, 0}, 0},
                      SnapCase{"HalfwayUpRightAndRightTiesToUpRight", {0.92387953F, 0.38268343F, 0}, 1}),
    [](const auto& row) { return std::string(row.param.name); });

struct DensityCase {
  const char* name;
  float dpi;
  // Three centimetres in pixels, dpi / 2.54 * 3. At 160 dpi that is 188.98; the fallback of 90 dpi
  // gives 106.30.
  float pixelDist;
  // Half a centimetre in whole pixels, rounded down: 160 dpi gives 31.5 and so 31, and 90 dpi
  // gives 17.7 and so 17, not 18.
  int dragThreshold;
};

class Density : public ::testing::TestWithParam<DensityCase> {};

// Both distances must come from the same screen density, including the same fallback when the
// reported density is unusable. The components share one object and get their values in the first
// frame.
TEST_P(Density, ThresholdsFollowTheScreen) {
  const DensityCase& c = GetParam();
  HeadlessEngine engine({.screenDpi = c.dpi});
  GameObject& object = engine.CreateObject("Input");
  auto& input = object.AddComponent<DirectionInput>();
  auto& events = object.AddComponent<EventSystem>();
  object.AddComponent<PhysicalDragThreshold>();
  // The field's default still stands here, because the density is applied when the component
  // starts and not when it is added.
  EXPECT_EQ(input.pixelDist, 50.0F) << "until it starts";
  engine.Step();
  // The rows carry two decimals, so the comparison allows for their rounding.
  EXPECT_NEAR(input.pixelDist, c.pixelDist, 0.05F);
  EXPECT_EQ(events.pixelDragThreshold, c.dragThreshold);
}

// Zero, negative, tiny and not-a-number densities must all end at 90 dpi. The last needs its own
// row because each ordered comparison with NaN is false, so a plain "less than" check would let it
// through.
INSTANTIATE_TEST_SUITE_P(
    Input, Density,
    ::testing::Values(DensityCase{"Dpi160", 160.0F, 188.98F, 31}, DensityCase{"Dpi480", 480.0F, 566.93F, 94},
                      DensityCase{"UnknownFallsBackTo90", 0.0F, 106.30F, 17},
                      DensityCase{"NegativeFallsBackTo90", -96.0F, 106.30F, 17},
                      DensityCase{"TinyFallsBackTo90", 1.0F, 106.30F, 17},
                      DensityCase{"NotANumberFallsBackTo90", std::numeric_limits<float>::quiet_NaN(), 106.30F, 17}),
    [](const auto& row) { return std::string(row.param.name); });

// The first instance keeps the slot for its engine. The late one takes its whole GameObject with
// it, and does so without a frame having to pass.
TEST(DirectionInputTest, SecondInstanceGoesAway) {
  HeadlessEngine engine;
  auto& first = engine.CreateObject("First").AddComponent<DirectionInput>();
  GameObject& second = engine.CreateObject("Second");
  second.AddComponent<DirectionInput>();
  EXPECT_EQ(DirectionInput::instance.of(engine), &first);
  EXPECT_TRUE(second.isDestroyed());
}

struct DragCase {
  const char* name;
  std::vector<Vector2> moves;  // pointer positions relative to the press, one a frame
  int direction;               // -1: no step
};

class Drag : public ::testing::TestWithParam<DragCase> {};

// A drag is judged by where the pointer is when it is let go, not by the farthest point it
// reached. The aim line must agree with that judgement in the frame before the release.
TEST_P(Drag, StepsOnReleaseOrCancels) {
  const DragCase& c = GetParam();
  GameScreen game({.mode = GameType::Hotseat});
  const Vector2 at{540, 960};
  game.engine.PressPointer(at.x, at.y);
  game.engine.Step();
  // Each position gets its own frame so that the input really sees it. In BackInsideCancels the
  // pointer is first seen 250 pixels out, as a valid drag, and then at 120, inside the threshold.
  for (const Vector2 m : c.moves) {
    game.engine.MovePointer(at.x + m.x, at.y + m.y);
    game.engine.Step();
  }
  // Read before the release, because letting go removes the line whether or not a step is made.
  const bool aiming = game.draw().shoot != nullptr;
  EXPECT_EQ(aiming, c.direction >= 0) << "the aim line shows the step the release would make";
  game.engine.ReleasePointer();
  game.engine.Step();
  EXPECT_EQ(game.StepCount(), c.direction >= 0 ? 1 : 0);
  // StepDirection answers -1 when there is no step at that index, so the row's direction can be
  // compared directly in both cases.
  EXPECT_EQ(game.StepDirection(0), c.direction);
  EXPECT_EQ(game.draw().shoot, nullptr) << "no aim line after the release";
}

// The threshold on this screen lies between 150 pixels, which is too short, and 200, which steps.
// Length is measured along the drag: {200, 100} is about 224 pixels long and counts.
INSTANTIATE_TEST_SUITE_P(Input, Drag,
                         ::testing::Values(DragCase{"Tap", {}, -1}, DragCase{"ShortOf3cm", {{0, 150}}, -1},
                                           DragCase{"Up", {{0, 100}, {0, 200}}, 0},
                                           DragCase{"TwoOneUpRight", {{200, 100}}, 1},
                                           DragCase{"ThreeOneRight", {{300, 100}}, 2},
                                           DragCase{"BackInsideCancels", {{0, 250}, {0, 120}}, -1},
                                           DragCase{"DownLeft", {{-200, -210}}, 5}),
                         [](const auto& row) { return std::string(row.param.name); });

struct HeldCase {
  const char* name;
  std::vector<Key> held;  // pressed one a second and kept down
  int direction;          // -1: no aim
};

class HeldArrows : public ::testing::TestWithParam<HeldCase> {};

// The aim is the sum of the arrows that are down, so opposite arrows cancel. Enter commits
// whatever the sum is at that moment, and releasing the arrows brings it back to zero.
TEST_P(HeldArrows, AimWhileHeldEnterStepsLettingGoClears) {
  const HeldCase& c = GetParam();
  GameScreen game({.mode = GameType::Hotseat});
  for (const Key k : c.held) {
    game.engine.PressKey(k);
    // A whole second between presses shows that arrows combine because they are held, not because
    // they were pressed close together.
    game.engine.StepSeconds(1.0);
  }
  // The pointer is dereferenced on the next line, so a missing instance has to stop the test here.
  ASSERT_NE(DirectionInput::instance.of(game.engine), nullptr);
  // For the cancelling rows this relies on DirectionStep(-1) being the zero step.
  EXPECT_EQ(DirectionInput::instance.of(game.engine)->keyboardMove(), DirectionStep(c.direction));
  EXPECT_EQ(game.draw().shoot != nullptr, c.direction >= 0) << "the aim line shows the held aim";
  // The arrows are still down at this point; releasing them first would leave Enter nothing to
  // commit.
  game.engine.PressKey(Key::Enter);
  game.engine.Step();
  EXPECT_EQ(game.StepCount(), c.direction >= 0 ? 1 : 0);
  EXPECT_EQ(game.StepDirection(0), c.direction);
  for (const Key k : c.held) game.engine.ReleaseKey(k);
  game.engine.Step();
  EXPECT_TRUE(DirectionInput::instance.of(game.engine)->keyboardMove().IsZero());
  EXPECT_EQ(game.draw().shoot, nullptr) << "no aim line once the arrows are up";
}

// In LeftRightCancelLeavingUp the x parts add to -1 + 1 = 0 and only the y part of Up remains,
// which gives direction 0. With all four held both sums are zero, so there is no aim and Enter
// does nothing.
INSTANTIATE_TEST_SUITE_P(Input, HeldArrows,
                         ::testing::Values(HeldCase{"Up", {Key::Up}, 0}, HeldCase{"Right", {Key::Right}, 2},
                                           HeldCase{"Down", {Key::Down}, 4}, HeldCase{"Left", {Key::Left}, 6},
                                           HeldCase{"UpRight", {Key::Up, Key::Right}, 1},
                                           HeldCase{"RightDown", {Key::Right, Key::Down}, 3},
                                           HeldCase{"DownLeft", {Key::Down, Key::Left}, 5},
                                           HeldCase{"LeftUp", {Key::Left, Key::Up}, 7},
                                           HeldCase{"UpDownCancel", {Key::Up, Key::Down}, -1},
                                           HeldCase{"LeftRightCancel", {Key::Left, Key::Right}, -1},
                                           HeldCase{"LeftRightCancelLeavingUp", {Key::Left, Key::Up, Key::Right}, 0},
                                           HeldCase{"AllFourCancel", {Key::Up, Key::Right, Key::Down, Key::Left}, -1}),
                         [](const auto& row) { return std::string(row.param.name); });

// A key going down, or with Release, going up.
struct KeyEvent {
  // The implicit conversion lets a frame mix plain keys and releases, as in {Key::Up,
  // Release(Key::Up)}.
  KeyEvent(Key k, bool up = false) : key(k), release(up) {}  // NOLINT: rows list plain keys for presses
  Key key;
  bool release;
};
KeyEvent Release(Key key) { return {key, true}; }

struct KeysCase {
  const char* name;
  std::vector<std::vector<KeyEvent>> frames;  // key events fed before each frame, a frame apart
  float pauseSeconds;                         // extra time after the first frame
  int direction;                              // -1: no step
};

class Keys : public ::testing::TestWithParam<KeysCase> {};

// Plays a script of key events frame by frame and looks only at the resulting step. Keys stay down
// until a row releases them, so an early arrow can still count when a later key arrives.
TEST_P(Keys, KeypadAndArrowsAimEnterSteps) {
  const KeysCase& c = GetParam();
  GameScreen game({.mode = GameType::Hotseat});
  for (std::size_t i = 0; i < c.frames.size(); ++i) {
    // Events of one frame are fed in row order before the frame runs, so a press followed by its
    // release is over by the time the frame is stepped.
    for (const KeyEvent& e : c.frames[i]) {
      if (e.release) {
        game.engine.ReleaseKey(e.key);
      } else {
        game.engine.PressKey(e.key);
      }
    }
    game.engine.Step();
    // The pause comes while the keys of the first frame are still down, which separates a held
    // arrow from two arrows pressed almost together.
    if (i == 0 && c.pauseSeconds > 0.0F) game.engine.StepSeconds(c.pauseSeconds);
  }
  EXPECT_EQ(game.StepCount(), c.direction >= 0 ? 1 : 0);
  EXPECT_EQ(game.StepDirection(0), c.direction);
}

// Keypad digits aim by their place on the pad: 8 is up, 1 is down-left, 6 is right. Arrows combine
// with each other but not with the keypad, where the later key replaces the aim: Keypad8 then Left
// gives 6, not 7, and Left then Keypad8 gives 0. Enter and Space both commit. An arrow released
// before Enter no longer counts.
INSTANTIATE_TEST_SUITE_P(
    Input, Keys,
    ::testing::Values(
        KeysCase{"Keypad8Enter", {{Key::Keypad8}, {Key::Enter}}, 0, 0},
        KeysCase{"Keypad1Space", {{Key::Keypad1}, {Key::Space}}, 0, 5},
        KeysCase{"ArrowsTogether", {{Key::Up, Key::Right}, {Key::Enter}}, 0, 1},
        KeysCase{"ArrowsOneFrameApart", {{Key::Down}, {Key::Left}, {Key::Enter}}, 0, 5},
        KeysCase{"HeldArrowJoinsALaterOne", {{Key::Up}, {Key::Right}, {Key::Enter}}, 0.5F, 1},
        KeysCase{"ReleasedArrowLeavesTheOther", {{Key::Up}, {Key::Right}, {Release(Key::Up)}, {Key::Enter}}, 0, 2},
        KeysCase{"ArrowLetGoAimsNowhere", {{Key::Left}, {Release(Key::Left)}, {Key::Enter}}, 0, -1},
        KeysCase{"ArrowTappedInOneFrameAimsNowhere", {{Key::Up, Release(Key::Up)}, {Key::Enter}}, 0, -1},
        KeysCase{"KeypadChangesItsMind", {{Key::Keypad4}, {Key::Keypad6}, {Key::Enter}}, 0, 2},
        KeysCase{"ArrowAfterKeypadAims", {{Key::Keypad8}, {Key::Left}, {Key::Enter}}, 0, 6},
        KeysCase{"KeypadAfterHeldArrowAims", {{Key::Left}, {Key::Keypad8}, {Key::Enter}}, 0, 0},
        KeysCase{"AimWithoutEnter", {{Key::Keypad8}}, 0, -1}, KeysCase{"EnterWithoutAim", {{Key::Enter}}, 0, -1}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DirectionInputTest, KeyboardAimShowsTheAimLine) {
  GameScreen game({.mode = GameType::Hotseat});
  game.engine.PressKey(Key::Keypad9);
  game.engine.Step();
  ASSERT_NE(game.draw().shoot, nullptr);
  // Position 1 is the far end of the line, one board unit per step, so up-right ends at (1, 1).
  EXPECT_EQ(game.draw().shoot->GetComponent<LineRenderer>()->GetPosition(1), (Vector3{1, 1, 0}));
  game.engine.PressKey(Key::Enter);
  game.engine.Step();
  EXPECT_EQ(game.draw().shoot, nullptr);
  EXPECT_EQ(game.StepDirection(0), 1);
}

// ---- steps by pointing at a point ----

StepPointer& Pointer(GameScreen& game) { return *game.Find("Board").GetComponent<StepPointer>(); }

// Where the point at `offset` from the ball is drawn, nudged by `by` pixels.
Vector2 PointOnScreen(GameScreen& game, IntPair offset, Vector2 by = {}) {
  // The position is asked of the StepPointer, so the tests need not know how the board is scaled
  // or placed on the screen.
  const Vector2 at = Pointer(game).ScreenOfOffset(offset);
  return {at.x + by.x, at.y + by.y};
}

// A press on the point at `offset` from the ball, moved by `moves` (relative to the press) a frame apart, released.
void PressOnPoint(GameScreen& game, IntPair offset, const std::vector<Vector2>& moves = {}, bool oneFrame = false) {
  // Taken once before the press, so that the moves stay relative to the original point whatever
  // happens on the screen meanwhile.
  const Vector2 at = PointOnScreen(game, offset);
  game.engine.PressPointer(at.x, at.y);
  // Skipping this frame puts press and release into the same one. That holds only without moves,
  // because each move steps a frame of its own.
  if (!oneFrame) game.engine.Step();
  for (const Vector2 m : moves) {
    game.engine.MovePointer(at.x + m.x, at.y + m.y);
    game.engine.Step();
  }
  game.engine.ReleasePointer();
  game.engine.Step();
}

class TapNeighbour : public ::testing::TestWithParam<int> {};

// Every neighbour of the ball on a fresh board can be reached by a tap, and the step goes to the
// point tapped.
TEST_P(TapNeighbour, StepsThere) {
  GameScreen game({.mode = GameType::Hotseat});
  const int d = GetParam();
  // Odd directions go down and up in one frame, as a quick mouse click can.
  PressOnPoint(game, DirectionStep(d), {}, d % 2 == 1);
  EXPECT_EQ(game.StepCount(), 1);
  EXPECT_EQ(game.StepDirection(0), d);
  EXPECT_EQ(game.draw().shoot, nullptr);
}

// The end of the range is exclusive, so the directions are 0 to 7.
INSTANTIATE_TEST_SUITE_P(Input, TapNeighbour, ::testing::Range(0, 8));

TEST(TapTest, PressOnANeighbourAimsAtItAndMarksEveryLegalStep) {
  GameScreen game({.mode = GameType::Hotseat});
  // This step gives the ball a drawn segment below it, which leaves seven of the eight neighbours
  // free.
  game.DragStep(0);  // the ball goes up; the way back down is drawn
  ASSERT_EQ(game.StepCount(), 1);
  const Vector2 at = PointOnScreen(game, {1, 0});
  game.engine.PressPointer(at.x, at.y);
  game.engine.Step();
  ASSERT_NE(game.draw().shoot, nullptr) << "the aim line shows on touch-down";
  // The ball has already moved up by one, yet the end is (1, 0): the line is laid out relative to
  // the ball and not to the board's centre.
  EXPECT_EQ(game.draw().shoot->GetComponent<LineRenderer>()->GetPosition(1), (Vector3{1, 0, 0}));
  // The comparison depends on order: clockwise from up, with {0, -1} left out between down-right
  // and down-left.
  const std::vector<IntPair> legal = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
  EXPECT_EQ(Pointer(game).marked(), legal) << "every free neighbour, not the drawn way back";
  // The drawn marks must match the list, one child object for each marked point.
  EXPECT_EQ(game.Find("Board").FindChild("StepMarks")->children().size(), 7U);
  game.engine.ReleasePointer();
  game.engine.Step();
  // Index 1 is the tapped step, as index 0 holds the drag that set up the board.
  EXPECT_EQ(game.StepDirection(1), 2);
  EXPECT_TRUE(Pointer(game).marked().empty()) << "marks go with the finger";
}

// What happens before the pointer comes: nothing, a step up (so the point below ends a drawn segment), the
// computer's turn, or the question whether to leave the match.
enum class Before { Nothing, StepUp, ComputerToMove, LeaveQuestion };

// A game screen in the mode `before` needs, set up as it says.
std::unique_ptr<GameScreen> ScreenAfter(Before before) {
  auto game = std::make_unique<GameScreen>(
      GameScreenParams{.mode = before == Before::ComputerToMove ? GameType::SinglePlayer : GameType::Hotseat});
  if (before == Before::StepUp) game->DragStep(0);
  if (before == Before::ComputerToMove) game->pm().SetCurrentPlayer(2);
  if (before == Before::LeaveQuestion) game->engine.PressBack();
  // Lets the set-up take effect before the caller reads the screen or touches it.
  game->engine.StepFrames(2);
  return game;
}

struct NoTapCase {
  const char* name;
  IntPair target;  // from the ball, after the set-up
  Before before;
};

class NoTap : public ::testing::TestWithParam<NoTapCase> {};

// A refused tap must leave no trace: no step recorded, the ball on the same point and no aim line
// left behind.
TEST_P(NoTap, DoesNothing) {
  const NoTapCase& c = GetParam();
  const auto screen = ScreenAfter(c.before);
  GameScreen& game = *screen;
  // Counted after the set-up, because StepUp has already recorded one step of its own.
  const int before = game.StepCount();
  const Point* ball = game.pm().currentLocation;
  PressOnPoint(game, c.target);
  EXPECT_EQ(game.StepCount(), before);
  EXPECT_EQ(game.pm().currentLocation, ball);
  EXPECT_EQ(game.draw().shoot, nullptr);
}

// The targets cover the ball itself, points more than one step away, a neighbour whose segment is
// already used, and free neighbours at times when the player may not move.
INSTANTIATE_TEST_SUITE_P(Input, NoTap,
                         ::testing::Values(NoTapCase{"TheBall", {0, 0}, Before::Nothing},
                                           NoTapCase{"TwoAway", {0, 2}, Before::Nothing},
                                           NoTapCase{"KnightsStep", {1, 2}, Before::Nothing},
                                           NoTapCase{"DrawnSegmentsEnd", {0, -1}, Before::StepUp},
                                           NoTapCase{"ComputerToMove", {0, 1}, Before::ComputerToMove},
                                           NoTapCase{"UnderTheLeaveQuestion", {0, 1}, Before::LeaveQuestion}),
                         [](const auto& row) { return std::string(row.param.name); });

struct TapOrDragCase {
  const char* name;
  float dpi;
  std::vector<Vector2> moves;  // from the press on the point above the ball
  int direction;               // -1: no step
};

class TapOrDrag : public ::testing::TestWithParam<TapOrDragCase> {};

// Two limits meet here: the length that makes a drag, and the distance at which the pressed point
// is still picked. A 50 pixel move at 40 dpi ends within reach of the point above, yet it steps
// right, because the drag rule comes first. Once the pointer has passed the drag length, returning
// to the point cancels and does not turn back into a tap.
TEST_P(TapOrDrag, ShortOfTheDragLengthIsATap) {
  const TapOrDragCase& c = GetParam();
  GameScreen game({.mode = GameType::Hotseat, .dpi = c.dpi});
  // The press is always on the point above the ball, so direction 0 means the tap won and 2 means
  // the drag to the right did.
  PressOnPoint(game, {0, 1}, c.moves);
  EXPECT_EQ(game.StepCount(), c.direction >= 0 ? 1 : 0);
  EXPECT_EQ(game.StepDirection(0), c.direction);
}

// At 40 dots per inch 3 cm is 47.2 pixels, within the 54.5 pixels that still pick the pressed point; at 160 it is
// 189 pixels, beyond them.
INSTANTIATE_TEST_SUITE_P(Input, TapOrDrag,
                         ::testing::Values(TapOrDragCase{"SlipShortOfDragLength", 40.0F, {{45, 0}}, 0},
                                           TapOrDragCase{"DragLengthRight", 40.0F, {{50, 0}}, 2},
                                           TapOrDragCase{"PastDragLengthAndBack", 40.0F, {{50, 0}, {0, 0}}, -1},
                                           TapOrDragCase{"OffThePointShortOfDragLength", 160.0F, {{100, 0}}, -1},
                                           TapOrDragCase{"JustShortOfDragLength", 160.0F, {{188, 0}}, -1},
                                           TapOrDragCase{"JustPastDragLength", 160.0F, {{190, 0}}, 2}),
                         [](const auto& row) { return std::string(row.param.name); });

struct HoverCase {
  const char* name;
  IntPair over;  // from the ball, after the set-up
  Before before;
  bool marked;
};

class Hover : public ::testing::TestWithParam<HoverCase> {};

// Hovering previews a single step: the neighbour under the pointer is marked only if the player
// could step there now. A press, by contrast, marks every legal step.
TEST_P(Hover, MarksOnlyALegalStep) {
  const HoverCase& c = GetParam();
  const auto screen = ScreenAfter(c.before);
  GameScreen& game = *screen;
  // The pointer is put slightly off the point, as hovering has to work near it and not only
  // exactly on it.
  const Vector2 at = PointOnScreen(game, c.over, {10, -10});
  // The pointer moves without having been pressed, which is what makes this a hover.
  game.engine.MovePointer(at.x, at.y);
  game.engine.Step();
  const std::vector<IntPair> expected = c.marked ? std::vector<IntPair>{c.over} : std::vector<IntPair>{};
  EXPECT_EQ(Pointer(game).marked(), expected);
  GameObject* marks = game.Find("Board").FindChild("StepMarks");
  // The StepMarks object may not exist when nothing has been marked, and that counts as no marks.
  EXPECT_EQ(marks != nullptr ? marks->children().size() : 0U, expected.size());
  EXPECT_EQ(game.draw().shoot, nullptr) << "hovering aims nothing";
}

// The two StepUp rows differ only in the target: the segment back down is drawn and gives no mark,
// while the free point above does. The last two rows aim at a legal neighbour, so only the state
// of the game keeps it unmarked.
INSTANTIATE_TEST_SUITE_P(Input, Hover,
                         ::testing::Values(HoverCase{"LegalNeighbour", {1, 1}, Before::Nothing, true},
                                           HoverCase{"TheBall", {0, 0}, Before::Nothing, false},
                                           HoverCase{"TwoAway", {-2, 0}, Before::Nothing, false},
                                           HoverCase{"DrawnSegmentsEnd", {0, -1}, Before::StepUp, false},
                                           HoverCase{"FreeNeighbourAfterAStep", {0, 1}, Before::StepUp, true},
                                           HoverCase{"ComputerToMove", {1, 1}, Before::ComputerToMove, false},
                                           HoverCase{"UnderTheLeaveQuestion", {1, 1}, Before::LeaveQuestion, false}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace ps
