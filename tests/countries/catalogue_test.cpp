// The catalogue file reader, and the game's own catalogue against the flags installed on this system.
#include "countries/catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "backends/files/file_resources.h"
#include "backends/headless/resources_memory.h"
#include "base/log.h"

namespace ps {
namespace {

// Checks the path from catalogue text to ready countries: ParseCatalogue splits text into entries
// and numbered problems, BuildCountries joins entries with their flag pictures, and LoadCatalogue
// does both for a named resource and logs what went wrong. The first tests feed ParseCatalogue
// literal text, one good and one with a single bad line. The next ones use in-memory resources and
// a log capture, which has to exist before the call whose messages are checked. The last test
// reads the real catalogue and the flags installed on this system, so it depends on PS_SOURCE_DIR
// and on those flags being present.
TEST(CountryCatalogue, ReadsGoodLinesWithCommentsBlanksAndWindowsLineEnds) {
  // The text mixes a byte order mark, both kinds of line end, missing and extra spaces, lower-case
  // hex digits and a last line without a line end. The escape \xBF stops at '#', which is no hex
  // digit; a letter from a to f directly after it would be swallowed into the escape.
  const ParsedCatalogue parsed = ParseCatalogue(
      "\xEF\xBB\xBF# name | flag | home | group | away | group\r\n"
      "\n"
      "Italy | it | #0066B3 | blue | #FFFFFF | white\r\n"
      "  Costa Rica|cr|#ce1126|red|#ffffff|white  \n"
      "Scotland | _scotland | #1C2B5A | dark | #FFFFFF | white");
  EXPECT_TRUE(parsed.problems.empty());
  ASSERT_EQ(parsed.entries.size(), 3U);

  const CatalogueEntry& italy = parsed.entries[0];
  EXPECT_EQ(italy.name, "Italy");
  EXPECT_EQ(italy.flag, "it");
  EXPECT_EQ(italy.line, 3);
  // The hex pairs are bytes divided by 255: 66 is 102 and B3 is 179. The alpha is not in the text
  // and comes out as 1.
  EXPECT_EQ(italy.home, (Color{0.0F, 102.0F / 255.0F, 179.0F / 255.0F, 1.0F}));
  EXPECT_EQ(italy.homeGroup, ColorGroup::Blue);
  EXPECT_EQ(italy.away, Color::White());
  EXPECT_EQ(italy.awayGroup, ColorGroup::White);

  EXPECT_EQ(parsed.entries[1].name, "Costa Rica");
  EXPECT_EQ(parsed.entries[1].home, (Color{206.0F / 255.0F, 17.0F / 255.0F, 38.0F / 255.0F, 1.0F}));
  EXPECT_EQ(parsed.entries[2].flag, "_scotland");
  EXPECT_EQ(parsed.entries[2].homeGroup, ColorGroup::Dark);
}

struct BadLine {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters and digits.
  const char* name;
  const char* line;
  const char* problem;  // part of the reported text
};
// GoogleTest finds this through the namespace of BadLine and shows the row's name in reports;
// without it the row would print as raw bytes.
void PrintTo(const BadLine& row, std::ostream* os) { *os << row.name; }

class CountryCatalogueBadLine : public testing::TestWithParam<BadLine> {};

TEST_P(CountryCatalogueBadLine, IsReportedWithItsLineAndTheRestStillLoads) {
  const std::string text = std::string("Italy | it | #0066B3 | blue | #FFFFFF | white\n") + GetParam().line +
                           "\nSpain | es | #C60B1E | red | #FFC400 | orange\n";
  const ParsedCatalogue parsed = ParseCatalogue(text);
  // Exactly one problem: a bad line is reported once, for its first or only fault. The check is
  // fatal because the next lines index into the list.
  ASSERT_EQ(parsed.problems.size(), 1U);
  EXPECT_EQ(parsed.problems[0].line, 2);
  EXPECT_NE(parsed.problems[0].message.find(GetParam().problem), std::string::npos) << parsed.problems[0].message;
  ASSERT_EQ(parsed.entries.size(), 2U);
  EXPECT_EQ(parsed.entries[1].name, "Spain");
  EXPECT_EQ(parsed.entries[1].line, 3);
}

// Most rows are a valid Peru line with one fault, so the expected text can only come from that
// fault. NoHash uses FFFFFF7 to keep the usual seven characters, which leaves the missing '#' as
// the difference, while ShortColour keeps the '#' and drops a digit. CapitalGroup shows that group
// names must be lower case here, with no fallback to another group.
INSTANTIATE_TEST_SUITE_P(
    Lines, CountryCatalogueBadLine,
    testing::Values(BadLine{"TooFewFields", "Peru | pe | #FFFFFF | white | #D91023", "found 5"},
                    BadLine{"TooManyFields", "Peru | pe | #FFFFFF | white | #D91023 | red | x", "found 7"},
                    BadLine{"NoSeparators", "just some words", "found 1"},
                    BadLine{"EmptyName", " | pe | #FFFFFF | white | #D91023 | red", "name is empty"},
                    BadLine{"FlagWithPath", "Peru | ../pe | #FFFFFF | white | #D91023 | red", "flag name '../pe'"},
                    BadLine{"EmptyFlag", "Peru |  | #FFFFFF | white | #D91023 | red", "flag name ''"},
                    BadLine{"ShortColour", "Peru | pe | #FFFFF | white | #D91023 | red", "home colour '#FFFFF'"},
                    BadLine{"NotHex", "Peru | pe | #FFFFFF | white | #D9102G | red", "away colour '#D9102G'"},
                    BadLine{"NoHash", "Peru | pe | FFFFFF7 | white | #D91023 | red", "home colour"},
                    BadLine{"CapitalGroup", "Peru | pe | #FFFFFF | White | #D91023 | red", "home group 'White'"},
                    BadLine{"UnknownGroup", "Peru | pe | #FFFFFF | white | #D91023 | yellow", "away group 'yellow'"},
                    BadLine{"Duplicate", "Italy | it | #FFFFFF | white | #0066B3 | blue", "listed already on line 1"}),
    [](const testing::TestParamInfo<BadLine>& row) { return std::string(row.param.name); });

TEST(CountryCatalogue, LoadLogsProblemsWithTheResourceNameAndFlagsComeFromTheFlagFolder) {
  MemoryResources resources;
  resources.AddText("countries/catalogue",
                    "Italy | it | #0066B3 | blue | #FFFFFF | white\nbroken\n"
                    "Peru | pe | #FFFFFF | white | #D91023 | red\n");
  // A flag is looked up as "Flags/" plus the second field. Only "it" gets a picture, so Peru has
  // to load without one.
  const PictureHandle italyFlag = resources.AddPicture("Flags/it", 320, 240);
  ScopedLogCapture log;
  const std::vector<CountryInfo> countries = LoadCatalogue(resources);
  ASSERT_EQ(countries.size(), 2U);
  // Compares the handles themselves: the country holds the very picture that was added, not one
  // that looks like it.
  EXPECT_EQ(countries[0].sprite, italyFlag);
  EXPECT_EQ(countries[0].ColorHomeGroup, ColorGroup::Blue);
  EXPECT_EQ(countries[1].sprite, nullptr);  // no picture for "pe": the side shows no flag
  // The middle line, "broken", has no separator and counts as a single field. The message starts
  // with the resource name and the line number.
  EXPECT_TRUE(log.HasPrefix("countries/catalogue:2: expected 6 fields"));
}

// Start-up checks the command line's countries by name, then the game loads the catalogue: each bad line
// and each missing flag is told once.
TEST(CountryCatalogue, NamesAreReadQuietlySoStartUpTellsEachProblemOnce) {
  MemoryResources resources;
  resources.AddText("countries/catalogue",
                    "Italy | it | #0066B3 | blue | #FFFFFF | white\n"
                    "Peru\n"
                    "Spain | es | #C60B1E | red | #FFC400 | orange\n");
  resources.AddPicture("Flags/it", 320, 240);
  ScopedLogCapture log;
  // Spain is listed although its flag is missing, because a name needs a good line and no picture.
  // The short Peru line is left out.
  EXPECT_EQ(CatalogueNames(resources), (std::vector<std::string>{"Italy", "Spain"}));
  EXPECT_TRUE(log.lines().empty());
  LoadCatalogue(resources);
  EXPECT_EQ(log.Count("countries/catalogue:2: expected 6 fields separated by '|', found 1"), 1);
  EXPECT_EQ(log.Count("Resource not found: Flags/es"), 1);
  // One bad line and one missing flag make two messages, so a third of any kind fails here.
  EXPECT_EQ(log.lines().size(), 2U);
}

TEST(CountryCatalogue, MissingOrEmptyFileGivesNoCountriesAndSaysSo) {
  MemoryResources resources;
  {
    // This capture ends with the block, so the second half of the test starts with an empty log of
    // its own.
    ScopedLogCapture log;
    EXPECT_TRUE(LoadCatalogue(resources, "countries/none").empty());
    EXPECT_TRUE(log.HasPrefix("Country catalogue countries/none is missing"));
  }
  // A file with only a comment has no bad line to report, so the empty result needs a message of
  // its own.
  resources.AddText("countries/empty", "# nothing yet\n");
  ScopedLogCapture log;
  EXPECT_TRUE(LoadCatalogue(resources, "countries/empty").empty());
  EXPECT_EQ(log.Count("Country catalogue countries/empty holds no countries"), 1);
}

// The catalogue's names are the keys of the string tables, so their list and order are fixed.
const std::vector<std::string> kCatalogueNames = {
    "Argentina", "Australia", "Austria",  "Belgium",       "Brazil",     "Bulgaria",     "Cameroon",
    "Canada",    "Chile",     "China",    "Colombia",      "Costa Rica", "Croatia",      "Czech Republic",
    "Denmark",   "Ecuador",   "Egypt",    "Finland",       "France",     "Germany",      "Ghana",
    "Greece",    "Hungary",   "Iceland",  "Iran",          "Ireland",    "Italy",        "Ivory Coast",
    "Japan",     "Mexico",    "Morocco",  "Netherlands",   "Nigeria",    "Norway",       "Paraguay",
    "Peru",      "Poland",    "Portugal", "Romania",       "Russia",     "Saudi Arabia", "Scotland",
    "Senegal",   "Serbia",    "Slovakia", "South Korea",   "Spain",      "Sweden",       "Switzerland",
    "Tunisia",   "Turkey",    "Ukraine",  "United States", "Uruguay",    "Wales"};

TEST(CountryCatalogue, GameCatalogueIsCleanAndEveryFlagLoadsFromTheSystemFlagFolder) {
  const char* source = std::getenv("PS_SOURCE_DIR");
  // This must stop the test, since building a std::string from a null pointer below is undefined.
  ASSERT_NE(source, nullptr) << "tests run with PS_SOURCE_DIR set by the build";
  FileResources resources({.assetFolder = std::string(source) + "/assets", .searchPaths = SystemResourceSearchPaths()});

  const std::optional<std::string> text = resources.LoadText(kCatalogueResource);
  ASSERT_TRUE(text.has_value());
  const ParsedCatalogue parsed = ParseCatalogue(*text);
  // A non-fatal failure per problem lists all the catalogue's bad lines in one run.
  for (const CatalogueProblem& problem : parsed.problems) ADD_FAILURE() << problem.line << ": " << problem.message;

  const std::vector<CountryInfo> countries = BuildCountries(parsed.entries, resources);
  ASSERT_GE(countries.size(), 40U);
  std::vector<std::string> names;
  for (const CountryInfo& country : countries) {
    names.push_back(country.name);
    EXPECT_NE(country.sprite, nullptr) << country.name;
    // The check above does not stop the loop, so a missing flag must be skipped here before its
    // width is read.
    if (country.sprite != nullptr) {
      EXPECT_GT(country.sprite->width, 0) << country.name;
    }
    EXPECT_EQ(country.ColorHome.a, 1.0F) << country.name;
  }
  // A set drops repeats, so equal sizes mean that no name occurs twice. This names the cause more
  // plainly than the long list comparison after it.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  EXPECT_EQ(names, kCatalogueNames);
}

}  // namespace
}  // namespace ps
