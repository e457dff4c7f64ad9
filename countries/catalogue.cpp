/*
 * Turns the catalogue text into countries in two stages: ParseCatalogue checks the text line by
 * line and sorts the results into entries and problems, and BuildCountries loads a flag for each
 * entry. Within a line, SplitFields cuts and trims the fields, and ReadEntry and ReadKit check
 * them, handing back a problem text or nothing. Problems are data until LoadCatalogue logs them,
 * which lets CatalogueNames reuse the same parser silently. The string views in between point into
 * the loaded text, which must outlive the parsing; the entries hold their own copies.
 */
#include "countries/catalogue.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "base/log.h"

namespace ps {
namespace {

constexpr std::size_t kFieldCount = 6;

// Dropping '\r' lets files with Windows line ends parse like others. Text made only of blanks
// becomes empty.
std::string_view Trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Gives one field more than there are bars, empty ones included: "a | b |" yields "a", "b" and "".
// A trailing bar therefore counts towards the field total and makes a six-field line fail.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t bar = line.find('|', start);
    fields.push_back(Trim(line.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start)));
    if (bar == std::string_view::npos) return fields;
    start = bar + 1;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Marks a character that is no hex digit; real digits are 0 to 15, so callers test for a
  // negative value.
  return -1;
}

// "#RRGGBB" as an opaque colour; empty for any other text.
std::optional<Color> ParseHexColor(std::string_view text) {
  // The length test comes first and makes the indexes 1 to 6 below valid.
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  int channels[3] = {};
  for (int i = 0; i < 3; ++i) {
    const int high = HexDigit(text[static_cast<std::size_t>(1 + 2 * i)]);
    const int low = HexDigit(text[static_cast<std::size_t>(2 + 2 * i)]);
    if (high < 0 || low < 0) return std::nullopt;
    // For "#0066B3" the pairs give 0, 6 * 16 + 6 = 102 and 11 * 16 + 3 = 179.
    channels[i] = high * 16 + low;
  }
  return ColorFromBytes(channels[0], channels[1], channels[2]);
}

// The flag becomes the last part of a resource name, so slashes, dots and blanks are refused, and
// so is an empty name. The ranges are plain ASCII and do not depend on the locale.
bool IsFlagName(std::string_view flag) {
  const auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  };
  return !flag.empty() && std::all_of(flag.begin(), flag.end(), allowed);
}

// Fills one kit of `entry` from its colour and group fields; the problem text when one is bad.
std::optional<std::string> ReadKit(std::string_view kit, std::string_view colorText, std::string_view groupText,
                                   Color& color, ColorGroup& group) {
  const std::optional<Color> parsedColor = ParseHexColor(colorText);
  if (!parsedColor) return std::string(kit) + " colour '" + std::string(colorText) + "' is not #RRGGBB";
  const std::optional<ColorGroup> parsedGroup = ColorGroupFromName(groupText);
  if (!parsedGroup) {
    return std::string(kit) + " group '" + std::string(groupText) +
           "' is not one of white, dark, red, orange, green, blue";
  }
  // Written only after both fields parsed, so a bad group does not leave a kit with its new colour
  // and old group.
  color = *parsedColor;
  group = *parsedGroup;
  return std::nullopt;
}

// The entry of one non-blank, non-comment line; the problem text when the line is bad.
std::optional<std::string> ReadEntry(std::string_view line, CatalogueEntry& entry) {
  const std::vector<std::string_view> fields = SplitFields(line);
  if (fields.size() != kFieldCount) {
    return "expected " + std::to_string(kFieldCount) + " fields separated by '|', found " +
           std::to_string(fields.size());
  }
  if (fields[0].empty()) return std::string("the country name is empty");
  if (!IsFlagName(fields[1])) {
    return "flag name '" + std::string(fields[1]) + "' may hold only letters, digits, '_' and '-'";
  }
  entry.name = std::string(fields[0]);
  entry.flag = std::string(fields[1]);
  // The home kit is checked first and the first problem ends the reading, so a line reports one
  // problem at most. By then the entry may be partly filled; the caller drops it.
  if (auto problem = ReadKit("home", fields[2], fields[3], entry.home, entry.homeGroup)) return problem;
  return ReadKit("away", fields[4], fields[5], entry.away, entry.awayGroup);
}

}  // namespace

ParsedCatalogue ParseCatalogue(std::string_view text) {
  ParsedCatalogue parsed;
  // A UTF-8 byte order mark would otherwise stick to the first line, becoming part of the country
  // name or hiding a leading '#'.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::map<std::string, int, std::less<>> firstLine;  // by name
  int lineNumber = 0;
  while (!text.empty()) {
    // Counted before blank and comment lines are skipped, so the numbers match those of a text
    // editor.
    ++lineNumber;
    const std::size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    // The last line may lack a line break. Then everything left is removed; end + 1 would wrap
    // round to 0, remove nothing and keep the loop running for ever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // The line is trimmed already, so an indented '#' also starts a comment.
    if (line.empty() || line.front() == '#') continue;

    CatalogueEntry entry;
    entry.line = lineNumber;
    if (std::optional<std::string> problem = ReadEntry(line, entry)) {
      parsed.problems.push_back({lineNumber, std::move(*problem)});
      continue;
    }
    // Only lines that parsed well claim a name, so a corrected copy after a bad line is accepted.
    // For a repeated name the first line wins and its number is the one reported. Names are
    // compared exactly, including case. The map copies the name, so the entry can still be moved
    // into the result below.
    auto [known, inserted] = firstLine.try_emplace(entry.name, lineNumber);
    if (!inserted) {
      parsed.problems.push_back(
          {lineNumber, "'" + entry.name + "' is listed already on line " + std::to_string(known->second)});
      continue;
    }
    parsed.entries.push_back(std::move(entry));
  }
  return parsed;
}

std::string FlagResourceName(std::string_view flag) { return std::string(kFlagFolder) + "/" + std::string(flag); }

std::vector<CountryInfo> BuildCountries(const std::vector<CatalogueEntry>& entries, Resources& resources) {
  std::vector<CountryInfo> countries;
  countries.reserve(entries.size());
  for (const CatalogueEntry& entry : entries) {
    CountryInfo country;
    country.name = entry.name;
    country.sprite = resources.LoadPicture(FlagResourceName(entry.flag));
    country.ColorHome = entry.home;
    country.ColorAway = entry.away;
    country.ColorHomeGroup = entry.homeGroup;
    country.ColorAwayGroup = entry.awayGroup;
    countries.push_back(std::move(country));
  }
  return countries;
}

std::vector<std::string> CatalogueNames(Resources& resources, std::string_view name) {
  std::vector<std::string> names;
  if (const std::optional<std::string> text = resources.LoadText(name)) {
    // The loop's reference to entries keeps the whole temporary result alive until the loop ends,
    // so the names can be moved out of it.
    for (CatalogueEntry& entry : ParseCatalogue(*text).entries) names.push_back(std::move(entry.name));
  }
  return names;
}

std::vector<CountryInfo> LoadCatalogue(Resources& resources, std::string_view name) {
  const std::optional<std::string> text = resources.LoadText(name);
  if (!text) {
    Log("Country catalogue " + std::string(name) + " is missing; no countries");
    return {};
  }
  const ParsedCatalogue parsed = ParseCatalogue(*text);
  for (const CatalogueProblem& problem : parsed.problems) {
    Log(std::string(name) + ":" + std::to_string(problem.line) + ": " + problem.message);
  }
  // A file with only bad lines logs each of them and then this line; a missing file has returned
  // above and is logged once.
  if (parsed.entries.empty()) Log("Country catalogue " + std::string(name) + " holds no countries");
  return BuildCountries(parsed.entries, resources);
}

}  // namespace ps
