#include "platform/line_breaks.h"

#include "base/utf8.h"

namespace ps {

namespace {

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Punctuation that closes or trails: never at the start of a line.
bool IsClosing(char32_t c) {
  constexpr std::u32string_view kClosing =
      U",.!?:;)]}%'"
      U"\"、。，．！？：；）］｝〉》」』】〕〗〙〛〞〟｠｣・ー～…‥ゝゞヽヾ々ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ"
      U"”’";
  return kClosing.find(c) != std::u32string_view::npos;
}

// Punctuation that opens: never at the end of a line.
bool IsOpening(char32_t c) {
  constexpr std::u32string_view kOpening = U"([{（［｛〈《「『【〔〖〘〚〝｟｢“‘";
  return kOpening.find(c) != std::u32string_view::npos;
}

// Scripts written without spaces, where a line may break between any two characters.
bool BreaksAround(char32_t c) { return c >= 0x2E80 && !IsHangul(c); }

}  // namespace

bool IsHangul(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7FF);
}

std::vector<bool> SimpleLineBreakOpportunities(std::u32string_view text) {
  std::vector<bool> breaks(text.size(), false);
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char32_t before = text[i - 1];
    const char32_t at = text[i];
    if (IsSpace(at) || IsClosing(at) || IsOpening(before)) continue;
    breaks[i] = IsSpace(before) || BreaksAround(at) || (BreaksAround(before) && !IsSpace(at));
  }
  return breaks;
}

std::string MarkLineBreaks(std::string_view utf8, LineBreakRules rules) {
  std::u32string codes;
  std::vector<std::size_t> starts;  // the byte at which each code point starts
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t code = 0xFFFD;
    const std::size_t length = Utf8SequenceAt(utf8, i, code);
    starts.push_back(i);
    codes.push_back(length == 0 ? char32_t{0xFFFD} : code);
    i += length == 0 ? 1 : length;
  }
  const std::vector<bool> breaks = rules(codes);
  std::string out;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i > 0 && breaks[i] && !IsSpace(codes[i - 1])) out += kLineBreakMark;
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : utf8.size();
    out += utf8.substr(starts[i], end - starts[i]);
  }
  return out;
}

#ifdef __EMSCRIPTEN__
// The browser build has no ICU.
std::vector<bool> LineBreakOpportunities(std::u32string_view text) { return SimpleLineBreakOpportunities(text); }
#endif

}  // namespace ps
