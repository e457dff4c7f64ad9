// Text in both directions: a paragraph's direction comes from its first strong letter, Arabic runs right to left
// while digits and Latin words inside it keep their own order, and the pieces are drawn in the visual order.
#include "backends/sdl/bidi_text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace ps {
namespace {

// The code points of `text` in the order the levels draw them from left to right.
std::u32string Visual(const std::u32string& text) {
  std::u32string out;
  for (const std::size_t i : VisualOrder(BidiLevels(text).levels)) out += text[i];
  return out;
}

TEST(BidiTextTest, ParagraphsAreDrawnInVisualOrder) {
  const struct Case {
    std::u32string text;
    bool rightToLeft;
    std::u32string visual;
  } cases[] = {
      {U"Play again", false, U"Play again"},
      {U"", false, U""},
      {U"123 !", false, U"123 !"},
      {U"ابت", true, U"تبا"},
      {U"ابت ثج", true, U"جث تبا"},
      // Digits and a Latin name inside Arabic keep their own order, and stand where they are read.
      {U"اب 123 ت", true, U"ت 123 با"},
      {U"اب Paper Soccer؟", true, U"؟Paper Soccer با"},
      // A Latin paragraph keeps an Arabic word in place, its letters reversed.
      {U"Rate اب now", false, U"Rate با now"},
      // Punctuation at the end of an Arabic sentence lands at its left.
      {U"اب.", true, U".با"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_EQ(BidiLevels(c.text).rightToLeft, c.rightToLeft);
    EXPECT_TRUE(Visual(c.text) == c.visual);
    EXPECT_EQ(StartsRightToLeft(c.text), c.rightToLeft);
  }
}

TEST(BidiTextTest, ARightToLeftRunIsShapedInItsScript) {
  EXPECT_EQ(ScriptOf(U"ابت"), "Arab");
  EXPECT_EQ(ScriptOf(U"(١) ابت"), "Arab") << "digits and brackets belong to no one script";
  EXPECT_EQ(ScriptOf(U"שלום"), "Hebr");
  EXPECT_EQ(ScriptOf(U" 12 "), "Zyyy");
}

}  // namespace
}  // namespace ps
