/*
 * Sorts a screen into one of four arrangements by its size in units, dividing pixels by dpi / 160
 * first. At 480 dpi the scale is 3, so 1080 by 1920 pixels become 360 by 640 units, under the 480
 * limit: a portrait phone.
 */
#include "platform/layout.h"

#include <algorithm>

#include "platform/input.h"

namespace ps {

float PixelsPerUnit(float dpi) { return UsableDpi(dpi) / kUnitDpi; }

Vector2 ScreenUnits(Vector2 pixels, float dpi) { return pixels / PixelsPerUnit(dpi); }

LayoutClass ChooseLayout(Vector2 pixels, float dpi) {
  const Vector2 units = ScreenUnits(pixels, dpi);
  // A square screen counts as standing.
  const bool standing = units.y >= units.x;
  if (std::min(units.x, units.y) < kPhoneShortSide)
    return standing ? LayoutClass::PhonePortrait : LayoutClass::PhoneLandscape;
  return standing ? LayoutClass::Tablet : LayoutClass::Desktop;
}

const char* LayoutName(LayoutClass layout) {
  switch (layout) {
    case LayoutClass::PhonePortrait: return "phone portrait";
    case LayoutClass::PhoneLandscape: return "phone landscape";
    case LayoutClass::Tablet: return "tablet";
    case LayoutClass::Desktop: return "desktop";
  }
  return "?";
}

bool IsWide(LayoutClass layout) { return layout == LayoutClass::PhoneLandscape || layout == LayoutClass::Desktop; }

}  // namespace ps
