// A yes-or-no question over a screen: a dimmed full-screen panel with the question and two buttons.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/navigation.h"
#include "platform/game_object.h"

namespace ps {

class Text;

// Sits on the dialog's panel; Ask shows it, either answer hides it again before running its action.
class ConfirmDialog : public Component {
 public:
  // Shows the dialog; `onYes` runs when the player confirms, `onNo` (may be empty) when they decline.
  void Ask(std::function<void()> onYes, std::function<void()> onNo = {});
  // Hides the dialog and runs the pending answer's action.
  void Answer(bool yes);
  // Whether the dialog is shown.
  bool IsOpen() const { return gameObject().activeSelf(); }
  // The question label.
  Text* question = nullptr;

 private:
  std::function<void()> onYes_;
  std::function<void()> onNo_;
};

struct ConfirmDialogParams {
  std::string name = "ConfirmDialog";
  std::string_view questionKey;  // string-table keys of the question and the two answers
  std::string_view yesKey;
  std::string_view noKey;
};

// The menu's question before the back key quits the game: the first press asks, the next one means stay.
class QuitQuestion : public Component, public QuitConfirmation {
 public:
  ConfirmDialog* dialog = nullptr;  // borrowed; without one the game quits at once
  std::function<void()> quit;       // what confirming does
  bool AskBeforeQuitting() override;
};

// Builds a hidden dialog on `canvas` (on top of what was built before) and returns it.
ConfirmDialog& BuildConfirmDialog(GameObject& canvas, const ConfirmDialogParams& params);

}  // namespace ps
