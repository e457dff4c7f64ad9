// The page's address as launch choices: percent escapes decoded, values kept as data, every bad value named.
#include "screens/launch_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ps {
namespace {

// Joins the problems into one string, each ending in a newline, so an empty list gives "" and a
// failed expectation prints the whole list. The tests below either compare it exactly or search it
// for a part.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

TEST(LaunchQuery, ReadsEveryChoiceFromTheAddress) {
  // The question mark in front is optional: this query has one and the next one does not. "+" and
  // "%20" both decode to a blank, and %C3%A9 gives the two UTF-8 bytes of one letter.
  const LaunchQuery online = ReadLaunchQuery("?mode=online&room=Club+A%C3%A9&nickname=Ann%20B");
  EXPECT_EQ(Joined(online.problems), "");
  EXPECT_EQ(online.launch.mode, GameType::Online);
  EXPECT_EQ(online.launch.room, "Club A\xc3\xa9");
  EXPECT_EQ(online.launch.nickname, "Ann B");

  const LaunchQuery single = ReadLaunchQuery("mode=single&level=expert&country1=Costa+Rica&country2=Italy");
  EXPECT_EQ(Joined(single.problems), "");
  EXPECT_EQ(single.launch.mode, GameType::SinglePlayer);
  EXPECT_EQ(single.launch.level, GameDifficulty::Expert);
  EXPECT_EQ(single.launch.country1, "Costa Rica");
  EXPECT_EQ(single.launch.country2, "Italy");

  const LaunchQuery nothing = ReadLaunchQuery("");
  EXPECT_TRUE(nothing.problems.empty());
  EXPECT_FALSE(nothing.launch.mode) << "no choice: the menu";
}

TEST(LaunchQuery, OtherKeysAreIgnoredAndValuesStayData) {
  // Keys of other uses, even with unreadable values, change nothing.
  const LaunchQuery other = ReadLaunchQuery("?utm_source=x&&v=%zz&Mode=single&mode=hotseat&=x&level");
  EXPECT_EQ(Joined(other.problems), "level needs a value\n");
  EXPECT_EQ(other.launch.mode, GameType::Hotseat);
  // An escaped separator is part of the value, not a second choice.
  const LaunchQuery escaped = ReadLaunchQuery("room=a%26mode%3Dsingle&mode=online");
  // This holds only if the query is split at "&" and "=" before decoding. Decoded first, %26 and
  // %3D would cut the room down to "a" and bring in a second mode.
  EXPECT_EQ(Joined(escaped.problems), "");
  EXPECT_EQ(escaped.launch.room, "a&mode=single");
  EXPECT_EQ(escaped.launch.mode, GameType::Online);
  // The limit counts characters, not bytes: 24 two-byte letters fit.
  std::string letters;
  // Each turn adds six characters of query that decode to two bytes and one letter: 144
  // characters, 48 bytes and 24 letters in the end.
  for (int i = 0; i < 24; ++i) letters += "%C3%A9";
  const LaunchQuery wide = ReadLaunchQuery("mode=online&nickname=" + letters);
  EXPECT_EQ(Joined(wide.problems), "");
  // size() counts bytes, so 48 here is exactly the 24 letters the limit allows.
  EXPECT_EQ(wide.launch.nickname.size(), 48U);
}

// One query that must be refused. problemPart is a piece of the expected message, so a row can pin
// the full wording or just its beginning.
struct BadQuery {
  const char* name;
  std::string query;
  std::string problemPart;
};

TEST(LaunchQuery, NamesWhatIsWrong) {
  // The rows sit close to the border of what is allowed: the long room has 25 letters against a
  // limit of 24, "a%E2%82" lacks the last byte of a three-byte letter, and "room=Club" is a fine
  // value that fails for the mode beside it.
  const BadQuery cases[] = {
      {"unknown mode", "mode=network", "mode must be single, hotseat or online, not \"network\""},
      {"names are lower case", "mode=Online", "mode must be"},
      {"unknown level", "mode=single&level=impossible", "level must be easy, medium, hard or expert"},
      {"room longer than the menu's field", "mode=online&room=abcdefghijklmnopqrstuvwxy",
       "room must be at most 24 characters"},
      {"control character in a nickname", "mode=online&nickname=An%00n", "nickname must be"},
      {"broken UTF-8 in a room", "mode=online&room=a%E2%82", "room must be"},
      {"escape cut short", "mode=online&room=a%2", "room has a broken percent escape: \"a%2\""},
      {"escape without hex digits", "mode=online&nickname=%G1", "nickname has a broken percent escape"},
      {"empty nickname", "mode=online&nickname=", "nickname needs a value"},
      {"room without online mode", "mode=hotseat&room=Club", "room needs mode=online"},
      {"control country name", "mode=single&country1=It%0Aaly", "country1 is not a country's name"},
      {"quoted value shows no raw escape", "mode=%1B%5B2J", "not \"\\x1B[2J\""},
  };
  for (const BadQuery& c : cases) {
    const LaunchQuery read = ReadLaunchQuery(c.query);
    EXPECT_NE(Joined(read.problems).find(c.problemPart), std::string::npos) << c.name << ": " << Joined(read.problems);
    // A message that quotes input must not carry a raw escape byte, since a terminal printing it
    // would obey it. %1B%5B2J decodes to such a sequence and has to appear as the visible text
    // \x1B[2J.
    EXPECT_EQ(Joined(read.problems).find('\x1b'), std::string::npos) << c.name;
  }
}

TEST(LaunchQuery, DecodesPercentEscapesAndPlus) {
  // nullopt stands for a broken escape, which keeps it apart from a part that decodes to an empty
  // string. "100%25" shows that decoding runs once: the "%" it yields is not read as a new escape.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"a+b", "a b"},      {"%41%62", "Ab"},     {"100%25", "100%"},     {"%c3%a9", "\xc3\xa9"},
      {"%", std::nullopt}, {"%4", std::nullopt}, {"x%G1", std::nullopt},
  };
  for (const auto& [part, decoded] : cases) EXPECT_EQ(DecodeQueryPart(part), decoded) << part;
}

// What a player pastes: the notation itself or a link to the page with the match in its query, blanks around it.
TEST(SharedMatch, ReadsAPastedNotationOrLink) {
  // In each row exactly one of notation and errorPart is filled. "character 17" counts from 1: the
  // notation before the blank is 16 characters long.
  const struct Case {
    const char* text;
    const char* notation;  // empty: refused
    const char* errorPart;
  } cases[] = {
      {"ps1-9x11-1-0.2.5", "ps1-9x11-1-0.2.5", ""},
      {"  ps1-9x11-1-0.2.5-t2\r\n", "ps1-9x11-1-0.2.5-t2", ""},
      {"https://game.example/play/?replay=ps1-9x11-1-0.2.5#top", "ps1-9x11-1-0.2.5", ""},
      {"https://game.example/?utm=x&replay=ps1%2D3x3-1-4.4-g2", "ps1-3x3-1-4.4-g2", ""},
      {"https://game.example/?mode=single", "", "the link holds no match"},
      {"https://game.example/?replay=ps1-9x11-1-00", "", "step 2: the turn passed"},
      {"https://game.example/?replay=%zz", "", "broken percent escape"},
      {"ps1-9x11-1-0.2.5 and more", "", "character 17 \" \""},
      {"hello", "", "unknown version mark 'hello'"},
      {"   ", "", "no match notation"},
  };
  for (const auto& c : cases) {
    const SharedMatch shared = ReadSharedMatch(c.text);
    EXPECT_EQ(shared.notation, c.notation) << c.text;
    // Searching for an empty errorPart succeeds on any text, so for the good rows this line proves
    // nothing. The next expectation covers them by demanding an error exactly where the row names
    // one.
    EXPECT_NE(shared.error.find(c.errorPart), std::string::npos) << c.text << ": " << shared.error;
    EXPECT_EQ(shared.error.empty(), std::string(c.errorPart).empty()) << c.text;
  }
}

TEST(SharedMatch, ALinkCarriesTheNotationBackWhole) {
  // The link keeps the address up to its "?" and puts its own query there, so "mode=single" and
  // "#menu" are both gone from the result.
  EXPECT_EQ(ReplayLink("https://game.example/play/index.html?mode=single#menu", "ps1-9x11-1-0.2.5-t2"),
            "https://game.example/play/index.html?replay=ps1-9x11-1-0.2.5-t2");
  // A literal plus has to become %2B, because the decoder turns a bare "+" into a blank.
  EXPECT_EQ(EncodeQueryPart("a b&c=\xc3\xa9+~_"), "a%20b%26c%3D%C3%A9%2B~_");
  for (const std::string part : {"ps1-9x11-2-1.3.", "a b&c=%", "\xc3\xa9+"}) {
    EXPECT_EQ(DecodeQueryPart(EncodeQueryPart(part)), part);
  }
  const SharedMatch back = ReadSharedMatch(ReplayLink("https://game.example/", "ps1-3x3-2-4.4-o2"));
  EXPECT_EQ(back.error, "");
  EXPECT_EQ(back.notation, "ps1-3x3-2-4.4-o2");
  // The record a shared match is watched from holds what its notation says.
  const ArchivedMatch record = SharedMatchRecord("ps1-3x3-2-4.4-o2");
  // The expected fields read off the notation: 3x3 is the size, the 2 after it the starter, and
  // the ending "o2" a win for player 2 by an own goal.
  EXPECT_EQ(record.kind, "shared");
  EXPECT_EQ(record.sizeX, 3);
  EXPECT_EQ(record.sizeY, 3);
  EXPECT_EQ(record.starter, 2);
  EXPECT_EQ(record.winner, 2);
  EXPECT_EQ(record.how, "own goal");
}

TEST(LaunchChoices, CountriesMustBeInTheCatalogue) {
  const std::vector<std::string> known = {"Italy", "Brazil"};
  GameLaunch launch;
  // An empty result means the countries are accepted. A launch that names none passes, so unset
  // must not be looked up as a country called "".
  EXPECT_EQ(CheckLaunchCountries(launch, known), "") << "unset countries keep the stored choice";
  launch.country1 = "Italy";
  launch.country2 = "Brazil";
  EXPECT_EQ(CheckLaunchCountries(launch, known), "");
  // country1 is still valid here, so the message has to name the one that failed.
  launch.country2 = "Narnia";
  EXPECT_EQ(CheckLaunchCountries(launch, known), "unknown country \"Narnia\"");
}

}  // namespace
}  // namespace ps
