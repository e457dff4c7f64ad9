/*
 * Hands each log line to one process-wide sink or, while that sink is empty, to standard error; a
 * capture installs itself as the sink and later puts the former one back.
 */
#include "platform/log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace ps {
namespace {

LogSink& CurrentSink() {
  static LogSink sink;
  return sink;
}

}  // namespace

void Log(std::string_view line) {
  if (const LogSink& sink = CurrentSink()) {
    sink(line);
    return;
  }
  // A string_view need not end in NUL, so the precision limits what is printed.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

LogSink SetLogSink(LogSink sink) { return std::exchange(CurrentSink(), std::move(sink)); }

ScopedLogCapture::ScopedLogCapture()
    : previous_(SetLogSink([this](std::string_view line) { lines_.emplace_back(line); })) {}

// Nested captures must end in reverse order, or a sink pointing to a destroyed capture would come
// back.
ScopedLogCapture::~ScopedLogCapture() { SetLogSink(std::move(previous_)); }

int ScopedLogCapture::Count(std::string_view line) const {
  return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

bool ScopedLogCapture::HasPrefix(std::string_view prefix) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [prefix](const std::string& l) { return std::string_view(l).substr(0, prefix.size()) == prefix; });
}

}  // namespace ps
