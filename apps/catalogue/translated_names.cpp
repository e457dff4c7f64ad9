// The place for each language's country names in the catalogue grid.
#include "apps/catalogue/catalogue_report.h"

namespace ps {

std::vector<CatalogueColumn> TranslatedNameColumns() {
  // One column per supported language, titled with its tag, each cell the country's name from that
  // language's string table (the English name is the key); added once the string tables can be listed.
  return {};
}

}  // namespace ps
