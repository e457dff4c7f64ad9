// The country grid of the catalogue tool: every country with its flag, kits and groups, and what is missing.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "countries/catalogue.h"
#include "platform/resources.h"

namespace ps {

// One more column of the grid: its heading and the cell of each country.
struct CatalogueColumn {
  std::string title;
  std::function<std::string(const CatalogueEntry& entry)> cell;
};

struct CatalogueReportParams {
  std::string catalogueName{kCatalogueResource};
  // Printed after the fixed columns, in order (the translated names go here).
  std::vector<CatalogueColumn> extraColumns;
};

// What the report found.
struct CatalogueReportResult {
  int countries = 0;
  int missingFlags = 0;
  int problems = 0;  // bad lines of the file, or 1 when it is missing or empty
  // Whether everything is in place: countries, no bad line, every flag found.
  bool ok() const { return countries > 0 && missingFlags == 0 && problems == 0; }
};

// Prints the grid to `out` and the file's problems to `errors`.
CatalogueReportResult PrintCatalogueReport(Resources& resources, std::ostream& out, std::ostream& errors,
                                           const CatalogueReportParams& params = {});

// The country names in every language but English, one column per language tag, read through `resources`.
std::vector<CatalogueColumn> TranslatedNameColumns(Resources& resources);

// Prints every interface language (name, own name, table, key count); false when a table is missing or stops early.
bool PrintLanguageReport(Resources& resources, std::ostream& out, std::ostream& errors);

// "#RRGGBB" of an opaque colour.
std::string HexColor(Color color);

}  // namespace ps
