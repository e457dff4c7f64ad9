// A small yes-or-no question over a screen: a dimmed full-screen panel with a question and two buttons.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/navigation.h"
#include "platform/game_object.h"

namespace ps {

// What the dialog asks and what its confirming button does; the texts are string-table keys.
struct ConfirmDialogParams {
  std::string name = "ConfirmDialog";  // the panel's object; its buttons are "<name>Confirm" and "<name>Cancel"
  std::string_view question;
  std::string_view confirm;
  std::string_view cancel;
  std::function<void()> onConfirm;  // run after the dialog has closed
};

// The dialog's panel: hidden until shown; the cancelling button only closes it.
class ConfirmDialog : public Component {
 public:
  void Show();
  void Hide();
  bool IsShown() const;
  // The confirming button's action: closes the dialog, then runs onConfirm.
  void Confirm();

  std::function<void()> onConfirm;
};

// The menu's question before the back key quits the game: the first press opens `dialog`, the next one closes it.
class QuitQuestion : public Component, public QuitConfirmation {
 public:
  ConfirmDialog* dialog = nullptr;  // borrowed; without one the game quits at once
  bool AskBeforeQuitting() override;
};

// Builds a hidden dialog over `canvas` (drawn above what the canvas already holds) and returns it.
ConfirmDialog& BuildConfirmDialog(GameObject& canvas, ConfirmDialogParams params);

}  // namespace ps
