// The board drawing on the game screen: the animation queue's timing and sounds, markers and lines after a
// redraw, the aim line, the board's space, and the turn frame's size.
#include "render/draw_script.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/headless_engine.h"
#include "board/directions.h"
#include "board/map.h"
#include "match/play_manager.h"
#include "platform/drawing.h"
#include "render/rect_highlight.h"
#include "tests/game/game_screen.h"

namespace ps {
namespace {

// Plays real moves on a headless game screen and checks what the board drawing makes of them. A
// move changes the match at once but only queues its animation, so the tests step the engine until
// the queue is empty and then compare the ball, markers, lines and recorded sounds with the map.
// The fixture shares one hotseat screen among its helpers, built afresh for each test. The
// parameterized suites vary the backlog length, the moment of an undo and the aim target. The turn
// frame's tests at the end need no game screen and build their own engine.
class DrawScriptTest : public ::testing::Test {
 protected:
  // The point is taken from the ball's place in the match, not in the drawing, so it must be asked
  // for again after each move. From kick-off at (4, 5), direction 0 gives (4, 6), and once that
  // move is made direction 1 gives (5, 7).
  Point* Neighbour(int dir) const {
    const IntPair o = DirectionOffset(dir);
    return pm().gameMap->getPoint(pm().currentLocation->x + o.x, pm().currentLocation->y + o.y);
  }
  PlayManager& pm() const { return game.pm(); }
  // Times are on the audio recorder's clock, so compare them with its now(). They reach back to
  // the last ClearEvents().
  std::vector<double> Plays(const char* clip) const {
    std::vector<double> at;
    for (const AudioEvent& e : game.engine.recordingAudio().EventsFor(clip)) at.push_back(e.at);
    return at;
  }
  // The board positions (relative to the containers) of the markers and of the lines' starts and ends.
  std::set<std::pair<int, int>> Markers() {
    // A set merges two markers on the same point, so a test that must rule out duplicates also
    // compares MarkerCount().
    std::set<std::pair<int, int>> at;
    for (GameObject* m : game.draw().points->children()) {
      at.insert({static_cast<int>(m->transform().localPosition.x), static_cast<int>(m->transform().localPosition.y)});
    }
    return at;
  }
  int MarkerCount() { return game.draw().points->childCount(); }
  int LineCount() { return game.draw().lines->childCount(); }

  // Mutable so that the const helpers can still hand out a PlayManager that tests make moves on.
  mutable GameScreen game{{.mode = GameType::Hotseat}};
};

TEST_F(DrawScriptTest, TwoStepsQueuedInOneFrameAnimateOneAfterTheOtherWithSounds) {
  // Drops any sounds recorded while the screen was set up, so the counts below cover these two
  // steps alone.
  game.engine.recordingAudio().ClearEvents();
  const double start = game.engine.recordingAudio().now();
  ASSERT_TRUE(pm().Move(Neighbour(0), false, false));
  ASSERT_TRUE(pm().Move(Neighbour(1), false, true));
  ASSERT_TRUE(game.draw().drawingMoves) << "set when the first step is queued";
  EXPECT_FALSE(game.draw().drawingAIMoves);
  // No frame has run since the moves, so both steps are still queued although the match already
  // has the ball on (5, 7).
  EXPECT_EQ(game.draw().moveToDraw.size(), 2u);
  const std::set<std::pair<int, int>> before = Markers();
  EXPECT_EQ(before.count({5, 7}), 0u) << "a target's marker waits for its animation";
  ASSERT_TRUE(game.engine.StepUntil([&] { return !game.draw().drawingMoves; }));
  const double end = game.engine.recordingAudio().now();

  const std::vector<double> kicks = Plays("ball kick");
  const std::vector<double> bounces = Plays("ball bounce");
  ASSERT_EQ(kicks.size(), 2u);
  ASSERT_EQ(bounces.size(), 2u);
  const double frame = 1.0 / 60.0;
  EXPECT_NEAR(kicks[0], start, frame);
  // An animation can only end on a frame, so each step may overrun its nominal time a little. The
  // slack is therefore 1.5 frames for one step and 3 frames for the pair.
  EXPECT_NEAR(bounces[0] - kicks[0], DrawMove::timeNormal, 1.5 * frame);
  // The landing and the next kick must fall in the same frame, hence a tolerance far below one
  // frame.
  EXPECT_NEAR(kicks[1], bounces[0], 1e-9) << "the second starts as the first lands";
  EXPECT_NEAR(bounces[1] - kicks[1], DrawMove::timeNormal, 1.5 * frame);
  EXPECT_NEAR(end - start, 2 * DrawMove::timeNormal, 3 * frame);
  EXPECT_EQ(Markers().count({5, 7}), 1u);
  EXPECT_EQ(game.draw().ball->transform().localPosition, (Vector3{5, 7, 0}));
}

TEST_F(DrawScriptTest, AComputerStepIsFastAndSilent) {
  game.engine.recordingAudio().ClearEvents();
  // Engine time is used here because a silent step leaves no audio events to measure by.
  const double start = game.engine.time().time;
  ASSERT_TRUE(pm().Move(Neighbour(0), true, false));
  EXPECT_TRUE(game.draw().drawingAIMoves);
  // Called while the step is still animating, so that canControl reflects the running computer
  // animation.
  pm().StartControlableChecker();
  EXPECT_FALSE(pm().canControl) << "a computer step withholds control while it animates";
  ASSERT_TRUE(game.engine.StepUntil([&] { return !game.draw().drawingMoves; }));
  EXPECT_GE(game.engine.time().time - start, DrawMove::timeAI);
  EXPECT_LE(game.engine.time().time - start, DrawMove::timeAI + 2.0 / 60.0);
  EXPECT_FALSE(game.draw().drawingAIMoves);
  EXPECT_TRUE(Plays("ball kick").empty());
  EXPECT_TRUE(Plays("ball bounce").empty());
}

// Steps queued faster than they animate: the queue plays them faster so it never ends more than a second after
// its newest step; up to a second of steps keeps the normal pace.
struct Backlog {
  int steps;
  double seconds;  // from the queueing of all of them to the end of the last animation
};
class QueueLag : public DrawScriptTest, public ::testing::WithParamInterface<Backlog> {};

TEST_P(QueueLag, QueuedStepsEndWithinASecondOfTheNewest) {
  const double start = game.engine.time().time;
  for (int i = 0; i < GetParam().steps; ++i) {
    // The first legal direction in this order of preference, or a negative number when there is
    // none. Each choice starts from the position the previous move left, though nothing has been
    // drawn yet.
    const int dir = FirstLegalDirection(pm(), {2, 6, 1, 3, 5, 7, 0, 4});
    ASSERT_GE(dir, 0);
    ASSERT_TRUE(pm().Move(Neighbour(dir), false, true));
  }
  ASSERT_EQ(game.draw().moveToDraw.size(), static_cast<std::size_t>(GetParam().steps));
  ASSERT_TRUE(game.engine.StepUntil([&] { return !game.draw().drawingMoves; }));
  EXPECT_NEAR(game.engine.time().time - start, GetParam().seconds, 2.0 / 60.0);
  EXPECT_EQ(game.draw().ball->transform().localPosition,
            (Vector3{static_cast<float>(pm().currentLocation->x), static_cast<float>(pm().currentLocation->y), 0}));
}

// At the normal pace of half a second a step, one step takes 0.5 s and two take exactly 1.0 s.
// Three would take 1.5 s and eight 4 s, so both are squeezed into one second.
INSTANTIATE_TEST_SUITE_P(Render, QueueLag,
                         ::testing::Values(Backlog{1, 0.5}, Backlog{2, 1.0}, Backlog{3, 1.0}, Backlog{8, 1.0}));

// At machine speed, a step every frame: the ball is never more than a second's worth of steps behind.
TEST_F(DrawScriptTest, AStepEveryFrameKeepsTheQueueWithinASecond) {
  int steps = 0;
  // Stops early if the game ends or no legal step is left; the check after the loop makes sure
  // that enough steps were made anyway.
  for (; steps < 30 && !pm().gameEnded(); ++steps) {
    const int dir = FirstLegalDirection(pm(), {2, 6, 1, 3, 5, 7, 0, 4});
    if (dir < 0 || !pm().Move(Neighbour(dir), false, true)) break;
    game.engine.Step();
  }
  // Ten steps are about 5 s of animation at the normal pace, queued in only ten frames.
  ASSERT_GE(steps, 10) << "enough steps to build a backlog of several seconds";
  const double last = game.engine.time().time;
  ASSERT_TRUE(game.engine.StepUntil([&] { return !game.draw().drawingMoves; }));
  const double lag = game.engine.time().time - last;
  EXPECT_LE(lag, 1.0 + 2.0 / 60.0);
  // The clock is read after the frame that follows the newest step, so part of its second is
  // already spent; the lower bound allows for that.
  EXPECT_GE(lag, 1.0 - 3.0 / 60.0) << "the backlog is played over the second it may take, not dropped";
}

TEST_F(DrawScriptTest, RedrawShowsOneMarkerPerTouchedPointAndOneLinePerSegment) {
  // The ball goes from (4, 5) to (4, 6), (5, 7) and (4, 7); the undo then puts it back on (5, 7).
  for (const int dir : {0, 1, 6}) ASSERT_TRUE(pm().Move(Neighbour(dir), true, false));
  game.Settle();
  pm().UndoOne();  // the last step goes: (4, 7) is no longer touched
  game.engine.Step();
  // The expected markers come from the map's own visited flags, so the drawing is held to the
  // board rather than to a fixed list.
  std::set<std::pair<int, int>> touched;
  for (const auto& column : pm().gameMap->model) {
    for (const Point* p : column) {
      if (p->visited) touched.insert({p->x, p->y});
    }
  }
  EXPECT_EQ(Markers(), touched);
  EXPECT_EQ(MarkerCount(), static_cast<int>(touched.size())) << "exactly one marker each";
  EXPECT_EQ(touched.count({4, 7}), 0u);
  EXPECT_EQ(LineCount(), static_cast<int>(pm().gameMap->edges.size()));
  for (GameObject* marker : game.draw().points->children()) {
    const TextMesh* label = marker->GetComponentInChildren<TextMesh>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "0");
    EXPECT_EQ(label->sortingOrder, kMarkerTextSortingOrder);
  }
  // The order of the lines matters: the border comes first and the newest segment last. After the
  // undo that is player 2's step from (4, 6) to (5, 7), whose end is stored relative to its start
  // as (1, 1).
  EXPECT_EQ(game.draw().lines->child(0).GetComponent<LineRenderer>()->material, game.draw().lineNone);
  const LineRenderer& last = *game.draw().lines->child(LineCount() - 1).GetComponent<LineRenderer>();
  EXPECT_EQ(last.material, game.draw().linePlayer2);
  EXPECT_EQ(last.GetPosition(1), (Vector3{1, 1, 0}));
  EXPECT_EQ(last.sortingOrder, kLineSortingOrder);
}

// The newest turn is drawn wider than the rest, the border and the older turns at the lines' own width; an undo
// hands the emphasis back to the turn before.
TEST_F(DrawScriptTest, TheNewestTurnsSegmentsAreDrawnWider) {
  const float base = 0.13F;  // the game screen's segment width
  // Each line's owner (0 the border) and whether it is drawn wide.
  const auto widths = [&] {
    std::vector<std::pair<int, bool>> seen;
    for (GameObject* child : game.draw().lines->children()) {
      const auto* line = child->GetComponent<LineRenderer>();
      const int owner = line->material == game.draw().linePlayer1   ? 1
                        : line->material == game.draw().linePlayer2 ? 2
                                                                    : 0;
      // Only two widths are accepted, 0.13 and 0.13 * 1.6 = 0.208, so a line left at some other
      // width fails here instead of counting as wide.
      EXPECT_TRUE(line->width == base || line->width == base * 1.6F) << line->width;
      seen.push_back({owner, line->width > base});
    }
    return seen;
  };
  const auto wide = [&](int owner) {
    int count = 0;
    for (const auto& [who, isWide] : widths()) count += who == owner && isWide ? 1 : 0;
    return count;
  };
  EXPECT_EQ(wide(0) + wide(1) + wide(2), 0) << "no turn played yet";
  game.DragStep(0);  // player 1 to a fresh point: one step, the turn passes
  ASSERT_TRUE(game.Settle());
  EXPECT_EQ(wide(1), 1);
  game.DragStep(1);  // player 2, also one step
  ASSERT_TRUE(game.Settle());
  EXPECT_EQ(wide(1), 0);
  EXPECT_EQ(wide(2), 1);
  EXPECT_EQ(wide(0), 0) << "the border keeps its width";
  // Takes back player 2's whole turn, which makes player 1's turn the newest again.
  pm().UndoFull();
  ASSERT_TRUE(game.Settle());
  EXPECT_EQ(wide(1), 1) << "back to player 1's turn";
  EXPECT_EQ(wide(2), 0);
}

struct UndoWhileAnimatingCase {
  const char* name;
  std::vector<int> dirs;  // human steps, made in one frame
  // At 60 frames a second, 10 frames are about 0.17 s, while the first step still runs. 40 frames
  // are about 0.67 s, past the first step's half second and into the second's.
  int framesBeforeUndo;
  int ballX, ballY;  // where the board has the ball after the undo
};

class UndoWhileAnimating : public DrawScriptTest, public ::testing::WithParamInterface<UndoWhileAnimatingCase> {};

TEST_P(UndoWhileAnimating, TheDrawingShowsTheBoardNotTheUndoneStep) {
  const UndoWhileAnimatingCase& c = GetParam();
  for (const int dir : c.dirs) ASSERT_TRUE(pm().Move(Neighbour(dir), false, false));
  game.engine.StepFrames(c.framesBeforeUndo);
  ASSERT_TRUE(game.draw().drawingMoves) << "the undo comes while a step is animating";
  pm().UndoOne();
  ASSERT_EQ(pm().currentLocation, pm().gameMap->getPoint(c.ballX, c.ballY));
  const Vector3 ballAt{static_cast<float>(c.ballX), static_cast<float>(c.ballY), 0};
  // Checked before another frame runs: the undo itself must put the ball in place, even when an
  // earlier step was still animating towards that point.
  EXPECT_EQ(game.draw().ball->transform().localPosition, ballAt);
  // 90 frames are 1.5 s, while two steps take 1 s. An animation that outlived the undo would have
  // landed by now and left an extra line or marker, or moved the ball.
  game.engine.StepFrames(90);  // longer than every animation that was queued
  EXPECT_FALSE(game.draw().drawingMoves);
  EXPECT_EQ(LineCount(), static_cast<int>(pm().gameMap->edges.size()))
      << "one line per segment, none for the undone one";
  EXPECT_EQ(game.draw().ball->transform().localPosition, ballAt);
  std::set<std::pair<int, int>> touched;
  for (const auto& column : pm().gameMap->model) {
    for (const Point* p : column) {
      if (p->visited) touched.insert({p->x, p->y});
    }
  }
  EXPECT_EQ(Markers(), touched);
  EXPECT_EQ(MarkerCount(), static_cast<int>(touched.size()));
}

// Player 1 steps up to (4, 6) and ends the turn; player 2 steps on to (5, 7).
INSTANTIATE_TEST_SUITE_P(Render, UndoWhileAnimating,
                         ::testing::Values(UndoWhileAnimatingCase{"TheRunningStep", {0}, 10, 4, 5},
                                           UndoWhileAnimatingCase{"AQueuedStep", {0, 1}, 10, 4, 6},
                                           UndoWhileAnimatingCase{"TheSecondStepRunning", {0, 1}, 40, 4, 6}),
                         [](const auto& row) { return std::string(row.param.name); });

struct ShootCase {
  const char* name;
  int toDir;  // -1: no target; 8: the ball's own point
  bool shown;
};

class Shoot : public DrawScriptTest, public ::testing::WithParamInterface<ShootCase> {};

TEST_P(Shoot, ReplacesOrRemovesTheAimLine) {
  const ShootCase& c = GetParam();
  // Player 2 is set to move so that the line's colour shows whether it follows the player to move.
  pm().match.SetPlayerToMove(2);
  // Draws a first aim line, so that every case has one to replace or remove.
  game.draw().drawShoot(pm().currentLocation, Neighbour(3));
  GameObject* previous = game.draw().shoot;
  ASSERT_NE(previous, nullptr);
  Point* to = c.toDir < 0 ? nullptr : c.toDir == 8 ? pm().currentLocation : Neighbour(c.toDir);
  game.draw().drawShoot(pm().currentLocation, to);
  EXPECT_TRUE(previous->isDestroyed());
  ASSERT_EQ(game.draw().shoot != nullptr, c.shown);
  // Directions -1 and 8 stand for special targets and have no offset, so the checks below are for
  // a real neighbour only.
  if (!c.shown) return;
  const LineRenderer& line = *game.draw().shoot->GetComponent<LineRenderer>();
  const IntPair o = DirectionOffset(c.toDir);
  // The line's end is relative to its start, so it equals the direction's offset rather than a
  // board position.
  EXPECT_EQ(line.GetPosition(1), (Vector3{static_cast<float>(o.x), static_cast<float>(o.y), 0}));
  EXPECT_EQ(line.material, game.draw().linePlayer2);
  EXPECT_EQ(game.draw().shoot->transform().position(), game.draw().MapParent->transform().position())
      << "the aim line starts on the ball at kick-off";
}

INSTANTIATE_TEST_SUITE_P(Render, Shoot,
                         ::testing::Values(ShootCase{"ToANeighbour", 7, true}, ShootCase{"NoTarget", -1, false},
                                           ShootCase{"SamePoint", 8, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(DrawScriptTest, KickOffIsTheBoardOriginAndTheGoalOneRowOutside) {
  const Vector3 origin = game.draw().MapParent->transform().position();
  game.draw().DrawBall(pm().gameMap->getPoint(4, 5));
  EXPECT_EQ(game.draw().ball->transform().position(), origin);
  game.draw().DrawBall(pm().gameMap->winPoint1);
  EXPECT_EQ(game.draw().ball->transform().position(), (origin + Vector3{0, 6, 0}));
  // The container's shift puts board point (4, 5) on the origin. The goal, 6 above the origin, is
  // therefore board point (4, 11).
  EXPECT_EQ(game.draw().points->transform().localPosition, (Vector3{-4, -5, 0}));
}

struct HighlightCase {
  const char* name;
  Vector2 flag;
  Vector2 frame;
  float margin;
};

class Highlight : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(Highlight, FrameEnclosesTheFlagWithTheMargin) {
  const HighlightCase& c = GetParam();
  HeadlessEngine engine;
  GameObject& holder = engine.CreateObject("Holder");
  auto& flag = holder.CreateChild("Flag").AddComponent<SpriteRenderer>();
  flag.size = c.flag;
  GameObject& frameObject = holder.CreateChild("Frame");
  auto& frame = frameObject.AddComponent<SpriteRenderer>();
  frame.size = c.frame;
  // A starting scale other than 1 shows that the highlight works out the frame's size afresh
  // instead of building on the scale it finds.
  frameObject.transform().localScale = {3, 3, 1};
  auto& highlight = frameObject.AddComponent<RectHighlight>();
  highlight.Highlighted = &flag;
  highlight.Size = c.margin;
  // Switched off first, so that the frame being enabled afterwards is the work of HighlightOn().
  highlight.HighlightOff();
  EXPECT_FALSE(frame.enabled());
  highlight.HighlightOn();
  EXPECT_TRUE(frame.enabled());
  const Bounds f = flag.bounds();
  const Bounds b = frame.bounds();
  // Extents are half sizes, so the margin is added once per side. A flag 1.6 by 1.2 with margin
  // 0.1 needs frame extents of 0.9 and 0.7.
  EXPECT_NEAR(b.extents.x, f.extents.x + c.margin, 1e-5);
  EXPECT_NEAR(b.extents.y, f.extents.y + c.margin, 1e-5);
}

// The frames' proportions differ from what the flags need, so width and height must be fitted
// separately. The square flag with margin 0.25 needs a 1.5 by 1.5 frame from a 4 by 1 sprite.
INSTANTIATE_TEST_SUITE_P(Render, Highlight,
                         ::testing::Values(HighlightCase{"WideFlagSmallFrame", {1.6F, 1.2F}, {1.0F, 0.75F}, 0.1F},
                                           HighlightCase{"SquareFlagWideFrame", {1.0F, 1.0F}, {4.0F, 1.0F}, 0.25F}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace ps
