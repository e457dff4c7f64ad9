/*
 * Turns the text of a language file into a map of owned strings: the text is cut into views, each
 * line is tested for a comment mark and an equals sign, and only then are its key and value
 * copied. No state is kept between calls. The encoding check stands apart from the reading, as
 * ParseStringTable does not call it, so a caller who wants it must run it on the same text.
 */
#include "localization/string_table.h"

#include <optional>
#include <string>
#include <utility>

namespace ps {
namespace {

std::string UnescapeValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash that ends the value is kept. Two backslashes and an "n" give one backslash and a
    // line break, since the first is copied and the second pairs with the "n".
    if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else {
      out.push_back(value[i]);
    }
  }
  return out;
}

}  // namespace

std::vector<std::string_view> SplitTableLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      // A text that ends in a line break yields a last empty view, and an empty text yields one
      // empty line.
      lines.push_back(text.substr(start));
      return lines;
    }
    std::size_t end = lf;
    // Without the test against start, an empty line would look at the character before it, which
    // belongs to the previous ending or lies before the text.
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = lf + 1;
  }
}

ParsedStringTable ParseStringTable(std::string_view text) {
  ParsedStringTable parsed;
  int number = 0;
  for (std::string_view line : SplitTableLines(text)) {
    // Counted before the skips, so comments and blank lines are included in a reported line
    // number.
    ++number;
    if (!line.empty() && line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string key(line.substr(0, equals));
    if (parsed.entries.count(key) != 0) {
      parsed.error = StringTableError{number, std::move(key)};
      return parsed;
    }
    parsed.entries.emplace(std::move(key), UnescapeValue(line.substr(equals + 1)));
  }
  return parsed;
}

std::optional<std::string> StringTableEncodingProblem(std::string_view text) {
  const auto starts = [text](std::string_view mark) { return text.substr(0, mark.size()) == mark; };
  // The four-byte marks come first because FF FE 00 00 also begins with the UTF-16 mark FF FE.
  // Their explicit length keeps the NULs, which would otherwise end the literal.
  if (starts(std::string_view("\xFF\xFE\0\0", 4))) return "UTF-32 (little-endian), not UTF-8";
  if (starts(std::string_view("\0\0\xFE\xFF", 4))) return "UTF-32 (big-endian), not UTF-8";
  if (starts("\xFF\xFE")) return "UTF-16 (little-endian), not UTF-8";
  if (starts("\xFE\xFF")) return "UTF-16 (big-endian), not UTF-8";
  // Without a mark, ASCII text in UTF-16 has a NUL beside every character: after it little-endian, before it big.
  std::size_t evenNuls = 0;
  std::size_t oddNuls = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "A=" in little-endian UTF-16 is 41 00 3D 00, with NULs at 1 and 3, so oddNuls is 2 and
    // evenNuls 0.
    if (text[i] == '\0') ++(i % 2 == 0 ? evenNuls : oddNuls);
  }
  if (evenNuls + oddNuls == 0) return std::nullopt;
  if (oddNuls > evenNuls) return "UTF-16 (little-endian, without a byte-order mark), not UTF-8";
  if (evenNuls > oddNuls) return "UTF-16 (big-endian, without a byte-order mark), not UTF-8";
  return "text with NUL bytes, not UTF-8";
}

}  // namespace ps
