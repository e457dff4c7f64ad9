// Number options of the command-line tools: a bad number stops the tool, naming the option and the value.
#pragma once

#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/parse_int.h"

namespace ps {

// What a tool says of a bad number: "--rooms must be a whole number from 1 to 500, not 'x'"; "a number" for a
// decimal one.
template <class Number>
std::string NumberOptionError(std::string_view option, std::string_view value, Number min, Number max) {
  std::ostringstream text;
  text << std::setprecision(15) << option << " must be " << (std::is_integral_v<Number> ? "a whole number" : "a number")
       << " from " << min << " to " << max << ", not '" << value << "'";
  return text.str();
}

// `parsed`, or else says why `value` is no number for option `option` of `tool` and exits with 2.
template <class Number>
Number NumberOrExit(std::optional<Number> parsed, std::string_view tool, std::string_view option,
                    std::string_view value, Number min, Number max) {
  if (!parsed) {
    std::cerr << tool << ": " << NumberOptionError(option, value, min, max) << '\n';
    std::exit(2);
  }
  return *parsed;
}

// The whole number `value` holds for option `option` of `tool`, from `min` to `max`; otherwise says so and exits
// with 2.
template <class Int = int>
Int OptionNumber(std::string_view tool, std::string_view option, std::string_view value, Int min, Int max) {
  return NumberOrExit(ParseInteger<Int>(value, min, max), tool, option, value, min, max);
}

// OptionNumber for a decimal number (seconds, rates).
inline double OptionDecimal(std::string_view tool, std::string_view option, std::string_view value, double min,
                            double max) {
  return NumberOrExit(ParseDecimal(value, min, max), tool, option, value, min, max);
}

}  // namespace ps
