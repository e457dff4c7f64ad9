// The rate panel's own localizer: which table the device language picks, fonts by language, labels filled at
// start and at later showings, and the shipped tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "backends/headless/headless_engine.h"
#include "base/log.h"
#include "localization/string_table.h"
#include "platform/ui.h"
#include "social/language_manager_social.h"

namespace ps::QuorvelSocial {
namespace {

// Checks the localizer against small tables in memory, and at the end the shipped tables on disk.
// The fixture sets the device language and adds an English, a Korean and a Japanese table before a
// localizer exists; AddLocalizer then wakes one on top of them. From there the tests ask for texts
// by key, switch the language, or step the engine so that labels fill themselves. The log is
// declared before the engine, so it is already capturing when the engine is built and still there
// when it goes.
struct SocialFixture {
  explicit SocialFixture(DeviceLanguage device) : engine(HeadlessParams{.device = {.language = device}}) {
    MemoryResources& r = engine.memoryResources();
    r.AddText("Quorvel/SocialSystem/values/values", "hello=Hello\n");
    r.AddText("Quorvel/SocialSystem/values/values_kr", "hello=안녕\n");
    r.AddText("Quorvel/SocialSystem/values/values_ja", "hello=こんにちは\n");
  }
  ScopedLogCapture log;
  HeadlessEngine engine;
};

// A localizer whose settings are given before it wakes, as the screen setup does.
LanguageManagerSocial& AddLocalizer(HeadlessEngine& engine, bool useDevice, const std::string& language = "English") {
  GameObject& object = engine.activeScene().CreateObject("Social");
  // While the object is inactive the component does not wake, so both settings are in place when
  // SetActive(true) makes it choose its table.
  object.SetActive(false);
  auto& manager = object.AddComponent<LanguageManagerSocial>();
  manager.useDeviceLanguage = useDevice;
  manager.language = language;
  object.SetActive(true);
  return manager;
}

TEST(LanguageManagerSocialTest, DeviceLanguagePicksItsSuffixAndOthersFallBackToEnglish) {
  // `language` is the name the localizer must report and `hello` the text it must find. The two
  // part ways on a fallback: Indonesian keeps its own name but reads "Hello" from the table
  // without a suffix.
  const struct Case {
    DeviceLanguage device;
    const char* language;
    const char* hello;
  } cases[] = {
      {DeviceLanguage::Korean, "Korean", "안녕"},
      {DeviceLanguage::Japanese, "Japanese", "こんにちは"},
      {DeviceLanguage::Indonesian, "Indonesian", "Hello"},
      {DeviceLanguage::Unknown, "Unknown", "Hello"},
      // A language of the suffix table without a shipped file falls back too.
      {DeviceLanguage::German, "German", "Hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SocialFixture f(c.device);
    LanguageManagerSocial& manager = AddLocalizer(f.engine, true);
    EXPECT_EQ(manager.language, c.language);
    EXPECT_EQ(manager.Get("hello").value_or(""), c.hello);
  }
  // The device says Korean and the component Japanese, so the result shows which of them was used.
  SocialFixture fixed(DeviceLanguage::Korean);
  EXPECT_EQ(AddLocalizer(fixed.engine, false, "Japanese").Get("hello").value_or(""), "こんにちは")
      << "without the device language the component's own language holds";
}

TEST(LanguageManagerSocialTest, MissingKeysAndUnknownLanguagesChangeNothingButAreLogged) {
  SocialFixture f(DeviceLanguage::Korean);
  LanguageManagerSocial& manager = AddLocalizer(f.engine, true);
  EXPECT_FALSE(manager.Get("absent").has_value());
  EXPECT_TRUE(f.log.HasPrefix("Social texts: no text for the key \"absent\""));
  // A language without a table still changes the name, but the Korean texts stay loaded.
  manager.SetLanguage("Swedish");
  EXPECT_EQ(manager.language, "Swedish");
  EXPECT_EQ(manager.Get("hello").value_or(""), "안녕") << "the table is not reloaded";
  // With `debugging` on, SetLanguage leaves the name alone, so it still reads Swedish after the
  // call for Japanese. The same call works once the switch is off again.
  manager.debugging = true;
  manager.SetLanguage("Japanese");
  EXPECT_EQ(manager.language, "Swedish");
  manager.debugging = false;
  manager.SetLanguage("Japanese");
  EXPECT_EQ(manager.Get("hello").value_or(""), "こんにちは");
}

TEST(LanguageManagerSocialTest, LabelsTakeTheLanguagesFontAndRefreshOnlyAtLaterShowings) {
  SocialFixture f(DeviceLanguage::Japanese);
  LanguageManagerSocial& manager = AddLocalizer(f.engine, true);
  const FontHandle plain = f.engine.memoryResources().AddFont("Fonts/Plain");
  const FontHandle japanese = f.engine.memoryResources().AddFont("Fonts/Japanese");
  const FontHandle own = f.engine.memoryResources().AddFont("Fonts/Own");
  manager.defaultFont = plain;
  // One font can serve several languages. The device is Japanese, so labels should get this font
  // and not the default one.
  manager.specialFonts = {{japanese, {"Korean", "Japanese"}}};

  GameObject& panel = f.engine.activeScene().CreateObject("Panel");
  // Each label starts with the text "before" and a font of its own, so anything the translation
  // changes can be seen. The object is active while it is built, which means the translating
  // component is enabled before its key is set.
  const auto label = [&](const char* name, const char* key, bool customFont) {
    GameObject& object = panel.CreateChild(name);
    auto& text = object.AddComponent<Text>();
    text.text = "before";
    text.font = own;
    auto& translated = object.AddComponent<TranslatedTextSocial>();
    translated.key = key;
    translated.UseCustomFont = customFont;
    return &text;
  };
  Text* plainLabel = label("A", "hello", false);
  Text* ownFont = label("B", "hello", true);
  Text* missing = label("C", "absent", false);
  EXPECT_EQ(plainLabel->text, "before") << "the enabling before the start does not fill it";
  // The first step starts the components, and that is when the labels are filled.
  f.engine.Step();
  EXPECT_EQ(plainLabel->text, "こんにちは");
  EXPECT_EQ(plainLabel->font, japanese);
  EXPECT_EQ(ownFont->font, own);
  EXPECT_EQ(missing->text, "before");

  // A later showing refreshes from the table as it is then; the label that failed at start stays.
  f.engine.memoryResources().AddText("Quorvel/SocialSystem/values/values_ja", "hello=やあ\nabsent=now here\n");
  // Replacing the resource does nothing to the table already read; LoadLanguage reads it again.
  manager.LoadLanguage();
  manager.UseCustomFont = true;
  // Put back to the label's own font, or a font left from the first filling would look like a new
  // change.
  plainLabel->font = own;
  // Hiding and showing the parent enables the labels again. The new text is there at once, without
  // another step.
  panel.SetActive(false);
  panel.SetActive(true);
  EXPECT_EQ(plainLabel->text, "やあ");
  EXPECT_EQ(plainLabel->font, own) << "with the localizer's own-font switch on no label changes font";
  EXPECT_EQ(missing->text, "before");
}

TEST(LanguageManagerSocialTest, EveryShippedTableHasTheEnglishKeys) {
  // The tables are read from the source tree, so the environment must name its folder; without it
  // the test fails instead of passing on nothing.
  const char* source = std::getenv("PS_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  // The empty tag reads the English table. A file that cannot be opened comes through as empty
  // text.
  const auto read = [&](const std::string& tag) {
    std::ifstream in(std::string(source) + "/assets/" + std::string(kSocialTableBase) + tag + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    return ParseStringTable(text.str());
  };
  const ParsedStringTable english = read("");
  ASSERT_FALSE(english.entries.empty());
  for (const auto& [language, tag] : SocialLanguageTags()) {
    SCOPED_TRACE(language);
    const ParsedStringTable table = read(tag);
    EXPECT_FALSE(table.error.has_value());
    // Equal counts together with every English key being found mean that the two key sets are the
    // same, so a surplus key fails here as well.
    ASSERT_EQ(table.entries.size(), english.entries.size());
    for (const auto& [key, value] : english.entries) {
      const auto found = table.entries.find(key);
      EXPECT_TRUE(found != table.entries.end() && !found->second.empty()) << key;
    }
  }
}

}  // namespace
}  // namespace ps::QuorvelSocial
