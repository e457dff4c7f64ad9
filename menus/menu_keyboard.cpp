/*
 * Steps a focus through the interactable buttons on the screen and clicks the focused one from the
 * keyboard. Update drops the focus after a pointer press or once its button is no longer a
 * candidate, then handles the keys; LateUpdate places the frame around the result. Candidates
 * searches the scene afresh on each call, so only the focused pointer is kept between updates. The
 * component sits on the frame's own object, so hiding the frame disables the image and leaves the
 * object active.
 */
#include "menus/menu_keyboard.h"

#include <algorithm>
#include <cmath>

#include "menus/confirm_dialog.h"
#include "menus/country_select.h"
#include "menus/screen_builders.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/resources.h"
#include "platform/ui.h"

namespace ps {

namespace {

constexpr Color kFocusColor{1.0F, 0.84F, 0.2F, 0.9F};
constexpr float kFocusMargin = 10.0F;

// An object counts as inside itself; the walk goes up the parents until it meets the ancestor or
// runs out.
bool Inside(const GameObject& object, const GameObject& ancestor) {
  for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
    if (o == &ancestor) return true;
  }
  return false;
}

}  // namespace

std::vector<Button*> MenuKeyboard::Candidates() const {
  // The const_cast lets this const method reach engine(); no member is changed through it.
  Engine& game = const_cast<MenuKeyboard*>(this)->engine();
  const GameObject* dialog = nullptr;
  for (ConfirmDialog* d : game.FindObjectsOfType<ConfirmDialog>()) {
    // With several dialogs open, the last one found confines the focus.
    if (d->IsOpen()) dialog = &d->gameObject();
  }
  std::vector<Button*> found;
  const Vector2 screen = game.input().screenSize();
  const Rect whole{0.0F, 0.0F, screen.x, screen.y};
  for (Button* button : game.FindObjectsOfType<Button>()) {
    if (!button->IsInteractable()) continue;
    if (dialog != nullptr && !Inside(button->gameObject(), *dialog)) continue;
    const auto* rect = button->GetComponent<RectTransform>();
    // The sort below uses this component without a null test, so buttons that lack one must be
    // dropped here.
    if (rect == nullptr) continue;
    const Rect r = rect->PixelRect(screen);
    // Full-screen catchers (the help's tap) and buttons scrolled or slid off the screen take no focus.
    if (r.width >= screen.x && r.height >= screen.y) continue;
    // Only the centre has to be on the screen. A button 200 wide at x = -90 has its centre at 10
    // and can stay; at x = -110 the centre is at -10 and it is left out.
    const Vector2 centre{r.x + r.width / 2.0F, r.y + r.height / 2.0F};
    if (!whole.Contains(centre)) continue;
    found.push_back(button);
  }
  // The larger y is the higher one here. Centres at 500 and 485 are 15 apart and compare by x as
  // one row; centres at 500 and 470 are 30 apart, so the one at 500 comes first.
  std::stable_sort(found.begin(), found.end(), [screen](const Button* a, const Button* b) {
    const Rect ra = a->GetComponent<RectTransform>()->PixelRect(screen);
    const Rect rb = b->GetComponent<RectTransform>()->PixelRect(screen);
    const float ya = ra.y + ra.height / 2.0F;
    const float yb = rb.y + rb.height / 2.0F;
    // Rows from the top; within a row from the left.
    if (std::fabs(ya - yb) > 20.0F) return ya > yb;
    return ra.x < rb.x;
  });
  return found;
}

void MenuKeyboard::MoveFocus(int by) {
  const std::vector<Button*> buttons = Candidates();
  if (buttons.empty()) {
    focused = nullptr;
    return;
  }
  const auto it = std::find(buttons.begin(), buttons.end(), focused);
  const int count = static_cast<int>(buttons.size());
  int index = 0;
  if (it != buttons.end()) {
    // The % operator keeps the sign of its left side, so count is added before a second %. With 5
    // buttons, a step of -1 from index 0 gives -1, then 4; a step of 1 from index 4 gives 0.
    index = ((static_cast<int>(it - buttons.begin()) + by) % count + count) % count;
  } else if (by < 0) {
    // With nothing focused, a backward step enters at the last button, while a forward step keeps
    // index 0.
    index = count - 1;
  }
  focused = buttons[static_cast<std::size_t>(index)];
  // A tile of the country list scrolls into view.
  if (auto* select = engine().FindObjectOfType<UI_CountrySelect>()) select->ScrollToShow(focused->gameObject());
}

void MenuKeyboard::Update() {
  const Input& in = engine().input();
  if (in.pointerDown()) focused = nullptr;
  // A text field being edited keeps its keys.
  for (const InputField* field : engine().FindObjectsOfType<InputField>()) {
    if (field->isFocused()) return;
  }
  if (focused != nullptr) {
    const std::vector<Button*> buttons = Candidates();
    // Only pointer values are compared, so a button that has left the list is let go before the
    // click below could use it.
    if (std::find(buttons.begin(), buttons.end(), focused) == buttons.end()) focused = nullptr;
  }
  if (in.keyPressed(Key::Tab) || in.keyPressed(Key::Down) || in.keyPressed(Key::Right)) {
    MoveFocus(1);
  } else if (in.keyPressed(Key::Up) || in.keyPressed(Key::Left)) {
    MoveFocus(-1);
  } else if (focused != nullptr && (in.keyPressed(Key::Enter) || in.keyPressed(Key::Space))) {
    Button* pressed = focused;
    // The focus stays set after the click; a later Update clears it if the click took the button
    // off the list.
    pressed->Click();
  }
}

void MenuKeyboard::LateUpdate() {
  if (focusFrame == nullptr) return;
  const bool shown = focused != nullptr && focused->IsInteractable();
  focusFrame->SetEnabled(shown);
  if (!shown) return;
  auto* frame = focusFrame->GetComponent<RectTransform>();
  const auto* target = focused->GetComponent<RectTransform>();
  if (frame == nullptr || target == nullptr) return;
  // The frame sits on the canvas, so the target's canvas rectangle places it directly.
  const Rect r = target->CanvasRect();
  // With anchors and pivot at zero, the position is the frame's lower left corner and sizeDelta
  // its full size. A target at (100, 50) sized 200 by 80 gets a frame at (90, 40) sized 220 by
  // 100.
  frame->anchorMin = {0.0F, 0.0F};
  frame->anchorMax = {0.0F, 0.0F};
  frame->pivot = {0.0F, 0.0F};
  frame->anchoredPosition = {r.x - kFocusMargin, r.y - kFocusMargin};
  frame->sizeDelta = {r.width + 2.0F * kFocusMargin, r.height + 2.0F * kFocusMargin};
}

MenuKeyboard& AddMenuKeyboard(GameObject& canvas) {
  Image& frame = MakeImage(canvas, "FocusFrame", {}, canvas.engine().resources().LoadPicture("Pictures/frame"), kFocusColor);
  // The frame lies over the focused button and must not catch the pointer in its place.
  frame.raycastTarget = false;
  frame.SetEnabled(false);
  auto& keyboard = frame.gameObject().AddComponent<MenuKeyboard>();
  keyboard.focusFrame = &frame;
  return keyboard;
}

}  // namespace ps
