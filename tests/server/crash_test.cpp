// The player store of a real server killed with SIGKILL in the middle of a stream of rated matches (SQLite and
// Redis): on restart it holds no half-written match, keeps every match the server had answered as rated and rates
// none twice. And a Redis with its append-only file, killed and started again, keeps every answered match.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/server/player_store_sqlite.h"
#include "protocol/protocol.h"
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
  ServerProcess server(args);
  ASSERT_GT(server.port(), 0);
  RankedClient host(server.port());
  RankedClient guest(server.port());
  Json hostIdentity, guestIdentity;
  host.Hello("host", hostIdentity);
  guest.Hello("guest", guestIdentity);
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

}  // namespace
}  // namespace ps
