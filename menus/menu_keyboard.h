// Menus by keyboard: Tab or the arrows move a visible focus between the controls shown, Enter or Space presses
// the focused one (Escape goes back through the back key). The topmost overlay keeps the focus among its own
// controls; an open list of entries takes the arrows for its entries. A press of the pointer hides the focus.
#pragma once

#include <vector>

#include "platform/game_object.h"

namespace ps {

class Dropdown;
class Scene;
class Selectable;

class MenuKeyboard : public Component {
 public:
  // The outline drawn around the focused control; hidden while nothing is focused.
  GameObject* focusFrame = nullptr;
  // The focused control; null while the pointer is used.
  Selectable* focused = nullptr;

  // The controls that can take the focus now (buttons, lists and text fields), top to bottom and left to
  // right; only those of the topmost overlay while one is open.
  std::vector<Selectable*> Candidates() const;
  // Moves the focus `by` places (wrapping), starting from the first one when nothing is focused.
  void MoveFocus(int by);
  // The entry the keyboard marks in the focused list while it is open.
  int listEntry() const { return listEntry_; }

 protected:
  void Update() override;
  void LateUpdate() override;

 private:
  // The open list whose entries take the keys, if any.
  Dropdown* OpenList() const;
  int listEntry_ = 0;
  bool editing_ = false;  // a text field had the keys in the last frame
};

// Adds the keyboard focus and its outline to the menu, on a layer drawn above every overlay.
// `canvas` is the menu's own, whose scaling the layer follows.
MenuKeyboard& AddMenuKeyboard(Scene& scene, const GameObject& canvas);

}  // namespace ps
