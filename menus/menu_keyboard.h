// Menus by keyboard: Tab or the arrows move a visible focus between the buttons shown, Enter or Space presses
// the focused one (Escape goes back through the back key). A press of the pointer hides the focus again.
#pragma once

#include <vector>

#include "platform/game_object.h"

namespace ps {

class Button;
class Image;

class MenuKeyboard : public Component {
 public:
  // The frame drawn around the focused button; hidden while nothing is focused.
  Image* focusFrame = nullptr;
  // The focused button; null while the pointer is used.
  Button* focused = nullptr;

  // The buttons that can take the focus now, top to bottom and left to right; those of an open dialog
  // alone while one is open.
  std::vector<Button*> Candidates() const;
  // Moves the focus `by` places (wrapping), starting from the first one when nothing is focused.
  void MoveFocus(int by);

 protected:
  void Update() override;
  void LateUpdate() override;
};

// Adds the keyboard focus and its frame to the menu's `canvas` (built last, so the frame is drawn on top).
MenuKeyboard& AddMenuKeyboard(GameObject& canvas);

}  // namespace ps
