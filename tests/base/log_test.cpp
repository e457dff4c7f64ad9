// The debug log's levels: trace lines pass only at the debug level; a capture takes every line.
#include "base/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ps {
namespace {

TEST(LogTest, TraceLinesOnlyAtTheDebugLevelAndACaptureTakesThemAll) {
  std::vector<std::string> written;
  const LogSink previous = SetLogSink([&written](std::string_view line) { written.emplace_back(line); });
  const LogLevel before = SetLogLevel(LogLevel::Info);
  Log("Game ended won player:1");
  LogDebug("Steps: 9 Edges: 1 Time: 0 ms. Score: 19");
  EXPECT_EQ(written, std::vector<std::string>{"Game ended won player:1"});
  {
    ScopedLogCapture capture;
    LogDebug("Nickname: Guest12 userID: ");
    EXPECT_EQ(capture.Count("Nickname: Guest12 userID: "), 1);
  }
  LogDebug("after the capture");
  EXPECT_EQ(written.size(), 1u) << "the capture gives back the sink and the level";
  EXPECT_EQ(SetLogLevel(LogLevel::Debug), LogLevel::Info);
  LogDebug("Expert: depth 3");
  EXPECT_EQ(written.back(), "Expert: depth 3");
  SetLogLevel(before);
  SetLogSink(previous);
}

}  // namespace
}  // namespace ps
