// The options of a server that shares its rooms and players: the Redis addresses, its name, its public address
// and its lease.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/server/server_options.h"

namespace ps::server {
namespace {

// The last two rows leave out the port or the database: a missing port reads as 6379, a missing
// database as 0, and a lone slash at the end counts as no database.
TEST(DirectoryOptionsTest, RedisAddressesAreReadWithTheirPortAndDatabase) {
  struct Case {
    std::string url;
    std::string host;
    int port;
    int db;
  };
  // The rows reach the limits that the next test crosses: database 15 is taken and 16 refused,
  // port 65535 is taken and 65536 refused.
  const Case cases[] = {{"redis://127.0.0.1:6380", "127.0.0.1", 6380, 0},
                        {"redis://cache.lan:1/15", "cache.lan", 1, 15},
                        {"redis://cache.lan", "cache.lan", 6379, 0},
                        {"redis://10.0.0.2:65535/", "10.0.0.2", 65535, 0}};
  for (const Case& c : cases) {
    const ParsedOptions parsed = ParseServerOptions({"--directory", c.url});
    ASSERT_EQ(parsed.error, "") << c.url;
    // Asserted rather than expected, because the lines after it dereference the optional.
    ASSERT_TRUE(parsed.options.directory.has_value());
    EXPECT_EQ(parsed.options.directory->host, c.host);
    EXPECT_EQ(parsed.options.directory->port, c.port);
    EXPECT_EQ(parsed.options.directory->db, c.db);
  }
  EXPECT_FALSE(ParseServerOptions({}).options.directory.has_value());  // this process's rooms only
}

// The whole message is compared, so its wording is part of what the parser promises: the option's
// name first, then the part that is wrong, then the address as it was given.
TEST(DirectoryOptionsTest, ABadAddressIsRefusedWithWhatIsWrong) {
  struct Case {
    std::string url;
    std::string error;
  };
  const Case cases[] = {
      {"http://127.0.0.1:6379", "--directory: not a redis://HOST:PORT[/DB] address"},
      {"redis://127.0.0.1:0", "--directory: bad port '0' in redis://127.0.0.1:0"},
      {"redis://127.0.0.1:65536", "--directory: bad port '65536' in redis://127.0.0.1:65536"},
      {"redis://127.0.0.1:6379/16", "--directory: bad database number '16' in redis://127.0.0.1:6379/16"},
      {"redis://127.0.0.1:6379/x", "--directory: bad database number 'x' in redis://127.0.0.1:6379/x"},
      {"redis://:6379", "--directory: no usable host in redis://:6379"},
      {"redis://user@host:6379", "--directory: no usable host in redis://user@host:6379"},
  };
  // One bad address is enough to set the error, whatever the other options hold.
  for (const Case& c : cases) EXPECT_EQ(ParseServerOptions({"--directory", c.url}).error, c.error);
}

TEST(DirectoryOptionsTest, PlayersGoToPlayersElseToTheDataFolderElseToTheDirectorysRedis) {
  struct Case {
    std::vector<std::string> args;
    int redisPort;  // 0: not in Redis
  };
  // Ports differ between the options, so the port alone tells which one won: 6390 in the second
  // row means --players goes before --directory, and 0 in the fourth means --data keeps the
  // players out of Redis although a directory is given.
  const Case cases[] = {
      {{"--players", "redis://10.0.0.9:6390/2"}, 6390},
      {{"--players", "redis://10.0.0.9:6390", "--directory", "redis://10.0.0.2:6391"}, 6390},
      {{"--directory", "redis://10.0.0.2:6391"}, 6391},
      {{"--directory", "redis://10.0.0.2:6391", "--data", "state"}, 0},
      {{"--data", "state"}, 0},
      {{}, 0},
  };
  for (const Case& c : cases) {
    const ParsedOptions parsed = ParseServerOptions(c.args);
    ASSERT_EQ(parsed.error, "") << c.args.size();
    const auto players = RedisPlayersOf(parsed.options);
    // No address gives 0, which cannot be mistaken for a real one, since port 0 is refused when
    // the options are parsed.
    EXPECT_EQ(players ? players->port : 0, c.redisPort) << c.args.size();
  }
  EXPECT_EQ(RedisPlayersOf(ParseServerOptions({"--players", "redis://10.0.0.9:6390/2"}).options)->db, 2);
  // Only --players clashes with --data: the table above has --directory beside --data parsing
  // without an error.
  EXPECT_EQ(ParseServerOptions({"--players", "redis://10.0.0.9:6390", "--data", "state"}).error,
            "--data and --players are two homes for the same players: give one of them");
  // The address rules are those of --directory, with this option's own name in front of the
  // message.
  EXPECT_EQ(ParseServerOptions({"--players", "redis://:1"}).error, "--players: no usable host in redis://:1");
}

TEST(DirectoryOptionsTest, NodeNamesPublicAddressesAndLeasesAreChecked) {
  const ParsedOptions good = ParseServerOptions(
      {"--node-id", "eu-1.node_7", "--public-url", "wss://play.example.org:7801/", "--lease-ms", "300"});
  ASSERT_EQ(good.error, "");
  EXPECT_EQ(good.options.nodeId, "eu-1.node_7");
  EXPECT_EQ(good.options.publicUrl, "wss://play.example.org:7801/");
  EXPECT_EQ(good.options.leaseMs, 300);
  EXPECT_EQ(ParseServerOptions({}).options.leaseMs, 15000);
  // A lease of 300 is accepted above and 299 refused here, so 300 is the smallest one. Every row
  // needs an option and a value, as the loop reads args[0] and args[1] unchecked.
  const std::vector<std::vector<std::string>> bad = {{"--node-id", ""},
                                                     {"--node-id", "a b"},
                                                     {"--node-id", std::string(65, 'n')},
                                                     {"--public-url", "http://x/"},
                                                     {"--public-url", "ws://"},
                                                     {"--public-url", "ws://a b/"},
                                                     {"--lease-ms", "299"},
                                                     {"--lease-ms", "3600001"},
                                                     {"--lease-ms", "1s"}};
  // The expected message is built from the row itself; the first one gives "bad value '' for
  // --node-id".
  for (const auto& args : bad) EXPECT_EQ(ParseServerOptions(args).error, "bad value '" + args[1] + "' for " + args[0]);
}

}  // namespace
}  // namespace ps::server
