// UTF-8 in one place: the strict decoder that every reader of outside text uses.
#pragma once

#include <cstddef>
#include <string_view>

namespace ps {

// How many bytes a sequence that starts with `lead` has (1 to 4); 0 for a byte that cannot start one.
constexpr std::size_t Utf8LeadLength(unsigned char lead) {
  if (lead < 0x80U) return 1;
  if ((lead & 0xE0U) == 0xC0U) return 2;
  if ((lead & 0xF0U) == 0xE0U) return 3;
  if ((lead & 0xF8U) == 0xF0U) return 4;
  return 0;
}

// The length of the well-formed sequence at `at`, with its code point in `code`; 0 when the bytes there are not
// one (a stray byte, a sequence cut short, an overlong form, a surrogate, a value above U+10FFFF).
constexpr std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t& code) {
  if (at >= text.size()) return 0;
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const std::size_t length = Utf8LeadLength(byte(at));
  if (length == 0 || text.size() - at < length) return 0;
  constexpr unsigned char kLeadBits[5] = {0, 0x7FU, 0x1FU, 0x0FU, 0x07U};
  constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  char32_t value = byte(at) & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0U) != 0x80U) return 0;
    value = (value << 6U) | (byte(at + i) & 0x3FU);
  }
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  code = value;
  return length;
}

// C0 controls, DEL and C1 controls.
constexpr bool IsControlCharacter(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Whether `text` is 1 to `maxChars` code points of well-formed UTF-8 with no control character (a name).
constexpr bool IsPrintableText(std::string_view text, int maxChars) {
  int count = 0;
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    const std::size_t length = Utf8SequenceAt(text, i, code);
    if (length == 0 || IsControlCharacter(code) || ++count > maxChars) return false;
    i += length;
  }
  return count > 0;
}

}  // namespace ps
