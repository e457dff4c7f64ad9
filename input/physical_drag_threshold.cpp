#include "input/physical_drag_threshold.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace ps {

void PhysicalDragThreshold::Start() {
  if (eventSystem == nullptr) eventSystem = GetComponent<EventSystem>();
  SetDragThreshold();
}

void PhysicalDragThreshold::SetDragThreshold() {
  if (eventSystem == nullptr) return;
  // At least one pixel: with none every press would count as a drag and no button would click.
  const float pixels = dragThresholdCM * UsableDpi(engine().input().screenDpi()) / inchToCm;
  eventSystem->pixelDragThreshold = std::max(1, static_cast<int>(pixels));
}

}  // namespace ps
