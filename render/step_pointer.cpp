/*
 * Turns screen pixels into steps from the ball and back, and draws marks on the points offered.
 * Both directions use the same chain of camera, board root and board origin in opposite order, so
 * a change to one needs the same change in the other. Offsets count from the ball of the match
 * shown, so nothing is picked or marked without one.
 */
#include "render/step_pointer.h"

#include <cmath>
#include <cstdlib>

#include "board/map.h"
#include "board/point.h"
#include "match/match.h"
#include "platform/drawing.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "render/draw_script.h"

namespace ps {

namespace {

// The ball's point in the shown match; null without one.
const Point* BallOf(const DrawScript* drawing) {
  const Match* match =
      drawing != nullptr && drawing->shownMatch != nullptr ? drawing->shownMatch->CurrentMatch() : nullptr;
  return match != nullptr ? match->ball() : nullptr;
}

// The object whose local space the board's points are placed in (before the containers' offset).
GameObject* RootOf(const DrawScript& drawing) {
  return drawing.MapParent != nullptr ? drawing.MapParent : &drawing.gameObject();
}

}  // namespace

// On false `board` is left untouched, so test the result before reading it.
bool StepPointer::BoardAt(Vector2 pixel, Vector3& board) const {
  if (drawing == nullptr || camera == nullptr) return false;
  const Vector3 world = camera->ScreenToWorldPoint(pixel, engine().input().screenSize());
  board = RootOf(*drawing)->transform().InverseTransformPoint(world) - drawing->BoardOrigin();
  return true;
}

IntPair StepPointer::NeighbourUnder(Vector2 pixel) const {
  const Point* ball = BallOf(drawing);
  Vector3 board;
  if (ball == nullptr || !BoardAt(pixel, board)) return {};
  // Every spot of the screen belongs to the point drawn nearest to it.
  const int dx = static_cast<int>(std::lround(board.x)) - ball->x;
  const int dy = static_cast<int>(std::lround(board.y)) - ball->y;
  // With the ball at (3, 5), a board position of (3.6, 4.8) rounds to (4, 5) and gives (1, 0); one
  // at (4.6, 5) is two columns away and gives the empty pair.
  if (std::abs(dx) > 1 || std::abs(dy) > 1) return {};
  return {dx, dy};
}

Vector2 StepPointer::ScreenOfOffset(IntPair offset) const {
  const Point* ball = BallOf(drawing);
  if (ball == nullptr || camera == nullptr) return {};
  const Vector3 local{static_cast<float>(ball->x + offset.x), static_cast<float>(ball->y + offset.y), 0.0F};
  const Vector3 world = RootOf(*drawing)->transform().TransformPoint(local + drawing->BoardOrigin());
  return camera->WorldToScreenPoint(world, engine().input().screenSize());
}

void StepPointer::MarkSteps(const std::vector<IntPair>& offsets) {
  // An unchanged list returns here, so the marks are not destroyed and made again.
  if (offsets == marked_) return;
  marked_ = offsets;
  if (marks != nullptr) {
    for (GameObject* child : marks->children()) child->Destroy();
  }
  const Point* ball = BallOf(drawing);
  if (offsets.empty() || ball == nullptr || drawing == nullptr) return;
  if (marks == nullptr) marks = &engine().CreateObject("StepMarks", RootOf(*drawing));
  // The container carries the board origin, so the marks below are placed at plain board
  // coordinates.
  marks->transform().localPosition = drawing->BoardOrigin();
  for (const IntPair o : offsets) {
    const Vector3 at{static_cast<float>(ball->x + o.x), static_cast<float>(ball->y + o.y), 0.0F};
    engine().Instantiate(markPrefab, {.parent = marks, .position = at});
  }
}

}  // namespace ps
