/*
 * Lays out interface rectangles, picks the control under the pointer and turns pointer and key
 * state into presses, clicks and text edits. ProcessInterfaceInput resizes the root canvases,
 * records a press in the engine's InterfaceState, settles it as a click or a drag on release, then
 * feeds typed text to the focused field. HitTest walks InterfaceDrawOrder from the back and tests
 * PixelRect, which builds on CanvasRect and Canvas::ScaleFor. InterfaceState holds plain pointers
 * to components, so ForgetInterfaceComponent must run before one of them goes away.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "platform/engine.h"
#include "platform/engine_internal.h"

namespace ps {

namespace {

Vector2 Times(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

Rect ScaleRect(Rect r, float s) { return {r.x * s, r.y * s, r.width * s, r.height * s}; }

// Whether `rt` is the root rectangle of a canvas (a canvas with no rectangle above it).
bool IsRootCanvas(const RectTransform& rt) {
  return rt.GetComponent<Canvas>() != nullptr && rt.parentRect() == nullptr;
}

// Number of UTF-8 characters in `s`.
int Utf8Length(const std::string& s) {
  int n = 0;
  for (const char c : s) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts
    // characters: "é" (0xC3 0xA9) adds 1.
    if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) ++n;
  }
  return n;
}

}  // namespace

// ---- RectTransform ----

RectTransform* RectTransform::parentRect() const {
  // The walk starts at the parent object and passes over ancestors without a rectangle, so plain
  // grouping objects don't affect the layout.
  for (GameObject* p = gameObject().parent(); p != nullptr; p = p->parent()) {
    if (auto* rt = p->GetComponent<RectTransform>()) return rt;
  }
  return nullptr;
}

float RectTransform::canvasScale(Vector2 screenSize) const {
  const Canvas* canvas = GetComponentInParent<Canvas>();
  // The outermost canvas sets the scale.
  for (const Canvas* c = canvas; c != nullptr;) {
    canvas = c;
    // The search resumes from the parent object so that it moves past `c` instead of finding it
    // again.
    GameObject* up = c->gameObject().parent();
    c = up != nullptr ? up->GetComponentInParent<Canvas>() : nullptr;
  }
  return canvas != nullptr ? canvas->ScaleFor(screenSize) : 1.0F;
}

Rect RectTransform::CanvasRect(Vector2 screenSize) const {
  const float scale = canvasScale(screenSize);
  const Rect screen{0.0F, 0.0F, screenSize.x / scale, screenSize.y / scale};
  // A root canvas ends the recursion and ignores its own anchors and sizeDelta.
  if (IsRootCanvas(*this)) return screen;
  const RectTransform* p = parentRect();
  const Rect parent = p != nullptr ? p->CanvasRect(screenSize) : screen;
  // With a parent of 800x600 at the origin, anchors and pivot at 0.5, sizeDelta 100x100 and no
  // offset, both anchors land on (400, 300), the size is 100x100 and the lower-left corner is
  // (350, 250).
  const Vector2 aMin = parent.min() + Times(parent.size(), anchorMin);
  const Vector2 aMax = parent.min() + Times(parent.size(), anchorMax);
  // With anchors together sizeDelta is the whole size; with anchors at 0 and 1 it is the
  // difference from the parent, so -20 makes the rectangle 20 units smaller.
  const Vector2 size = (aMax - aMin) + sizeDelta;
  const Vector2 reference{Lerp(aMin.x, aMax.x, pivot.x), Lerp(aMin.y, aMax.y, pivot.y)};
  const Vector2 lowerLeft = reference + anchoredPosition - Times(size, pivot);
  return {lowerLeft.x, lowerLeft.y, size.x, size.y};
}

Rect RectTransform::PixelRect(Vector2 screenSize) const {
  return ScaleRect(CanvasRect(screenSize), canvasScale(screenSize));
}

Rect RectTransform::CanvasRect() const { return CanvasRect(engine().input().screenSize()); }

Rect RectTransform::PixelRect() const { return PixelRect(engine().input().screenSize()); }

// ---- Canvas ----

float Canvas::ScaleFor(Vector2 screenSize) const {
  // The ratios and logarithms below need positive sizes; without them the fixed factor applies, or
  // 1 when that isn't positive, so callers can divide by the result.
  if (referenceResolution.x <= 0.0F || referenceResolution.y <= 0.0F || screenSize.x <= 0.0F || screenSize.y <= 0.0F) {
    return scaleFactor > 0.0F ? scaleFactor : 1.0F;
  }
  // A square counts as not wide. A 1080x1920 reference on a 1920x1080 screen is swapped to
  // 1920x1080, which gives scale 1 instead of a mix of unrelated ratios.
  const bool turned = turnReference && (screenSize.x > screenSize.y) != (referenceResolution.x > referenceResolution.y);
  const Vector2 reference = turned ? Vector2{referenceResolution.y, referenceResolution.x} : referenceResolution;
  // An 800x600 reference on a 1600x900 screen gives min(2, 1.5) = 1.5; matchWidthOrHeight plays no
  // part here.
  if (fitReference) return std::min(screenSize.x / reference.x, screenSize.y / reference.y);
  // Blending logarithms makes doubling and halving cancel out: ratios 2 and 0.5 with match 0.5
  // give logs 1 and -1, so scale 1, where a plain average would give 1.25.
  const float logWidth = std::log2(screenSize.x / reference.x);
  const float logHeight = std::log2(screenSize.y / reference.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0F, 1.0F);
  return std::exp2(Lerp(logWidth, logHeight, match));
}

void Canvas::Awake() {
  // The root rectangle declares the whole screen as its size, as layouts that copy a parent's size expect.
  auto* rt = GetComponent<RectTransform>();
  if (rt == nullptr || rt->parentRect() != nullptr) return;
  const Vector2 screen = engine().input().screenSize();
  const float scale = ScaleFor(screen);
  rt->anchorMin = {0.0F, 0.0F};
  rt->anchorMax = {0.0F, 0.0F};
  rt->pivot = {0.0F, 0.0F};
  rt->anchoredPosition = {};
  // Both anchors are at zero, so sizeDelta alone is the full size. CanvasRect doesn't read it for
  // a root canvas; it serves code that reads the fields directly.
  rt->sizeDelta = screen / scale;
}

// ---- Button ----

void Button::Click() {
  if (IsInteractable()) onClick.Invoke();
}

// ---- Dropdown ----

void Dropdown::SetValue(int index) {
  // Index 7 with three options becomes 2; with no options the upper bound is -1, so any index
  // selects nothing.
  const int clamped = std::clamp(index, -1, static_cast<int>(options.size()) - 1);
  if (clamped == value_) return;
  // The value and caption change before the event, so handlers see the new state, and a handler
  // that sets the same value again returns at the check above.
  value_ = clamped;
  RefreshShownValue();
  onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int index) {
  value_ = std::clamp(index, -1, static_cast<int>(options.size()) - 1);
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options.push_back({t, nullptr});
  // The value may already point at an entry just added: value 0 on an empty list now shows the
  // first new text.
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  RefreshShownValue();
}

std::string Dropdown::captionString() const {
  // The value can lie outside the list, because it starts at 0 with no options and ClearOptions
  // leaves it unchanged.
  if (value_ < 0 || value_ >= static_cast<int>(options.size())) return {};
  return options[static_cast<std::size_t>(value_)].text;
}

void Dropdown::RefreshShownValue() {
  if (captionText != nullptr) captionText->text = captionString();
}

void Dropdown::Show() {
  if (IsInteractable()) expanded_ = true;
}

void Dropdown::Hide() { expanded_ = false; }

Rect Dropdown::OptionPixelRect(int index, Vector2 screenSize) const {
  const auto* rt = GetComponent<RectTransform>();
  if (rt == nullptr) return {};
  const Rect r = rt->PixelRect(screenSize);
  // y grows upwards, so entries go down by subtraction: for a control at y 200 and height 30,
  // entry 0 starts at 170 and entry 1 at 140.
  return {r.x, r.y - r.height * static_cast<float>(index + 1), r.width, r.height};
}

void Dropdown::OnPointerClick() {
  if (expanded_) {
    Hide();
  } else {
    Show();
  }
}

// ---- InputField ----

void InputField::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  ShowText();
  onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string text) {
  text_ = std::move(text);
  ShowText();
}

void InputField::Focus() {
  if (!IsInteractable()) return;
  // The flag lets Type and Backspace edit this field, while the shared pointer tells
  // ProcessInterfaceInput where to send the keys; both must be set.
  focused_ = true;
  engine().impl().ui.focused = this;
}

void InputField::EndEdit() {
  if (!focused_) return;
  // Cleared before onEndEdit is raised, so a handler that calls EndEdit again does nothing.
  focused_ = false;
  auto& ui = engine().impl().ui;
  // Another field may have taken the focus meanwhile; its entry must stay.
  if (ui.focused == this) ui.focused = nullptr;
  onEndEdit.Invoke(text_);
}

void InputField::Type(const std::string& typed) {
  if (!focused_ || typed.empty()) return;
  // The edit is built in a copy so that SetText can see the difference and notify once for the
  // whole input.
  std::string next = text_;
  for (std::size_t i = 0; i < typed.size();) {
    // At least one byte is taken, so the loop advances even for a byte that gives length 0.
    const std::size_t len = std::max<std::size_t>(1, Utf8LeadLength(static_cast<unsigned char>(typed[i])));
    // Checked before each character, so characters are never split: with limit 5, "abcd" plus
    // "xyz" becomes "abcdx".
    if (characterLimit > 0 && Utf8Length(next) >= characterLimit) break;
    next += typed.substr(i, len);
    i += len;
  }
  SetText(std::move(next));
}

void InputField::Backspace() {
  if (!focused_ || text_.empty()) return;
  std::string next = text_;
  // Steps back to the character's first byte: in "aé" the cut moves from index 2 to 1, leaving
  // "a".
  std::size_t cut = next.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(next[cut]) & 0xC0U) == 0x80U) --cut;
  next.erase(cut);
  SetText(std::move(next));
}

void InputField::ShowText() {
  if (textComponent != nullptr) textComponent->text = text_;
  if (placeholder != nullptr) placeholder->gameObject().SetActive(text_.empty());
}

// ---- pointer handling ----

namespace detail {

std::vector<GameObject*> InterfaceDrawOrder(Engine& engine) {
  std::vector<Canvas*> roots;
  for (Canvas* c : detail::LiveComponents<Canvas>(engine)) {
    GameObject* up = c->gameObject().parent();
    // Nested canvases are left out here because they come with their root's subtree; adding them
    // would list their objects twice.
    if (c->isActiveAndEnabled() && (up == nullptr || up->GetComponentInParent<Canvas>() == nullptr)) {
      roots.push_back(c);
    }
  }
  // The sort is stable so that canvases with equal sortingOrder keep the order in which they were
  // listed.
  std::stable_sort(roots.begin(), roots.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<GameObject*> order;
  for (Canvas* c : roots) {
    for (GameObject* o : c->gameObject().Subtree(false)) order.push_back(o);
  }
  return order;
}

namespace {

// The open drop-down list and entry under `position`, if any.
bool HitOpenList(Engine& engine, Vector2 position, Dropdown*& list, int& option) {
  const Vector2 screen = engine.input().screenSize();
  for (Dropdown* d : detail::LiveComponents<Dropdown>(engine)) {
    if (!d->IsExpanded()) continue;
    for (int i = 0; i < static_cast<int>(d->options.size()); ++i) {
      if (d->OptionPixelRect(i, screen).Contains(position)) {
        list = d;
        option = i;
        return true;
      }
    }
  }
  return false;
}

void CloseOpenLists(Engine& engine) {
  for (Dropdown* d : detail::LiveComponents<Dropdown>(engine)) d->Hide();
}

}  // namespace

// The control that takes a press at `position`: the topmost raycast target decides, and a target that
// belongs to no interactable control swallows the press.
Selectable* HitTest(Engine& engine, Vector2 position) {
  const Vector2 screen = engine.input().screenSize();
  const std::vector<GameObject*> order = InterfaceDrawOrder(engine);
  // Later objects draw on top, so going backwards meets the topmost first.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    GameObject* o = *it;
    bool hit = false;
    for (Graphic* g : o->GetComponents<Graphic>()) {
      if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
      const auto* rt = o->GetComponent<RectTransform>();
      if (rt != nullptr && rt->PixelRect(screen).Contains(position)) hit = true;
    }
    if (!hit) continue;
    // The search goes upwards, so a press on an image inside a button reaches the button.
    Selectable* s = o->GetComponentInParent<Selectable>();
    return s != nullptr && s->IsInteractable() ? s : nullptr;
  }
  return nullptr;
}

void ProcessInterfaceInput(Engine& engine) {
  const Input& in = engine.input();
  InterfaceState& ui = engine.impl().ui;
  const Vector2 position = in.pointerPosition();

  // Root canvases keep declaring the current screen as their size.
  for (Canvas* c : detail::LiveComponents<Canvas>(engine)) {
    auto* rt = c->GetComponent<RectTransform>();
    if (rt != nullptr && rt->parentRect() == nullptr) rt->sizeDelta = in.screenSize() / c->ScaleFor(in.screenSize());
  }

  if (in.pointerDown()) {
    ui.pressed = nullptr;
    ui.pressedList = nullptr;
    ui.pressedOption = -1;
    ui.pressPosition = position;
    ui.dragging = false;
    Dropdown* list = nullptr;
    int option = -1;
    // Open lists are tested before HitTest, since their entries lie below the control's own
    // rectangle and can cover other controls.
    if (HitOpenList(engine, position, list, option)) {
      ui.pressedList = list;
      ui.pressedOption = option;
    } else {
      Selectable* target = HitTest(engine, position);
      // A press outside an open list closes it and does nothing else.
      bool listWasOpen = false;
      for (Dropdown* d : detail::LiveComponents<Dropdown>(engine)) listWasOpen = listWasOpen || d->IsExpanded();
      if (listWasOpen) {
        CloseOpenLists(engine);
        // Dropping the target also means that pressing a drop-down whose list is open only closes
        // it; otherwise the click on release would open it again.
        target = nullptr;
      }
      // Pressing the focused field itself keeps its edit going; any other press ends it before the
      // new target hears of the press.
      if (ui.focused != nullptr && ui.focused != target) ui.focused->EndEdit();
      ui.pressed = target;
      if (target != nullptr) target->OnPointerPress();
    }
  }
  // The release is measured too, so a jump made just before it still counts. With threshold 10, a
  // move of (6, 8) travels 10 and is a drag; moving back doesn't undo that.
  if ((in.pointerHeld() || in.pointerUp()) && (ui.pressed != nullptr || ui.pressedList != nullptr)) {
    const float travelled = (position - ui.pressPosition).magnitude();
    if (travelled >= static_cast<float>(engine.dragThreshold())) ui.dragging = true;
  }
  if (in.pointerUp()) {
    if (!ui.dragging) {
      if (ui.pressedList != nullptr) {
        Dropdown* list = nullptr;
        int option = -1;
        // The release must be over the very entry that was pressed; sliding to a neighbouring one
        // picks nothing.
        if (HitOpenList(engine, position, list, option) && list == ui.pressedList && option == ui.pressedOption) {
          // Closed first, so onValueChanged handlers find the list already shut.
          list->Hide();
          list->SetValue(option);
        }
      } else if (ui.pressed != nullptr && HitTest(engine, position) == ui.pressed) {
        ui.pressed->OnPointerClick();
      }
    }
    ui.pressed = nullptr;
    ui.pressedList = nullptr;
    ui.pressedOption = -1;
    ui.dragging = false;
  }

  // Read after the click handling, so a field focused by this click takes text typed in the same
  // step. Enter comes last so that onEndEdit carries that text.
  if (InputField* field = ui.focused) {
    if (!in.typedText().empty()) field->Type(in.typedText());
    if (in.keyPressed(Key::Backspace)) field->Backspace();
    if (in.keyPressed(Key::Enter)) field->EndEdit();
  }
}

// Compares addresses only and raises no events, so a forgotten focused field gets no onEndEdit.
// pressedOption can stay, as it is read only while pressedList is set.
void ForgetInterfaceComponent(Engine& engine, const Component* component) {
  InterfaceState& ui = engine.impl().ui;
  if (ui.pressed == component) ui.pressed = nullptr;
  if (ui.pressedList == component) ui.pressedList = nullptr;
  if (ui.focused == component) ui.focused = nullptr;
}

}  // namespace detail

}  // namespace ps
