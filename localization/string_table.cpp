#include "localization/string_table.h"

#include <utility>

namespace ps {
namespace {

std::string UnescapeValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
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
      lines.push_back(text.substr(start));
      return lines;
    }
    std::size_t end = lf;
    if (end > start && text[end - 1] == '\r') --end;
    lines.push_back(text.substr(start, end - start));
    start = lf + 1;
  }
}

ParsedStringTable ParseStringTable(std::string_view text) {
  ParsedStringTable parsed;
  int number = 0;
  for (std::string_view line : SplitTableLines(text)) {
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

}  // namespace ps
