/*
 * Starts looping looks when a component is enabled and kills its tweens when it is disabled,
 * finding them by the component's address used as their id. The two pulses share one endless tween
 * helper, the flash is a routine that queues two tweens per round, and the rotator repeats a
 * linear turn.
 */
#include "menus/ui_effects.h"

#include <cmath>

#include "base/random.h"
#include "platform/drawing.h"
#include "platform/engine.h"
#include "platform/routine.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace ps {

float UI_Glow::minAlpha = 0.6F;
float UI_Glow::maxAlpha = 1.0F;
float UI_Glow::time = 2.0F;
float UI_Glow_Flag::minAlpha = 0.4F;
float UI_Glow_Flag::maxAlpha = 1.0F;
float UI_Glow_Flag::time = 0.5F;

namespace {

// Alpha from min to max and back without end, tied to `owner`.
template <class Target>
void Pulse(Component& owner, Target* target, float min, float max, float seconds) {
  if (target == nullptr) return;
  // Set before the tween starts, because its getter reads the starting alpha: from 0.6 to 1.0 in 2
  // s, then back in 2 s.
  target->color.a = min;
  owner.engine().tweens().To<float>(
      [target] { return target->color.a; }, [target](float a) { target->color.a = a; }, max, seconds,
      {.loops = -1, .loopType = LoopType::Yoyo, .id = &owner, .link = &owner.gameObject()});
}

}  // namespace

void UI_Glow::Awake() {
  if (glow == nullptr) glow = GetComponent<Image>();
}

void UI_Glow::Fade() { Pulse(*this, glow, minAlpha, maxAlpha, time); }

// Without this, the next OnEnable would add a second endless tween on the same alpha.
void UI_Glow::OnDisable() { engine().KillTweens(this); }

void UI_Glow_Flag::Awake() {
  if (glow == nullptr) glow = GetComponent<SpriteRenderer>();
}

void UI_Glow_Flag::Fade() { Pulse(*this, glow, minAlpha, maxAlpha, time); }

void UI_Glow_Flag::OnDisable() { engine().KillTweens(this); }

void UI_Glow_Cup::Awake() {
  if (glow == nullptr) glow = GetComponent<Image>();
}

void UI_Glow_Cup::SetAlpha(float alpha) {
  if (glow != nullptr) glow->color.a = alpha;
}

void UI_Glow_Cup::OnEnable() {
  if (glow != nullptr) glow->SetEnabled(false);
  StartRoutine(Flash());
}

void UI_Glow_Cup::OnDisable() {
  if (glow != nullptr) glow->SetEnabled(false);
  engine().KillTweens(this);
}

Routine UI_Glow_Cup::Flash() {
  // Set while the image is still off, so it never appears with an old alpha.
  SetAlpha(minAlpha);
  if (glow != nullptr) glow->SetEnabled(true);
  co_await WaitSeconds{startDelay};
  Tweens& tweens = engine().tweens();
  const auto get = [this] { return glow != nullptr ? glow->color.a : 0.0F; };
  const auto set = [this](float a) { SetAlpha(a); };
  for (;;) {
    SetAlpha(minAlpha);
    // Both tweens are queued at once. With time 0.1 the rise runs from 0.1 to 0.2 s and the fall
    // from 0.2 to 0.3 s, well within the shortest wait of 1 s.
    tweens.To<float>(get, set, maxAlpha, time, {.delay = time, .id = this, .link = &gameObject()});
    tweens.To<float>(get, set, minAlpha, time, {.delay = 2.0F * time, .id = this, .link = &gameObject()});
    co_await WaitSeconds{engine().random().Range(1.0F, 5.0F)};
    co_await NextFrame{};
  }
}

void UI_Rotator::OnEnable() {
  // Resumes from the angle where it paused.
  Transform* t = &transform();
  // Keeps the stored angle within one turn, sign included: -450 becomes -90.
  t->localRotation = std::fmod(t->localRotation, 360.0F);
  const float from = t->localRotation;
  engine().tweens().FromTo<float>([t](float a) { t->localRotation = a; }, from, from - 360.0F, kSecondsPerTurn,
                                  {.ease = Ease::Linear, .loops = -1, .id = this, .link = &gameObject()});
}

void UI_Rotator::OnDisable() { engine().KillTweens(this); }

}  // namespace ps
