/*
 * Drives a clock picture and its fill in two ways. Fill takes the share of time left from the
 * caller and sets both colour and fill level, while Play runs its own countdown tween, which
 * changes the level but not the colour.
 */
#include "menus/ui_turn_timer.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace ps {

void UI_TurnTimer::Awake() { ShowImages(false); }

void UI_TurnTimer::ShowImages(bool shown) {
  if (timerImage != nullptr) timerImage->SetEnabled(shown);
  if (timerImageFill != nullptr) timerImageFill->SetEnabled(shown);
}

Color UI_TurnTimer::FillColor(float amount) const {
  const auto blend = [](Color a, Color b, float t) { return Lerp(a, b, std::clamp(t, 0.0F, 1.0F)); };
  // Runs from medium at 0.7 to danger near 0.01: an amount of 0.355 gives 1 - 0.345 / 0.69 = 0.5,
  // halfway between the two.
  if (stage0 < amount && amount <= stage1) return blend(mediumColor, dangerColor, 1.0F - (amount - 0.01F) / 0.69F);
  // At 0.95 the blend is 0, pure safe; at 0.8 it is 0.6, and just above 0.7 it reaches medium,
  // where the lower band takes over.
  if (stage1 < amount && amount <= stage2) return blend(safeColor, mediumColor, 1.0F - 4.0F * (amount - 0.7F));
  return safeColor;
}

void UI_TurnTimer::Fill(float amount) {
  if (amount == 0.0F || amount == 1.0F) {
    ShowImages(false);
    return;
  }
  ShowImages(true);
  if (timerImageFill == nullptr) return;
  timerImageFill->color = FillColor(amount);
  timerImageFill->fillAmount = amount;
}

void UI_TurnTimer::Play() {
  ShowImages(true);
  if (timerImageFill == nullptr) return;
  timerImageFill->fillAmount = 1.0F;
  engine().tweens().To<float>([this] { return timerImageFill->fillAmount; },
                              [this](float a) { timerImageFill->fillAmount = a; }, 0.0F, timerTime,
                              {.id = this, .link = &gameObject(), .onComplete = [this] { PlayOnComplete(); }});
}

void UI_TurnTimer::PlayOnComplete() { ShowImages(false); }

}  // namespace ps
