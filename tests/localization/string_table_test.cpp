// The string-table line format, one rule a row.
#include "localization/string_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ps {
namespace {

// Pins the line format of ParseStringTable with rows of text, the entries they must give and the
// error, if there is one. A single parameterized test runs once per row, and the rule text gives
// the row both its printed form and its test name. A separate test checks that the kind of line
// end makes no difference to the result.
struct TableCase {
  const char* rule;
  std::string text;
  StringTable expected;
  // Rows that leave this out demand that parsing reports no error.
  std::optional<StringTableError> error{};
};
// The test framework finds this by argument lookup, so it must stay in the namespace of TableCase.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.rule; }

class LocalizationTableFormat : public testing::TestWithParam<TableCase> {};

TEST_P(LocalizationTableFormat, ReadsAsTheRuleSays) {
  const ParsedStringTable parsed = ParseStringTable(GetParam().text);
  EXPECT_EQ(parsed.entries, GetParam().expected);
  EXPECT_EQ(parsed.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LocalizationTableFormat,
    testing::Values(TableCase{"plain entry", "wins=wins", {{"wins", "wins"}}},
                    TableCase{"value keeps later equals signs", "sum=1+1=2", {{"sum", "1+1=2"}}},
                    TableCase{"hash first is a comment", "# note=x\nk=v", {{"k", "v"}}},
                    TableCase{"hash after a blank is not a comment", " # note=x", {{" # note", "x"}}},
                    TableCase{"hash inside a value stays", "k=#1", {{"k", "#1"}}},
                    TableCase{"nothing is trimmed", "a b = c ", {{"a b ", " c "}}},
                    TableCase{"leading equals gives the empty key", "=x", {{"", "x"}}},
                    TableCase{"empty value is kept", "k=", {{"k", ""}}},
                    TableCase{"line without equals is skipped", "just text\n\nk=v", {{"k", "v"}}},
                    TableCase{"CR LF ends lines", "a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
                    TableCase{"only the CR of a CR LF goes", "a=1\r\r\nb=2", {{"a", "1\r"}, {"b", "2"}}},
                    TableCase{"lone CR stays in the line", "a=1\rb=2\n", {{"a", "1\rb=2"}}},
                    TableCase{"backslash n is a line break", "m=one\\ntwo\\n", {{"m", "one\ntwo\n"}}},
                    TableCase{"other backslashes stay", "m=a\\tb\\", {{"m", "a\\tb\\"}}},
                    TableCase{"a backslash before backslash n stays", "m=a\\\\nb", {{"m", "a\\\nb"}}},
                    TableCase{"backslash n in a key stays", "a\\nb=c", {{"a\\nb", "c"}}},
                    TableCase{"keys are case-sensitive", "k=1\nK=2", {{"k", "1"}, {"K", "2"}}},
                    TableCase{"repeated key stops at its line, counting empty lines",
                              "a=1\n\nb=2\r\na=3\nc=4",
                              {{"a", "1"}, {"b", "2"}},
                              StringTableError{4, "a"}},
                    TableCase{"repeated empty key stops too", "=1\n=2", {{"", "1"}}, StringTableError{2, ""}}),
    [](const testing::TestParamInfo<TableCase>& row) {
      // Test names may hold only letters, digits and underscores and must differ within the suite,
      // so two rules must not differ in punctuation alone. "CR LF ends lines" becomes
      // CR_LF_ends_lines.
      std::string name;
      for (const char* c = row.param.rule; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

TEST(LocalizationTableLines, WindowsAndUnixLineEndsGiveTheSameTable) {
  // The doubled backslash puts a backslash and an `n` in the text, not a line end, so the loop
  // below leaves it alone.
  const std::string unix = "# title\nplay_again=Play again\nwins=wins\nhelp=Step\\nby step\n";
  std::string windows;
  for (char c : unix) {
    if (c == '\n') windows += '\r';
    windows += c;
  }
  const ParsedStringTable fromUnix = ParseStringTable(unix);
  const ParsedStringTable fromWindows = ParseStringTable(windows);
  EXPECT_EQ(fromWindows.entries, fromUnix.entries);
  // Three, since "# title" is a comment. This also keeps two empty tables from passing as equal.
  EXPECT_EQ(fromUnix.entries.size(), 3U);
  EXPECT_EQ(SplitTableLines(windows), SplitTableLines(unix));
}

}  // namespace
}  // namespace ps
