// A country of the catalogue: its name, flag and the two kit colours with their coarse colour groups.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "platform/resources.h"

namespace ps {

// Coarse colour families; two colours of the same group count as clashing on the pitch.
enum class ColorGroup { White = 0, Dark = 1, Red = 2, Orange = 3, Green = 4, Blue = 5 };

// One catalogue entry, a plain record.
struct CountryInfo {
  std::string name{};      // the key of every lookup, of the stored choices and of the string tables
  PictureHandle sprite{};  // the flag; null when its picture is missing
  Color ColorHome = Color::Clear();
  Color ColorAway = Color::Clear();
  ColorGroup ColorHomeGroup = ColorGroup::White;
  ColorGroup ColorAwayGroup = ColorGroup::White;
};

// The group named `name` ("white", "dark", "red", "orange", "green", "blue"; exact); empty for any other text.
std::optional<ColorGroup> ColorGroupFromName(std::string_view name);
// The lower-case name of `group`, as ColorGroupFromName reads it; "white" for a value out of range.
std::string_view ColorGroupName(ColorGroup group);
// An opaque colour from 0..255 channel values.
Color ColorFromBytes(int r, int g, int b);

}  // namespace ps
