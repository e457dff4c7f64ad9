// Command-line options of the text engine.
#include "apps/engine/engine_options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ps {
namespace {

// Runs ParseEngineOptions on argument lists and checks the result, which holds either an error
// text or the parsed options. The table covers the sizes and the error messages, one row per list.
// The two tests after it cover the remaining options and their defaults. In each of them the error
// is checked before the options are used.
struct OptionsCase {
  const char* name;
  std::vector<std::string> args;
  const char* errorPart;  // empty when the arguments are valid
  // Width and height are compared only for valid arguments, so rows that expect an error leave
  // them at 0.
  int width;
  int height;
};

// Table rows print as their names.
template <typename Case>
auto operator<<(std::ostream& os, const Case& row) -> decltype(row.name, os) {
  // The return type names row.name before os, so this overload exists only for types that have a
  // name member, and its type is still that of the stream.
  return os << row.name;
}

class EngineOptionsTable : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(EngineOptionsTable, Parses) {
  const OptionsCase& c = GetParam();
  const EngineOptionsResult result = ParseEngineOptions(c.args);
  // A part of the message is enough for a match. The return skips the options, which mean nothing
  // after an error.
  if (*c.errorPart != '\0') {
    EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << result.error;
    return;
  }
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.options.width, c.width);
  EXPECT_EQ(result.options.height, c.height);
}

// The size rows sit on both sides of the limits: 3 and 99 pass, 2 and 100 fail. Values are given
// both as a separate argument and after '='. Bad input is repeated in the message with its control
// bytes written out, so a newline appears as the four characters \x0A and cannot break up the
// terminal's output; the doubled backslashes in the expected texts stand for single ones.
INSTANTIATE_TEST_SUITE_P(
    Engine, EngineOptionsTable,
    ::testing::Values(
        OptionsCase{"Defaults", {}, "", 9, 11}, OptionsCase{"Sizes", {"--width", "3", "--height=99"}, "", 3, 99},
        OptionsCase{"TooNarrow", {"--width", "2"}, "--width must be a whole number from 3 to 99", 0, 0},
        OptionsCase{"TooHigh", {"--height", "100"}, "--height must be", 0, 0},
        OptionsCase{"NotANumber", {"--width", "9x"}, "not '9x'", 0, 0},
        OptionsCase{"MissingValue", {"--seed"}, "--seed needs a value", 0, 0},
        OptionsCase{"NegativeSeed", {"--seed", "-1"}, "--seed must be", 0, 0},
        OptionsCase{"DrawAboveOne", {"--draw", "1.5"}, "--draw must be a number from 0 to 1", 0, 0},
        OptionsCase{"DrawNotFinite", {"--draw", "nan"}, "--draw must be", 0, 0},
        OptionsCase{"SeedAndDraw", {"--seed", "1", "--draw", "0.5"}, "cannot be used together", 0, 0},
        OptionsCase{"BadLevel", {"--play", "master"}, "--play must be easy, medium, hard or expert", 0, 0},
        OptionsCase{"Unknown", {"--colour"}, "unknown option '--colour'", 0, 0},
        OptionsCase{"Positional", {"9"}, "unknown option '9'", 0, 0},
        OptionsCase{"UnknownEscaped", {"--\x1b]0;x\a"}, "unknown option '--\\x1B]0;x\\x07'", 0, 0},
        OptionsCase{"ValueEscaped", {"--width", "9\n"}, "not '9\\x0A'", 0, 0},
        OptionsCase{"QuietTakesNoValue", {"--quiet=1"}, "--quiet takes no value", 0, 0},
        OptionsCase{"ThinkTooShort", {"--think", "0.001"}, "--think must be a number of seconds", 0, 0},
        OptionsCase{"ThinkNotANumber", {"--think", "1s"}, "not '1s'", 0, 0},
        OptionsCase{"NoThreads", {"--threads", "0"}, "--threads must be a whole number from 1 to 8", 0, 0},
        OptionsCase{"TooManyThreads", {"--threads=9"}, "not '9'", 0, 0}),
    [](const ::testing::TestParamInfo<OptionsCase>& row) { return std::string(row.param.name); });

TEST(EngineOptions, ExpertLevelAndItsThinkTime) {
  const EngineOptionsResult parsed = ParseEngineOptions({"--play", "expert", "--think=0.25"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.playLevel, GameDifficulty::Expert);
  EXPECT_DOUBLE_EQ(parsed.options.thinkSeconds, 0.25);
  EXPECT_DOUBLE_EQ(ParseEngineOptions({}).options.thinkSeconds, 1.0);
  EXPECT_EQ(ParseEngineOptions({"--threads", "3"}).options.threads, 3);
  // Zero can safely mean "not given" because the option itself refuses 0, as the NoThreads row
  // shows.
  EXPECT_EQ(ParseEngineOptions({}).options.threads, 0) << "not given: the program grants every processor";
}

TEST(EngineOptions, CarriesRandomAndPlayChoices) {
  const EngineOptionsResult seeded = ParseEngineOptions({"--seed", "42", "--play", "hard", "--quiet", "--help"});
  ASSERT_EQ(seeded.error, "");
  EXPECT_EQ(seeded.options.seed, 42u);
  // The draw is optional rather than a plain number, since 0 is a valid draw and could not also
  // mean that none was asked for.
  EXPECT_FALSE(seeded.options.draw);
  EXPECT_EQ(seeded.options.playLevel, GameDifficulty::Hard);
  // Asking for help does not stop the parsing or discard the other options; the caller gets both.
  EXPECT_TRUE(seeded.options.help);
  EXPECT_TRUE(seeded.options.quiet);
  const EngineOptionsResult drawn = ParseEngineOptions({"--draw=0.95"});
  ASSERT_EQ(drawn.error, "");
  EXPECT_FLOAT_EQ(*drawn.options.draw, 0.95f);
  EXPECT_FALSE(drawn.options.quiet);
}

}  // namespace
}  // namespace ps
