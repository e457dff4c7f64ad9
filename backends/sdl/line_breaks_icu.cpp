// The Unicode line-breaking rules of ICU's line break iterator.
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

#include "platform/line_breaks.h"

namespace ps {

std::vector<bool> LineBreakOpportunities(std::u32string_view text) {
  std::vector<bool> breaks(text.size(), false);
  if (text.empty()) return breaks;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> lines(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || lines == nullptr) return SimpleLineBreakOpportunities(text);
  const icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(text.data()), static_cast<int32_t>(text.size()));
  lines->setText(unicode);
  // The iterator counts UTF-16 units; the caller counts code points.
  for (int32_t at = lines->next(); at != icu::BreakIterator::DONE && at < unicode.length(); at = lines->next()) {
    const int32_t point = unicode.countChar32(0, at);
    if (point > 0 && static_cast<std::size_t>(point) < breaks.size()) breaks[static_cast<std::size_t>(point)] = true;
  }
  // The rules allow a break between any two Hangul syllables; Korean is set with whole words, as the phone does.
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (IsHangul(text[i - 1]) && IsHangul(text[i])) breaks[i] = false;
  }
  return breaks;
}

}  // namespace ps
