// Debug log: plain text lines, to standard error unless a sink (a test, a tool) takes them; trace lines only at the
// debug level.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ps {

using LogSink = std::function<void(std::string_view line)>;

// Which lines are written: Info the lines that matter to whoever runs the game, Debug also the trace lines.
enum class LogLevel { Info = 0, Debug = 1 };

// Writes one line (no newline needed) to the current sink.
void Log(std::string_view line);
// Writes one trace line (the search's figures, names being used) only at the Debug level.
void LogDebug(std::string_view line);

// Replaces the sink and returns the previous one; an empty sink means standard error.
LogSink SetLogSink(LogSink sink);
// Sets the level (Info unless a tool or --verbose asks for more) and returns the previous one.
LogLevel SetLogLevel(LogLevel level);

// Collects every line logged while it lives, trace lines included; restores the previous sink and level when
// destroyed.
class ScopedLogCapture {
 public:
  ScopedLogCapture();
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

  // The lines so far, oldest first; valid while the capture lives.
  const std::vector<std::string>& lines() const { return lines_; }
  // How many captured lines equal `line` exactly.
  int Count(std::string_view line) const;
  // Whether some captured line starts with `prefix`.
  bool HasPrefix(std::string_view prefix) const;

 private:
  std::vector<std::string> lines_;
  LogSink previous_;
  LogLevel previousLevel_;
};

}  // namespace ps
