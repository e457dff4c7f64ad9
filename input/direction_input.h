// Turns a drag anywhere on the screen (or a key on a desktop) into one of the eight step directions.
#pragma once

#include "base/geometry.h"
#include "board/int_pair.h"
#include "platform/engine_local.h"
#include "platform/game_object.h"

namespace ps {

class BoardPointer;
class StepReceiver;

// The step offset of direction `num` (0 up, clockwise to 7 up-left); (0, 0) outside 0 to 7.
IntPair DirectionStep(int num);

// A component of the game screen. A drag of at least `distCm` from where the press began shows the aim line
// towards the nearest compass direction; releasing makes the step. On a desktop a keypad press (8 up, 9 up-right,
// ... 7 up-left) or the arrows held now (two perpendicular: the diagonal) aim, and Enter or Space steps. With a
// board linked, a press shows every legal step, and a press and release on a legal neighbour of the ball that
// stays short of the drag length steps there; a mouse hovering over a legal neighbour marks it.
class DirectionInput : public Component {
 public:
  // The live one of the current engine; null when there is none.
  static const EngineInstance<DirectionInput> instance;

  // Where aims and steps go; linked by the screen, else the receiver on this object at start. Borrowed.
  StepReceiver* gameController = nullptr;
  // Where the board is drawn, for steps by pointing at a point; borrowed, linked by the screen, may be null.
  BoardPointer* board = nullptr;

  // Minimum drag length in centimetres.
  float distCm = 3.0F;
  // The same in pixels, worked out at start.
  float pixelDist = 50.0F;
  // The step the current drag would make.
  IntPair possibleMove;
  // Where the current press began, in pixels.
  Vector3 mousePosition;

  // The direction (0-7) of the drag from mousePosition to `newPosition`; a tie keeps the lower number.
  int GetDirection(Vector3 newPosition) const;
  // The step the keyboard aims at now; (0, 0) for none.
  IntPair keyboardMove() const { return keyboardMove_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  // Reads the keypad, the arrows, Enter and Space; true when the keyboard aims or stepped in this frame.
  bool UpdateKeyboard();
  // The legal neighbour under `at`; (0, 0) for none or without a board.
  IntPair LegalNeighbourUnder(Vector2 at) const;
  // Marks every legal step while the pointer is held, else the hovered one.
  void UpdateMarks(Vector2 at);

  IntPair keyboardMove_;
  IntPair keypadMove_;      // the aim of the latest keypad press
  bool arrowsAim_ = false;  // the latest aiming key was an arrow, so the arrows held now aim
  IntPair tapMove_;         // the legal neighbour the current press began on
  Vector2 lastPointer_;     // the pointer's position in the previous frame
  bool hovering_ = false;   // the pointer moved while up (a mouse), so the point under it is marked
};

// The pixels of `cm` centimetres at `dpi` dots per inch (unknown or nonsense: kFallbackDpi), in single precision.
float PixelsForCentimetres(float dpi, float cm);

}  // namespace ps
