/*
 * Turns the country catalogue into an aligned text grid and counts what is wrong with it. The
 * parsed entries become rows of text first, with each flag looked up and checked on the way; the
 * column widths are then measured over all rows, and only after that is anything printed to the
 * grid's stream. Bad lines and broken flags are explained on the error stream and counted in the
 * result. A missing catalogue, or one without countries, ends the report before the grid.
 */
#include "apps/catalogue/catalogue_report.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace ps {
namespace {

// Characters on screen of a UTF-8 text (continuation bytes do not count).
std::size_t DisplayWidth(const std::string& text) {
  // Continuation bytes have the form 10xxxxxx, so the two bytes of "é", C3 A9, count as one.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U; }));
}

std::string Kit(Color color, ColorGroup group) { return HexColor(color) + " " + std::string(ColorGroupName(group)); }

// Pads each cell but the last to its column's width plus two spaces: "Flag" in a column of width 7
// gets 5. No cell may be wider than its entry in widths, as the unsigned subtraction would wrap to
// a huge count.
void PrintRow(std::ostream& out, const std::vector<std::string>& cells, const std::vector<std::size_t>& widths) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    line += cells[i];
    if (i + 1 < cells.size()) line += std::string(widths[i] - DisplayWidth(cells[i]) + 2, ' ');
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out << line << '\n';
}

// The caller's check decides alone when there is one; the size from the header is looked at only
// without it.
std::optional<std::string> FlagProblem(const Picture& flag, const PictureCheck& check) {
  if (check) return check(flag);
  if (flag.width <= 0 || flag.height <= 0) return std::string("not a PNG or SVG picture (its size cannot be read)");
  return std::nullopt;
}

}  // namespace

std::string HexColor(Color color) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex = "#";
  for (float channel : {color.r, color.g, color.b}) {
    // Rounds to the nearest step and clamps channels outside 0 to 1: 0.5 gives 127.5, rounded to
    // 128 and written "80"; 1.2 gives 306, held at 255 and written "FF".
    const int byte = std::clamp(static_cast<int>(std::lround(channel * 255.0F)), 0, 255);
    hex += kDigits[byte / 16];
    hex += kDigits[byte % 16];
  }
  return hex;
}

CatalogueReportResult PrintCatalogueReport(Resources& resources, std::ostream& out, std::ostream& errors,
                                           const CatalogueReportParams& params) {
  CatalogueReportResult result;
  const std::optional<std::string> text = resources.LoadText(params.catalogueName);
  if (!text) {
    errors << params.catalogueName << ": missing\n";
    result.problems = 1;
    return result;
  }
  const ParsedCatalogue parsed = ParseCatalogue(*text);
  for (const CatalogueProblem& problem : parsed.problems) {
    errors << params.catalogueName << ":" << problem.line << ": " << problem.message << '\n';
  }
  result.problems = static_cast<int>(parsed.problems.size());
  result.countries = static_cast<int>(parsed.entries.size());
  if (parsed.entries.empty()) {
    errors << params.catalogueName << ": no countries\n";
    // Keeps the number of bad lines when there are some, and makes it 1 for a file with neither
    // bad lines nor countries.
    result.problems = std::max(result.problems, 1);
    return result;
  }

  std::vector<std::vector<std::string>> rows;
  // The heading is a row like the others, so its titles count towards the widths too. Every row
  // must have as many cells as it, because widths has one entry per title.
  std::vector<std::string> heading = {"#", "Country", "Flag", "Home", "Away"};
  for (const CatalogueColumn& column : params.extraColumns) heading.push_back(column.title);
  rows.push_back(heading);
  int number = 0;
  for (const CatalogueEntry& entry : parsed.entries) {
    result.names.push_back(entry.name);
    const PictureHandle flag = resources.LoadPicture(FlagResourceName(entry.flag));
    std::string flagCell = entry.flag;
    // A missing flag shows in its cell and in the last line's total, but writes nothing to the
    // error stream.
    if (flag == nullptr) {
      ++result.missingFlags;
      flagCell += " MISSING";
    } else if (const std::optional<std::string> broken = FlagProblem(*flag, params.checkPicture)) {
      ++result.brokenFlags;
      flagCell += " BROKEN";
      errors << FlagResourceName(entry.flag) << " (" << entry.name << "): " << *broken << '\n';
    } else {
      flagCell += " " + std::to_string(flag->width) + "x" + std::to_string(flag->height);
    }
    std::vector<std::string> row = {std::to_string(++number), entry.name, flagCell, Kit(entry.home, entry.homeGroup),
                                    Kit(entry.away, entry.awayGroup)};
    for (const CatalogueColumn& column : params.extraColumns) row.push_back(column.cell(entry));
    rows.push_back(std::move(row));
  }

  // The widths need all rows, which is why the rows are collected before the first is printed.
  std::vector<std::size_t> widths(heading.size(), 0);
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], DisplayWidth(row[i]));
  }
  for (const auto& row : rows) PrintRow(out, row, widths);
  out << result.countries << " countries, " << result.missingFlags << " flags missing";
  if (result.brokenFlags > 0) out << ", " << result.brokenFlags << " flags broken";
  out << '\n';
  return result;
}

}  // namespace ps
