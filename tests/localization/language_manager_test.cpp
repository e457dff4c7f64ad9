// The language manager: start-up choice, switching and storing, the next language, missing and broken
// tables, lookups and their log lines, the single instance.
#include "localization/language_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/log.h"
#include "localization_fixture.h"

namespace ps {
namespace {

// One start-up situation: what the settings hold, what the device reports, and the language that
// must come out.
struct StartupCase {
  const char* label;
  std::optional<std::string> stored;
  DeviceLanguage device;
  std::string expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StartupCase. Failures then show the label instead of raw bytes.
void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.label; }

// The base fixture is already a test class, so the parameter is added through WithParamInterface;
// TestWithParam would bring in a second Test base.
class LocalizationStartup : public LocalizationTest, public testing::WithParamInterface<StartupCase> {};

TEST_P(LocalizationStartup, ChoosesStoredThenDeviceThenEnglishWithoutStoringOrNotifying) {
  const StartupCase& c = GetParam();
  // The settings and the device have to be prepared before StartManager, because the language is
  // chosen while the manager starts.
  if (c.stored) Store(*c.stored);
  engine.recordingDevice().SetDeviceLanguage(c.device);

  LanguageManager& manager = StartManager();

  EXPECT_EQ(LanguageManager::Instance.of(engine), &manager);
  EXPECT_EQ(manager.currentLang.name, c.expected);
  // The fixture's tables hold texts that begin with the language's name, so this shows which table
  // was loaded and not just which name was set.
  EXPECT_EQ(manager.Get("hello"), c.expected + " hello");
  // Start-up must not write its choice back. An unusable stored name such as "Klingon" stays as it
  // was, and with nothing stored there is still nothing afterwards.
  EXPECT_EQ(Stored(), c.stored.value_or("(none)"));
  EXPECT_EQ(changes, 0);
}

// A stored name counts only if it matches a supported language exactly, including case: "german"
// is passed over, the device is Unknown, and the result is English. A device language without a
// table, such as Swedish, also ends at English.
INSTANTIATE_TEST_SUITE_P(
    Choices, LocalizationStartup,
    testing::Values(StartupCase{"KoreanDevice", std::nullopt, DeviceLanguage::Korean, "Korean"},
                    StartupCase{"UnknownDevice", std::nullopt, DeviceLanguage::Unknown, "English"},
                    StartupCase{"SwedishDevice", std::nullopt, DeviceLanguage::Swedish, "English"},
                    StartupCase{"TraditionalChineseDevice", std::nullopt, DeviceLanguage::ChineseTraditional,
                                "ChineseTraditional"},
                    StartupCase{"StoredBeatsDevice", "German", DeviceLanguage::Japanese, "German"},
                    StartupCase{"StoredMalay", "Malay", DeviceLanguage::English, "Malay"},
                    StartupCase{"StoredUnknownNameFallsToDevice", "Klingon", DeviceLanguage::French, "French"},
                    StartupCase{"StoredNameIsExact", "german", DeviceLanguage::Unknown, "English"}),
    [](const testing::TestParamInfo<StartupCase>& row) { return std::string(row.param.label); });

TEST_F(LocalizationTest, SetLanguageLoadsStoresAndNotifiesListenersInOrder) {
  LanguageManager& manager = StartManager();
  std::vector<int> order;
  const ListenerId first = LanguageManager::onLanguageChanged.of(engine).AddListener([&] {
    order.push_back(1);
    EXPECT_EQ(manager.Get("hello"), "German hello") << "the table is loaded before listeners run";
  });
  const ListenerId second = LanguageManager::onLanguageChanged.of(engine).AddListener([&] { order.push_back(2); });

  LanguageManager::SetLanguage(engine, 1);
  EXPECT_EQ(manager.currentLang.name, "German");
  // Stored at once, so a crash does not lose the choice.
  engine.memorySettings().RevertToSaved();
  // Reverting drops whatever was not saved, so the value can still be here only if SetLanguage
  // saved it and did not merely set it.
  EXPECT_EQ(engine.memorySettings().GetString("Language"), "German");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // The listeners go before the next switch, as the first one expects the German text and would
  // fail on it. They also refer to locals of this test.
  LanguageManager::onLanguageChanged.of(engine).RemoveListener(first);
  LanguageManager::onLanguageChanged.of(engine).RemoveListener(second);

  // A record outside the list: its table is missing, so English answers.
  LanguageManager::SetLanguage(engine, SupportedLanguage{"Greek", "Ελληνικά", DeviceLanguage::Greek, "_el"});
  EXPECT_EQ(manager.currentLang.name, "Greek");
  // The index is the position in the supported list, and -1 stands for a language that is not in
  // it.
  EXPECT_EQ(manager.currentLangIndex(), -1);
  EXPECT_EQ(manager.Get("hello"), "English hello");
  // The name is stored even for a language outside the list.
  EXPECT_EQ(Stored(), "Greek");
  EXPECT_EQ(changes, 2);
}

TEST_F(LocalizationTest, SetLanguageRejectsAnIndexOutsideTheListBeforeChangingAnything) {
  // Starting from a language that is not the default makes an unwanted fall back to English
  // visible.
  Store("Turkish");
  LanguageManager& manager = StartManager();
  // The list has 15 entries, 0 to 14, so 15 is the first index past the end.
  for (int index : {-1, 15, 1000}) {
    ScopedLogCapture log;
    LanguageManager::SetLanguage(engine, index);
    EXPECT_TRUE(log.HasPrefix("SetLanguage: no supported language at index " + std::to_string(index))) << index;
    EXPECT_EQ(manager.currentLang.name, "Turkish");
    EXPECT_EQ(manager.Get("hello"), "Turkish hello");
  }
  EXPECT_EQ(Stored(), "Turkish");
  EXPECT_EQ(changes, 0);
}

// Moves one place on in the list and starts again after the last entry: from 14 the next would be
// 15, which wraps to 0. Unlike SetLanguage, it leaves the stored choice alone.
TEST_F(LocalizationTest, NextLanguageWrapsAndNotifiesWithoutStoring) {
  struct Case {
    SupportedLanguage from;
    std::string expected;
  };
  const std::vector<SupportedLanguage> list = DefaultSupportedLanguages();
  // A language that is not in the list has index -1, so the next one is 0, English.
  const std::vector<Case> cases = {
      {list[14], "English"},  // ChineseTraditional, the last entry
      {list[0], "German"},
      {list[7], "Malay"},
      {SupportedLanguage{"Greek", "Ελληνικά", DeviceLanguage::Greek, "_el"}, "English"},  // not in the list
  };
  LanguageManager& manager = StartManager();
  for (const Case& c : cases) {
    // Only the current language is replaced here and no table is loaded, so the text checked below
    // must come from the load made by NextLanguage.
    manager.currentLang = c.from;
    const int before = changes;
    LanguageManager::NextLanguage(engine);
    EXPECT_EQ(manager.currentLang.name, c.expected) << c.from.name;
    EXPECT_EQ(manager.Get("hello"), c.expected + " hello");
    EXPECT_EQ(changes, before + 1);
  }
  EXPECT_EQ(Stored(), "(none)");
}

TEST_F(LocalizationTest, MissingTableFallsBackToEnglishAndTheSwitchGoesOn) {
  // Removed before the manager starts, so the Korean table is never available to it.
  engine.memoryResources().Remove("Languages/values_ko");
  LanguageManager& manager = StartManager();
  LanguageManager::SetLanguage(engine, 7);
  EXPECT_EQ(manager.currentLang.name, "Korean");
  // English supplies only the texts. The current language, the stored name and the notification
  // still follow the player's choice.
  EXPECT_EQ(manager.Get("wins"), "English wins");
  EXPECT_EQ(Stored(), "Korean");
  EXPECT_EQ(changes, 1);

  // Without any table the lookups answer "Not found" and the switch still completes.
  engine.memoryResources().Remove("Languages/values");
  LanguageManager::SetLanguage(engine, 7);
  // The English texts from the previous switch must be gone too; a failed load does not keep the
  // old table.
  EXPECT_TRUE(manager.fields.empty());
  // Choosing the language that is already current still counts as a switch and notifies again.
  EXPECT_EQ(changes, 2);
}

TEST_F(LocalizationTest, RepeatedKeyStopsTheLoadAndTheSwitch) {
  // The repeat is on the third line, which the log has to name. The second line ends in a carriage
  // return and line feed, and its value must come out without the carriage return.
  engine.memoryResources().AddText("Languages/values_de", "hello=Hallo\nwins=gewinnt\r\nhello=wieder\nlast=x\n");
  LanguageManager& manager = StartManager();
  ScopedLogCapture log;
  LanguageManager::SetLanguage(engine, 1);

  EXPECT_EQ(manager.currentLang.name, "German") << "the language is already current";
  // The first value is kept, and the repeated line does not overwrite it.
  EXPECT_EQ(manager.Get("hello"), "Hallo");
  EXPECT_EQ(manager.Get("wins"), "gewinnt");
  EXPECT_EQ(manager.Get("last"), "Not found") << "nothing after the repeated key is read";
  EXPECT_TRUE(log.HasPrefix("Languages/values_de:3: repeated key \"hello\""));
  // Storing and notifying come after the load, so when the load stops, neither takes place.
  EXPECT_EQ(Stored(), "(none)");
  EXPECT_EQ(changes, 0);
}

// A table saved in another encoding is named for what it is, once, and English serves instead.
TEST_F(LocalizationTest, TableInUtf16IsNamedInTheLogAndEnglishIsUsed) {
  std::string utf16;
  // An ASCII character followed by a zero byte is its little-endian UTF-16 form.
  for (const char c : std::string("hello=Hallo\n")) utf16 += std::string{c, '\0'};
  struct Case {
    const char* name;
    std::string text;
    const char* line;
  };
  const Case cases[] = {
      {"with a mark", "\xFF\xFE" + utf16, "Languages/values_de: the string table is UTF-16 (little-endian), not UTF-8"},
      {"big-endian", "\xFE\xFF" + utf16.substr(0, utf16.size() - 1),
       "Languages/values_de: the string table is UTF-16 (big-endian)"},
      {"without a mark", utf16,
       "Languages/values_de: the string table is UTF-16 (little-endian, without a byte-order mark)"},
  };
  LanguageManager& manager = StartManager();
  for (const Case& c : cases) {
    // Replaces the table of the previous row under the same name, so that one manager can serve
    // all the rows.
    engine.memoryResources().AddText("Languages/values_de", c.text);
    ScopedLogCapture log;
    LanguageManager::SetLanguage(engine, 1);
    EXPECT_EQ(manager.Get("hello"), "English hello") << c.name;
    // Exactly one line may be logged for each switch. The check must stop the test on failure,
    // since the first line is read next.
    ASSERT_EQ(log.lines().size(), 1U) << c.name;
    EXPECT_EQ(log.lines()[0].rfind(c.line, 0), 0U) << log.lines()[0];
  }
  EXPECT_EQ(Stored(), "German") << "the switch itself went through";

  // English in UTF-16: nothing is read, and the log says why.
  engine.memoryResources().AddText("Languages/values", "\xFF\xFE" + utf16);
  ScopedLogCapture log;
  LanguageManager::SetLanguage(engine, 0);
  // English is itself the fallback, so nothing is left to take its place.
  EXPECT_TRUE(manager.fields.empty());
  EXPECT_TRUE(log.HasPrefix("Languages/values: the string table is UTF-16 (little-endian), not UTF-8"));
}

TEST_F(LocalizationTest, GetAnswersNotFoundWithItsLogLines) {
  // The doubled backslash puts a backslash and an n into the table, and the lookup has to answer
  // with a real line break.
  engine.memoryResources().AddText("Languages/values", "hello=Hello\nempty=\n=blank\nline=one\\ntwo\n");
  struct Case {
    std::string key;
    std::string expected;
    std::vector<std::string> logged;
  };
  const std::vector<Case> cases = {
      {"hello", "Hello", {}},
      {"line", "one\ntwo", {}},
      {"empty", "Not found", {}},  // present but empty: no log line
      {"missing", "Not found", {"Key not found: missing"}},
      {"Hello", "Not found", {"Key not found: Hello"}},
      {"", "Not found", {"Error: Cannot find blank key"}},  // even though the table holds the empty key
  };
  const LanguageManager& manager = StartManager();
  for (const Case& c : cases) {
    ScopedLogCapture log;
    EXPECT_EQ(manager.Get(c.key), c.expected) << c.key;
    EXPECT_EQ(LanguageManager::GetS(engine, c.key), c.expected) << c.key;
    // Get and GetS are both called above, and each must log the same lines, so the expected list
    // is doubled.
    std::vector<std::string> twice = c.logged;
    twice.insert(twice.end(), c.logged.begin(), c.logged.end());
    EXPECT_EQ(log.lines(), twice) << c.key;
  }
}

TEST_F(LocalizationTest, OneManagerSurvivesSceneLoadsAndCopiesDestroyThemselves) {
  // Each load of this scene creates another manager, just as returning to a menu would.
  engine.AddScene("MainMenu",
                  [](Scene& scene) { scene.CreateObject("LanguageManager").AddComponent<LanguageManager>(); });
  engine.LoadScene("MainMenu");
  engine.Step();
  LanguageManager* first = LanguageManager::Instance.of(engine);
  ASSERT_NE(first, nullptr);
  LanguageManager::SetLanguage(engine, 3);

  engine.LoadScene("MainMenu");
  engine.StepFrames(2);
  // The pointer is what proves survival. The name checked below could not do it alone, because
  // French was stored and a new manager would choose it as well.
  EXPECT_EQ(LanguageManager::Instance.of(engine), first);
  EXPECT_EQ(engine.FindObjectsOfType<LanguageManager>().size(), 1U);
  EXPECT_EQ(first->currentLang.name, "French");
}

// The static calls can be made before any manager exists, so each must cope with an empty
// Instance.
TEST(LocalizationNoManager, StaticCallsAnswerNotFoundAndChangeNothing) {
  HeadlessEngine engine;  // an engine without a language manager
  ASSERT_EQ(LanguageManager::Instance.of(engine), nullptr);
  ScopedLogCapture log;
  EXPECT_EQ(LanguageManager::GetS(engine, "wins"), "Not found");
  LanguageManager::SetLanguage(engine, 1);
  LanguageManager::NextLanguage(engine);
  EXPECT_FALSE(LanguageManager::GetLangByName(engine, "English").has_value());
  // The four calls together leave three log lines, and one of them names GetS.
  EXPECT_EQ(log.lines().size(), 3U);
  EXPECT_TRUE(log.HasPrefix("GetS: no language manager is live"));
}

}  // namespace
}  // namespace ps
