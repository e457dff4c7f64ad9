/*
 * Loads one table of consent texts and fills the pop-up's labels and pictures from it. The
 * localizer turns a language into a suffix, appends it to fileLocation and reads that table into
 * fields; labels then fetch their text and font through the static Get and GetFont, format the
 * text and write it to their Text component. Errors travel as exceptions up to Awake, Start and
 * OnEnable, which log them so that one bad key or table does not stop the rest. Labels and
 * pictures depend on a localizer that is already live with its suffix set.
 */
#include "consent/gdpr_localization.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/log.h"
#include "localization/language_manager.h"
#include "localization/upper_case.h"
#include "platform/engine.h"
#include "platform/single_instance.h"
#include "platform/ui.h"

namespace ps::GDPR::Localization {

const EngineInstance<GDPRLocalization> GDPRLocalization::Instance;

namespace {

struct TagEntry {
  DeviceLanguage language;
  std::string_view tag;
};

// The suffix completes the resource name: with the default location German reads
// "Languages/values_de", while English, having an empty suffix, reads "Languages/values". A
// language without an entry, such as Greek, makes GetTag throw.
constexpr std::array<TagEntry, 18> kLanguageTags{{
    {DeviceLanguage::English, ""},
    {DeviceLanguage::Romanian, "_ro"},
    {DeviceLanguage::German, "_de"},
    {DeviceLanguage::French, "_fr"},
    {DeviceLanguage::Spanish, "_es"},
    {DeviceLanguage::Portuguese, "_pt"},
    {DeviceLanguage::Turkish, "_tr"},
    {DeviceLanguage::Russian, "_ru"},
    {DeviceLanguage::Chinese, "_cn_tr"},
    {DeviceLanguage::ChineseTraditional, "_cn_tr"},
    {DeviceLanguage::ChineseSimplified, "_zh_cn"},
    {DeviceLanguage::Japanese, "_ja"},
    {DeviceLanguage::Korean, "_kr"},
    {DeviceLanguage::Italian, "_it"},
    {DeviceLanguage::Dutch, "_nl"},
    {DeviceLanguage::Unknown, ""},
    {DeviceLanguage::Arabic, "_ar"},
    {DeviceLanguage::Norwegian, "_no"},
}};

// The case rules of the device's language: only a few languages case letters differently from English.
std::string CultureOf(DeviceLanguage language) {
  switch (language) {
    case DeviceLanguage::Turkish: return "tr";
    case DeviceLanguage::Greek: return "el";
    case DeviceLanguage::Lithuanian: return "lt";
    case DeviceLanguage::Dutch: return "nl";
    default: return "en";
  }
}

// The length in bytes of the UTF-8 sequence that starts with `lead`.
std::size_t SequenceLength(unsigned char lead) {
  // The ranges are tested from the top down: 0xC3, the first byte of "é", falls through to 2.
  // ASCII and stray continuation bytes give 1, so the result is never 0.
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The length is capped at what is left, so a sequence cut off at the end of the text yields its
// remaining bytes.
std::string_view FirstCharacter(std::string_view text) {
  if (text.empty()) return text;
  return text.substr(0, std::min(text.size(), SequenceLength(static_cast<unsigned char>(text.front()))));
}

// "privacy" and "pRIVACY" both become "Privacy", while "GDPR" equals its own upper case and is
// returned unchanged, so abbreviations survive title case.
std::string TitleWord(std::string_view word, std::string_view locale) {
  if (ToUpperCase(word, locale) == word) return std::string(word);  // all capitals (or no letters) stay
  const std::string_view first = FirstCharacter(word);
  return ToUpperCase(first, locale) + ToLowerCase(word.substr(first.size()), locale);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Get and GetFont share this check, so a missing localizer reaches their callers as NoInstance and
// not as a null pointer.
GDPRLocalization& Live(const Engine& engine) {
  GDPRLocalization* live = GDPRLocalization::Instance.of(engine);
  if (live == nullptr) throw Exceptions::NoInstance();
  return *live;
}

}  // namespace

std::string LanguagePair::GetTag(DeviceLanguage language) {
  for (const TagEntry& entry : kLanguageTags) {
    if (entry.language == language) return std::string(entry.tag);
  }
  throw Exceptions::LanguageFileMissing(std::string(DeviceLanguageName(language)) +
                                        ". Consider adding it to the languages dictionary in LanguageManagerUtilities");
}

std::string FormatText(std::string_view text, TextFormatting format, std::string_view locale) {
  switch (format) {
    case TextFormatting::UpperCase: return ToUpperCase(text, locale);
    case TextFormatting::LowerCase: return ToLowerCase(text, locale);
    case TextFormatting::TitleCase: {
      std::string out;
      std::size_t i = 0;
      while (i < text.size()) {
        // Blanks are copied one by one, so double spaces and line breaks keep their place: "ok
        // GDPR now" becomes "Ok  GDPR Now". They are all ASCII, so splitting at them never cuts a
        // UTF-8 character in two.
        if (IsBlank(text[i])) {
          out += text[i++];
          continue;
        }
        std::size_t end = i;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        out += TitleWord(text.substr(i, end - i), locale);
        i = end;
      }
      return out;
    }
    case TextFormatting::SentenceCase: {
      const std::string_view first = FirstCharacter(text);
      // Unlike title case, the rest is not lowered: "see our GDPR page" becomes "See our GDPR
      // page". Empty text gives an empty first character and an empty result.
      return ToUpperCase(first, locale) + std::string(text.substr(first.size()));
    }
    case TextFormatting::Unchanged: break;
  }
  return std::string(text);
}

void GDPRLocalization::Awake() {
  // A component that does not win the claim loads no table.
  if (!ClaimInstance(Instance, *this)) return;
  try {
    Create();
  } catch (const std::exception& error) {
    // The localizer stays live with whatever it loaded so far.
    Log(std::string("Consent texts: ") + error.what());
  }
}

void GDPRLocalization::Create() {
  language = defaultLanguage;
  fields.clear();
  languageTags.clear();
  // Tags are collected before a language is picked, because the choice below is looked up among
  // the supported ones. A supported language without a suffix throws here, before any table is
  // read.
  for (const DeviceLanguage entry : supportedLanguages) languageTags[entry] = LanguagePair::GetTag(entry);
  if (useDeviceLanguage) language = engine().device().GetDeviceLanguage();
  const auto tag = languageTags.find(language);
  // A device language that is not supported falls back to the default's suffix, but language keeps
  // the device's value. With only English supported on a German device, language is German and the
  // suffix is empty.
  languageTag = tag != languageTags.end() ? tag->second : LanguagePair::GetTag(defaultLanguage);
  LoadLanguage(languageTag);
}

std::string GDPRLocalization::Get(const Engine& engine, std::string_view key) {
  const GDPRLocalization& live = Live(engine);
  const auto found = live.fields.find(key);
  if (found == live.fields.end()) throw Exceptions::NoKeyFound(key);
  // The debugging tag is added to a copy, so the stored text stays as loaded.
  return live.debugging ? found->second + live.debuggingTag : found->second;
}

FontHandle GDPRLocalization::GetFont(const Engine& engine) {
  const GDPRLocalization& live = Live(engine);
  for (const FontCategory& category : live.specialFonts) {
    if (std::find(category.languages.begin(), category.languages.end(), live.defaultLanguage) !=
        category.languages.end()) {
      return category.font;
    }
  }
  return live.defaultFont;
}

void GDPRLocalization::SetLanguage(DeviceLanguage newLanguage) {
  language = newLanguage;
  const auto tag = languageTags.find(language);
  if (tag == languageTags.end()) {
    throw Exceptions::LanguageFileMissing(std::string(DeviceLanguageName(language)) + " is not supported");
  }
  // The suffix must be set before the call, because LoadLanguage builds the resource name from it;
  // its argument only words the error.
  languageTag = tag->second;
  LoadLanguage(languageTag);
}

void GDPRLocalization::LoadLanguage(std::string_view lang) {
  // The old texts go before the new table is looked up, so after a missing table Get throws
  // NoKeyFound for every key instead of showing the previous language.
  fields.clear();
  const std::string name = fileLocation + languageTag;
  const std::optional<std::string> text = LoadTableText(engine().resources(), name);
  if (!text) throw Exceptions::LanguageFileMissing(lang);
  ReadTableInto(fields, *text, name);
}

void GDPRTranslatedText::UpdateText() {
  // The font is set before the text is fetched, so a missing key can leave the label with the new
  // font and its old text.
  if (!useTextFont && text != nullptr) text->font = GDPRLocalization::GetFont(engine());
  const std::string value = GDPRLocalization::Get(engine(), key);
  // In sentence case an empty translation leaves the label's present text standing; the other
  // formats write the empty string.
  if (format == TextFormatting::SentenceCase && value.empty()) return;
  const std::string shown = FormatText(value, format, CultureOf(engine().device().GetDeviceLanguage()));
  if (text != nullptr) text->text = shown;
}

void GDPRTranslatedText::Start() {
  text = GetComponent<Text>();
  try {
    UpdateText();
    // Reached only when the first fill succeeded. After a failure the flag stays true, and later
    // showings leave the label alone.
    skipEnable = false;
  } catch (const std::exception& error) {
    Log(std::string("Consent label \"") + key + "\": " + error.what());
  }
}

void GDPRTranslatedText::OnEnable() {
  if (skipEnable) return;
  try {
    UpdateText();
  } catch (const std::exception& error) {
    Log(std::string("Consent label \"") + key + "\": " + error.what());
  }
}

void GDPRTranslatedImage::Awake() { image = GetComponent<Image>(); }

// The picture is chosen once, here; a later SetLanguage does not change it. Without an Image or a
// live localizer nothing is touched.
void GDPRTranslatedImage::Start() {
  GDPRLocalization* localizer = GDPRLocalization::Instance.of(engine());
  if (image == nullptr || localizer == nullptr) return;
  image->sprite = engine().resources().LoadPicture(file + localizer->LanguageTag());
  // Without a picture an image would draw a plain rectangle.
  if (image->sprite == nullptr) image->SetEnabled(false);
}

}  // namespace ps::GDPR::Localization
