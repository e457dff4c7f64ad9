// The room server's numbers from the command line: whole, in range, and a bad one named with its option.
#include "apps/server/server_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ps::server {
namespace {

// Checks that the limits themselves are accepted, in a single parse where they can be. The test of
// refused values holds the neighbours just outside, such as 65536 for the port.
TEST(ServerOptionsTest, NumbersAtTheirBoundsAreTaken) {
  const ParsedOptions parsed =
      ParseServerOptions({"--port", "65535", "--max-connections", "1", "--max-rooms", "10000000", "--clock-start",
                          "4294967295", "--ping-after-ms", "1000"});
  // A failed parse ends the test here with its message, before any field is compared.
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.port, 65535);
  EXPECT_EQ(parsed.options.maxConnections, 1U);
  EXPECT_EQ(parsed.options.maxRooms, 10000000U);
  EXPECT_EQ(parsed.options.clockStart, 4294967295U);
  EXPECT_EQ(parsed.options.pingAfterMs, 1000);
  // The upper bound needs a parse of its own, since the first one already gave this option its
  // lower bound of 1000.
  EXPECT_EQ(ParseServerOptions({"--ping-after-ms", "600000"}).options.pingAfterMs, 600000);
  EXPECT_EQ(ParseServerOptions({}).options.pingAfterMs, 25000);  // the interval the protocol's page gives
}

TEST(ServerOptionsTest, ABadNumberIsNamedWithItsOption) {
  struct Case {
    std::string option;
    std::string value;
  };
  // Two kinds of bad value: numbers one step out of range (1000001 connections, 999 ms), and text
  // that is not digits throughout, such as a trailing letter, a leading space, a plus sign or
  // nothing.
  const Case cases[] = {{"--port", "65536"},
                        {"--port", "-1"},
                        {"--port", "80x"},
                        {"--port", ""},
                        {"--port", " 80"},
                        {"--max-connections", "0"},
                        {"--max-connections", "1000001"},
                        {"--max-rooms", "0"},
                        {"--max-rooms", "10000001"},
                        {"--clock-start", "4294967296"},
                        {"--clock-start", "+1"},
                        {"--ping-after-ms", "999"},
                        {"--ping-after-ms", "600001"}};
  for (const Case& c : cases) {
    const ParsedOptions parsed = ParseServerOptions({c.option, c.value});
    EXPECT_EQ(parsed.error, "bad value '" + c.value + "' for " + c.option);
    // The port is compared in every case, so a bad value for another option must not disturb it
    // either.
    EXPECT_EQ(parsed.options.port, 7777) << "a refused value leaves the default";
  }
}

// Leaving the option out and giving it an empty value are told apart: the first is accepted with
// an empty folder, the second is an error.
TEST(ServerOptionsTest, TheDataFolderIsOptionalButNeverEmpty) {
  EXPECT_EQ(ParseServerOptions({}).options.dataDir, "");  // without it nothing is kept
  EXPECT_EQ(ParseServerOptions({"--data", "state"}).options.dataDir, "state");
  EXPECT_EQ(ParseServerOptions({"--data", ""}).error, "bad value '' for --data");
}

}  // namespace
}  // namespace ps::server
