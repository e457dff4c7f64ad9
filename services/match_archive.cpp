/*
 * Turns archived matches into flat tables of named values and back, and times into fixed-width UTC
 * text and back. Writing joins the steps into one text; reading collects the required values
 * first, then parses that text, and hands over the result only when all of it was accepted. Time
 * reading does its own calendar arithmetic, so it depends on no time zone setting.
 */
#include "services/match_archive.h"

#include <ctime>
#include <optional>
#include <string_view>

#include "base/parse_int.h"

namespace ps {

namespace {

std::string ArchiveTimeOf(std::time_t at) {
  std::tm parts{};
  gmtime_r(&at, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

}  // namespace

std::string ArchiveTimeNow() { return ArchiveTimeOf(std::time(nullptr)); }

// Plain division would round towards zero: -1 ms becomes -(1000 / 1000) = -1 second here, 23:59:59
// on the last day of 1969, not midnight of 1970.
std::string ArchiveTimeAt(std::int64_t unixMillis) {
  // Whole seconds, rounded down also before 1970.
  const std::int64_t seconds = unixMillis >= 0 ? unixMillis / 1000 : -((-unixMillis + 999) / 1000);
  return ArchiveTimeOf(static_cast<std::time_t>(seconds));
}

std::optional<std::int64_t> ArchiveTimeMillis(const std::string& text) {
  // Length and separators are settled first, so each substr below stays inside the text at a known
  // position.
  if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
      text[19] != 'Z') {
    return std::nullopt;
  }
  const std::string_view all(text);
  const std::optional<int> year = ParseInteger(all.substr(0, 4), 1970, 9999);
  const std::optional<int> month = ParseInteger(all.substr(5, 2), 1, 12);
  const std::optional<int> day = ParseInteger(all.substr(8, 2), 1, 31);
  const std::optional<int> hour = ParseInteger(all.substr(11, 2), 0, 23);
  const std::optional<int> minute = ParseInteger(all.substr(14, 2), 0, 59);
  // Second 60 admits a leap second; the sum below gives it the same value as second 0 of the next
  // minute.
  const std::optional<int> second = ParseInteger(all.substr(17, 2), 0, 60);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  // Days since 1970 of the civil date (March-based years put the leap day last).
  const std::int64_t y = *year - (*month <= 2 ? 1 : 0);
  // Years start at 1970, so y is at least 1969 and plain division finds the 400-year era. For
  // 1970-01-01: y 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 * 146097 +
  // 135080 - 719468 = 0 days.
  const std::int64_t era = y / 400;
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t dayOfYear = (153 * (*month + (*month > 2 ? -3 : 9)) + 2) / 5 + *day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const std::int64_t days = era * 146097 + dayOfEra - 719468;
  return ((days * 24 + *hour) * 60 + *minute) * 60000 + *second * 1000LL;
}

namespace {

// The integer under `key`; empty when it is missing or a text.
std::optional<int> IntAt(const SettingsValues& values, const char* key) {
  const auto it = values.find(key);
  if (it == values.end() || !std::holds_alternative<int>(it->second)) return std::nullopt;
  return std::get<int>(it->second);
}

// A value of another type counts as missing, since std::get would throw on it.
std::optional<std::string> TextAt(const SettingsValues& values, const char* key) {
  const auto it = values.find(key);
  if (it == values.end() || !std::holds_alternative<std::string>(it->second)) return std::nullopt;
  return std::get<std::string>(it->second);
}

// The steps' text as ArchivedMatchValues writes it; false at the first malformed step.
bool ParseSteps(std::string_view text, std::vector<ArchivedStep>& steps) {
  // An empty text skips the loop and is a valid match without steps.
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    std::string_view one = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Without this, "0,1,500;" would pass, as the loop simply ends on the empty rest.
    if (end != std::string_view::npos && text.empty()) return false;  // a separator ends the text
    const std::size_t a = one.find(',');
    // A missing first comma carries npos into b, so the one test below catches both absences.
    const std::size_t b = a == std::string_view::npos ? a : one.find(',', a + 1);
    if (b == std::string_view::npos) return false;
    const std::optional<int> direction = ParseInteger(one.substr(0, a), 0, 7);
    const std::optional<int> player = ParseInteger(one.substr(a + 1, b - a - 1), 1, 2);
    const std::optional<std::int64_t> millis = ParseInteger<std::int64_t>(one.substr(b + 1), 0, std::int64_t{1} << 40);
    if (!direction || !player || !millis) return false;
    steps.push_back({*direction, *player, *millis});
  }
  return true;
}

}  // namespace

// Steps {0, 1, 1500} and {2, 2, 3200} become "0,1,1500;2,2,3200"; no steps give an empty text. The
// id stays out of the table.
SettingsValues ArchivedMatchValues(const ArchivedMatch& match) {
  std::string steps;
  for (const ArchivedStep& s : match.steps) {
    if (!steps.empty()) steps += ';';
    steps += std::to_string(s.direction) + "," + std::to_string(s.player) + "," + std::to_string(s.millis);
  }
  return {{"finishedAt", match.finishedAt}, {"kind", match.kind},
          {"level", match.level},           {"player1", match.player1},
          {"player2", match.player2},       {"country1", match.country1},
          {"country2", match.country2},     {"sizeX", match.sizeX},
          {"sizeY", match.sizeY},           {"starter", match.starter},
          {"winner", match.winner},         {"how", match.how},
          {"notation", match.notation},     {"steps", steps},
          {"nickname1", match.nickname1},   {"nickname2", match.nickname2},
          {"serverId", match.serverId}};
}

bool ArchivedMatchFromValues(const SettingsValues& values, ArchivedMatch& match, std::string& error) {
  // Everything goes into a local first, so `match` is untouched on each failing return.
  ArchivedMatch m;
  const std::optional<int> level = IntAt(values, "level");
  const std::optional<int> sizeX = IntAt(values, "sizeX");
  const std::optional<int> sizeY = IntAt(values, "sizeY");
  const std::optional<int> starter = IntAt(values, "starter");
  const std::optional<int> winner = IntAt(values, "winner");
  // The assignments below pick these by position, so both lists must change together; the steps
  // come last, at 8.
  const std::optional<std::string> texts[] = {
      TextAt(values, "finishedAt"), TextAt(values, "kind"),     TextAt(values, "player1"),
      TextAt(values, "player2"),    TextAt(values, "country1"), TextAt(values, "country2"),
      TextAt(values, "how"),        TextAt(values, "notation"), TextAt(values, "steps")};
  for (const auto& text : texts) {
    if (!text) {
      error = "a text is missing";
      return false;
    }
  }
  if (!level || !sizeX || !sizeY || !starter || !winner) {
    error = "a number is missing";
    return false;
  }
  m.finishedAt = *texts[0];
  m.kind = *texts[1];
  m.player1 = *texts[2];
  m.player2 = *texts[3];
  m.country1 = *texts[4];
  m.country2 = *texts[5];
  m.how = *texts[6];
  m.notation = *texts[7];
  m.level = *level;
  m.sizeX = *sizeX;
  m.sizeY = *sizeY;
  m.starter = *starter;
  m.winner = *winner;
  if (!ParseSteps(*texts[8], m.steps)) {
    error = "bad steps";
    return false;
  }
  const std::optional<std::string> nickname1 = TextAt(values, "nickname1");
  const std::optional<std::string> nickname2 = TextAt(values, "nickname2");
  m.nickname1 = nickname1.value_or(std::string());
  m.nickname2 = nickname2.value_or(std::string());
  m.serverId = TextAt(values, "serverId").value_or(std::string());
  // The table holds no id, so the caller's own survives the overwrite.
  m.id = match.id;
  match = std::move(m);
  return true;
}

}  // namespace ps
