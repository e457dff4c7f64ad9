// Screen shapes the interface lays out for, measured in device-independent units (a unit is a pixel at 160 dpi).
#pragma once

#include "base/geometry.h"

namespace ps {

// The arrangement a screen gets, chosen from its short side in units and whether it stands or lies.
enum class LayoutClass {
  PhonePortrait,
  PhoneLandscape,
  Tablet,
  Desktop,
};

// The density one unit is a pixel at.
inline constexpr float kUnitDpi = 160.0F;
// A short side below this many units is a phone's.
inline constexpr float kPhoneShortSide = 480.0F;
// The smallest a control a finger presses may be in its smaller dimension, and the least on the smallest phones.
inline constexpr float kMinTargetUnits = 48.0F;
inline constexpr float kMinTargetUnitsSmallPhone = 44.0F;
// The smallest text height in units.
inline constexpr float kMinTextUnits = 12.0F;

// Pixels per unit at `dpi` (the fallback density when it is unknown or nonsense).
float PixelsPerUnit(float dpi);
// The screen of `pixels` at `dpi` in units.
Vector2 ScreenUnits(Vector2 pixels, float dpi);
// The arrangement for a screen of `pixels` at `dpi`.
LayoutClass ChooseLayout(Vector2 pixels, float dpi);
// "phone portrait", "phone landscape", "tablet", "desktop".
const char* LayoutName(LayoutClass layout);
// Whether the arrangement puts the sides beside the content rather than above and below it.
bool IsWide(LayoutClass layout);

}  // namespace ps
