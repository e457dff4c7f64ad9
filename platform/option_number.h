// Whole-number options of the command-line tools: a bad number stops the tool, naming the option and the value.
#pragma once

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/parse_int.h"

namespace ps {

// What a tool says of a bad number: "--rooms must be a whole number from 1 to 500, not 'x'".
template <class Int>
std::string NumberOptionError(std::string_view option, std::string_view value, Int min, Int max) {
  return std::string(option) + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
         ", not '" + std::string(value) + "'";
}

// The number `value` holds for option `option` of `tool`, from `min` to `max`; otherwise says so and exits with 2.
template <class Int = int>
Int OptionNumber(std::string_view tool, std::string_view option, std::string_view value, Int min, Int max) {
  const std::optional<Int> n = ParseInteger<Int>(value, min, max);
  if (!n) {
    std::cerr << tool << ": " << NumberOptionError(option, value, min, max) << '\n';
    std::exit(2);
  }
  return *n;
}

}  // namespace ps
