/*
 * Changes case by converting UTF-8 to an ICU string, mapping it there under the given locale and
 * converting back, so the result may differ in length from the input.
 */
#include "localization/upper_case.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace ps {

namespace {

std::string ChangeCase(std::string_view text, std::string_view locale, bool upper) {
  // ICU's Locale takes a terminated C string, which a string_view does not promise.
  const std::string localeId(locale);
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (upper) {
    unicode.toUpper(icu::Locale(localeId.c_str()));
  } else {
    unicode.toLower(icu::Locale(localeId.c_str()));
  }
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

}  // namespace

std::string ToUpperCase(std::string_view text, std::string_view locale) { return ChangeCase(text, locale, true); }

std::string ToLowerCase(std::string_view text, std::string_view locale) { return ChangeCase(text, locale, false); }

}  // namespace ps
