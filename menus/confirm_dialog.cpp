#include "menus/confirm_dialog.h"

#include <utility>

#include "menus/overlay.h"
#include "menus/screen_builders.h"
#include "platform/engine.h"
#include "platform/resources.h"
#include "platform/ui.h"

namespace ps {

void ConfirmDialog::Ask(std::function<void()> onYes, std::function<void()> onNo) {
  onYes_ = std::move(onYes);
  onNo_ = std::move(onNo);
  gameObject().SetActive(true);
}

void ConfirmDialog::Answer(bool yes) {
  // Taken first: the action may ask again or load another scene.
  std::function<void()> action = std::exchange(yes ? onYes_ : onNo_, {});
  // Emptied before the action runs: doing it afterwards would wipe the actions of a question asked
  // from inside it.
  onYes_ = {};
  onNo_ = {};
  gameObject().SetActive(false);
  if (action) action();
}

bool QuitQuestion::AskBeforeQuitting() {
  if (dialog == nullptr) return false;
  if (dialog->IsOpen()) {
    dialog->Answer(false);
  } else {
    // `quit` is copied, so the member is still there for the next question. No second action is
    // given, so declining just closes the dialog.
    dialog->Ask(quit);
  }
  return true;
}

ConfirmDialog& BuildConfirmDialog(GameObject& canvas, const ConfirmDialogParams& params) {
  // The dim layer catches every press, so nothing behind the dialog can be used while it is open.
  Image& dim = MakeImage(canvas, params.name, FillParent(), nullptr, {0.0F, 0.0F, 0.0F, 0.6F});
  GameObject& panel = dim.gameObject();
  auto& dialog = panel.AddComponent<ConfirmDialog>();
  ConfirmDialog* target = &dialog;
  panel.AddComponent<UI_Overlay>().close = [target] { target->Answer(false); };
  // Opaque, so the screen's labels do not show through the question.
  const Color boxColor{kPanelColor.r, kPanelColor.g, kPanelColor.b, 1.0F};
  GameObject& box = MakeImage(panel, params.name + "Box", {.size = {860, 460}}, nullptr, boxColor).gameObject();
  dialog.question =
      &MakeLabel(box, params.name + "Question", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {780, 200}, {0, -40}}, "", 54);
  Translate(*dialog.question, params.questionKey);
  const PictureHandle face = canvas.engine().resources().LoadPicture("Pictures/button");
  Translated(MakeButton(box, params.name + "Yes", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {360, 150}, {-200, 50}}, face, "",
                        46, [target] { target->Answer(true); }),
             params.yesKey);
  Translated(MakeButton(box, params.name + "No", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {360, 150}, {200, 50}}, face, "", 46,
                        [target] { target->Answer(false); }),
             params.noKey);
  panel.SetActive(false);
  return dialog;
}

}  // namespace ps
