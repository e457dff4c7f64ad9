// Device languages: the enumeration's names and order, and locale texts mapped onto them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "backends/files/desktop_language.h"
#include "platform/device.h"

namespace ps {
namespace {

// Follows the way from a desktop's locale settings to a DeviceLanguage, in three tables. The first
// ties the enumeration's numeric values to their names in both directions, the second turns single
// locale texts into languages, and the third picks which environment variable supplies that text.
// The tests share no state.
TEST(DeviceLanguageTest, NamesFollowTheEnumerationOrder) {
  // The position in this table is the enumerator's value, so the entries can't be sorted.
  // Hungarian stands at 42, after Unknown at 41, and the two written forms of Chinese are at 39
  // and 40, far from plain Chinese at 6.
  const char* kNames[] = {"Afrikaans",
                          "Arabic",
                          "Basque",
                          "Belarusian",
                          "Bulgarian",
                          "Catalan",
                          "Chinese",
                          "Czech",
                          "Danish",
                          "Dutch",
                          "English",
                          "Estonian",
                          "Faroese",
                          "Finnish",
                          "French",
                          "German",
                          "Greek",
                          "Hebrew",
                          "Icelandic",
                          "Indonesian",
                          "Italian",
                          "Japanese",
                          "Korean",
                          "Latvian",
                          "Lithuanian",
                          "Norwegian",
                          "Polish",
                          "Portuguese",
                          "Romanian",
                          "Russian",
                          "SerboCroatian",
                          "Slovak",
                          "Slovenian",
                          "Spanish",
                          "Swedish",
                          "Thai",
                          "Turkish",
                          "Ukrainian",
                          "Vietnamese",
                          "ChineseSimplified",
                          "ChineseTraditional",
                          "Unknown",
                          "Hungarian"};
  for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i) {
    const auto language = static_cast<DeviceLanguage>(i);
    EXPECT_EQ(DeviceLanguageName(language), kNames[i]);
    EXPECT_EQ(DeviceLanguageFromName(kNames[i]), language);
  }
  // A number outside the enumeration still gets a name, so a caller can print a value it doesn't
  // know.
  EXPECT_EQ(DeviceLanguageName(static_cast<DeviceLanguage>(99)), "Unknown");
  // The search by name respects case, and a miss gives no value at all. That keeps it apart from
  // the name "Unknown", which is found as a language.
  EXPECT_FALSE(DeviceLanguageFromName("german"));
  EXPECT_FALSE(DeviceLanguageFromName(""));
}

// Case and the choice of hyphen or underscore don't matter, and an encoding or modifier at the end
// is ignored. For Chinese, a script outranks the region: zh-Hans-HK is simplified, though zh_HK is
// traditional. The language part must match as a whole, so "english" isn't taken for "en".
TEST(DeviceLanguageTest, LocaleTextsMapOntoLanguages) {
  struct Case {
    const char* locale;
    DeviceLanguage language;
  } cases[] = {
      {"de_DE.UTF-8", DeviceLanguage::German},
      {"en_US", DeviceLanguage::English},
      {"pt_BR", DeviceLanguage::Portuguese},
      {"PT-pt", DeviceLanguage::Portuguese},
      {"zh_CN.UTF-8", DeviceLanguage::ChineseSimplified},
      {"zh_SG", DeviceLanguage::ChineseSimplified},
      {"zh-Hans-HK", DeviceLanguage::ChineseSimplified},
      {"zh_TW", DeviceLanguage::ChineseTraditional},
      {"zh_HK.Big5", DeviceLanguage::ChineseTraditional},
      {"zh-Hant", DeviceLanguage::ChineseTraditional},
      {"zh", DeviceLanguage::Chinese},
      {"sr", DeviceLanguage::SerboCroatian},
      {"sr_RS@latin", DeviceLanguage::SerboCroatian},
      {"hr_HR", DeviceLanguage::SerboCroatian},
      {"nb_NO", DeviceLanguage::Norwegian},
      {"nn", DeviceLanguage::Norwegian},
      {"iw_IL", DeviceLanguage::Hebrew},
      {"in", DeviceLanguage::Indonesian},
      {"eu_ES", DeviceLanguage::Basque},
      {"fo", DeviceLanguage::Faroese},
      {"hu_HU.ISO-8859-2", DeviceLanguage::Hungarian},
      {"ko_KR", DeviceLanguage::Korean},
      {"C", DeviceLanguage::Unknown},
      {"C.UTF-8", DeviceLanguage::Unknown},
      {"POSIX", DeviceLanguage::Unknown},
      {"", DeviceLanguage::Unknown},
      {"ga_IE", DeviceLanguage::Unknown},
      {"english", DeviceLanguage::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(DeviceLanguageFromLocale(c.locale), c.language) << c.locale;
}

// The order is LC_ALL, LC_MESSAGES, LANG. A variable that is set but names no language still ends
// the search: LC_ALL=C gives Unknown even with a Spanish LANG behind it.
TEST(DeviceLanguageTest, DesktopTakesTheFirstSetLocaleVariable) {
  struct Case {
    std::map<std::string, std::string> environment;
    DeviceLanguage language;
  } cases[] = {
      {{{"LC_ALL", "fr_FR"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "es_ES"}}, DeviceLanguage::French},
      {{{"LC_ALL", ""}, {"LC_MESSAGES", "de_DE"}, {"LANG", "es_ES"}}, DeviceLanguage::German},
      {{{"LANG", "es_ES.UTF-8"}}, DeviceLanguage::Spanish},
      {{{"LC_ALL", "C"}, {"LANG", "es_ES"}}, DeviceLanguage::Unknown},
      {{}, DeviceLanguage::Unknown},
  };
  for (const Case& c : cases) {
    // Stands in for reading the process environment, with nullptr for a variable that isn't set.
    // The returned pointer belongs to the string in the case's map, which outlives the call below.
    auto lookup = [&c](const char* name) -> const char* {
      auto it = c.environment.find(name);
      return it == c.environment.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(DesktopDeviceLanguage(lookup), c.language);
  }
}

}  // namespace
}  // namespace ps
