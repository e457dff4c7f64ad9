#include "localization/upper_case.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace ps {

std::string ToUpperCase(std::string_view text, std::string_view locale) {
  const std::string localeId(locale);
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toUpper(icu::Locale(localeId.c_str()));
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

}  // namespace ps
