/*
 * Examines the tables in two passes. The first loads and parses one table per default language and
 * keeps its entries beside its report; the second compares those entries with the expected keys.
 * The split is needed because the English keys must be collected before another table can be
 * judged.
 */
#include "localization/language_report.h"

#include <set>
#include <utility>

#include "localization/language_manager.h"
#include "localization/supported_language.h"

namespace ps {

std::vector<LanguageReport> ListLanguages(Resources& resources, const std::vector<std::string>& requiredKeys) {
  std::vector<LanguageReport> reports;
  // Runs parallel to `reports`: a table that was not read still adds an empty entry, so index i
  // means the same language in both.
  std::vector<StringTable> tables;
  for (const SupportedLanguage& language : DefaultSupportedLanguages()) {
    LanguageReport report;
    report.name = language.name;
    report.translation = language.translation;
    report.tag = language.langTag;
    report.resource = StringTableResource(language.langTag);
    StringTable table;
    if (const std::optional<std::string> text = resources.LoadText(report.resource)) {
      report.tableFound = true;
      report.encodingProblem = StringTableEncodingProblem(*text);
      if (!report.encodingProblem) {
        ParsedStringTable parsed = ParseStringTable(*text);
        // Counted before the entries are moved out below.
        report.keyCount = static_cast<int>(parsed.entries.size());
        report.error = parsed.error;
        table = std::move(parsed.entries);
      }
    }
    reports.push_back(std::move(report));
    tables.push_back(std::move(table));
  }

  std::set<std::string, std::less<>> expected(requiredKeys.begin(), requiredKeys.end());
  for (std::size_t i = 0; i < reports.size(); ++i) {
    // The empty tag marks the English table. If it could not be read, its entries are empty and
    // only requiredKeys are expected.
    if (reports[i].tag.empty()) {
      for (const auto& entry : tables[i]) expected.insert(entry.first);
    }
  }
  for (std::size_t i = 0; i < reports.size(); ++i) {
    // A missing or unreadable table is reported as such, not key by key.
    if (!reports[i].tableFound || reports[i].encodingProblem) continue;
    for (const std::string& key : expected) {
      if (tables[i].count(key) == 0) reports[i].missingKeys.push_back(key);
    }
  }
  return reports;
}

}  // namespace ps
