// The catalogue tool's grid: every country's flag and kits, missing flags and bad lines counted.
#include "apps/catalogue/catalogue_report.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backends/headless/resources_memory.h"
#include "base/log.h"
#include "localization/language_manager.h"
#include "localization/string_keys.h"
#include "localization/supported_language.h"

namespace ps {
namespace {

TEST(CatalogueReport, PrintsEveryCountryAndCountsWhatIsMissing) {
  MemoryResources resources;
  resources.AddText("countries/catalogue",
                    "Italy | it | #0066B3 | blue | #FFFFFF | white\n"
                    "Peru | pe | #FFFFFF | white | #D91023 | red\n");
  // Peru's flag is left out on purpose to produce the MISSING cell and the count of one.
  resources.AddPicture("Flags/it", 320, 240);
  CatalogueReportParams params;
  // An extra column takes its heading from the first member and its cells from the function.
  // Peru's empty cell adds no trailing spaces to its row.
  params.extraColumns.push_back(
      {"de", [](const CatalogueEntry& entry) { return entry.name == "Italy" ? "Italien" : ""; }});
  std::ostringstream out;
  std::ostringstream errors;
  CatalogueReportResult result = PrintCatalogueReport(resources, out, errors, params);
  EXPECT_EQ(out.str(),
            "#  Country  Flag        Home           Away           de\n"
            "1  Italy    it 320x240  #0066B3 blue   #FFFFFF white  Italien\n"
            "2  Peru     pe MISSING  #FFFFFF white  #D91023 red\n"
            "2 countries, 1 flags missing\n");
  EXPECT_EQ(errors.str(), "");
  // A missing flag appears in the grid and the count but not on the error stream, so callers have
  // to look at ok() and not at whether errors were printed.
  EXPECT_FALSE(result.ok());

  resources.AddPicture("Flags/pe", 320, 240);
  EXPECT_TRUE(PrintCatalogueReport(resources, out, errors).ok());

  // Adding a text under a name already in use replaces it, so the second line is now a lone "Peru"
  // with one field instead of six.
  resources.AddText("countries/catalogue", "Italy | it | #0066B3 | blue | #FFFFFF | white\nPeru\n");
  result = PrintCatalogueReport(resources, out, errors);
  EXPECT_EQ(result.problems, 1);
  EXPECT_FALSE(result.ok());
  // The error stream is shared by all three reports, so the exact match also shows that the second
  // one wrote nothing.
  EXPECT_EQ(errors.str(), "countries/catalogue:2: expected 6 fields separated by '|', found 1\n");
}

TEST(CatalogueReport, AFlagThatDoesNotDecodeIsBroken) {
  MemoryResources resources;
  resources.AddText("countries/catalogue",
                    "Italy | it | #0066B3 | blue | #FFFFFF | white\n"
                    "Peru | pe | #FFFFFF | white | #D91023 | red\n");
  resources.AddPicture("Flags/it", 320, 240);
  resources.AddPicture("Flags/pe", 320, 240);
  CatalogueReportParams params;
  // The check returns a reason for a bad picture and nullopt for a good one. The reason is printed
  // after the resource name and the country.
  params.checkPicture = [](const Picture& picture) -> std::optional<std::string> {
    if (picture.name == "pe") return std::string("does not decode: bad header");
    return std::nullopt;
  };
  std::ostringstream out;
  std::ostringstream errors;
  const CatalogueReportResult result = PrintCatalogueReport(resources, out, errors, params);
  EXPECT_EQ(result.brokenFlags, 1);
  // Broken and missing are separate counts: a picture that was found but fails the check is not
  // missing as well.
  EXPECT_EQ(result.missingFlags, 0);
  EXPECT_FALSE(result.ok());
  EXPECT_NE(out.str().find("pe BROKEN"), std::string::npos) << out.str();
  EXPECT_EQ(errors.str(), "Flags/pe (Peru): does not decode: bad header\n");
  // A country with a broken flag keeps its place in the list of names.
  EXPECT_EQ(result.names, (std::vector<std::string>{"Italy", "Peru"}));

  // Without a decoder, a picture whose size its header does not give is not taken for a flag.
  resources.AddPicture("Flags/pe");
  EXPECT_EQ(PrintCatalogueReport(resources, out, errors).brokenFlags, 1);
}

// Every language's table, each holding the required keys and "extra".
class LanguageTables : public ::testing::Test {
 protected:
  // Starts with a complete table for each supported language, so a test has to damage just the one
  // it is about.
  LanguageTables() {
    for (const SupportedLanguage& language : DefaultSupportedLanguages()) Put(language.langTag, Table(""));
  }
  // Builds a table in which each key is its own value. An argument that matches no key gives the
  // complete table.
  static std::string Table(const std::string& leaveOut) {
    std::string text;
    for (const std::string& key : Required()) {
      if (key != leaveOut) text += key + "=" + key + "\n";
    }
    // "extra" is not among the required keys. It stands for a key that the English table happens
    // to have, which the other languages must then have too.
    if (leaveOut != "extra") text += "extra=x\n";
    return text;
  }
  // Country names are keys as well, including one with a space in it.
  static std::vector<std::string> Required() { return RequiredKeys({"Italy", "Costa Rica"}); }
  void Put(const std::string& tag, const std::string& text) { resources.AddText(StringTableResource(tag), text); }
  // Returns the report's verdict and replaces the caller's string with this run's errors, so
  // messages do not pile up between cases.
  bool Report(std::string& errors) {
    std::ostringstream out;
    std::ostringstream err;
    const bool ok = PrintLanguageReport(resources, out, err, Required());
    errors = err.str();
    return ok;
  }
  MemoryResources resources;
};

TEST_F(LanguageTables, EveryTableMustBeReadableAndHoldEveryKey) {
  std::string errors;
  // Proves the untouched tables pass, so each failure below comes from the one table that was
  // changed.
  ASSERT_TRUE(Report(errors)) << errors;
  EXPECT_EQ(errors, "");

  struct Case {
    const char* name;
    const char* tag;
    std::string text;
    const char* error;
  };
  const std::string english = Table("");
  std::string utf16;
  // Puts a zero byte after each character, which is little-endian order without a mark. The
  // Russian case puts the big-endian mark before these same bytes and expects "big-endian", so a
  // mark outweighs the order of the bytes.
  for (const char c : std::string("wins=wins\n")) utf16 += std::string{c, '\0'};
  const Case cases[] = {
      {"English empty", "", "", "Languages/values: no keys"},
      {"English in UTF-16", "", "\xFF\xFE" + utf16, "Languages/values: UTF-16 (little-endian), not UTF-8"},
      {"English in UTF-16 without a mark", "", utf16,
       "Languages/values: UTF-16 (little-endian, without a byte-order mark), not UTF-8"},
      {"English lost a screen key", "", Table(std::string(keys::kPlayAgain)),
       "Languages/values: lacks the key \"play_again\""},
      {"English lost a country", "", Table("Costa Rica"), "Languages/values: lacks the key \"Costa Rica\""},
      {"German lacks an English key", "_de", Table("extra"), "Languages/values_de: lacks the key \"extra\""},
      {"Korean stops at a repeated key", "_ko", "wins=a\nwins=b\n" + english, "Languages/values_ko:2: repeated key"},
      {"Russian in UTF-16", "_ru", "\xFE\xFF" + utf16, "Languages/values_ru: UTF-16 (big-endian), not UTF-8"},
  };
  for (const Case& c : cases) {
    Put(c.tag, c.text);
    EXPECT_FALSE(Report(errors)) << c.name;
    EXPECT_NE(errors.find(c.error), std::string::npos) << c.name << ":\n" << errors;
    // Puts the complete table back before the next case; otherwise its errors would mix with those
    // of this one.
    Put(c.tag, c.tag == std::string() ? english : Table(""));
  }
  EXPECT_TRUE(Report(errors)) << errors;
}

std::string ToolPath() { return PS_CATALOGUE_PATH; }

// The real tool over an asset folder of its own: a table and a flag that is no picture make it exit 1.
TEST(CatalogueTool, ExitsOneOnAFlagThatIsNoPictureAndOnATableThatLostKeys) {
  const char* source = std::getenv("PS_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  namespace fs = std::filesystem;
  // A folder of this process's own: runs of several build trees at once must not share it.
  const fs::path assets = fs::path(::testing::TempDir()) / ("catalogue_tool_assets_" + std::to_string(::getpid()));
  // Process numbers are reused, so a folder left by an earlier run that stopped at an assertion
  // may still be here.
  fs::remove_all(assets);
  fs::create_directories(assets / "countries");
  // Copied without the recursive option: the files directly in the folder come along, the contents
  // of subfolders do not.
  fs::copy(fs::path(source) / "assets" / "Languages", assets / "Languages");
  // Italy's flag comes from this folder (the system's flag folders come first for the usual names).
  std::ifstream shipped(fs::path(source) / "assets" / "countries" / "catalogue.txt");
  std::stringstream catalogue;
  catalogue << shipped.rdbuf();
  std::string text = catalogue.str();
  const std::size_t italy = text.find("| it ");
  ASSERT_NE(italy, std::string::npos);
  // The 5 characters of "| it " are swapped for a name the system's flag folders are not expected
  // to hold, so the tool has to use the file placed below.
  text.replace(italy, 5, "| zz_it ");
  std::ofstream(assets / "countries" / "catalogue.txt") << text;
  fs::create_directories(assets / "Flags");
  const fs::path flag = assets / "Flags" / "zz_it.png";
  const fs::path goodPicture = fs::path(source) / "assets" / "Pictures" / "ball.png";
  fs::copy_file(goodPicture, flag);
  // Runs the tool through the shell and gives its exit code. A run that did not exit normally
  // becomes -1, which matches neither expected code.
  const auto run = [&assets] {
    const std::string command = "'" + ToolPath() + "' --assets '" + assets.string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  // The whole folder passes at first, so a later 1 is due to the single change made before it.
  EXPECT_EQ(run(), 0);

  fs::remove(flag);
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // tool starts.
  std::ofstream(flag) << "not a picture";
  EXPECT_EQ(run(), 1);
  fs::remove(flag);
  {
    // A PNG header with a size, and nothing after it: found and sized, but no pixels.
    std::ofstream png(flag, std::ios::binary);
    // The length is given because the literal contains zero bytes; without it the string would end
    // at the first of them. The enclosing block closes the file before the next run.
    png << std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x40\0\0\0\xf0\x08\x06\0\0\0", 29);
  }
#ifdef PS_CATALOGUE_DECODES
  // Checked only in builds whose tool decodes pictures, since the header alone already gives a
  // size.
  EXPECT_EQ(run(), 1);
#endif
  fs::remove(flag);
  fs::copy_file(goodPicture, flag);
  // Back to a good flag, so the failure expected next can come from the language table alone.
  EXPECT_EQ(run(), 0);

  // Opening the stream empties the copied file, so German is left with a single key and lacks the
  // others that the English table holds.
  std::ofstream(assets / "Languages" / "values_de.txt") << "wins=gewinnt\n";
  EXPECT_EQ(run(), 1);
  fs::remove_all(assets);
}

}  // namespace
}  // namespace ps
