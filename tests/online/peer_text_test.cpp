#include "online/peer_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ps {
namespace {

TEST(PeerTextTest, KeepsPrintableTextAndDropsControlsBrokenBytesAndTheExcess) {
  struct Case {
    std::string in;
    std::size_t max;
    std::string out;
  };
  const Case cases[] = {
      {"Anna", 32, "Anna"},
      {"An\nna\t\x1b[31m", 32, "Anna[31m"},
      {"Zo\xC3\xAB", 32, "Zo\xC3\xAB"},                                         // a letter of two bytes stays whole
      {"x\xC2\x85y\x7F", 32, "xy"},                                             // C1 control and DEL
      {"a\xFF\xC3z", 32, "az"},                                                 // broken UTF-8
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 2, "\xE6\x97\xA5\xE6\x9C\xAC"},  // cut by code points
      {std::string(100, 'n'), 32, std::string(32, 'n')},
      {"", 32, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanPeerText(c.in, c.max), c.out) << c.in;
}

}  // namespace
}  // namespace ps
