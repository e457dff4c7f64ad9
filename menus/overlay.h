// The layers drawn over a screen (a question, the help, the privacy pop-up, the rate panel, an advert card):
// the topmost one owns the keyboard and the back key, and nothing under it reacts.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/game_object.h"

namespace ps {

class Engine;

// Marks the object of an overlay; it counts while its object is active.
class UI_Overlay : public Component {
 public:
  // What the back key does to it; empty: it stays until it is answered.
  std::function<void()> close;

  // Order among open overlays: the canvas's sorting order, then the later opening.
  int sortingOrder() const;
  std::uint64_t openedSerial() const { return openedSerial_; }

 protected:
  void OnEnable() override;

 private:
  std::uint64_t openedSerial_ = 0;
};

// The topmost open overlay of `engine`; null when none is open.
UI_Overlay* TopOverlay(Engine& engine);

// Whether an overlay or an open list of entries lies over the screen.
bool OverlayOpen(Engine& engine);

// The back key's share of the overlays: closes an open list, else the topmost overlay (or leaves one that
// must be answered).
// True when an overlay was open, so the key means nothing else.
bool BackKeyToOverlay(Engine& engine);

// Whether `object` lies inside `ancestor` (or is it).
bool IsInside(const GameObject& object, const GameObject& ancestor);

}  // namespace ps
