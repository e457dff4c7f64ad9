/*
 * Draws a help slide's small pitch from images and strokes and plays its steps in a loop.
 * BuildHelpBoard creates the pieces from back to front, places them by HelpPoint's grid and hands
 * the lines still to be played to the animation. ShowAt works out the strokes, ring and ball from
 * a time value alone, so it needs no earlier call. Play moves that time on each frame, holds the
 * finished picture and begins again.
 */
#include "menus/help_board.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "match/pitch_colors.h"
#include "menus/screen_builders.h"
#include "platform/engine.h"
#include "platform/routine.h"

namespace ps {

namespace {

// The game screen's pitch, in small (its grass comes from the pitch's colours).
constexpr Color kPointDot{1.0F, 1.0F, 1.0F, 0.4F};
constexpr Color kGold{1.0F, 0.84F, 0.2F, 1.0F};
constexpr float kBorderWidth = 8.0F;
constexpr float kStepWidth = 13.0F;
constexpr float kMarkerWidth = 22.0F;

}  // namespace

// The middle point (2, 3) lands on (0, 0) and the corner (0, 0) on (-200, -300), so row 6 is the
// top edge.
Vector2 HelpPoint(IntPair p) {
  return {(static_cast<float>(p.x) - (kHelpCols - 1) / 2.0F) * kHelpCell,
          (static_cast<float>(p.y) - (kHelpRows - 1) / 2.0F) * kHelpCell};
}

HelpPathAnimation& BuildHelpBoard(GameObject& board, const HelpPicture& picture, const PictureHandle& ball) {
  const int top = kHelpRows - 1;
  const int right = kHelpCols - 1;
  const int mid = kHelpCols / 2;
  const float width = kHelpCell * static_cast<float>(right);
  const float height = kHelpCell * static_cast<float>(top);
  // The height takes in one more cell at each end for the goals, which lie outside the border: 600
  // + 200 + 50 = 850.
  MakeImage(board, "HelpGrass", {.size = {width + 70.0F, height + 2.0F * kHelpCell + 50.0F}}, nullptr, kGrassEdge)
      .raycastTarget = false;
  for (int row = 0; row < top; ++row) {
    const float y = HelpPoint({0, row}).y + kHelpCell / 2.0F;
    MakeImage(board, "HelpStripe", {.size = {width, kHelpCell}, .position = {0.0F, y}}, nullptr,
              row % 2 == 0 ? kGrassLight : kGrassDark)
        .raycastTarget = false;
  }
  // The goal mouths with their nets; a lit goal is filled in gold.
  for (const int side : {1, 2}) {
    const float line = HelpPoint({0, side == 1 ? top : 0}).y;
    const float back = line + (side == 1 ? kHelpCell : -kHelpCell);
    const bool lit = picture.goal == side;
    const Color net = lit ? Color{kGold.r, kGold.g, kGold.b, 0.45F} : kNet;
    MakeImage(board, side == 1 ? "HelpNetTop" : "HelpNetBottom",
              {.size = {2.0F * kHelpCell, kHelpCell}, .position = {0.0F, (line + back) / 2.0F}}, nullptr, net)
        .raycastTarget = false;
    const float l = HelpPoint({mid - 1, 0}).x;
    const float r = HelpPoint({mid + 1, 0}).x;
    MakeStroke(board, side == 1 ? "HelpGoalTop" : "HelpGoalBottom", {{l, line}, {l, back}, {r, back}, {r, line}},
               kBorderWidth, lit ? kGold : kChalk);
  }
  for (int x = 0; x < kHelpCols; ++x) {
    for (int y = 0; y < kHelpRows; ++y) MakeStroke(board, "HelpDot", {HelpPoint({x, y})}, 12.0F, kPointDot);
  }
  // The border runs from one goal post round the side to the other end's post.
  const Color border = picture.showBorder ? kGold : kChalk;
  // The two halves stop at columns 1 and 3, so the 200 units of each goal mouth stay open.
  MakeStroke(board, "HelpBorder",
             {HelpPoint({mid - 1, top}), HelpPoint({0, top}), HelpPoint({0, 0}), HelpPoint({mid - 1, 0})}, kBorderWidth,
             border);
  MakeStroke(board, "HelpBorder",
             {HelpPoint({mid + 1, 0}), HelpPoint({right, 0}), HelpPoint({right, top}), HelpPoint({mid + 1, top})},
             kBorderWidth, border);

  auto& animation = board.AddComponent<HelpPathAnimation>();
  for (const HelpStep& step : picture.steps) {
    const Vector2 from = HelpPoint(step.from);
    const Vector2 to = HelpPoint(step.to);
    // A touched point is marked as on the pitch; the ball bounces off it.
    MakeStroke(board, "HelpMarker", {from}, kMarkerWidth, kChalk);
    if (step.before) MakeStroke(board, "HelpMarker", {to}, kMarkerWidth, kChalk);
    UILine& line = MakeStroke(board, "HelpStep", {from, to}, kStepWidth, step.ink);
    // Only lines still to be played go to the animation; ShowAt does not touch the others, so they
    // stay visible throughout.
    if (!step.before) animation.strokes.push_back({&line, from, to, step.bounce});
  }
  animation.bounceRing = &MakeStroke(board, "HelpBounce", {}, 5.0F, kChalk);
  animation.bounceRing->SetEnabled(false);
  // With no steps the ball lies on the middle point. If there are steps but none is played, it
  // stays at the last one's end, as ShowAt then leaves it alone.
  const Vector2 end = picture.steps.empty() ? HelpPoint({mid, top / 2}) : HelpPoint(picture.steps.back().to);
  Image& ballImage = MakeImage(board, "HelpBall", {.size = {60, 60}, .position = end}, ball);
  ballImage.raycastTarget = false;
  animation.ball = ballImage.GetComponent<RectTransform>();
  return animation;
}

void HelpPathAnimation::ShowAt(float seconds) {
  // While the step after a bounce runs, a ring spreads from the point the ball bounced off.
  if (bounceRing != nullptr) {
    // At 0.75 s, running is 1: if stroke 0 bounces, the ring is half spread, with radius 38 and
    // opacity 0.5. A bounce on the last stroke shows no ring, since no step follows it.
    const auto running = static_cast<std::size_t>(std::max(seconds, 0.0F) / kStepSeconds);
    const bool bounced = running > 0 && running < strokes.size() && strokes[running - 1].bounce;
    bounceRing->SetEnabled(bounced);
    if (bounced) {
      const float f = seconds / kStepSeconds - static_cast<float>(running);
      const float radius = 16.0F + 44.0F * f;
      bounceRing->color.a = 1.0F - f;
      bounceRing->points.clear();
      constexpr int kRingPoints = 24;
      // The last point repeats the first, which closes the circle.
      for (int i = 0; i <= kRingPoints; ++i) {
        const float a = 6.2831853F * static_cast<float>(i) / kRingPoints;
        bounceRing->points.push_back(strokes[running].from + Vector2{std::cos(a), std::sin(a)} * radius);
      }
    }
  }
  // Each stroke uses up its half second: at 0.75 s the first is whole and the second half drawn,
  // while a third is left with -0.25 s, which clamps to 0 and hides it.
  float left = std::max(seconds, 0.0F);
  Vector2 ballAt = strokes.empty() ? Vector2{} : strokes.front().from;
  for (const Stroke& stroke : strokes) {
    const float f = std::clamp(left / kStepSeconds, 0.0F, 1.0F);
    left -= kStepSeconds;
    stroke.line->SetEnabled(f > 0.0F);
    stroke.line->points = {stroke.from, Lerp(stroke.from, stroke.to, f)};
    if (f > 0.0F) ballAt = stroke.line->points.back();
  }
  if (ball != nullptr && !strokes.empty()) ball->anchoredPosition = ballAt;
}

void HelpPathAnimation::OnEnable() {
  if (!strokes.empty()) StartRoutine(Play());
}

Routine HelpPathAnimation::Play() {
  const float length = kStepSeconds * static_cast<float>(strokes.size());
  for (;;) {
    float t = 0.0F;
    ShowAt(t);
    while (t < length) {
      co_await NextFrame{};
      t += engine().time().deltaTime;
      // The last call has t at or past the length, and the clamp in ShowAt then shows each stroke
      // whole.
      ShowAt(t);
    }
    co_await WaitSeconds{kHoldSeconds};
  }
}

}  // namespace ps
