// Sets the interface's drag threshold to a physical length, so lists and buttons behave alike on every density.
#pragma once

#include "platform/game_object.h"

namespace ps {

class EventSystem;

class PhysicalDragThreshold : public Component {
 public:
  static constexpr float inchToCm = 2.54F;
  // The event system whose threshold it sets; the one on the same object when not linked.
  EventSystem* eventSystem = nullptr;
  // The threshold in centimetres.
  float dragThresholdCM = 0.5F;

  // Sets the event system's threshold: dragThresholdCM x density / 2.54 whole pixels, at least 1
  // (an unknown or nonsense density counts as kFallbackDpi).
  void SetDragThreshold();

 protected:
  void Start() override;
};

}  // namespace ps
