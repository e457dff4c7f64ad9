/*
 * Turns pointer and keyboard input into aims and steps for the step receiver, one pass per frame.
 * Update handles the pointer first, then refreshes the board's marks, and reads the keyboard only
 * in frames where the pointer is neither held nor just released, so a press takes precedence. A
 * press stores its start point and the legal neighbour under it; later frames decide from the
 * distance to that start whether it is a drag or a tap, and the release sends the step.
 */
#include "input/direction_input.h"

#include <array>
#include <cmath>
#include <vector>

#include "board/directions.h"
#include "match/match_views.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/single_instance.h"

namespace ps {

const EngineInstance<DirectionInput> DirectionInput::instance;

namespace {

constexpr float kInchToCm = 2.54F;

// The keypad digits and the directions they aim.
struct KeypadAim {
  Key key;
  int direction;
};
constexpr std::array<KeypadAim, 8> kKeypad = {{{Key::Keypad8, 0},
                                               {Key::Keypad9, 1},
                                               {Key::Keypad6, 2},
                                               {Key::Keypad3, 3},
                                               {Key::Keypad2, 4},
                                               {Key::Keypad1, 5},
                                               {Key::Keypad4, 6},
                                               {Key::Keypad7, 7}}};

struct ArrowAim {
  Key key;
  int dx;
  int dy;
};
constexpr std::array<ArrowAim, 4> kArrows = {
    {{Key::Up, 0, 1}, {Key::Down, 0, -1}, {Key::Left, -1, 0}, {Key::Right, 1, 0}}};

}  // namespace

IntPair DirectionStep(int num) { return DirectionOffset(num); }

// At 254 dots per inch, 3 cm give 254 / 2.54 * 3 = 300 pixels.
float PixelsForCentimetres(float dpi, float cm) { return UsableDpi(dpi) / kInchToCm * cm; }

void DirectionInput::Awake() { ClaimInstance(instance, *this, SurviveLoads::No); }

void DirectionInput::Start() {
  if (gameController == nullptr) gameController = GetComponent<StepReceiver>();
  pixelDist = PixelsForCentimetres(engine().input().screenDpi(), distCm);
}

int DirectionInput::GetDirection(Vector3 newPosition) const {
  // The nearest reference vector by distance is also the nearest by angle, since they all have
  // length 1. A drag of (30, 10) becomes about (0.95, 0.32), which is 0.32 from right and 0.46
  // from up-right, so the answer is 2.
  const Vector3 n = (newPosition - mousePosition).normalized();
  const float diagonal = 1.0F / std::sqrt(2.0F);
  const std::array<Vector3, 8> reference = {{{0, 1, 0},
                                             {diagonal, diagonal, 0},
                                             {1, 0, 0},
                                             {diagonal, -diagonal, 0},
                                             {0, -1, 0},
                                             {-diagonal, -diagonal, 0},
                                             {-1, 0, 0},
                                             {-diagonal, diagonal, 0}}};
  // A tie keeps the lower number; the margin absorbs the rounding of the unit vectors.
  constexpr float kTieMargin = 1e-5F;
  int best = 0;
  float bestDistance = Distance(n, reference[0]);
  for (int i = 1; i < 8; ++i) {
    const float d = Distance(n, reference[static_cast<std::size_t>(i)]);
    if (d < bestDistance - kTieMargin) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

void DirectionInput::Update() {
  if (gameController == nullptr) return;
  const Input& in = engine().input();
  const Vector2 at = in.pointerPosition();
  const Vector3 position{at.x, at.y, 0.0F};
  // Runs before the distance is measured, so the first frame of a press compares with its own
  // start. A new press also drops a pending keyboard aim.
  if (in.pointerDown()) {
    mousePosition = position;
    keyboardMove_ = {};
    keypadMove_ = {};
    arrowsAim_ = false;
    tapMove_ = LegalNeighbourUnder(at);
  }
  // A press short of the drag length aims at the point it began on while it stays there; once it has reached the
  // drag length it is a drag for good.
  const bool shortPress = Distance(mousePosition, position) < pixelDist;
  if (in.pointerHeld() && !shortPress) tapMove_ = {};
  // Sliding off the point within the drag length withdraws the tap, and sliding back restores it,
  // because tapMove_ is kept until the drag length is reached.
  const bool onTapPoint = !tapMove_.IsZero() && shortPress && board != nullptr && board->NeighbourUnder(at) == tapMove_;
  if (in.pointerHeld()) {
    // Worked out from nothing in each held frame, so moving back inside the drag length cancels
    // the aimed step.
    possibleMove = {};
    if (!shortPress) possibleMove = DirectionStep(GetDirection(position));
    const IntPair aim = onTapPoint ? tapMove_ : possibleMove;
    gameController->DrawPossibleMove(aim.x, aim.y);
  }
  if (in.pointerUp()) {
    // Uses the aim last worked out while the pointer was held; a drag goes before a tap.
    if (!possibleMove.IsZero()) {
      gameController->DirectionalMove(possibleMove.x, possibleMove.y);
    } else if (onTapPoint) {
      gameController->DirectionalMove(tapMove_.x, tapMove_.y);
    }
    possibleMove = {};
    tapMove_ = {};
    gameController->DrawPossibleMove(0, 0);
  }
  UpdateMarks(at);
  if (!in.pointerHeld() && !in.pointerUp()) UpdateKeyboard();
}

// Needs gameController to be set when a board is linked; Update returns early without it.
IntPair DirectionInput::LegalNeighbourUnder(Vector2 at) const {
  if (board == nullptr) return {};
  const IntPair under = board->NeighbourUnder(at);
  return !under.IsZero() && gameController->CanStep(under.x, under.y) ? under : IntPair{};
}

void DirectionInput::UpdateMarks(Vector2 at) {
  if (board == nullptr) return;
  const Input& in = engine().input();
  // A finger never moves while up, so only a mouse hovers.
  if (in.pointerDown() || in.pointerUp()) {
    hovering_ = false;
  } else if (!in.pointerHeld() && at != lastPointer_) {
    hovering_ = true;
  }
  // Stored after the comparison above, so the next frame measures movement against this one.
  lastPointer_ = at;
  std::vector<IntPair> marks;
  if (in.pointerHeld()) {
    for (int d = 0; d < 8; ++d) {
      const IntPair step = DirectionStep(d);
      if (gameController->CanStep(step.x, step.y)) marks.push_back(step);
    }
  } else if (hovering_) {
    const IntPair hovered = LegalNeighbourUnder(at);
    if (!hovered.IsZero()) marks.push_back(hovered);
  }
  board->MarkSteps(marks);
}

bool DirectionInput::UpdateKeyboard() {
  const Input& in = engine().input();
  for (const KeypadAim& k : kKeypad) {
    if (!in.keyPressed(k.key)) continue;
    keypadMove_ = DirectionStep(k.direction);
    arrowsAim_ = false;
  }
  // Summed afresh from the arrows down in this frame: Up with Right gives (1, 1), and letting go
  // of both gives no aim. A keypad aim, in contrast, lasts after its key is released.
  IntPair held;
  for (const ArrowAim& a : kArrows) {
    if (in.keyPressed(a.key)) arrowsAim_ = true;
    // Opposite arrows add up to nothing.
    if (in.keyHeld(a.key)) held = {held.x + a.dx, held.y + a.dy};
  }
  const IntPair before = keyboardMove_;
  keyboardMove_ = arrowsAim_ ? held : keypadMove_;
  if (in.keyPressed(Key::Enter) || in.keyPressed(Key::Space)) {
    // Saved before the aim is cleared. arrowsAim_ stays as it is, so arrows still held aim again
    // in the next frame.
    const IntPair step = keyboardMove_;
    keyboardMove_ = {};
    keypadMove_ = {};
    if (!step.IsZero()) gameController->DirectionalMove(step.x, step.y);
    gameController->DrawPossibleMove(0, 0);
    return true;
  }
  if (keyboardMove_.IsZero()) {
    // Letting go of the arrows takes the aim line away.
    if (!before.IsZero()) gameController->DrawPossibleMove(0, 0);
    return false;
  }
  gameController->DrawPossibleMove(keyboardMove_.x, keyboardMove_.y);
  return true;
}

}  // namespace ps
