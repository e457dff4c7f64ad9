// Each language's country names for the catalogue grid, read from the packaged string tables.
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "apps/catalogue/catalogue_report.h"
#include "localization/language_manager.h"
#include "localization/language_report.h"
#include "localization/string_keys.h"
#include "localization/string_table.h"
#include "localization/supported_language.h"

namespace ps {

// Reads the tables once, here; the cells later look names up in memory and no longer need
// resources.
std::vector<CatalogueColumn> TranslatedNameColumns(Resources& resources) {
  std::vector<CatalogueColumn> columns;
  for (const SupportedLanguage& language : DefaultSupportedLanguages()) {
    if (language.langTag.empty()) continue;  // English names are the keys, already in the grid
    // A table that cannot be loaded becomes an empty one, so its column still appears and reads
    // MISSING for each country.
    const std::optional<std::string> text = resources.LoadText(StringTableResource(language.langTag));
    // Shared so the column's cell function can outlive this loop.
    auto table = std::make_shared<StringTable>(text ? ParseStringTable(*text).entries : StringTable{});
    // The heading is the tag without its first character. The skip of empty tags above also
    // protects this call, since substr(1) of an empty string throws.
    columns.push_back({language.langTag.substr(1), [table](const CatalogueEntry& entry) {
                         const auto found = table->find(entry.name);
                         // A key with an empty translation counts as missing, just like an absent
                         // key.
                         return found == table->end() || found->second.empty() ? std::string("MISSING") : found->second;
                       }});
  }
  return columns;
}

// Goes through the whole list even after a failure, so one run shows the problems of all
// languages.
bool PrintLanguageReport(Resources& resources, std::ostream& out, std::ostream& errors,
                         const std::vector<std::string>& requiredKeys) {
  bool ok = true;
  for (const LanguageReport& report : ListLanguages(resources, requiredKeys)) {
    out << report.name << "  " << report.translation << "  " << report.resource << "  "
        << (report.tableFound ? std::to_string(report.keyCount) + " keys" : std::string("MISSING")) << '\n';
    if (report.encodingProblem) errors << report.resource << ": " << *report.encodingProblem << '\n';
    // Left out for a missing or wrongly encoded table, which is reported in its own way, so one
    // cause does not give two messages.
    if (report.tableFound && !report.encodingProblem && report.keyCount == 0) {
      errors << report.resource << ": no keys\n";
    }
    if (report.error) {
      errors << report.resource << ":" << report.error->line << ": repeated key \"" << report.error->key << "\"\n";
    }
    for (const std::string& key : report.missingKeys) {
      errors << report.resource << ": lacks the key \"" << key << "\"\n";
    }
    // Once false, ok stays false; a later complete table cannot win it back.
    ok = ok && report.complete();
  }
  return ok;
}

// Screen keys come first, then the countries in the order given. A country's English name is
// itself its key, so the names go in unchanged, and duplicates are not removed.
std::vector<std::string> RequiredKeys(const std::vector<std::string>& countries) {
  std::vector<std::string> keys(keys::kScreenKeys.begin(), keys::kScreenKeys.end());
  keys.insert(keys.end(), countries.begin(), countries.end());
  return keys;
}

}  // namespace ps
