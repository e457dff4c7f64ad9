// The country catalogue file: a small line reader, and the catalogue built from it with flags from the resources.
//
// File format (UTF-8 text), one country a line in display order, six fields separated by "|":
//   name | flag | home colour | home group | away colour | away group
//   Italy | it | #0066B3 | blue | #FFFFFF | white
// The flag is the base name of a picture in the "Flags" folder; colours are "#RRGGBB"; groups are one of
// white, dark, red, orange, green, blue. Spaces around fields are ignored; blank lines and lines starting
// with "#" are skipped. A bad line is left out and reported with its line number; the rest still loads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "countries/country_info.h"
#include "platform/resources.h"

namespace ps {

// The resource name of the game's catalogue (the file "countries/catalogue.txt" in the asset folder).
inline constexpr std::string_view kCatalogueResource = "countries/catalogue";
// The picture folder the flags are loaded from.
inline constexpr std::string_view kFlagFolder = "Flags";

// One line of the catalogue file.
struct CatalogueEntry {
  std::string name;
  std::string flag;  // base name of the flag picture, e.g. "it" for "Flags/it"
  Color home = Color::Clear();
  ColorGroup homeGroup = ColorGroup::White;
  Color away = Color::Clear();
  ColorGroup awayGroup = ColorGroup::White;
  int line = 0;  // where it stands in the file, from 1
};

// Something wrong with one line of the file.
struct CatalogueProblem {
  int line = 0;  // from 1
  std::string message;
};

struct ParsedCatalogue {
  std::vector<CatalogueEntry> entries;     // the good lines, in file order
  std::vector<CatalogueProblem> problems;  // the bad lines, in file order
};

// Reads the catalogue text; never fails as a whole: bad lines become problems and are left out.
ParsedCatalogue ParseCatalogue(std::string_view text);

// The picture name of a flag: "it" -> "Flags/it".
std::string FlagResourceName(std::string_view flag);

// The countries of `entries` with their flags loaded from `resources` (a missing flag leaves `sprite` null).
std::vector<CountryInfo> BuildCountries(const std::vector<CatalogueEntry>& entries, Resources& resources);

// The country names of catalogue `name`, in file order, read without logging its bad lines or loading flags
// (LoadCatalogue tells those, once); empty when it is missing.
std::vector<std::string> CatalogueNames(Resources& resources, std::string_view name = kCatalogueResource);

// Reads, checks and builds the catalogue `name` from `resources`; logs every problem as
// "<name>:<line>: <what>" and a missing or empty catalogue once. Empty when nothing usable was found.
std::vector<CountryInfo> LoadCatalogue(Resources& resources, std::string_view name = kCatalogueResource);

}  // namespace ps
