// Upper case in the browser build: the browser's locale-aware case mapping, which follows the same Unicode rules.
#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "localization/upper_case.h"

// A new UTF-8 copy of `text` in upper (or lower) case by the rules of `locale` (an underscore tag such as "zh_CN"
// is accepted); a tag the browser does not know falls back to the language-neutral rules. Freed by the caller.
// The body is JavaScript, which the C++ format would break.
// clang-format off
EM_JS(char*, ps_change_case, (const char* text, int length, const char* locale, int toUpper), {
  var source = UTF8ToString(text, length);
  var tag = UTF8ToString(locale).replace(/_/g, "-");
  var upper;
  try {
    upper = tag ? (toUpper ? source.toLocaleUpperCase(tag) : source.toLocaleLowerCase(tag))
                : (toUpper ? source.toUpperCase() : source.toLowerCase());
  } catch (e) {
    upper = toUpper ? source.toUpperCase() : source.toLowerCase();
  }
  var size = lengthBytesUTF8(upper) + 1;
  var out = _malloc(size);
  stringToUTF8(upper, out, size);
  return out;
});
// clang-format on

namespace ps {

namespace {

std::string ChangeCase(std::string_view text, std::string_view locale, bool upper) {
  const std::string localeId(locale);
  const std::unique_ptr<char, decltype(&std::free)> changed(
      ps_change_case(text.data(), static_cast<int>(text.size()), localeId.c_str(), upper ? 1 : 0), &std::free);
  return std::string(changed.get());
}

}  // namespace

std::string ToUpperCase(std::string_view text, std::string_view locale) { return ChangeCase(text, locale, true); }

std::string ToLowerCase(std::string_view text, std::string_view locale) { return ChangeCase(text, locale, false); }

}  // namespace ps
