// Numbers from text: the one integer parser (and the one decimal parser) of options, stored files and tools.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace ps {

// The number `text` holds, all of it (an optional '-', then digits); none for anything else or out of range.
template <class Int = int>
std::optional<Int> ParseInteger(std::string_view text) {
  Int value{};
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  if (text.empty() || error != std::errc() || end != last) return std::nullopt;
  return value;
}

// ParseInteger, also none outside [min, max].
template <class Int = int>
std::optional<Int> ParseInteger(std::string_view text, Int min, Int max) {
  const std::optional<Int> value = ParseInteger<Int>(text);
  if (!value || *value < min || *value > max) return std::nullopt;
  return value;
}

// The decimal number `text` holds, all of it (an optional '-', then digits with an optional point and exponent),
// inside [min, max]; none for anything else, for infinity and for not-a-number.
inline std::optional<double> ParseDecimal(std::string_view text, double min, double max) {
  if (text.empty() || !(text[0] == '-' || text[0] == '.' || (text[0] >= '0' && text[0] <= '9'))) return std::nullopt;
  const std::string copy(text);  // strtod needs the terminating zero
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || !std::isfinite(value) || value < min || value > max) return std::nullopt;
  return value;
}

}  // namespace ps
