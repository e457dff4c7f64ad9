/*
 * Animates two signs that the computer is thinking. The timer picture grows and fades in, and when
 * the growth completes timerActive is set; from then on Update watches the computer and starts
 * HideTimer once it is no longer busy. The ring instead asks its own predicate every frame and
 * needs no tweens.
 */
#include "menus/ui_timer.h"

#include <cmath>
#include <utility>

#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace ps {

void UI_Timer::Awake() {
  if (timerImage == nullptr) timerImage = GetComponent<Image>();
  if (timerImage != nullptr) {
    // Read once, before any animation: later sizes all derive from it, so a tween stopped halfway
    // cannot change the full size.
    if (auto* rect = timerImage->GetComponent<RectTransform>()) normalSize = rect->sizeDelta;
  }
}

void UI_Timer::SetSize(Vector2 size) {
  if (timerImage == nullptr) return;
  if (auto* rect = timerImage->GetComponent<RectTransform>()) rect->sizeDelta = size;
}

Vector2 UI_Timer::Size() const {
  if (timerImage == nullptr) return {};
  const auto* rect = timerImage->GetComponent<RectTransform>();
  return rect != nullptr ? rect->sizeDelta : Vector2{};
}

void UI_Timer::SetAlpha(float alpha) {
  if (timerImage != nullptr) timerImage->color.a = alpha;
}

void UI_Timer::PlayTimerAnimation(std::function<void()> callback) {
  Tweens& tweens = engine().tweens();
  const TweenId tied(timerImage);
  tweens.KillTweens(tied);
  if (timerImage != nullptr) timerImage->SetEnabled(true);
  // The tween's getter reads its start from here: a width of 100 starts at 20.
  SetSize(normalSize / 5.0F);
  tweens.To<Vector2>(
      [this] { return Size(); }, [this](Vector2 v) { SetSize(v); }, normalSize, kPopUpSeconds,
      {.ease = Ease::InOutQuad, .id = tied, .link = &gameObject(), .onComplete = [this, done = std::move(callback)] {
         // Runs before the flag is set, so Update cannot begin hiding until the callback has
         // returned.
         if (done) done();
         timerActive = true;
       }});
  SetAlpha(0.0F);
  tweens.To<float>([this] { return timerImage != nullptr ? timerImage->color.a : 0.0F; },
                   [this](float a) { SetAlpha(a); }, 1.0F, kPopUpSeconds,
                   {.ease = Ease::OutQuad, .id = tied, .link = &gameObject()});
}

void UI_Timer::Update() {
  if (!timerActive || game == nullptr || game->ComputerBusy()) return;
  // Cleared first, so one pop-up starts one HideTimer instead of one per frame.
  timerActive = false;
  StartRoutine(HideTimer());
}

Routine UI_Timer::HideTimer() {
  co_await EndOfFrame{};
  Tweens& tweens = engine().tweens();
  const TweenId tied(timerImage);
  tweens.KillTweens(tied);
  SetSize(normalSize);
  // The shrink is not tied to the image: popping up again meanwhile does not stop it hiding the picture.
  tweens.To<Vector2>([this] { return Size(); }, [this](Vector2 v) { SetSize(v); }, normalSize / 5.0F, kShrinkSeconds,
                     {.ease = Ease::OutQuad, .link = &gameObject(), .onComplete = [this] {
                        if (timerImage != nullptr) timerImage->SetEnabled(false);
                      }});
  SetAlpha(1.0F);
  // The fade lasts 0.5 s and the shrink 1.5 s, so the picture is already transparent when the
  // image is switched off.
  tweens.To<float>([this] { return timerImage != nullptr ? timerImage->color.a : 0.0F; },
                   [this](float a) { SetAlpha(a); }, 0.0F, kFadeOutSeconds,
                   {.ease = Ease::OutQuad, .id = tied, .link = &gameObject()});
}

void BusySweep::Awake() {
  if (sweep == nullptr) sweep = GetComponent<Image>();
  if (sweep != nullptr) sweep->fillMethod = FillMethod::Radial360;
}

void BusySweep::Update() {
  if (sweep == nullptr) return;
  // An empty function counts as not busy; calling it would throw.
  const bool shown = busy && busy();
  if (sweep->enabled() != shown) sweep->SetEnabled(shown);
  if (!shown) {
    // The next showing starts from an empty ring.
    phase_ = 0.0F;
    return;
  }
  // The remainder carries over, so the sweep keeps its pace: 1.19 + 0.02 gives 0.01, not 0.
  phase_ = std::fmod(phase_ + engine().time().deltaTime, kTurnSeconds);
  sweep->fillAmount = phase_ / kTurnSeconds;
}

}  // namespace ps
