// Outside text quoted back: control bytes and broken UTF-8 escaped, good UTF-8 kept.
#include "base/escaped_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ps {
namespace {

// The texts are std::string, not char pointers, so that a case can hold a NUL byte.
struct EscapeCase {
  const char* name;
  std::string text;
  std::string escaped;
};

// Each refused byte becomes \x and two capital hex digits, and a backslash is doubled so that
// typed text can't pass for an escape. A broken sequence is escaped byte by byte, and the ASCII
// after it survives. The C1 literal is split because its hex escape would otherwise swallow the 2.
TEST(EscapedText, EscapesWhatATerminalWouldActOn) {
  const EscapeCase cases[] = {
      {"plain", "bogus", "bogus"},
      {"escape sequence", "a\x1b[31mb", "a\\x1B[31mb"},
      {"bell, tab, nul", std::string("\a\t\0x", 4), "\\x07\\x09\\x00x"},
      {"delete", "a\x7f", "a\\x7F"},
      {"C1 control as UTF-8",
       "\xc2\x9b"
       "2J",
       "\\xC2\\x9B2J"},
      {"backslash stays readable", "a\\x41", "a\\\\x41"},
      {"two- to four-byte UTF-8", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"lone continuation and bad lead", "\x80\xff", "\\x80\\xFF"},
      {"cut-off sequence, then ASCII", "\xe2\x82x", "\\xE2\\x82x"},
      {"cut off at the end", "a\xf0\x9f\x98", "a\\xF0\\x9F\\x98"},
      {"overlong slash", "\xc0\xaf", "\\xC0\\xAF"},
      {"surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(EscapeUnprintable(c.text), c.escaped) << c.name;
}

}  // namespace
}  // namespace ps
