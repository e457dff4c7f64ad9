// The catalogue tool's grid: every country's flag and kits, missing flags and bad lines counted.
#include "apps/catalogue/catalogue_report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/headless/resources_memory.h"

namespace ps {
namespace {

TEST(CatalogueReport, PrintsEveryCountryAndCountsWhatIsMissing) {
  MemoryResources resources;
  resources.AddText("countries/catalogue", "Italy | it | #0066B3 | blue | #FFFFFF | white\n"
                                           "Peru | pe | #FFFFFF | white | #D91023 | red\n");
  resources.AddPicture("Flags/it", 320, 240);
  CatalogueReportParams params;
  params.extraColumns.push_back({"de", [](const CatalogueEntry& entry) { return entry.name == "Italy" ? "Italien" : ""; }});
  std::ostringstream out;
  std::ostringstream errors;
  CatalogueReportResult result = PrintCatalogueReport(resources, out, errors, params);
  EXPECT_EQ(out.str(),
            "#  Country  Flag        Home           Away           de\n"
            "1  Italy    it 320x240  #0066B3 blue   #FFFFFF white  Italien\n"
            "2  Peru     pe MISSING  #FFFFFF white  #D91023 red\n"
            "2 countries, 1 flags missing\n");
  EXPECT_EQ(errors.str(), "");
  EXPECT_FALSE(result.ok());

  resources.AddPicture("Flags/pe", 320, 240);
  EXPECT_TRUE(PrintCatalogueReport(resources, out, errors).ok());

  resources.AddText("countries/catalogue", "Italy | it | #0066B3 | blue | #FFFFFF | white\nPeru\n");
  result = PrintCatalogueReport(resources, out, errors);
  EXPECT_EQ(result.problems, 1);
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(errors.str(), "countries/catalogue:2: expected 6 fields separated by '|', found 1\n");
}

}  // namespace
}  // namespace ps
