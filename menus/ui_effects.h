// Small looks that make screen elements pulse, flash or spin; they change only the object they sit on.
#pragma once

#include "platform/game_object.h"

namespace ps {

class Image;
class SpriteRenderer;

// Pulses an interface image's alpha between minAlpha and maxAlpha while enabled.
class UI_Glow : public Component {
 public:
  Image* glow = nullptr;  // the image on this object when not linked
  static float minAlpha;
  static float maxAlpha;
  static float time;
  void Fade();

 protected:
  void Awake() override;
  void OnEnable() override { Fade(); }
  void OnDisable() override;
};

// The same pulse for a sprite drawn in the scene.
class UI_Glow_Flag : public Component {
 public:
  SpriteRenderer* glow = nullptr;  // the sprite on this object when not linked
  static float minAlpha;
  static float maxAlpha;
  static float time;
  void Fade();

 protected:
  void Awake() override;
  void OnEnable() override { Fade(); }
  void OnDisable() override;
};

// Flashes an interface image now and then after a start delay.
class UI_Glow_Cup : public Component {
 public:
  Image* glow = nullptr;  // the image on this object when not linked
  float minAlpha = 0.0F;
  float maxAlpha = 1.0F;
  float time = 0.1F;
  float startDelay = 0.0F;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Routine Flash();
  void SetAlpha(float alpha);
};

// Spins its object clockwise about z by 360 degrees a second, linearly; pauses while disabled.
class UI_Rotator : public Component {
 public:
  static constexpr float kSecondsPerTurn = 1.0F;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// The type of the game screen's end-of-match panel; no behaviour of its own.
class UI_EndGame : public Component {};

}  // namespace ps
