// The interface languages the game offers: their names, device language, table suffix and casing locale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"

namespace ps {

// One interface language.
struct SupportedLanguage {
  std::string name;                               // English name; identifies the language in the stored setting
  std::string translation;                        // the language's own name for itself, shown in the picker
  DeviceLanguage lang = DeviceLanguage::Unknown;  // the device language that picks it at first start
  std::string langTag;                            // suffix of its string table's resource name; empty for English

  bool operator==(const SupportedLanguage&) const = default;
};

// The fifteen languages in picker order, English first.
std::vector<SupportedLanguage> DefaultSupportedLanguages();

// The locale whose casing rules apply to `language` ("tr" for Turkish, "en" for English), from its tag.
std::string CasingLocale(const SupportedLanguage& language);

}  // namespace ps
