/*
 * Loads one language's string table into the shared localizer and fills labels from it. Waking
 * picks the language, turns it into a table suffix and loads the table; labels then find the
 * localizer through the engine's instance, pulling a font and a text by key. A label whose first
 * fill succeeded fills itself again on later enabling, which is how it picks up a language changed
 * in between.
 */
#include "social/language_manager_social.h"

#include <algorithm>
#include <utility>

#include "base/log.h"
#include "localization/language_manager.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/single_instance.h"
#include "platform/ui.h"

namespace ps::QuorvelSocial {

const EngineInstance<LanguageManagerSocial> LanguageManagerSocial::instance;

std::map<std::string, std::string, std::less<>> SocialLanguageTags() {
  return {
      {"English", ""},       {"German", "_de"},  {"French", "_fr"},  {"Spanish", "_es"},
      {"Portuguese", "_pt"}, {"Turkish", "_tr"}, {"Russian", "_ru"}, {"ChineseSimplified", "_zh_cn"},
      {"Japanese", "_ja"},   {"Korean", "_kr"},  {"Italian", "_it"}, {"Dutch", "_nl"},
      {"Norwegian", "_no"},  {"Arabic", "_ar"},
  };
}

void LanguageManagerSocial::Awake() {
  // A copy that fails the claim returns here with no tags or texts loaded.
  if (!ClaimInstance(instance, *this)) return;
  fields.clear();
  languageTags = SocialLanguageTags();
  if (useDeviceLanguage) language = std::string(DeviceLanguageName(engine().device().GetDeviceLanguage()));
  const auto tag = languageTags.find(language);
  // An unlisted language gets the empty suffix, the same as English, and so loads the base table.
  languageTag_ = tag != languageTags.end() ? tag->second : std::string();
  LoadLanguage(language);
}

std::optional<std::string> LanguageManagerSocial::Get(std::string_view key) const {
  const auto found = fields.find(key);
  if (found == fields.end()) {
    Log("Social texts: no text for the key \"" + std::string(key) + "\"");
    return std::nullopt;
  }
  return found->second;
}

FontHandle LanguageManagerSocial::GetFont() const {
  for (const FontCategory& category : specialFonts) {
    if (std::find(category.languages.begin(), category.languages.end(), language) != category.languages.end()) {
      return category.font;
    }
  }
  return defaultFont;
}

void LanguageManagerSocial::SetLanguage(std::string_view newLanguage) {
  if (debugging) return;
  language = std::string(newLanguage);
  const auto tag = languageTags.find(language);
  if (tag == languageTags.end()) {
    Log("Social texts: no table for the language \"" + language + "\"");
    return;
  }
  languageTag_ = tag->second;
  LoadLanguage(language);
}

// Reads languageTag_, so callers set that first. Old texts are cleared up front: if neither table
// loads, each lookup finds nothing rather than a text of the previous language.
void LanguageManagerSocial::LoadLanguage(std::string_view /*lang*/) {
  fields.clear();
  Resources& resources = engine().resources();
  std::string name = std::string(kSocialTableBase) + languageTag_;
  std::optional<std::string> text = LoadTableText(resources, name);
  if (!text && !languageTag_.empty()) {
    name = std::string(kSocialTableBase);
    text = LoadTableText(resources, name);
  }
  if (text) ReadTableInto(fields, *text, name);
}

bool TranslatedTextSocial::UpdateText() {
  LanguageManagerSocial* localizer = LanguageManagerSocial::instance.of(engine());
  if (localizer == nullptr || text == nullptr) return false;
  // The font is set before the key is looked up, so a missing key still changes the font.
  if (!localizer->UseCustomFont && !UseCustomFont) text->font = localizer->GetFont();
  std::optional<std::string> value = localizer->Get(key);
  if (!value) return false;
  text->text = std::move(*value);
  return true;
}

void TranslatedTextSocial::Start() {
  text = GetComponent<Text>();
  // A label that could not be filled at start stays as it is on later showings too.
  if (UpdateText()) skipEnable = false;
}

// skipEnable begins true, so an enabling before Start, with `text` not yet found, does nothing.
void TranslatedTextSocial::OnEnable() {
  if (!skipEnable) UpdateText();
}

}  // namespace ps::QuorvelSocial
