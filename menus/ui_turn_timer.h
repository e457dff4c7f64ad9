// An online player's turn clock: a shrinking fill whose colour runs from safe through medium to danger.
#pragma once

#include "base/geometry.h"
#include "platform/game_object.h"

namespace ps {

class Image;

class UI_TurnTimer : public Component {
 public:
  // The clock's base image and its fill, shown and hidden together.
  Image* timerImage = nullptr;
  Image* timerImageFill = nullptr;
  // Seconds of the self-running countdown of Play.
  float timerTime = 30.0F;
  Color safeColor{0.2F, 0.8F, 0.3F, 1.0F};
  Color mediumColor{1.0F, 0.8F, 0.1F, 1.0F};
  Color dangerColor{0.9F, 0.15F, 0.1F, 1.0F};

  static constexpr float stage0 = 0.01F;
  static constexpr float stage1 = 0.7F;
  static constexpr float stage2 = 0.95F;

  // Shows the clock at `amount`, the share of the turn time left; exactly 0 or 1 hides it.
  void Fill(float amount);
  // Shows the clock full and empties it over timerTime seconds, then hides it.
  void Play();
  // The fill colour for `amount` (0 and 1 excluded).
  Color FillColor(float amount) const;

 protected:
  void Awake() override;

 private:
  void ShowImages(bool shown);
  void PlayOnComplete();
};

}  // namespace ps
