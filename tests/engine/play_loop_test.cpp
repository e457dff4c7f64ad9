// A person against the computer, driven through streams.
#include "apps/engine/play_loop.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/random.h"

namespace ps {
namespace {

struct PlayCase {
  // Becomes the test's name suffix through the generator at the end of the table, so it has to be
  // unique and made of letters, digits or underscores only.
  const char* name;
  int width;
  int height;
  const char* input;
  std::vector<const char*> expected;  // appear in this order
};

// Table rows print as their names.
template <typename Case>
auto operator<<(std::ostream& os, const Case& row) -> decltype(row.name, os) {
  return os << row.name;
}

class PlayLoop : public ::testing::TestWithParam<PlayCase> {
 protected:
  // GoogleTest runs this even after a failed ASSERT, so the fixed random source does not reach the
  // next test.
  void TearDown() override { SetGameRandom(nullptr); }
  ScopedLogCapture log;
};

TEST_P(PlayLoop, Plays) {
  const PlayCase& c = GetParam();
  // A constant source makes each run repeat the same game, which the fixed expectations need.
  SetGameRandom(std::make_unique<FixedRandom>(0.95f));
  EngineOptions options;
  options.width = c.width;
  options.height = c.height;
  std::istringstream in(c.input);
  std::ostringstream out;
  // Zero is expected for each ending in the table alike: a win, a loss, quit, and input that
  // simply runs out.
  EXPECT_EQ(RunPlay(in, out, options, GameDifficulty::Easy), 0);
  const std::string text = out.str();
  std::size_t at = 0;
  for (const char* part : c.expected) {
    // The search resumes where the last hit began, not after it, so two equal parts side by side
    // could share one hit. In BadKeyThenScores the "@" between the two "Directions:" moves the
    // start past the first, which forces a second printing.
    at = text.find(part, at);
    ASSERT_NE(at, std::string::npos) << "missing '" << part << "' in order:\n" << text;
  }
}

// On a 3 by 3 pitch the kick-off point touches every point: up-right bounces off the corner and
// up-left from there scores; straight down hands the computer a goal next to its target.
INSTANTIATE_TEST_SUITE_P(
    Engine, PlayLoop,
    ::testing::Values(PlayCase{"HumanScores", 3, 3, "1 7\n", {"player 1", "Directions:", "Your move: ", "You win!"}},
                      PlayCase{"KeypadLetters", 3, 3, "eq\n", {"You win!"}},
                      PlayCase{"BounceAsksAgain", 3, 3, "1\n7\n", {"Bounce! You move again.", "You win!"}},
                      PlayCase{"BadKeyThenScores",
                               3,
                               3,
                               "9\n\nshow\nhelp\n1 7\n",
                               {"'9' is not a direction.", "Directions:", "@", "Directions:", "You win!"}},
                      PlayCase{"ControlKeyEscaped", 3, 3, "\x1b\n1 7\n", {"'\\x1B' is not a direction.", "You win!"}},
                      PlayCase{"ComputerAnswersAndScores", 3, 3, "4\n", {"The computer played:", "The computer wins."}},
                      PlayCase{"RestOfLineIgnored",
                               9,
                               11,
                               "0 0\nquit\n",
                               {"rest of the line is ignored", "The computer played:", "Goodbye."}},
                      PlayCase{"DrawnSegment", 3, 3, "1 5\n7\n", {"already drawn", "You win!"}},
                      PlayCase{"NoPointThere", 3, 3, "1 1\n7\n", {"no point in direction 1", "You win!"}},
                      PlayCase{"EndOfInput", 9, 11, "", {"Your move: ", "Goodbye."}}),
    [](const ::testing::TestParamInfo<PlayCase>& row) { return std::string(row.param.name); });

TEST(PlayKeys, DigitsAndKeypadLetters) {
  const std::string keys = "01234567wedcxzaqWEDCXZAQ";
  // The string holds three runs of eight keys, each in direction order, so i % 8 is the direction:
  // 'c' at index 11 gives 3, and so does 'C' at 19.
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(DirectionOfKey(keys[i]), static_cast<int>(i % 8)) << keys[i];
  for (const char bad : std::string("89s -")) EXPECT_FALSE(DirectionOfKey(bad)) << bad;
}

}  // namespace
}  // namespace ps
