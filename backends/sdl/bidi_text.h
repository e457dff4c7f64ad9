// Text in both directions for the desktop renderer: the Unicode bidirectional levels of a paragraph, the order
// its pieces are drawn in, and the script a right-to-left piece is shaped in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ps {

struct BidiParagraph {
  std::vector<std::uint8_t> levels;  // one per code point; odd levels run right to left
  bool rightToLeft = false;          // the paragraph's own direction, set by its first strong character
};

// The embedding levels of `paragraph` by the Unicode bidirectional algorithm (left to right without a strong
// character, and all level 0 when ICU fails).
BidiParagraph BidiLevels(std::u32string_view paragraph);

// Whether the first character of `text` with a direction of its own is written right to left.
bool StartsRightToLeft(std::u32string_view text);

// The indices of pieces with `levels`, in the order they are drawn from left to right.
std::vector<std::size_t> VisualOrder(const std::vector<std::uint8_t>& levels);

// The four-letter script code ("Arab", "Hebr") of the first character of `text` that belongs to one script;
// "Zyyy" when none does.
std::string ScriptOf(std::u32string_view text);

}  // namespace ps
