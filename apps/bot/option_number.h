// Whole-number options of the bot tools: a bad value stops the tool with a message and exit code 2.
#pragma once

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "platform/parse_int.h"

namespace ps {

// The number `value` holds for option `arg` of `tool`, from `min` to `max`; otherwise says so and exits with 2.
inline int OptionNumber(std::string_view tool, std::string_view arg, std::string_view value, int min, int max) {
  const auto n = ParseInteger(value, min, max);
  if (!n) {
    std::cerr << tool << ": " << arg << " needs a whole number from " << min << " to " << max << '\n';
    std::exit(2);
  }
  return *n;
}

}  // namespace ps
