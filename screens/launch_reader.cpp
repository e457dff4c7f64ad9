#include "screens/launch_reader.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "common/game_type_names.h"
#include "base/escaped_text.h"
#include "base/utf8.h"

namespace ps {

namespace {

// Enough of a rejected value to recognise it, never raw control bytes.
std::string Quoted(std::string_view value) {
  constexpr std::size_t kShown = 48;
  if (value.size() <= kShown) return "\"" + EscapeUnprintable(value) + "\"";
  return "\"" + EscapeUnprintable(value.substr(0, kShown)) + "...\"";
}

// "a, b or c" from a table's names.
template <typename Table>
std::string NameList(const Table& table) {
  std::string list;
  const std::size_t count = std::size(table);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) list += i + 1 == count ? " or " : ", ";
    list += table[i].name;
  }
  return list;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool IsLaunchChoice(std::string_view key) {
  return key == "mode" || key == "level" || key == "country1" || key == "country2" || key == "room" ||
         key == "nickname";
}

std::string ReadLaunchChoice(std::string_view key, std::string_view value, GameLaunch& launch) {
  const std::string name(key);
  if (value.empty()) return name + " needs a value";
  if (key == "mode") {
    const std::optional<GameType> mode = GameTypeNamed(value);
    if (!mode) return "mode must be " + NameList(kGameTypeNames) + ", not " + Quoted(value);
    launch.mode = mode;
  } else if (key == "level") {
    const std::optional<GameDifficulty> level = GameDifficultyNamed(value);
    if (!level) return "level must be " + NameList(kGameDifficultyNames) + ", not " + Quoted(value);
    launch.level = level;
  } else if (key == "room" || key == "nickname") {
    if (!IsPrintableText(value, kMaxLaunchNameLength)) {
      return name + " must be at most " + std::to_string(kMaxLaunchNameLength) +
             " characters of UTF-8 without control characters, not " + Quoted(value);
    }
    (key == "room" ? launch.room : launch.nickname) = std::string(value);
  } else if (key == "country1" || key == "country2") {
    if (!IsPrintableText(value, kMaxLaunchCountryLength)) return name + " is not a country's name: " + Quoted(value);
    (key == "country1" ? launch.country1 : launch.country2) = std::string(value);
  } else {
    return "unknown choice " + Quoted(key);
  }
  return {};
}

std::string CheckLaunchCountries(const GameLaunch& launch, const std::vector<std::string>& known) {
  for (const std::string* name : {&launch.country1, &launch.country2}) {
    if (!name->empty() && std::find(known.begin(), known.end(), *name) == known.end()) {
      return "unknown country " + Quoted(*name);
    }
  }
  return {};
}

std::optional<std::string> DecodeQueryPart(std::string_view part) {
  std::string decoded;
  decoded.reserve(part.size());
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (part[i] == '+') {
      decoded += ' ';
    } else if (part[i] != '%') {
      decoded += part[i];
    } else {
      if (i + 2 >= part.size()) return std::nullopt;
      const int h = HexDigit(part[i + 1]);
      const int l = HexDigit(part[i + 2]);
      if (h < 0 || l < 0) return std::nullopt;
      decoded += static_cast<char>(h * 16 + l);
      i += 2;
    }
  }
  return decoded;
}

LaunchQuery ReadLaunchQuery(std::string_view query) {
  LaunchQuery read;
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  while (!query.empty()) {
    const std::size_t end = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, end);
    query.remove_prefix(std::min(end + 1, query.size()));
    const std::size_t equals = pair.find('=');
    const std::optional<std::string> key = DecodeQueryPart(pair.substr(0, equals));
    // Keys of other uses (and keys that cannot be read) are none of the game's business.
    if (!key || !IsLaunchChoice(*key)) continue;
    const std::string_view raw = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
    const std::optional<std::string> value = DecodeQueryPart(raw);
    if (!value) {
      read.problems.push_back(*key + " has a broken percent escape: " + Quoted(raw));
      continue;
    }
    std::string problem = ReadLaunchChoice(*key, *value, read.launch);
    if (!problem.empty()) read.problems.push_back(std::move(problem));
  }
  if (!read.launch.room.empty() && read.launch.mode != GameType::Online) read.problems.push_back("room needs mode=online");
  return read;
}

}  // namespace ps
