// Names and countries that arrive from the other player are display data only: bounded and free of control codes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ps {

// The longest nickname shown, in code points.
inline constexpr std::size_t kMaxPeerNameLength = 32;
// The longest country name looked up, in bytes.
inline constexpr std::size_t kMaxPeerCountryLength = 64;

// `text` without control characters (C0, DEL, C1) and broken UTF-8, cut to at most `maxCodePoints` code points.
std::string CleanPeerText(std::string_view text, std::size_t maxCodePoints);

}  // namespace ps
