// The game's own string tables: complete in every language, every screen key and country present, and
// fonts installed for every language.
#include <gtest/gtest.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "backends/files/file_resources.h"
#include "base/log.h"
#include "countries/catalogue.h"
#include "localization/font_set.h"
#include "localization/language_manager.h"
#include "localization/language_report.h"
#include "localization/string_keys.h"
#include "localization/string_table.h"

namespace ps {
namespace {

// Checks the game's real asset files, read from the source tree through FileResources. The fixture
// parses the English table before a test runs, and that table is then the reference: the other
// languages must have the same keys, and the screen keys and country names are looked up in it.
// The folder comes from the environment, so a run without it ends in SetUp.
std::string SourceFolder() {
  const char* source = std::getenv("PS_SOURCE_DIR");
  // A std::string must not be built from a null pointer, so an unset variable becomes the empty
  // text that SetUp refuses.
  return source != nullptr ? source : "";
}

// Whether `text` is well-formed UTF-8 (ICU's strict conversion refuses anything else).
bool IsUtf8(std::string_view text) {
  // ICU calls do nothing when the status passed in already holds a failure, so it has to start at
  // zero.
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // With no output buffer ICU only measures the result. Well-formed text that needs room then
  // reports a buffer overflow, which counts as a pass here; empty text reports success; broken
  // bytes give a different error.
  u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

class LocalizationGameTables : public testing::Test {
 protected:
  // A fatal failure here makes the test framework skip the test body, so the tests use `english`
  // without checking it again.
  void SetUp() override {
    ASSERT_FALSE(SourceFolder().empty()) << "tests run with PS_SOURCE_DIR set by the build";
    ScopedLogCapture quiet;
    const std::optional<std::string> text = resources.LoadText(kStringTableBase);
    ASSERT_TRUE(text.has_value());
    const ParsedStringTable parsed = ParseStringTable(*text);
    ASSERT_FALSE(parsed.error.has_value());
    english = parsed.entries;
  }
  FileResources resources{{.assetFolder = SourceFolder() + "/assets", .searchPaths = SystemResourceSearchPaths()}};
  StringTable english;
};

// Comparing keys in both directions proves the sets equal: one loop finds keys a language lacks,
// the other finds keys English lacks.
TEST_F(LocalizationGameTables, EveryLanguageHasExactlyTheEnglishKeysAllFilled) {
  for (const SupportedLanguage& language : DefaultSupportedLanguages()) {
    SCOPED_TRACE(language.name);
    const std::optional<std::string> text = resources.LoadText(StringTableResource(language.langTag));
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(IsUtf8(*text));
    // A search from the end with position 0 can match only at the very start, so 0 means the mark
    // is there.
    EXPECT_NE(text->rfind("\xEF\xBB\xBF", 0), 0U) << "no byte-order mark: it would join the first key";
    EXPECT_EQ(text->find('\r'), std::string::npos);
    const ParsedStringTable parsed = ParseStringTable(*text);
    EXPECT_FALSE(parsed.error.has_value()) << "repeated key at line " << parsed.error.value_or(StringTableError{}).line;
    // The parser stops at a repeated key, so keys below it are reported as missing too. Look at
    // the repeat first.
    for (const auto& [key, value] : english) EXPECT_EQ(parsed.entries.count(key), 1U) << "missing " << key;
    for (const auto& [key, value] : parsed.entries) {
      EXPECT_EQ(english.count(key), 1U) << "not in English: " << key;
      // Fatal because front() and back() are undefined on an empty string. It also ends the test,
      // leaving later languages unchecked.
      ASSERT_FALSE(value.empty()) << "empty: " << key;
      EXPECT_NE(value.front(), ' ') << "leading blank: " << key;
      EXPECT_NE(value.back(), ' ') << "trailing blank: " << key;
    }
  }
}

TEST_F(LocalizationGameTables, EveryScreenKeyAndCountryIsInEnglish) {
  std::ifstream header(SourceFolder() + "/localization/string_keys.h");
  ASSERT_TRUE(header.good());
  std::stringstream content;
  content << header.rdbuf();
  const std::string source = content.str();
  // The `re` delimiter is needed because the pattern itself contains a parenthesis followed by a
  // quote. Group 1 is the key text; a constant spelled or spaced differently is not found.
  const std::regex constant(R"re(std::string_view k\w+ = "([^"]*)")re");
  int constants = 0;
  // The iterator points into `source` and `constant`, so both must stay alive as named variables
  // for the whole loop.
  for (auto it = std::sregex_iterator(source.begin(), source.end(), constant); it != std::sregex_iterator(); ++it) {
    ++constants;
    EXPECT_EQ(english.count((*it)[1].str()), 1U) << (*it)[1].str();
    // The list the catalogue tool checks every table against names each key.
    EXPECT_EQ(std::count(keys::kScreenKeys.begin(), keys::kScreenKeys.end(), (*it)[1].str()), 1) << (*it)[1].str();
  }
  // Without a lower bound, a pattern that matched nothing would let the loop pass unchecked.
  EXPECT_GT(constants, 50);
  // As each constant was found once in the list, equal sizes leave no room for extra entries,
  // provided no two constants share a text.
  EXPECT_EQ(static_cast<int>(keys::kScreenKeys.size()), constants);
  EXPECT_EQ(english.at("wins"), "wins");

  ScopedLogCapture quiet;
  const std::optional<std::string> catalogue = resources.LoadText(kCatalogueResource);
  ASSERT_TRUE(catalogue.has_value());
  const ParsedCatalogue countries = ParseCatalogue(*catalogue);
  EXPECT_EQ(countries.entries.size(), 55U);
  for (const CatalogueEntry& country : countries.entries) EXPECT_EQ(english.count(country.name), 1U) << country.name;
}

TEST_F(LocalizationGameTables, ListLanguagesReportsEveryTableComplete) {
  const std::vector<LanguageReport> reports = ListLanguages(resources);
  // Fatal because the next lines index into the list. Adding a language changes this number.
  ASSERT_EQ(reports.size(), 15U);
  EXPECT_EQ(reports[6].translation, "日本語");
  EXPECT_EQ(reports[6].resource, "Languages/values_ja");
  for (const LanguageReport& report : reports) {
    EXPECT_TRUE(report.tableFound) << report.name;
    EXPECT_EQ(report.keyCount, static_cast<int>(english.size())) << report.name;
    EXPECT_FALSE(report.error.has_value()) << report.name;
  }
}

TEST_F(LocalizationGameTables, FontsForEveryLanguageAreInstalled) {
  const std::vector<SupportedLanguage> languages = DefaultSupportedLanguages();
  for (const SupportedLanguage& language : languages) {
    for (FontWeight weight : {FontWeight::Regular, FontWeight::Bold}) {
      for (const FontFace& face : FontSetFor(language, weight).faces) {
        EXPECT_NE(resources.LoadFont(face.resource), nullptr) << language.name << " " << face.resource;
      }
    }
  }
  // The CJK collection's regional faces: Japanese, Korean, Simplified and Traditional Chinese.
  const std::vector<std::pair<int, int>> regional = {{6, 0}, {7, 1}, {13, 2}, {14, 3}, {0, 0}};
  // Each pair is a language's position in the default list and the face index wanted of the last
  // font in its set: {14, 3} asks that languages[14] end with face 3. Reordering the languages
  // breaks these pairs.
  for (const auto& [index, face] : regional) {
    EXPECT_EQ(FontSetFor(languages[static_cast<std::size_t>(index)]).faces.back().faceIndex, face)
        << languages[static_cast<std::size_t>(index)].name;
  }
}

}  // namespace
}  // namespace ps
