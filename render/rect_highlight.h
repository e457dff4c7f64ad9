// The frame around a side's flag that marks whose turn it is.
#pragma once

#include "match/match_neighbours.h"
#include "platform/game_object.h"

namespace ps {

class SpriteRenderer;

// Sits on the frame's sprite, next to the flag inside the flag's holder.
class RectHighlight : public Component, public TurnHighlight {
 public:
  // The sprite the frame surrounds (the flag); borrowed.
  SpriteRenderer* Highlighted = nullptr;
  // Only a preview of the on or off state while the screen is being set up.
  bool Enabled = true;
  // The margin in scene units between the flag's edge and the frame's edge.
  float Size = 0.1F;

  // Shows the frame, sized to the flag plus the margin on every side.
  void HighlightOn() override;
  // Hides the frame.
  void HighlightOff() override;
};

}  // namespace ps
