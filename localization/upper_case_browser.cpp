// Upper case in the browser build: the browser's locale-aware case mapping, which follows the same Unicode rules.
#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "localization/upper_case.h"

// A new UTF-8 copy of `text` in upper case by the rules of `locale` (an underscore tag such as "zh_CN" is
// accepted); a tag the browser does not know falls back to the language-neutral rules. Freed by the caller.
EM_JS(char*, ps_upper_case, (const char* text, int length, const char* locale), {
  var source = UTF8ToString(text, length);
  var tag = UTF8ToString(locale).replace(/_/g, "-");
  var upper;
  try {
    upper = tag ? source.toLocaleUpperCase(tag) : source.toUpperCase();
  } catch (e) {
    upper = source.toUpperCase();
  }
  var size = lengthBytesUTF8(upper) + 1;
  var out = _malloc(size);
  stringToUTF8(upper, out, size);
  return out;
});

namespace ps {

std::string ToUpperCase(std::string_view text, std::string_view locale) {
  const std::string localeId(locale);
  const std::unique_ptr<char, decltype(&std::free)> upper(
      ps_upper_case(text.data(), static_cast<int>(text.size()), localeId.c_str()), &std::free);
  return std::string(upper.get());
}

}  // namespace ps
