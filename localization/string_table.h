// String tables: the line format of the language files and its reader, a pure function of the text.
//
// Format (UTF-8): one entry a line, key "=" value. Lines end at CR LF or at a lone LF; a lone CR stays
// part of its line. A line without "=" is skipped, and so is a line whose very first character is "#".
// The key is everything before the first "=", the value everything after it, neither trimmed. In the
// value the two characters backslash and "n" become a line break; no other escape exists. A key seen
// twice stops the reading at that line.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ps {

// Translations by key; keys compare exactly, byte by byte.
using StringTable = std::map<std::string, std::string, std::less<>>;

// Where reading a table stopped: the line (from 1) that repeats an earlier key.
struct StringTableError {
  int line = 0;
  std::string key;

  bool operator==(const StringTableError&) const = default;
};

struct ParsedStringTable {
  StringTable entries;                    // everything read before an error, or the whole file
  std::optional<StringTableError> error;  // set when a repeated key stopped the reading
};

// Splits `text` at CR LF and lone LF, keeping empty lines; views into `text`.
std::vector<std::string_view> SplitTableLines(std::string_view text);

// Reads a whole table; never fails as a whole (see ParsedStringTable).
ParsedStringTable ParseStringTable(std::string_view text);

// What is wrong with the encoding of a table's text, e.g. "UTF-16 (little-endian), not UTF-8": a UTF-16 or
// UTF-32 byte-order mark, or NUL bytes (UTF-16 saved without a mark); empty for text that may be UTF-8.
std::optional<std::string> StringTableEncodingProblem(std::string_view text);

}  // namespace ps
