/*
 * Translates between colour groups and their names through one shared table, and turns byte
 * channels into a colour.
 */
#include "countries/country_info.h"

#include <array>
#include <utility>

namespace ps {
namespace {

// A new group needs a row here and a higher count; the group list in the message of the
// catalogue's ReadKit is separate text.
constexpr std::array<std::pair<std::string_view, ColorGroup>, 6> kGroupNames = {{
    {"white", ColorGroup::White},
    {"dark", ColorGroup::Dark},
    {"red", ColorGroup::Red},
    {"orange", ColorGroup::Orange},
    {"green", ColorGroup::Green},
    {"blue", ColorGroup::Blue},
}};

}  // namespace

std::optional<ColorGroup> ColorGroupFromName(std::string_view name) {
  for (const auto& [text, group] : kGroupNames) {
    if (text == name) return group;
  }
  return std::nullopt;
}

std::string_view ColorGroupName(ColorGroup group) {
  for (const auto& [text, value] : kGroupNames) {
    if (value == group) return text;
  }
  return kGroupNames[0].first;
}

Color ColorFromBytes(int r, int g, int b) {
  // Channels are not clamped: 255 gives 1.0, and 510 would give 2.0.
  return Color{static_cast<float>(r) / 255.0F, static_cast<float>(g) / 255.0F, static_cast<float>(b) / 255.0F, 1.0F};
}

}  // namespace ps
