/*
 * Works out which layer lies on top by searching the live components afresh on each call, so no
 * list of open overlays has to be kept in step. The one thing remembered is a serial number that
 * an overlay takes whenever it is enabled. OverlayOpen and BackKeyToOverlay both look for an
 * expanded dropdown before they turn to TopOverlay.
 */
#include "menus/overlay.h"

#include <atomic>

#include "platform/engine.h"
#include "platform/ui.h"

namespace ps {

namespace {

// Incremented before use, so the first overlay enabled gets 1 and 0 marks one that was never
// enabled.
std::atomic<std::uint64_t> nextSerial{0};

}  // namespace

int UI_Overlay::sortingOrder() const {
  const Canvas* canvas = nullptr;
  for (const GameObject* o = &gameObject(); o != nullptr; o = o->parent()) {
    // Overwritten at each canvas on the way up, so the outermost one decides.
    if (const Canvas* c = o->GetComponent<Canvas>()) canvas = c;
  }
  return canvas != nullptr ? canvas->sortingOrder : 0;
}

void UI_Overlay::OnEnable() { openedSerial_ = ++nextSerial; }

UI_Overlay* TopOverlay(Engine& engine) {
  UI_Overlay* top = nullptr;
  for (UI_Overlay* overlay : engine.FindObjectsOfType<UI_Overlay>()) {
    if (!overlay->isActiveAndEnabled()) continue;
    // With orders 10, 20, 20 and serials 3, 1, 2, the overlay with serial 2 wins.
    if (top == nullptr || overlay->sortingOrder() > top->sortingOrder() ||
        (overlay->sortingOrder() == top->sortingOrder() && overlay->openedSerial() > top->openedSerial())) {
      top = overlay;
    }
  }
  return top;
}

namespace {

Dropdown* OpenList(Engine& engine) {
  for (Dropdown* list : engine.FindObjectsOfType<Dropdown>()) {
    if (list->IsExpanded()) return list;
  }
  return nullptr;
}

}  // namespace

bool OverlayOpen(Engine& engine) { return OpenList(engine) != nullptr || TopOverlay(engine) != nullptr; }

bool BackKeyToOverlay(Engine& engine) {
  // An open list of entries lies over everything.
  if (Dropdown* list = OpenList(engine)) {
    list->Hide();
    return true;
  }
  UI_Overlay* top = TopOverlay(engine);
  if (top == nullptr) return false;
  // Taken first: closing may destroy the overlay.
  const std::function<void()> close = top->close;
  if (close) close();
  return true;
}

bool IsInside(const GameObject& object, const GameObject& ancestor) {
  for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
    if (o == &ancestor) return true;
  }
  return false;
}

}  // namespace ps
