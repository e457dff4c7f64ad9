// The country grid of the catalogue tool: every country with its flag, kits and groups, and what is missing.
#pragma once

#include <functional>
#include <optional>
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

// Why a picture's pixels cannot be had; empty when it decodes.
using PictureCheck = std::function<std::optional<std::string>(const Picture& picture)>;

struct CatalogueReportParams {
  std::string catalogueName{kCatalogueResource};
  // Printed after the fixed columns, in order (the translated names go here).
  std::vector<CatalogueColumn> extraColumns;
  // Decodes each flag; when empty, a flag whose size could not be read from its header counts as broken.
  PictureCheck checkPicture;
};

// What the report found.
struct CatalogueReportResult {
  int countries = 0;
  int missingFlags = 0;
  int brokenFlags = 0;             // found, but not a picture that decodes
  int problems = 0;                // bad lines of the file, or 1 when it is missing or empty
  std::vector<std::string> names;  // the countries, in catalogue order
  // Whether everything is in place: countries, no bad line, every flag found and decoded.
  bool ok() const { return countries > 0 && missingFlags == 0 && brokenFlags == 0 && problems == 0; }
};

// Prints the grid to `out` and the file's problems to `errors`.
CatalogueReportResult PrintCatalogueReport(Resources& resources, std::ostream& out, std::ostream& errors,
                                           const CatalogueReportParams& params = {});

// The country names in every language but English, one column per language tag, read through `resources`.
std::vector<CatalogueColumn> TranslatedNameColumns(Resources& resources);

// Prints every interface language (name, own name, table, key count) and what is wrong with each table;
// false when a table is missing, not UTF-8, empty, stops early, or lacks one of `requiredKeys` or of the
// English table's keys.
bool PrintLanguageReport(Resources& resources, std::ostream& out, std::ostream& errors,
                         const std::vector<std::string>& requiredKeys = {});

// The keys the game asks for: every screen key and every country name of `countries`.
std::vector<std::string> RequiredKeys(const std::vector<std::string>& countries);

// "#RRGGBB" of an opaque colour.
std::string HexColor(Color color);

}  // namespace ps
