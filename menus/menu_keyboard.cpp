#include "menus/menu_keyboard.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "menus/country_select.h"
#include "menus/overlay.h"
#include "menus/screen_builders.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace ps {

namespace {

// A light ring with a dark one inside: it stays visible on light and dark faces and covers no caption.
constexpr Color kFocusColor{1.0F, 0.84F, 0.2F, 1.0F};
constexpr Color kFocusInner{0.05F, 0.1F, 0.06F, 1.0F};
constexpr float kFocusMargin = 10.0F;
constexpr float kRing = 7.0F;
constexpr float kInnerRing = 3.0F;
// Above the pop-ups and advert cards, whose controls take the focus too.
constexpr int kFocusSortingOrder = 100;

template <typename T>
void Collect(Engine& game, std::vector<Selectable*>& into) {
  for (T* control : game.FindObjectsOfType<T>()) into.push_back(control);
}

// Four bars along the inside of `frame`'s edges, `inset` from them and `width` thick.
void Ring(GameObject& frame, const char* name, float inset, float width, Color color) {
  const struct Edge {
    Vector2 min, max, size, at;
  } edges[] = {
      {{0, 1}, {1, 1}, {-2 * inset, width}, {0, -inset - width / 2}},
      {{0, 0}, {1, 0}, {-2 * inset, width}, {0, inset + width / 2}},
      {{0, 0}, {0, 1}, {width, -2 * inset}, {inset + width / 2, 0}},
      {{1, 0}, {1, 1}, {width, -2 * inset}, {-inset - width / 2, 0}},
  };
  for (const Edge& e : edges) {
    Image& bar = MakeImage(frame, name, {e.min, e.max, {0.5F, 0.5F}, e.size, e.at}, nullptr, color);
    bar.raycastTarget = false;
  }
}

}  // namespace

std::vector<Selectable*> MenuKeyboard::Candidates() const {
  Engine& game = const_cast<MenuKeyboard*>(this)->engine();
  const UI_Overlay* overlay = TopOverlay(game);
  std::vector<Selectable*> all;
  Collect<Button>(game, all);
  Collect<Dropdown>(game, all);
  Collect<InputField>(game, all);
  std::vector<Selectable*> found;
  const Vector2 screen = game.input().screenSize();
  const Rect whole{0.0F, 0.0F, screen.x, screen.y};
  for (Selectable* control : all) {
    if (!control->IsInteractable()) continue;
    // What lies under an overlay cannot be reached.
    if (overlay != nullptr && !IsInside(control->gameObject(), overlay->gameObject())) continue;
    const auto* rect = control->GetComponent<RectTransform>();
    if (rect == nullptr) continue;
    const Rect r = rect->PixelRect(screen);
    // Full-screen catchers (the help's tap) and controls scrolled or slid off the screen take no focus.
    if (r.width >= screen.x && r.height >= screen.y) continue;
    const Vector2 centre{r.x + r.width / 2.0F, r.y + r.height / 2.0F};
    if (!whole.Contains(centre)) continue;
    found.push_back(control);
  }
  std::stable_sort(found.begin(), found.end(), [screen](const Selectable* a, const Selectable* b) {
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
  const std::vector<Selectable*> controls = Candidates();
  if (controls.empty()) {
    focused = nullptr;
    return;
  }
  const auto it = std::find(controls.begin(), controls.end(), focused);
  const int count = static_cast<int>(controls.size());
  int index = 0;
  if (it != controls.end()) {
    index = ((static_cast<int>(it - controls.begin()) + by) % count + count) % count;
  } else if (by < 0) {
    index = count - 1;
  }
  focused = controls[static_cast<std::size_t>(index)];
  // A tile of the country list scrolls into view.
  if (auto* select = engine().FindObjectOfType<UI_CountrySelect>()) select->ScrollToShow(focused->gameObject());
}

Dropdown* MenuKeyboard::OpenList() const {
  for (Dropdown* list : const_cast<MenuKeyboard*>(this)->engine().FindObjectsOfType<Dropdown>()) {
    if (list->IsExpanded() && list->IsInteractable()) return list;
  }
  return nullptr;
}

void MenuKeyboard::Update() {
  const Input& in = engine().input();
  if (in.pointerDown()) focused = nullptr;
  // Checked before any use: the focused control may have gone with its overlay at the end of the last frame.
  if (focused != nullptr) {
    const std::vector<Selectable*> controls = Candidates();
    if (std::find(controls.begin(), controls.end(), focused) == controls.end()) focused = nullptr;
  }
  // A text field being edited keeps its keys, also the Enter that ends the edit.
  bool editing = false;
  for (const InputField* field : engine().FindObjectsOfType<InputField>()) editing = editing || field->isFocused();
  const bool wasEditing = std::exchange(editing_, editing);
  if (editing || wasEditing) return;
  const bool next = in.keyPressed(Key::Tab) || in.keyPressed(Key::Down) || in.keyPressed(Key::Right);
  const bool previous = in.keyPressed(Key::Up) || in.keyPressed(Key::Left);
  const bool press = in.keyPressed(Key::Enter) || in.keyPressed(Key::Space);
  if (Dropdown* list = OpenList()) {
    // A list opened by the pointer takes the keys too, starting from its chosen entry.
    if (focused != list) {
      focused = list;
      listEntry_ = std::max(list->value(), 0);
    }
    const int count = static_cast<int>(list->options.size());
    if (count > 0 && (next || previous)) listEntry_ = ((listEntry_ + (next ? 1 : -1)) % count + count) % count;
    if (press) {
      list->Hide();
      list->SetValue(listEntry_);
    }
    return;
  }
  if (next) {
    MoveFocus(1);
  } else if (previous) {
    MoveFocus(-1);
  } else if (focused != nullptr && press) {
    if (auto* list = dynamic_cast<Dropdown*>(focused)) listEntry_ = std::max(list->value(), 0);
    focused->OnPointerClick();
  }
}

void MenuKeyboard::LateUpdate() {
  if (focusFrame == nullptr) return;
  const bool shown = focused != nullptr && focused->IsInteractable();
  if (focusFrame->activeSelf() != shown) focusFrame->SetActive(shown);
  if (!shown) return;
  auto* frame = focusFrame->GetComponent<RectTransform>();
  const auto* target = focused->GetComponent<RectTransform>();
  if (frame == nullptr || target == nullptr) return;
  // Placed by pixels, so a control on any canvas is framed where it is drawn.
  const Vector2 screen = engine().input().screenSize();
  Rect r = target->PixelRect(screen);
  if (const Dropdown* list = OpenList()) r = list->OptionPixelRect(listEntry_, screen);
  const float scale = frame->canvasScale(screen);
  frame->anchorMin = {0.0F, 0.0F};
  frame->anchorMax = {0.0F, 0.0F};
  frame->pivot = {0.0F, 0.0F};
  frame->anchoredPosition = {r.x / scale - kFocusMargin, r.y / scale - kFocusMargin};
  frame->sizeDelta = {r.width / scale + 2.0F * kFocusMargin, r.height / scale + 2.0F * kFocusMargin};
}

MenuKeyboard& AddMenuKeyboard(Scene& scene, const GameObject& canvas) {
  GameObject& layer = scene.CreateObject("FocusLayer");
  auto& layerCanvas = layer.AddComponent<Canvas>();
  if (const Canvas* below = canvas.GetComponent<Canvas>()) {
    layerCanvas.referenceResolution = below->referenceResolution;
    layerCanvas.matchWidthOrHeight = below->matchWidthOrHeight;
    layerCanvas.fitReference = below->fitReference;
  }
  layerCanvas.sortingOrder = kFocusSortingOrder;
  GameObject& frame = MakeRect(layer, "FocusFrame", {});
  Ring(frame, "FocusRing", 0.0F, kRing, kFocusColor);
  Ring(frame, "FocusInnerRing", kRing, kInnerRing, kFocusInner);
  frame.SetActive(false);
  auto& keyboard = layer.AddComponent<MenuKeyboard>();
  keyboard.focusFrame = &frame;
  return keyboard;
}

}  // namespace ps
