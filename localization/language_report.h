// A look at the packaged string tables of every supported language, for tools and checks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "localization/string_table.h"
#include "platform/resources.h"

namespace ps {

struct LanguageReport {
  std::string name;
  std::string translation;
  std::string tag;
  std::string resource;                   // the table's resource name
  bool tableFound = false;                // the language's own table exists (otherwise the game falls back to English)
  int keyCount = 0;                       // entries read from its own table
  std::optional<StringTableError> error;  // a repeated key that stops its table
  std::optional<std::string> encodingProblem;  // the table is not UTF-8, so it is not read
  // Keys it lacks: those of the English table and the required keys, in key order.
  std::vector<std::string> missingKeys;

  // Whether the table is there, readable, not empty and complete.
  bool complete() const { return tableFound && keyCount > 0 && !error && !encodingProblem && missingKeys.empty(); }
};

// One report per supported language, in picker order, from `resources`; every table, English included,
// must hold `requiredKeys` (the keys the game asks for) and every key of the English table.
std::vector<LanguageReport> ListLanguages(Resources& resources, const std::vector<std::string>& requiredKeys = {});

}  // namespace ps
