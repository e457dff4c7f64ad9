// The catalogue tool: prints every country with its flag and kits; exits 1 when a flag, line or table is wrong.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/catalogue/catalogue_report.h"
#include "backends/files/file_resources.h"
#ifdef PS_CATALOGUE_DECODES
#include "backends/sdl/picture_textures.h"
#endif

namespace {

// Printed to standard output for --help and after the error message for a bad option.
constexpr std::string_view kUsage =
    "usage: paper-soccer-catalogue [--assets DIR] [--names]\n"
    "Prints the country catalogue: name, flag picture (size, or MISSING), home and away kit colours and groups,\n"
    "then every interface language with its own name and its string table.\n"
    "Exits 1 when a flag is missing or does not decode, a catalogue line is bad, or a string table is missing,\n"
    "not UTF-8, empty, has a repeated key or lacks a key of the English table or one the game asks for;\n"
    "2 on bad options.\n"
    "  --assets DIR  the game's asset folder (default: found next to the program or in the source tree)\n"
    "  --names       also a column per language with the country's translated name\n"
    "  --help        this text\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  ps::FileResourcesParams resources;  // an empty asset folder is looked for
  bool withNames = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (args[i] == "--names") {
      withNames = true;
      continue;
    }
    // As the last argument, --assets has no folder to take and drops through to the error below,
    // which tells this case from an unknown option.
    if (args[i] == "--assets" && i + 1 < args.size()) {
      resources.assetFolder = args[++i];
      continue;
    }
    const std::string problem = args[i] == "--assets" ? "--assets needs a folder" : "unknown option " + args[i];
    std::cerr << "paper-soccer-catalogue: " << problem << "\n" << kUsage;
    return 2;
  }
  resources.searchPaths = ps::SystemResourceSearchPaths();
  ps::FileResources files(resources);

  ps::CatalogueReportParams params;
  // The columns are built before the report runs, as it prints them from params.
  if (withNames) params.extraColumns = ps::TranslatedNameColumns(files);
#ifdef PS_CATALOGUE_DECODES
  // Turns the decoder's answer around: success becomes an empty result, and a failure becomes the
  // reason to print. Without the image library checkPicture stays empty, and the report goes by
  // the size in the picture's header.
  params.checkPicture = [](const ps::Picture& picture) -> std::optional<std::string> {
    std::string error;
    if (ps::DecodePicture(picture, 64, error)) return std::nullopt;
    return "does not decode: " + error;
  };
#else
  std::cerr << "paper-soccer-catalogue: built without the image library; flags are checked by their headers only\n";
#endif
  // Must come before the language report, which needs the country names found here as required
  // string keys.
  const ps::CatalogueReportResult result = ps::PrintCatalogueReport(files, std::cout, std::cerr, params);
  // Kept in a variable of its own so the languages are printed even when the catalogue has failed;
  // called inside the && below, the report would be skipped then.
  const bool languagesOk = ps::PrintLanguageReport(files, std::cout, std::cerr, ps::RequiredKeys(result.names));
  // Either report can fail the run, for instance a complete catalogue with one string table
  // missing.
  return result.ok() && languagesOk ? 0 : 1;
}
