#include "input/physical_drag_threshold.h"

#include "platform/engine.h"
#include "platform/ui.h"

namespace ps {

void PhysicalDragThreshold::Start() {
  if (eventSystem == nullptr) eventSystem = GetComponent<EventSystem>();
  SetDragThreshold();
}

void PhysicalDragThreshold::SetDragThreshold() {
  if (eventSystem == nullptr) return;
  eventSystem->pixelDragThreshold = static_cast<int>(dragThresholdCM * engine().input().screenDpi() / inchToCm);
}

}  // namespace ps
