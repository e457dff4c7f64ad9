// Where a line of text may be broken: the Unicode line-breaking rules where ICU is at hand (the desktop), and
// a smaller rule set behind the same call where it is not (the browser).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ps {

// One entry per code point of `text`: true where a new line may start at that code point (entry 0 is false).
// Spaces stay at the end of the line before the break.
std::vector<bool> LineBreakOpportunities(std::u32string_view text);

// The smaller rule set: breaks after spaces, and around the ideographs and kana of scripts written without
// spaces, but never before closing punctuation (，。、」...) nor after opening punctuation (「（...); Hangul
// words, like Latin ones, break only at spaces.
std::vector<bool> SimpleLineBreakOpportunities(std::u32string_view text);

// Rules of where a new line may start, as the two above.
using LineBreakRules = std::vector<bool> (*)(std::u32string_view text);

// The zero-width space: the mark of a place a line may break.
inline constexpr std::string_view kLineBreakMark = "\u200B";

// `utf8` with kLineBreakMark at every place `rules` lets a new line start, except right after a space (a layout
// breaks there anyway): for a layout that breaks only at spaces and marks. Bytes that are not UTF-8 are kept.
std::string MarkLineBreaks(std::string_view utf8, LineBreakRules rules);

// Whether `c` is a Hangul letter or syllable; Korean words keep together and break at spaces.
bool IsHangul(char32_t c);

}  // namespace ps
