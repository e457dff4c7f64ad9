// Where lines may break: the Unicode rules of the desktop and the browser's smaller rule set agree on the
// cases that matter to the game's texts (closing and opening marks, Korean words, spaces).
#include "platform/line_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ps {
namespace {

// The text with a '|' at every place a new line may start.
std::string Marked(const std::u32string& text, const std::vector<bool>& breaks) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (breaks[i]) out += U'|';
    out += text[i];
  }
  std::string utf8;
  for (const char32_t c : out) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | (c >> 12));
      utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

struct BreakCase {
  std::u32string text;
  std::string marked;
};

TEST(LineBreaks, BothRuleSetsKeepMarksWithTheirWordsAndKoreanWordsWhole) {
  const BreakCase cases[] = {
      {U"Play again", "Play |again"},
      {U"日本語。", "日|本|語。"},
      {U"你好，世界。", "你|好，|世|界。"},
      {U"「你好」世界", "「你|好」|世|界"},
      {U"안녕하세요 친구들", "안녕하세요 |친구들"},
      {U"", ""},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.marked);
    EXPECT_EQ(Marked(c.text, LineBreakOpportunities(c.text)), c.marked) << "the Unicode rules";
    EXPECT_EQ(Marked(c.text, SimpleLineBreakOpportunities(c.text)), c.marked) << "the browser's rules";
  }
}

}  // namespace
}  // namespace ps

namespace ps {
namespace {

// The browser's layout gets the other places to break as zero-width spaces; spaces need none.
TEST(LineBreaks, MarksGoWhereALineMayBreakButNotAfterSpaces) {
  EXPECT_EQ(MarkLineBreaks("Play again", SimpleLineBreakOpportunities), "Play again");
  EXPECT_EQ(MarkLineBreaks("你好，世界。", SimpleLineBreakOpportunities), "你\u200B好，\u200B世\u200B界。");
  EXPECT_EQ(MarkLineBreaks("안녕하세요 친구들", SimpleLineBreakOpportunities), "안녕하세요 친구들");
  EXPECT_EQ(MarkLineBreaks("日本 語", SimpleLineBreakOpportunities), "日\u200B本 語");
  EXPECT_EQ(MarkLineBreaks("\xFF日本", SimpleLineBreakOpportunities), "\xFF\u200B日\u200B本") << "a stray byte is kept";
  EXPECT_EQ(MarkLineBreaks("", SimpleLineBreakOpportunities), "");
}

}  // namespace
}  // namespace ps
