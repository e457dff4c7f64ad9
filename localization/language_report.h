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
  std::string resource;     // the table's resource name
  bool tableFound = false;  // the language's own table exists (otherwise the game falls back to English)
  int keyCount = 0;         // entries read from its own table
  std::optional<StringTableError> error;  // a repeated key that stops its table
};

// One report per supported language, in picker order, from `resources`.
std::vector<LanguageReport> ListLanguages(Resources& resources);

}  // namespace ps
