// Whole decimal numbers from text: the one integer parser of options, stored files and tools.
#pragma once

#include <charconv>
#include <optional>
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

}  // namespace ps
