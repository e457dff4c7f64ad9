// The computer's thinking timer: pops up before the computer moves and shrinks away once it has finished.
#pragma once

#include <functional>

#include "base/geometry.h"
#include "match/match_neighbours.h"
#include "match/match_views.h"
#include "platform/game_object.h"

namespace ps {

class Image;

// Sits on the timer picture's object; the picture is hidden by switching its image off, so the per-frame check
// keeps running while it is hidden.
class UI_Timer : public Component, public ThinkingTimer {
 public:
  // The computer whose turn the timer waits for (the game screen's controller); borrowed, may be null.
  const ComputerProgress* game = nullptr;
  // The picture; the image on this object when not linked.
  Image* timerImage = nullptr;
  // The picture's full size, taken from its rectangle when the component wakes.
  Vector2 normalSize;
  // The timer has popped up and waits for the computer to finish.
  bool timerActive = false;

  // Stops the image's animations, grows it from a fifth of its size over 0.3 s while it fades in, then runs
  // `callback` and sets timerActive.
  void PlayTimerAnimation(std::function<void()> callback) override;

  static constexpr float kPopUpSeconds = 0.3F;
  static constexpr float kShrinkSeconds = 1.5F;
  static constexpr float kFadeOutSeconds = 0.5F;

 protected:
  void Awake() override;
  void Update() override;

 private:
  Routine HideTimer();
  void SetSize(Vector2 size);
  Vector2 Size() const;
  void SetAlpha(float alpha);
};

// A ring that keeps sweeping round while something is busy (the computer thinking, a hint being searched), so
// a long think never looks like a frozen screen; hidden otherwise.
class BusySweep : public Component {
 public:
  // The ring: an image with a radial fill; the image on this object when not linked.
  Image* sweep = nullptr;
  // Whether to show it now; hidden while empty.
  std::function<bool()> busy;

  // Seconds of one full turn of the ring.
  static constexpr float kTurnSeconds = 1.2F;

 protected:
  void Awake() override;
  void Update() override;

 private:
  float phase_ = 0.0F;
};

}  // namespace ps
