/*
 * Answers direction and script questions about code points with ICU. BidiLevels gives each code
 * point of a paragraph an embedding level, and VisualOrder turns such levels into display order.
 * StartsRightToLeft and ScriptOf stand apart from these: each scans for the first character that
 * decides.
 */
#include "backends/sdl/bidi_text.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <memory>
#include <numeric>

namespace ps {

BidiParagraph BidiLevels(std::u32string_view paragraph) {
  BidiParagraph out;
  out.levels.assign(paragraph.size(), 0);
  if (paragraph.empty()) return out;
  // ICU counts UTF-16 units; the caller counts code points.
  std::u16string units;
  for (const char32_t c : paragraph) {
    // Surrogates and values past U+10FFFF become U+FFFD, one for one; a stray surrogate could pair
    // with its neighbour and put the index walk below out of step.
    const char32_t code = c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? char32_t{0xFFFD} : c;
    if (code < 0x10000) {
      units.push_back(static_cast<char16_t>(code));
    } else {
      units.push_back(static_cast<char16_t>(U16_LEAD(code)));
      units.push_back(static_cast<char16_t>(U16_TRAIL(code)));
    }
  }
  const std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_open(), &ubidi_close);
  if (!bidi) return out;
  UErrorCode status = U_ZERO_ERROR;
  // UBIDI_DEFAULT_LTR takes the paragraph's direction from its first strong character, or left to
  // right if it has none.
  ubidi_setPara(bidi.get(), units.data(), static_cast<int32_t>(units.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
  if (U_FAILURE(status)) return out;
  const UBiDiLevel* levels = ubidi_getLevels(bidi.get(), &status);
  if (U_FAILURE(status) || levels == nullptr) return out;
  std::size_t unit = 0;
  for (std::size_t i = 0; i < paragraph.size(); ++i) {
    // Levels come per UTF-16 unit, so a pair is read at its lead and then skipped: for "a",
    // U+1F600, "b" the units read are 0, 1 and 3.
    out.levels[i] = levels[unit];
    unit += U16_IS_LEAD(units[unit]) ? 2 : 1;
  }
  // Odd levels run right to left, even ones left to right.
  out.rightToLeft = (ubidi_getParaLevel(bidi.get()) & 1U) != 0;
  return out;
}

bool StartsRightToLeft(std::u32string_view text) {
  for (const char32_t c : text) {
    // Digits, spaces and punctuation decide nothing, so "12" before a Hebrew letter still gives
    // true.
    const UCharDirection direction = u_charDirection(static_cast<UChar32>(c));
    if (direction == U_LEFT_TO_RIGHT) return false;
    if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC) return true;
  }
  return false;
}

std::vector<std::size_t> VisualOrder(const std::vector<std::uint8_t>& levels) {
  std::vector<std::size_t> order(levels.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (levels.empty()) return order;
  std::vector<int32_t> map(levels.size());
  // Fills map[visual] = logical: levels 0, 1, 1, 0 give 0, 2, 1, 3.
  ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), map.data());
  for (std::size_t i = 0; i < map.size(); ++i) {
    if (map[i] >= 0 && static_cast<std::size_t>(map[i]) < levels.size()) order[i] = static_cast<std::size_t>(map[i]);
  }
  return order;
}

std::string ScriptOf(std::u32string_view text) {
  for (const char32_t c : text) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
    // Characters shared between scripts are passed over, so "12 мир" gives "Cyrl"; text with
    // nothing else ends at "Zyyy", the code for common.
    if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN) {
      continue;
    }
    if (const char* name = uscript_getShortName(script); name != nullptr) return name;
  }
  return "Zyyy";
}

}  // namespace ps
