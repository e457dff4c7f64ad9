// The shared integer parser: the whole text must be one decimal number inside the asked range.
#include "base/parse_int.h"
#include "base/option_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ps {
namespace {

// Nothing is skipped or ignored: spaces, a plus sign and trailing letters each refuse the whole
// text. 2147483648 is one more than a 32-bit int holds, so it is refused rather than wrapped.
TEST(ParseIntegerTest, TakesOnlyAWholeDecimalNumberInRange) {
  struct Case {
    std::string_view text;
    std::optional<int> expected;
  };
  const Case cases[] = {{"42", 42},
                        {"-7", -7},
                        {"0", 0},
                        {"", std::nullopt},
                        {"4x", std::nullopt},
                        {" 4", std::nullopt},
                        {"+4", std::nullopt},
                        {"2147483648", std::nullopt},
                        {"12 ", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseInteger(c.text), c.expected) << "'" << c.text << "'";
  // The type argument sets the default range, so the number refused above fits a 64-bit long.
  EXPECT_EQ(ParseInteger<long>("2147483648"), 2147483648L);
  // Both bounds belong to the range.
  EXPECT_EQ(ParseInteger("3", 3, 99), 3);
  EXPECT_EQ(ParseInteger("99", 3, 99), 99);
  EXPECT_EQ(ParseInteger("2", 3, 99), std::nullopt);
  EXPECT_EQ(ParseInteger("100", 3, 99), std::nullopt);
}

// Every row is parsed with the range -2 to 100, so "-2" and "1e2" sit exactly on its ends. "1e999"
// overflows a double and is refused like a written "inf".
TEST(ParseDecimalTest, TakesOnlyAWholeFiniteDecimalNumberInRange) {
  struct Case {
    std::string_view text;
    std::optional<double> expected;
  };
  const Case cases[] = {{"0.5", 0.5},
                        {"-2", -2.0},
                        {".25", 0.25},
                        {"1e2", 100.0},
                        {"", std::nullopt},
                        {" 1", std::nullopt},
                        {"+1", std::nullopt},
                        {"1 ", std::nullopt},
                        {"1s", std::nullopt},
                        {"inf", std::nullopt},
                        {"nan", std::nullopt},
                        {"1e999", std::nullopt},
                        {"100.5", std::nullopt},
                        {"-2.5", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseDecimal(c.text, -2.0, 100.0), c.expected) << "'" << c.text << "'";
}

// OptionNumber ends the process on a bad value, so each such call runs in a child process, whose
// exit code and error output are checked. 0 and 501 lie just outside the two ends.
TEST(OptionNumberDeathTest, ABadNumberStopsTheToolNamingTheOptionAndTheValue) {
  for (const char* value : {"", "x", "0", "501", "-1", "5 ", "0x10"}) {
    EXPECT_EXIT(OptionNumber("tool", "--rooms", value, 1, 500), ::testing::ExitedWithCode(2),
                std::string("tool: --rooms must be a whole number from 1 to 500, not '") + value + "'");
  }
  EXPECT_EQ(OptionNumber("tool", "--rooms", "500", 1, 500), 500);
  // The largest 64-bit value would not fit a signed type, so this shows that parsing happens in
  // the requested type.
  EXPECT_EQ(OptionNumber<std::uint64_t>("tool", "--seed", "18446744073709551615", 0, UINT64_MAX), UINT64_MAX);
  EXPECT_EXIT(OptionDecimal("tool", "--rate", "fast", 0.5, 1e6), ::testing::ExitedWithCode(2),
              "tool: --rate must be a number from 0.5 to 1000000, not 'fast'");
  EXPECT_EQ(OptionDecimal("tool", "--rate", "0.5", 0.5, 1e6), 0.5);
}

}  // namespace
}  // namespace ps
