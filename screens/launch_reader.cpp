/*
 * Turns text from outside the game into checked launch choices, and turns match notations into
 * links and replay records. An address query is split into pairs, each part is percent-decoded,
 * and the known keys pass through one reader that fills a GameLaunch or returns a message. A
 * pasted text is either a link, which takes that same path, or a bare notation, which is checked
 * directly. Nothing here throws on bad input by design: functions report by message or empty
 * optional, and an empty message means success. The functions share no state.
 */
#include "screens/launch_reader.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "base/escaped_text.h"
#include "base/utf8.h"
#include "common/game_type_names.h"
#include "match/match.h"
#include "match/match_notation.h"

namespace ps {

namespace {

// Enough of a rejected value to recognise it, never raw control bytes.
std::string Quoted(std::string_view value) {
  // The limit counts bytes of the raw value; cutting before escaping means no escape sequence is
  // cut in half.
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
    // Two names give "a or b" and a single name stands alone, since a separator is only added
    // before the second name onwards.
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

// Must list the same keys as the branches of ReadLaunchChoice: ReadLaunchQuery silently skips a
// key absent here, and one present only here would be reported as an unknown choice.
bool IsLaunchChoice(std::string_view key) {
  return key == "mode" || key == "level" || key == "country1" || key == "country2" || key == "room" ||
         key == "nickname" || key == "replay";
}

std::string CheckSharedNotation(std::string_view text) {
  if (text.empty()) return "no match notation";
  // Checked before the scan and the replay, so the length limit also bounds their work.
  if (text.size() > static_cast<std::size_t>(kMaxSharedNotationLength)) {
    return "a match notation has at most " + std::to_string(kMaxSharedNotationLength) + " characters, not " +
           std::to_string(text.size());
  }
  // The notation's own characters only: nothing else reaches its reader.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!allowed) {
      return "character " + std::to_string(i + 1) + " " + Quoted(text.substr(i, 1)) +
             " is not in a match notation (a to z, 0 to 9, - and .)";
    }
  }
  // The match is scratch space: the notation is played into it to learn whether it is legal, and
  // only the verdict is kept.
  Match match;
  const NotationReading reading = ReadNotation(text, match);
  return reading.ok ? std::string() : reading.error;
}

SharedMatch ReadSharedMatch(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  SharedMatch shared;
  // A link to the game's page carries the match in its query.
  const std::size_t query = text.find('?');
  // A notation may contain neither '?' nor ':', so requiring both marks cannot mistake a legal
  // notation for a link.
  if (query != std::string_view::npos && text.find("://") != std::string_view::npos) {
    const std::size_t fragment = text.find('#', query);
    // With '?' at 20 and '#' at 35 the length is 15, the '?' included; without a fragment npos
    // makes substr take the rest.
    const std::size_t length = fragment == std::string_view::npos ? fragment : fragment - query;
    const LaunchQuery read = ReadLaunchQuery(text.substr(query, length));
    // One problem refuses the whole link, even if its replay was read; only the first is shown.
    if (!read.problems.empty()) {
      shared.error = read.problems.front();
    } else if (read.launch.replay.empty()) {
      shared.error = "the link holds no match";
    } else {
      shared.notation = read.launch.replay;
    }
    return shared;
  }
  shared.error = CheckSharedNotation(text);
  if (shared.error.empty()) shared.notation = std::string(text);
  return shared;
}

ArchivedMatch SharedMatchRecord(std::string_view notation) {
  ArchivedMatch record;
  record.kind = std::string(kSharedMatchKind);
  record.player1 = "player 1";
  record.player2 = "player 2";
  record.notation = std::string(notation);
  Match match;
  const NotationReading reading = ReadNotation(notation, match);
  // An illegal notation still yields a record, with the pitch, starter and result left at their
  // defaults.
  if (!reading.ok) return record;
  record.sizeX = reading.sizeX;
  record.sizeY = reading.sizeY;
  record.starter = reading.starter;
  record.winner = reading.winner;
  record.how = std::string(MatchEndName(reading.end));
  return record;
}

// Each branch validates before it assigns, which is what leaves `launch` untouched on failure. A
// key given twice overwrites the earlier value.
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
  } else if (key == "replay") {
    const std::string problem = CheckSharedNotation(value);
    if (!problem.empty()) return "replay " + Quoted(value) + " is refused: " + problem;
    launch.replay = std::string(value);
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
    // An empty name means unset and passes; others must match a known name exactly, case included.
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
      // Both digits must exist: "%4" has size 2, so 0 + 2 >= 2 rejects it, while "%41" passes and
      // gives 4 * 16 + 1 = 65, 'A'.
      if (i + 2 >= part.size()) return std::nullopt;
      const int h = HexDigit(part[i + 1]);
      const int l = HexDigit(part[i + 2]);
      if (h < 0 || l < 0) return std::nullopt;
      decoded += static_cast<char>(h * 16 + l);
      // Skips the two digits; the loop's own step passes the '%'. Decoded bytes are not looked at
      // again, so "%2B" stays a '+'.
      i += 2;
    }
  }
  return decoded;
}

std::string EncodeQueryPart(std::string_view part) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : part) {
    // Where char is signed, a byte above 127 would be negative and give a wrong table index;
    // unsigned, 0xC3 becomes "%C3".
    const auto u = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[u >> 4U];
      encoded += kHex[u & 0xFU];
    }
  }
  return encoded;
}

std::string ReplayLink(std::string_view pageAddress, std::string_view notation) {
  const std::string_view page = pageAddress.substr(0, pageAddress.find_first_of("?#"));
  return std::string(page) + "?replay=" + EncodeQueryPart(notation);
}

LaunchQuery ReadLaunchQuery(std::string_view query) {
  LaunchQuery read;
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  while (!query.empty()) {
    // Turns npos into the remaining length, so the last pair needs no '&'. Below, the same clamp
    // keeps remove_prefix within the text.
    const std::size_t end = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, end);
    query.remove_prefix(std::min(end + 1, query.size()));
    const std::size_t equals = pair.find('=');
    // Decoding comes after splitting, so an escaped '&' or '=' stays part of its key or value.
    const std::optional<std::string> key = DecodeQueryPart(pair.substr(0, equals));
    // Keys of other uses (and keys that cannot be read) are none of the game's business.
    if (!key || !IsLaunchChoice(*key)) continue;
    // A key without '=' gets an empty value, which ReadLaunchChoice reports as missing.
    const std::string_view raw = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
    const std::optional<std::string> value = DecodeQueryPart(raw);
    if (!value) {
      read.problems.push_back(*key + " has a broken percent escape: " + Quoted(raw));
      continue;
    }
    std::string problem = ReadLaunchChoice(*key, *value, read.launch);
    if (!problem.empty()) read.problems.push_back(std::move(problem));
  }
  // Checked after the loop so that the order of keys does not matter. A refused room was never
  // stored and adds no second message here; an unset mode also counts as not online.
  if (!read.launch.room.empty() && read.launch.mode != GameType::Online)
    read.problems.push_back("room needs mode=online");
  if (!read.launch.replay.empty() && read.launch.mode) read.problems.push_back("replay goes with no mode");
  return read;
}

}  // namespace ps
