#include "menus/confirm_dialog.h"

#include <utility>

#include "menus/screen_builders.h"
#include "platform/engine.h"
#include "platform/resources.h"

namespace ps {

void ConfirmDialog::Show() { gameObject().SetActive(true); }

void ConfirmDialog::Hide() { gameObject().SetActive(false); }

bool ConfirmDialog::IsShown() const { return gameObject().activeInHierarchy(); }

void ConfirmDialog::Confirm() {
  Hide();
  if (onConfirm) onConfirm();
}

bool QuitQuestion::AskBeforeQuitting() {
  if (dialog == nullptr) return false;
  if (dialog->IsShown()) {
    dialog->Hide();
  } else {
    dialog->Show();
  }
  return true;
}

ConfirmDialog& BuildConfirmDialog(GameObject& canvas, ConfirmDialogParams params) {
  // The dimmed panel catches every press, so nothing behind it reacts while the question is open.
  Image& dim = MakeImage(canvas, params.name, FillParent(), nullptr, {0.0F, 0.0F, 0.0F, 0.55F});
  GameObject& panel = dim.gameObject();
  auto& dialog = panel.AddComponent<ConfirmDialog>();
  dialog.onConfirm = std::move(params.onConfirm);
  GameObject& box = MakeImage(panel, params.name + "Box", {.size = {860, 460}}, nullptr, kPanelColor).gameObject();
  Translate(MakeLabel(box, params.name + "Question", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {780, 200}, {0, -40}}, "", 54),
            params.question);
  const PictureHandle face = canvas.engine().resources().LoadPicture("Pictures/button");
  ConfirmDialog* target = &dialog;
  Translated(MakeButton(box, params.name + "Confirm", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {360, 120}, {-200, 60}}, face, "",
                        46, [target] { target->Confirm(); }),
             params.confirm);
  Translated(MakeButton(box, params.name + "Cancel", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {360, 120}, {200, 60}}, face, "",
                        46, [target] { target->Hide(); }),
             params.cancel);
  panel.SetActive(false);
  return dialog;
}

}  // namespace ps
