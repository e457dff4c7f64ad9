#include "localization/language_report.h"

#include <utility>

#include "localization/language_manager.h"
#include "localization/supported_language.h"

namespace ps {

std::vector<LanguageReport> ListLanguages(Resources& resources) {
  std::vector<LanguageReport> reports;
  for (const SupportedLanguage& language : DefaultSupportedLanguages()) {
    LanguageReport report;
    report.name = language.name;
    report.translation = language.translation;
    report.tag = language.langTag;
    report.resource = StringTableResource(language.langTag);
    if (const std::optional<std::string> text = resources.LoadText(report.resource)) {
      const ParsedStringTable parsed = ParseStringTable(*text);
      report.tableFound = true;
      report.keyCount = static_cast<int>(parsed.entries.size());
      report.error = parsed.error;
    }
    reports.push_back(std::move(report));
  }
  return reports;
}

}  // namespace ps
