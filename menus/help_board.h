// The help slides' little pitch, drawn with anti-aliased strokes, and the animation that plays its steps.
#pragma once

#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "board/int_pair.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace ps {

// One step drawn on a help pitch, from point to point in the ink of the side that took it.
struct HelpStep {
  IntPair from;
  IntPair to;
  Color ink;
  bool before = false;  // a line there before the slide's turn: drawn from the start, not played
  bool bounce = false;  // the ball bounces off the point it ends on
};

// What one slide shows: its text's key, the steps in playing order, and which parts light up.
struct HelpPicture {
  std::string_view key;
  std::vector<HelpStep> steps;
  bool showBorder = false;  // the border is drawn in gold: it counts as lines already there
  int goal = 0;             // 1: the goal attacked (top) lights up, 2: the own goal (bottom)
};

// The help pitch's grid: columns and rows of points, and canvas units between two points.
inline constexpr int kHelpCols = 5;
inline constexpr int kHelpRows = 7;
inline constexpr float kHelpCell = 100.0F;

// The canvas position of help point `p` from the centre of the pitch's rectangle.
Vector2 HelpPoint(IntPair p);

// Plays a slide's steps one after another while it is shown, the ball rolling along and a ring spreading where
// it bounces, then holds the finished picture a while and starts again.
class HelpPathAnimation : public Component {
 public:
  struct Stroke {
    UILine* line = nullptr;
    Vector2 from;
    Vector2 to;
    bool bounce = false;
  };
  // As long as a player's step takes on the pitch.
  static constexpr float kStepSeconds = 0.5F;
  // How long the finished picture stays before the steps play again.
  static constexpr float kHoldSeconds = 2.0F;

  std::vector<Stroke> strokes;
  RectTransform* ball = nullptr;
  // The ring that spreads from a point the ball bounced off, during the next step; may be null.
  UILine* bounceRing = nullptr;

  // Shows the picture `seconds` into a round: the strokes drawn so far, the running one partly, the ball at its end.
  void ShowAt(float seconds);

 protected:
  void OnEnable() override;

 private:
  Routine Play();
};

// Draws `picture` into `board` (a rectangle of kHelpCols + 1 by kHelpRows + 2 cells): grass, points, border,
// goals, steps and ball, and adds the animation of its steps.
HelpPathAnimation& BuildHelpBoard(GameObject& board, const HelpPicture& picture, const PictureHandle& ball);

}  // namespace ps
