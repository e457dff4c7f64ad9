/*
 * Builds the fixed language list anew on each call and derives a casing locale from a language's
 * table suffix. The suffix is enough for most rows, because it is a language code behind an
 * underscore; CasingLocale settles the empty suffix and the Malay one before it strips anything.
 */
#include "localization/supported_language.h"

namespace ps {

std::vector<SupportedLanguage> DefaultSupportedLanguages() {
  return {
      {"English", "English", DeviceLanguage::English, ""},
      {"German", "Deutsch", DeviceLanguage::German, "_de"},
      {"Spanish", "español", DeviceLanguage::Spanish, "_es"},
      {"French", "français", DeviceLanguage::French, "_fr"},
      {"Italian", "italiano", DeviceLanguage::Italian, "_it"},
      {"Indonesian", "Bahasa Indonesia", DeviceLanguage::Indonesian, "_id"},
      {"Japanese", "日本語", DeviceLanguage::Japanese, "_ja"},
      {"Korean", "한국어", DeviceLanguage::Korean, "_ko"},
      // Malay has no device language of its own, so only the picker reaches it.
      {"Malay", "Bahasa melayu", DeviceLanguage::Unknown, "_my"},
      {"Dutch", "Nederlands", DeviceLanguage::Dutch, "_nl"},
      {"Portuguese", "português", DeviceLanguage::Portuguese, "_pt"},
      {"Russian", "Русский язык", DeviceLanguage::Russian, "_ru"},
      {"Turkish", "Türkçe", DeviceLanguage::Turkish, "_tr"},
      {"ChineseSimplified", "简化字", DeviceLanguage::ChineseSimplified, "_zh_cn"},
      {"ChineseTraditional", "正體字/繁體字", DeviceLanguage::ChineseTraditional, "_zh_tw"},
  };
}

std::string CasingLocale(const SupportedLanguage& language) {
  std::string_view tag = language.langTag;
  if (tag.empty()) return "en";
  // The Malay table's suffix is not the language's own code.
  if (tag == "_my") return "ms";
  // Only the leading underscore goes, so "_zh_cn" becomes "zh_cn" and "_tr" becomes "tr". The
  // check for an empty tag above is what makes front() valid here.
  if (tag.front() == '_') tag.remove_prefix(1);
  return std::string(tag);
}

}  // namespace ps
