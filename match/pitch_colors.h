// The colours of the pitch under the segments: the team colours are chosen to stand out from all of them.
#pragma once

#include <array>

#include "base/geometry.h"

namespace ps {

// The grass stripes and the grass around the pitch.
inline constexpr Color kGrassLight{0.23F, 0.56F, 0.28F, 1.0F};
inline constexpr Color kGrassDark{0.20F, 0.51F, 0.25F, 1.0F};
inline constexpr Color kGrassEdge{0.17F, 0.45F, 0.22F, 1.0F};
// Every grass colour a segment can lie on.
inline constexpr std::array<Color, 3> kGrassColors{kGrassLight, kGrassDark, kGrassEdge};
// The border, drawn muted so that a white kit's segments beside it do not read as border.
inline constexpr Color kBorderChalk{0.68F, 0.78F, 0.68F, 1.0F};
// The goal lines and the net behind them, on the game screen and in the help pictures alike.
inline constexpr Color kChalk{0.97F, 0.98F, 0.95F, 1.0F};
inline constexpr Color kNet{1.0F, 1.0F, 1.0F, 0.14F};

}  // namespace ps
