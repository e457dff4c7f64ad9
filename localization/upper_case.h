// Upper and lower case by a language's own rules (German ß, Turkish dotted and dotless i, Greek accents).
#pragma once

#include <string>
#include <string_view>

namespace ps {

// `text` (UTF-8) in upper case by the rules of `locale` ("de", "tr", "zh_CN"); broken bytes become U+FFFD.
std::string ToUpperCase(std::string_view text, std::string_view locale);
// `text` (UTF-8) in lower case by the rules of `locale`; broken bytes become U+FFFD.
std::string ToLowerCase(std::string_view text, std::string_view locale);

}  // namespace ps
