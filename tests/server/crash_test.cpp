// The player store of a real server killed with SIGKILL in the middle of a stream of rated matches (SQLite and
// Redis): on restart it holds no half-written match, keeps every match the server had answered as rated and rates
// none twice. And a Redis with its append-only file, killed and started again, keeps every answered match; a Redis
// stopped (it takes connections and answers nothing) holds up only the hello that waits for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "apps/server/player_store_sqlite.h"
#include "net/process/child_server.h"
#include "protocol/protocol.h"
#include "tests/server/logged_process.h"
#include "tests/server/ranked_client.h"
#include "tests/server/server_process.h"

namespace ps {
namespace {

using testing::AnsweredMatch;
using testing::Json;
using testing::RankedClient;
using testing::StoreKind;
using testing::StoreUnderTest;

class ServerKilled : public ::testing::TestWithParam<StoreKind> {};

// A server started with `args`, and a host and a guest welcomed on it as new players.
struct HostAndGuest {
  struct Players {
    RankedClient host;
    RankedClient guest;
    Json hostIdentity, guestIdentity;
  };
  explicit HostAndGuest(const std::vector<std::string>& args)
      : server(args), players{RankedClient(server.port()), RankedClient(server.port()), {}, {}} {
    players.host.Hello("host", players.hostIdentity);
    players.guest.Hello("guest", players.guestIdentity);
  }
  ServerProcess server;
  Players players;
};

TEST_P(ServerKilled, MidStreamTheStoreKeepsEveryAnsweredMatchWholeAndNoneHalfWrittenOrTwice) {
  const std::unique_ptr<StoreUnderTest> store = GetParam().make();
  const std::vector<std::string> args = testing::ServerArgsOn(*store);
  if (args.empty()) GTEST_SKIP() << store->skipReason;
  constexpr int kRounds = 3;
  constexpr int kMatchesPerRound = 8;

  Json hostIdentity, guestIdentity;
  std::vector<AnsweredMatch> answered;
  for (int round = 0; round < kRounds; ++round) {
    {
      ServerProcess server(args);
      ASSERT_GT(server.port(), 0);
      RankedClient host(server.port());
      RankedClient guest(server.port());
      EXPECT_EQ(host.Hello("host", hostIdentity)["resumed"].get<bool>(), round > 0);
      EXPECT_EQ(guest.Hello("guest", guestIdentity)["resumed"].get<bool>(), round > 0);
      for (int match = 0; match < kMatchesPerRound; ++match) {
        const auto played = testing::PlayWalkOut(host, guest);
        ASSERT_TRUE(played.has_value()) << "round " << round << " match " << match;
        answered.push_back(*played);
      }
      // The last one's end is cut by the kill, while it is being rated.
      ASSERT_TRUE(testing::PlayWalkOut(host, guest, false).has_value());
    }  // SIGKILL

    EXPECT_EQ(store->Integrity(), "ok") << "round " << round;
    const auto kept = store->Open();
    ASSERT_NE(kept, nullptr);
    const std::string hostUser = hostIdentity["user"];
    const std::size_t stored = testing::ExpectChainedMatches(*kept, hostUser, answered);
    EXPECT_GE(stored, answered.size());
    EXPECT_LE(stored, answered.size() + static_cast<std::size_t>(round + 1));  // plus those cut short
    testing::ExpectChainedMatches(*kept, guestIdentity["user"], {});
    EXPECT_EQ(kept->MatchesOf(guestIdentity["user"], 1000).size(), stored);
  }
  EXPECT_EQ(answered.size(), static_cast<std::size_t>(kRounds * kMatchesPerRound));
}

INSTANTIATE_TEST_SUITE_P(EveryStore, ServerKilled, testing::EveryStoreKind(), testing::StoreKindName);

TEST(RedisRestarted, WithItsAppendOnlyFileEveryAnsweredMatchAndRatingIsKeptAndRatingGoesOn) {
  testing::RedisUnderTest store(true);
  const std::vector<std::string> args = testing::ServerArgsOn(store);
  if (args.empty()) GTEST_SKIP() << store.skipReason;
  HostAndGuest served(args);
  auto& [host, guest, hostIdentity, guestIdentity] = served.players;
  std::vector<AnsweredMatch> answered;
  for (int match = 0; match < 6; ++match) {
    const auto played = testing::PlayWalkOut(host, guest);
    ASSERT_TRUE(played.has_value()) << match;
    answered.push_back(*played);
  }
  const auto before = store.Open()->Find(guestIdentity["user"]);
  ASSERT_TRUE(before.has_value());

  store.redis().Kill(SIGKILL);
  ASSERT_TRUE(store.redis().Start()) << store.redis().process().Text();
  {
    const auto kept = store.Open();
    EXPECT_EQ(testing::ExpectChainedMatches(*kept, hostIdentity["user"], answered), answered.size());
    const auto guestKept = kept->Find(guestIdentity["user"]);
    ASSERT_TRUE(guestKept.has_value());
    EXPECT_EQ(guestKept->rating.rating, before->rating.rating);
    EXPECT_EQ(guestKept->rating.deviation, before->rating.deviation);
    EXPECT_EQ(guestKept->rating.volatility, before->rating.volatility);
    EXPECT_EQ(guestKept->secretHash, before->secretHash);
    EXPECT_EQ(kept->RankOf(hostIdentity["user"]), 1);
  }
  // The server finds Redis again on its next call: the next match goes on from the kept ratings.
  const auto next = testing::PlayWalkOut(host, guest);
  ASSERT_TRUE(next.has_value());
  answered.push_back(*next);
  EXPECT_EQ(testing::ExpectChainedMatches(*store.Open(), hostIdentity["user"], answered), answered.size());
}

TEST(RedisRestarted, WhileItIsAwayAReturningPlayerKeepsItsIdentityAndAMatchDecidedMeanwhileIsRatedOnItsReturn) {
  testing::RedisUnderTest store(true);
  std::vector<std::string> args = testing::ServerArgsOn(store);
  if (args.empty()) GTEST_SKIP() << store.skipReason;
  const auto level = std::find(args.begin(), args.end(), "--log-level");
  ASSERT_NE(level, args.end());
  *(level + 1) = "info";  // what it says is awaited
  testing::LoggedProcess server(PS_SERVER_PATH, args);
  const int port = PortOfListeningLine(server.WaitForLine("listening on")).value_or(0);
  ASSERT_GT(port, 0) << server.Text();
  RankedClient host(port);
  RankedClient guest(port);
  Json hostIdentity, guestIdentity, annIdentity;
  host.Hello("host", hostIdentity);
  guest.Hello("guest", guestIdentity);
  {
    RankedClient ann(port);
    ann.Hello("ann", annIdentity);
  }  // gone: only the store knows ann now
  // Answered after ann's connection closed, so the server has let go of ann.
  host.Send({{"t", "time"}, {"c", 1}});
  ASSERT_FALSE(host.Next("time").is_null());

  store.redis().Kill(SIGKILL);
  ASSERT_TRUE(testing::PlayWalkOut(host, guest, false).has_value());
  ASSERT_FALSE(guest.Next("left").is_null());
  ASSERT_FALSE(server.WaitForLine("it waits for the store").empty()) << server.Text();
  {
    RankedClient ann(port);
    Json claimed = annIdentity;
    const Json away = ann.Hello("ann", claimed);
    EXPECT_FALSE(away["resumed"].get<bool>());
    EXPECT_EQ(away["secret"], "");
    EXPECT_NE(away["user"], annIdentity["user"]);
  }

  const std::size_t before = server.Lines();
  ASSERT_TRUE(store.redis().Start()) << store.redis().process().Text();
  ASSERT_FALSE(server.WaitForLine("that waited for it are archived", 60000, before).empty()) << server.Text();
  const auto kept = store.Open();
  const std::vector<rooms::RatedMatch> matches = kept->MatchesOf(hostIdentity["user"], 10);
  ASSERT_EQ(matches.size(), 1U);
  EXPECT_EQ(matches[0].winner, hostIdentity["user"]);
  EXPECT_EQ(matches[0].reason, "left");
  EXPECT_TRUE(matches[0].rated);
  EXPECT_GT(kept->Find(hostIdentity["user"])->rating.rating, 1600.0);
  EXPECT_EQ(kept->Find(guestIdentity["user"])->rating.rating, matches[0].loserAfter.rating);
  RankedClient ann(port);
  Json returning = annIdentity;
  const Json back = ann.Hello("ann", returning);
  EXPECT_TRUE(back["resumed"].get<bool>());
  EXPECT_EQ(back["user"], annIdentity["user"]);
}

TEST(RedisStopped, WhileItDoesNotAnswerAHelloWaitsForItAndTheRoomsGoOnThenItIsWelcomed) {
  testing::RedisUnderTest store;
  const std::vector<std::string> args = testing::ServerArgsOn(store);
  if (args.empty()) GTEST_SKIP() << store.skipReason;
  HostAndGuest served(args);
  auto& [host, guest, hostIdentity, guestIdentity] = served.players;
  const int port = served.server.port();
  Json cidIdentity;
  {
    RankedClient cid(port);
    cid.Hello("cid", cidIdentity);
  }
  host.Send({{"t", "create"}, {"room", "stopped"}, {"max_players", 2}, {"listed", false}});
  ASSERT_FALSE(host.Next("joined").is_null());
  guest.Send({{"t", "join"}, {"room", "stopped"}});
  ASSERT_FALSE(guest.Next("joined").is_null());

  // Stopped, Redis takes connections and answers nothing: the store's calls wait for their timeouts.
  store.redis().process().Signal(SIGSTOP);
  struct Resume {
    testing::LoggedProcess& redis;
    ~Resume() { redis.Signal(SIGCONT); }
  } resume{store.redis().process()};
  RankedClient cid(port);
  Json hello{{"t", "hello"}, {"v", 1}, {"game", "1.0"}, {"nick", "cid"}};
  hello.update(cidIdentity);
  cid.Send(hello);
  cid.Send(hello);
  // Answered at once, while the first hello waits for the store (after it, the answer would say hello was said).
  const Json refused = cid.Next("error");
  ASSERT_FALSE(refused.is_null());
  EXPECT_EQ(refused["code"], "already_welcomed");
  EXPECT_EQ(refused["message"], "hello is under way");
  for (int n = 1; n <= 3; ++n) {
    host.Send({{"t", "set_player_props"}, {"props", {{"n", n}}}});
    const Json relayed = guest.Next("player_props");
    ASSERT_FALSE(relayed.is_null());
    EXPECT_EQ(relayed["props"]["n"], n);
  }

  store.redis().process().Signal(SIGCONT);
  const Json welcome = cid.Next("welcome");
  ASSERT_FALSE(welcome.is_null());
  EXPECT_TRUE(welcome["user"].is_string());
  host.Send({{"t", "time"}, {"c", 1}});
  EXPECT_FALSE(host.Next("time").is_null());
}

}  // namespace
}  // namespace ps
