// The privacy pop-up's localizer: the suffix for the device, the three error kinds, the debugging suffix, the
// font by the default language, the five letter-case formats, pictures by suffix, and the shipped tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "backends/headless/headless_engine.h"
#include "base/log.h"
#include "consent/gdpr_localization.h"
#include "localization/string_table.h"
#include "platform/ui.h"

namespace ps::GDPR::Localization {
namespace {

// The defaults describe an English device with English and German supported. Tests override single
// fields with designated initializers, which must follow the order of declaration here.
struct Settings {
  DeviceLanguage device = DeviceLanguage::English;
  bool useDevice = true;
  std::vector<DeviceLanguage> supported{DeviceLanguage::English, DeviceLanguage::German};
  DeviceLanguage defaultLanguage = DeviceLanguage::English;
};

struct ConsentTexts {
  // The device language is fixed when the engine is built, before the localizer is added and can
  // read it.
  explicit ConsentTexts(const Settings& s) : engine(HeadlessParams{.device = {.language = s.device}}) {
    MemoryResources& r = engine.memoryResources();
    r.AddText("Consent/values", "title=privacy policy\nshort=x\nempty=\nshout=ask the NHS today\n");
    r.AddText("Consent/values_de", "title=datenschutz\n");
    r.AddPicture("Consent/privacy_de", 8, 8);
    GameObject& object = engine.activeScene().CreateObject("GDPRLocalization");
    // The object stays inactive while the fields are filled in. Switching it on at the end makes
    // the localizer choose its language and load its table, so fields set after that point would
    // come too late for the first load.
    object.SetActive(false);
    localizer = &object.AddComponent<GDPRLocalization>();
    localizer->useDeviceLanguage = s.useDevice;
    localizer->supportedLanguages = s.supported;
    localizer->defaultLanguage = s.defaultLanguage;
    localizer->fileLocation = "Consent/values";
    object.SetActive(true);
  }
  // A label under `parent` with `key` and `format`, its text set to "before".
  Text& Label(GameObject& parent, const std::string& key, TextFormatting format = TextFormatting::Unchanged) {
    GameObject& object = parent.CreateChild(key);
    auto& text = object.AddComponent<Text>();
    // A marker that no table contains: a label still showing it was left untouched by the
    // localizer.
    text.text = "before";
    auto& translated = object.AddComponent<GDPRTranslatedText>();
    translated.key = key;
    translated.format = format;
    return text;
  }
  // Comes before the engine so that messages logged while the constructor body switches the
  // localizer on are already captured.
  ScopedLogCapture log;
  HeadlessEngine engine;
  GDPRLocalization* localizer = nullptr;
};

TEST(GDPRLocalizationTest, SupportedDeviceLanguagesPickTheirSuffixOthersTheDefaults) {
  {
    ConsentTexts german({.device = DeviceLanguage::German});
    EXPECT_EQ(german.localizer->LanguageTag(), "_de");
    EXPECT_EQ(GDPRLocalization::Get(german.engine, "title"), "datenschutz");
  }
  {
    // Swedish is not in the supported list, so the suffix and table come from the default
    // language, although the language field still reports the device.
    ConsentTexts swedish({.device = DeviceLanguage::Swedish});
    EXPECT_EQ(swedish.localizer->LanguageTag(), "");
    EXPECT_EQ(swedish.localizer->language, DeviceLanguage::Swedish) << "the language keeps the device's value";
    EXPECT_EQ(GDPRLocalization::Get(swedish.engine, "title"), "privacy policy");
  }

  // With the device language switched off, a German device gets the English default even though
  // German is supported and has a table.
  ConsentTexts fixed({.device = DeviceLanguage::German, .useDevice = false});
  EXPECT_EQ(fixed.localizer->LanguageTag(), "");
}

TEST(GDPRLocalizationTest, TheThreeErrorKindsSayWhatIsMissing) {
  // Korean is supported but has no table among the resources. The failed load is logged instead of
  // thrown and leaves no texts behind, so even "title", which the English table holds, is reported
  // as a missing key.
  ConsentTexts korean(
      {.device = DeviceLanguage::Korean, .supported = {DeviceLanguage::English, DeviceLanguage::Korean}});
  EXPECT_TRUE(korean.log.HasPrefix("Consent texts: Missing language: _kr")) << "there is no fallback file";
  EXPECT_NE(GDPRLocalization::Instance.of(korean.engine), nullptr) << "the localizer stays live";
  EXPECT_THROW(GDPRLocalization::Get(korean.engine, "title"), Exceptions::NoKeyFound);

  // GetTag is static and needs no localizer. FAIL ends the test if the call returns, so the
  // message check cannot be skipped unnoticed.
  try {
    LanguagePair::GetTag(DeviceLanguage::Swedish);
    FAIL() << "Swedish is not in the suffix table";
  } catch (const Exceptions::LanguageFileMissing& error) {
    EXPECT_STREQ(
        error.what(),
        "Missing language: Swedish. Consider adding it to the languages dictionary in LanguageManagerUtilities");
  }
  try {
    GDPRLocalization::Get(korean.engine, "nothing");
  } catch (const Exceptions::NoKeyFound& error) {
    EXPECT_STREQ(error.what(), "Missing key: nothing");
  }
  // A German table is registered, but this localizer supports just English and Korean, so the
  // request is refused. Unlike the failed load at the start, a direct call throws to its caller.
  EXPECT_THROW(korean.localizer->SetLanguage(DeviceLanguage::German), Exceptions::LanguageFileMissing);

  // The instance belongs to an engine, so the live Korean localizer does not help an engine that
  // has none.
  HeadlessEngine none;
  EXPECT_THROW(GDPRLocalization::Get(none, "title"), Exceptions::NoInstance);
  EXPECT_THROW(GDPRLocalization::GetFont(none), Exceptions::NoInstance);
}

// Suffixes are not unique: English and Unknown share the empty one, and Chinese and
// ChineseTraditional share "_cn_tr". A suffix therefore cannot be turned back into a language.
TEST(GDPRLocalizationTest, TheSuffixTableHoldsItsEighteenLanguages) {
  const struct Case {
    DeviceLanguage language;
    const char* tag;
  } cases[] = {
      {DeviceLanguage::English, ""},
      {DeviceLanguage::Unknown, ""},
      {DeviceLanguage::Chinese, "_cn_tr"},
      {DeviceLanguage::ChineseTraditional, "_cn_tr"},
      {DeviceLanguage::ChineseSimplified, "_zh_cn"},
      {DeviceLanguage::Korean, "_kr"},
      {DeviceLanguage::Romanian, "_ro"},
      {DeviceLanguage::Norwegian, "_no"},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguagePair::GetTag(c.language), c.tag);
}

TEST(GDPRLocalizationTest, DebuggingMarksEveryTextAndTheFontFollowsTheDefaultLanguage) {
  ConsentTexts texts({.device = DeviceLanguage::Japanese});
  const FontHandle plain = texts.engine.memoryResources().AddFont("Fonts/Plain");
  const FontHandle japanese = texts.engine.memoryResources().AddFont("Fonts/Japanese");
  texts.localizer->defaultFont = plain;
  // Each special font carries the list of languages it serves; a default language found in no list
  // gets defaultFont.
  texts.localizer->specialFonts = {{japanese, {DeviceLanguage::Japanese}}};
  EXPECT_EQ(GDPRLocalization::GetFont(texts.engine), plain)
      << "a Japanese device alone does not pick the Japanese font";
  texts.localizer->defaultLanguage = DeviceLanguage::Japanese;
  EXPECT_EQ(GDPRLocalization::GetFont(texts.engine), japanese);

  // Set after the table was loaded and still effective, so the mark is added when a text is
  // fetched and the stored text stays as it was.
  texts.localizer->debugging = true;
  EXPECT_EQ(GDPRLocalization::Get(texts.engine, "title"), "privacy policy_dbg");
}

TEST(GDPRLocalizationTest, FiveFormats) {
  const struct Case {
    const char* text;
    TextFormatting format;
    const char* locale;
    const char* shown;
  } cases[] = {
      {"privacy Policy", TextFormatting::Unchanged, "en", "privacy Policy"},
      {"privacy policy", TextFormatting::UpperCase, "en", "PRIVACY POLICY"},
      {"istanbul", TextFormatting::UpperCase, "tr", "İSTANBUL"},
      {"Straße", TextFormatting::UpperCase, "de", "STRASSE"},
      {"PRIVACY Policy", TextFormatting::LowerCase, "en", "privacy policy"},
      {"privacy pOLICY ask the NHS", TextFormatting::TitleCase, "en", "Privacy Policy Ask The NHS"},
      {"élan  vital", TextFormatting::TitleCase, "fr", "Élan  Vital"},
      {"privacy policy", TextFormatting::SentenceCase, "en", "Privacy policy"},
      {"x", TextFormatting::SentenceCase, "en", "X"},
      {"über ALLES", TextFormatting::SentenceCase, "de", "Über ALLES"},
  };
  // The locale matters: Turkish raises "i" to a dotted capital, and German "ß" becomes two
  // letters, so a result can be longer than its input. Title case turns "pOLICY" into "Policy" but
  // keeps the all-capital "NHS", and it preserves double spaces. Sentence case changes the first
  // letter alone, which is why "ALLES" stays.
  for (const Case& c : cases) EXPECT_EQ(FormatText(c.text, c.format, c.locale), c.shown) << c.text;
}

// The four labels cover a normal text, a text of one letter, an empty value and a key that is
// absent.
TEST(GDPRLocalizationTest, LabelsFormatAtStartRefreshAtLaterShowingsAndKeepTheirTextOnErrors) {
  ConsentTexts texts({});
  GameObject& panel = texts.engine.activeScene().CreateObject("PopUp");
  Text& sentence = texts.Label(panel, "title", TextFormatting::SentenceCase);
  Text& single = texts.Label(panel, "short", TextFormatting::SentenceCase);
  Text& empty = texts.Label(panel, "empty", TextFormatting::SentenceCase);
  Text& missing = texts.Label(panel, "absent");
  // Labels are filled during this frame; until then they all show "before".
  texts.engine.Step();
  EXPECT_EQ(sentence.text, "Privacy policy");
  EXPECT_EQ(single.text, "X");
  EXPECT_EQ(empty.text, "before") << "an empty text leaves the label alone";
  EXPECT_EQ(missing.text, "before");
  EXPECT_TRUE(texts.log.HasPrefix("Consent label \"absent\": Missing key: absent"));

  // The new table now holds "absent", so if that label stays unchanged, the cause is its failed
  // start and not a missing text.
  texts.engine.memoryResources().AddText("Consent/values", "title=new text\nabsent=found now\nshort=y\nempty=\n");
  texts.localizer->LoadLanguage("");
  // Hiding and showing the parent is what makes the labels fetch again; loading a table does not
  // have to touch them.
  panel.SetActive(false);
  panel.SetActive(true);
  EXPECT_EQ(sentence.text, "New text");
  EXPECT_EQ(missing.text, "before") << "a label that failed at start is not refreshed later";
}

TEST(GDPRLocalizationTest, PicturesFollowTheSuffixOrShowNothing) {
  // Two engines live side by side, each with its own localizer, so the pictures must follow their
  // own engine's suffix.
  ConsentTexts german({.device = DeviceLanguage::German});
  ConsentTexts english({});
  for (ConsentTexts* texts : {&german, &english}) {
    GameObject& object = texts->engine.activeScene().CreateObject("Picture");
    auto& image = object.AddComponent<Image>();
    object.AddComponent<GDPRTranslatedImage>().file = "Consent/privacy";
    texts->engine.Step();
    const bool isGerman = texts == &german;
    // The file name is joined with the suffix: German finds "Consent/privacy_de", while English
    // looks for "Consent/privacy", which was never added.
    EXPECT_EQ(image.sprite != nullptr, isGerman);
    EXPECT_EQ(image.enabled(), isGerman) << "no picture: nothing drawn, not a plain rectangle";
    if (isGerman) {
      EXPECT_EQ(image.sprite->name, "privacy_de");
    }
  }
}

TEST(GDPRLocalizationTest, EverySuffixHasATableWithTheEnglishKeysAndAPicture) {
  const char* source = std::getenv("PS_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string folder = std::string(source) + "/assets/Consent/";
  // A file that cannot be opened yields an empty text and so a table without entries, which the
  // comparison with English then reports.
  const auto read = [&](const std::string& tag) {
    std::ifstream in(folder + "values" + tag + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    return ParseStringTable(text.str());
  };
  const ParsedStringTable english = read("");
  // Without this guard an empty English table would let the key loop below pass without checking
  // anything.
  ASSERT_FALSE(english.entries.empty());
  for (const DeviceLanguage language :
       {DeviceLanguage::English, DeviceLanguage::Romanian, DeviceLanguage::German, DeviceLanguage::French,
        DeviceLanguage::Spanish, DeviceLanguage::Portuguese, DeviceLanguage::Turkish, DeviceLanguage::Russian,
        DeviceLanguage::Chinese, DeviceLanguage::ChineseTraditional, DeviceLanguage::ChineseSimplified,
        DeviceLanguage::Japanese, DeviceLanguage::Korean, DeviceLanguage::Italian, DeviceLanguage::Dutch,
        DeviceLanguage::Unknown, DeviceLanguage::Arabic, DeviceLanguage::Norwegian}) {
    // Languages that share a suffix read the same file again; the trace therefore names the
    // language and not the file.
    const std::string tag = LanguagePair::GetTag(language);
    SCOPED_TRACE(std::string(DeviceLanguageName(language)));
    const ParsedStringTable table = read(tag);
    EXPECT_FALSE(table.error.has_value());
    // An equal number of entries, together with each English key being found below, means that the
    // table has no extra keys either.
    EXPECT_EQ(table.entries.size(), english.entries.size());
    for (const auto& [key, value] : english.entries) {
      const auto found = table.entries.find(key);
      // A key with an empty value counts as missing, since a label would ignore the empty text and
      // keep its old one.
      EXPECT_TRUE(found != table.entries.end() && !found->second.empty()) << key;
    }
    EXPECT_TRUE(std::filesystem::exists(folder + "privacy" + tag + ".png"));
  }
}

}  // namespace
}  // namespace ps::GDPR::Localization
