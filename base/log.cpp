/*
 * Sends each line to one process-wide sink, or to standard error while that sink is empty. Sink
 * and level are function-local statics with no lock, so set them before other threads log.
 */
#include "base/log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace ps {
namespace {

LogSink& CurrentSink() {
  static LogSink sink;
  return sink;
}

LogLevel& CurrentLevel() {
  static LogLevel level = LogLevel::Info;
  return level;
}

}  // namespace

void Log(std::string_view line) {
  if (const LogSink& sink = CurrentSink()) {
    sink(line);
    return;
  }
  // The view need not end in a zero, so its length goes along as the precision.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void LogDebug(std::string_view line) {
  if (CurrentLevel() == LogLevel::Debug) Log(line);
}

LogSink SetLogSink(LogSink sink) { return std::exchange(CurrentSink(), std::move(sink)); }

LogLevel SetLogLevel(LogLevel level) { return std::exchange(CurrentLevel(), level); }

// The sink captures `this`, hence no copying; `lines_` is declared first and so exists before the
// sink is installed.
ScopedLogCapture::ScopedLogCapture()
    : previous_(SetLogSink([this](std::string_view line) { lines_.emplace_back(line); })),
      previousLevel_(SetLogLevel(LogLevel::Debug)) {}

// Nested captures must end in reverse order, since each puts back what it found.
ScopedLogCapture::~ScopedLogCapture() {
  SetLogLevel(previousLevel_);
  SetLogSink(std::move(previous_));
}

int ScopedLogCapture::Count(std::string_view line) const {
  return static_cast<int>(std::count(lines_.begin(), lines_.end(), line));
}

bool ScopedLogCapture::HasPrefix(std::string_view prefix) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [prefix](const std::string& l) { return std::string_view(l).substr(0, prefix.size()) == prefix; });
}

}  // namespace ps
