// The game's command line: what each option sets and what is refused.
#include "apps/game/game_options.h"

#include <gtest/gtest.h>

#include "screens/launch_reader.h"

#include <string>
#include <string_view>
#include <vector>

namespace ps {
namespace {

struct OptionsCase {
  const char* name;
  // Views of string literals, which outlive the table. No program name comes first: the list
  // starts with the first option.
  std::vector<std::string_view> args;
  std::string errorPart;  // empty: accepted
};

class Options : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(Options, AcceptOrExplain) {
  const OptionsCase& c = GetParam();
  const GameOptionsResult r = ParseGameOptions(c.args);
  // An accepted line must leave the error exactly empty, while a refusal is matched on a part, so
  // the rest of its wording may change.
  if (c.errorPart.empty()) {
    EXPECT_EQ(r.error, "");
  } else {
    EXPECT_NE(r.error.find(c.errorPart), std::string::npos) << r.error;
  }
}

// Some refusals sit right at the limit: the room name runs from a to y, 25 letters against 24
// allowed, and the script's 8 is one past the last direction, 7. "Hard" is refused where "hard"
// passes, so level names are matched with their case.
INSTANTIATE_TEST_SUITE_P(
    Game, Options,
    ::testing::Values(
        OptionsCase{"None", {}, ""},
        OptionsCase{"Everything",
                    {"--mode", "single", "--level", "hard", "--country1", "Italy", "--width", "800", "--height", "600",
                     "--fullscreen", "--assets", "a", "--screenshot", "s.png", "--frames", "30", "--script", "0 1,7"},
                    ""},
        OptionsCase{"BadMode", {"--mode", "network"}, "--mode must be single, hotseat or online"},
        OptionsCase{"Online", {"--mode", "online", "--room", "Club", "--server", "ws://h:1", "--nickname", "Ann"}, ""},
        OptionsCase{"RoomWithoutOnline", {"--room", "Club"}, "--room needs --mode online"},
        OptionsCase{"EmptyNickname", {"--mode", "online", "--nickname", ""}, "--nickname needs a value"},
        OptionsCase{"RoomLongerThanTheMenuTakes",
                    {"--mode", "online", "--room", "abcdefghijklmnopqrstuvwxy"},
                    "--room must be at most 24 characters"},
        OptionsCase{
            "NicknameWithAControlCharacter", {"--mode", "online", "--nickname", "An\x1b[2Jn"}, "--nickname must be"},
        OptionsCase{"BadLevel", {"--level", "Hard"}, "--level must be"},
        OptionsCase{"MissingValue", {"--width"}, "--width needs a value"},
        OptionsCase{"TinyWindow", {"--width", "10"}, "--width must be"},
        OptionsCase{"FramesAlone", {"--frames", "3"}, "--frames needs --screenshot"},
        OptionsCase{"BadScript", {"--script", "0 8"}, "--script takes directions"},
        OptionsCase{"NoDensity", {"--dpi", "0"}, "--dpi must be"},
        OptionsCase{"NonsenseDensity", {"--dpi", "96.5"}, "--dpi must be"},
        OptionsCase{"ThinkTooLong", {"--think", "1000"}, "--think must be"},
        OptionsCase{"ThinkNotANumber", {"--think", "fast"}, "--think must be"},
        OptionsCase{"Unknown", {"--colour"}, "unknown option \"--colour\""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(GameOptionsTest, ValuesLandInTheirFields) {
  // The script mixes a comma with a blank and a blank alone; both part the directions, giving 0,
  // 1, 7.
  const GameOptionsResult r = ParseGameOptions({"--mode", "hotseat", "--level", "medium", "--country2", "Costa Rica",
                                                "--screenshot", "out.png", "--frames", "12", "--script", "0, 1 7"});
  // Stops here on a refusal, as the fields would then say nothing about parsing.
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.launch.mode, GameType::Hotseat);
  EXPECT_EQ(r.options.launch.level, GameDifficulty::Medium);
  EXPECT_EQ(r.options.launch.country2, "Costa Rica");
  EXPECT_EQ(r.options.screenshot, "out.png");
  EXPECT_EQ(r.options.frames, 12);
  EXPECT_EQ(r.options.launch.script, (std::vector<int>{0, 1, 7}));
  // Zero can only mean that --dpi was absent, because the NoDensity case has a typed 0 refused.
  EXPECT_EQ(r.options.dpi, 0.0F) << "the display's own unless given";
  EXPECT_FALSE(r.options.sizeGiven);
  EXPECT_TRUE(ParseGameOptions({"--help"}).options.help);
  EXPECT_FALSE(r.options.verbose) << "trace lines only when asked for";
  EXPECT_TRUE(ParseGameOptions({"--verbose"}).options.verbose);
  // Only the height is given: one of the two sizes is enough to set sizeGiven.
  const GameOptionsResult sized = ParseGameOptions({"--dpi", "144", "--height", "700"});
  ASSERT_EQ(sized.error, "");
  EXPECT_EQ(sized.options.dpi, 144.0F);
  EXPECT_TRUE(sized.options.sizeGiven) << "a size given wins over the stored window";
  const GameOptionsResult online =
      ParseGameOptions({"--mode", "online", "--room", "Club", "--server", "ws://h:1", "--nickname", "Ann"});
  ASSERT_EQ(online.error, "");
  EXPECT_EQ(online.options.launch.mode, GameType::Online);
  EXPECT_EQ(online.options.launch.room, "Club");
  EXPECT_EQ(online.options.server, "ws://h:1");
  EXPECT_EQ(online.options.launch.nickname, "Ann");
  const GameOptionsResult expert = ParseGameOptions({"--level", "expert", "--think", "2.5"});
  ASSERT_EQ(expert.error, "");
  EXPECT_EQ(expert.options.launch.level, GameDifficulty::Expert);
  EXPECT_DOUBLE_EQ(expert.options.launch.gameplay.thinkSeconds, 2.5);
  // r had no --think, so this is the default of one second.
  EXPECT_DOUBLE_EQ(r.options.launch.gameplay.thinkSeconds, 1.0);
}

// A shared match read by --replay and by the page's ?replay= alike: a legal match opens, anything else is named.
TEST(GameOptionsTest, ReplayOptionAndAddressTakeTheSameMatches) {
  // Each row goes through both readers, which word their errors around the same core; problemPart
  // holds just that shared core. Character positions in it count from 1: the blank in
  // "ps1-9x11-1-0 2" is the 13th.
  const struct Case {
    const char* name;
    std::string notation;
    std::string problemPart;  // empty: accepted
  } cases[] = {
      {"nothing played", "ps1-9x11-1-", ""},
      {"a bounce", "ps1-9x11-1-0.2.5", ""},
      {"decided by the clock", "ps1-9x11-1-0.2.5-t2", ""},
      {"a small pitch's goal", "ps1-3x3-1-4.4-g2", ""},
      {"empty", "", "replay needs a value"},
      {"upper case", "PS1-9x11-1-0", "character 1 \"P\" is not in a match notation"},
      {"a blank inside", "ps1-9x11-1-0 2", "character 13 \" \" is not in a match notation"},
      {"a link's separator", "ps1-9x11-1-0&mode=single", "character 13 \"&\""},
      {"a control character", "ps1-9x11-1-0\n", "character 13 \"\\x0A\""},
      {"another version", "ps2-9x11-1-0", "unknown version mark 'ps2'"},
      {"a missing separator", "ps1-9x11-1-00", "step 2: the turn passed, a separator is missing before it"},
      {"along a drawn segment", "ps1-9x11-1-0.4", "step 2: direction 4 runs along a drawn segment"},
      {"a result the steps deny", "ps1-3x3-1-4.4-g1", "result mark 'g1' does not match the steps"},
      {"longer than any shared match", "ps1-9x11-1-" + std::string(4086, '0'), "at most 4096 characters, not 4097"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GameOptionsResult option = ParseGameOptions({"--replay", c.notation});
    // Encoding is needed for rows such as "ps1-9x11-1-0&mode=single": a bare & would end the
    // replay value and begin a mode field. The leading v=2 checks that another field ahead of the
    // replay raises no problem.
    const LaunchQuery address = ReadLaunchQuery("?v=2&replay=" + EncodeQueryPart(c.notation));
    std::string addressProblems;
    // Joined into one text so that the expected part may stand in any of the problems, and so that
    // an accepted row shows up as empty.
    for (const std::string& p : address.problems) addressProblems += p + "\n";
    if (c.problemPart.empty()) {
      EXPECT_EQ(option.error, "");
      EXPECT_EQ(option.options.launch.replay, c.notation);
      EXPECT_EQ(addressProblems, "");
      EXPECT_EQ(address.launch.replay, c.notation);
    } else {
      EXPECT_NE(option.error.find(c.problemPart), std::string::npos) << option.error;
      // rfind with position 0 can match only at the very start, so this asks whether the message
      // begins with the option's name.
      EXPECT_EQ(option.error.rfind("--replay", 0), 0U) << option.error;
      EXPECT_NE(addressProblems.find(c.problemPart), std::string::npos) << addressProblems;
      EXPECT_EQ(address.launch.replay, "") << "nothing opened";
    }
  }
  // The length limit holds on its own line: exactly as long as allowed is read on.
  const std::string longest = "ps1-9x11-1-" + std::string(4085, '0');
  // The prefix "ps1-9x11-1-" has 11 characters, so 4085 zeros make 4096, the limit, and the 4086
  // of the table make 4097. This text still lacks the separators between its steps, so only the
  // absence of the length message is checked.
  EXPECT_EQ(ParseGameOptions({"--replay", longest}).error.find("at most"), std::string::npos);
  // A match is watched, not played: it goes with no mode.
  EXPECT_EQ(ParseGameOptions({"--replay", "ps1-9x11-1-", "--mode", "single"}).error, "--replay goes with no --mode");
  // The whole list is compared, so exactly one problem may come out, worded without the dashes of
  // the option.
  EXPECT_EQ(ReadLaunchQuery("?mode=hotseat&replay=ps1-9x11-1-").problems,
            std::vector<std::string>{"replay goes with no mode"});
  // Escapes in the address are read before the notation.
  EXPECT_EQ(ReadLaunchQuery("?replay=ps1%2D9x11%2d1-0%2E2.5").launch.replay, "ps1-9x11-1-0.2.5");
}

}  // namespace
}  // namespace ps
