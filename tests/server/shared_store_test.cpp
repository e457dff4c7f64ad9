// Two server processes on one player store (one SQLite folder, or one Redis): a player is known on both with one
// rating, a match rated on one shows on the other, and one player's matches rated on both at once are each
// applied once, each from the rating the one before left.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/ranked_client.h"
#include "tests/server/server_process.h"

namespace ps {
namespace {

using testing::AnsweredMatch;
using testing::Json;
using testing::RankedClient;
using testing::StoreKind;
using testing::StoreUnderTest;

// Starts two servers with identical arguments, so both work on the one store made for the test's
// parameter.
class SharedStore : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    store = GetParam().make();
    const std::vector<std::string> args = testing::ServerArgsOn(*store);
    // No arguments means this store cannot be used here. Skipping in SetUp keeps the test body
    // from running, where a and b would still be null.
    if (args.empty()) GTEST_SKIP() << store->skipReason;
    for (auto* server : {&a, &b}) {
      *server = std::make_unique<ServerProcess>(args);
      // Port 0 means the server did not start; a fatal failure in SetUp also keeps the body from
      // running.
      ASSERT_GT((*server)->port(), 0);
    }
  }
  // Declared before the servers because members are destroyed in reverse: both processes are
  // killed before the store object goes.
  std::unique_ptr<StoreUnderTest> store;
  std::unique_ptr<ServerProcess> a, b;
};

TEST_P(SharedStore, APlayerOfOneServerIsResumedOnTheOtherAndItsRatedMatchesShowOnBoth) {
  Json hostIdentity, guestIdentity;
  RankedClient hostOnA(a->port());
  RankedClient guestOnA(a->port());
  hostOnA.Hello("host", hostIdentity);
  guestOnA.Hello("guest", guestIdentity);
  const auto first = testing::PlayWalkOut(hostOnA, guestOnA);
  ASSERT_TRUE(first.has_value());

  RankedClient hostOnB(b->port());
  RankedClient guestOnB(b->port());
  // Copied before the hellos on B, so the comparison after them shows that B kept the id and did
  // not hand out a new one.
  const std::string hostUser = hostIdentity["user"];
  EXPECT_TRUE(hostOnB.Hello("host", hostIdentity)["resumed"].get<bool>());
  // The changed nick is deliberate: the leaderboard read on A must show it later.
  EXPECT_TRUE(guestOnB.Hello("guest on b", guestIdentity)["resumed"].get<bool>());
  EXPECT_EQ(hostIdentity["user"], hostUser);
  hostOnB.Send({{"t", "profile"}});
  const Json profile = hostOnB.Next("profile");
  EXPECT_EQ(profile["rating"], first->hostAfter);
  EXPECT_EQ(profile["rank"], 1);
  ASSERT_EQ(profile["matches"].size(), 1U);
  EXPECT_EQ(profile["matches"][0]["match"], first->match);

  const auto second = testing::PlayWalkOut(hostOnB, guestOnB);
  ASSERT_TRUE(second.has_value());
  // A second win must raise the rating above what A's match left, so B has to start from A's
  // result.
  EXPECT_GT(second->hostAfter, first->hostAfter);
  // A newcomer on A sees B's match and the guest's name from its hello on B.
  RankedClient watcher(a->port());
  Json watcherIdentity;
  watcher.Hello("watcher", watcherIdentity);
  watcher.Send({{"t", "leaderboard"}});
  const Json board = watcher.Next("leaderboard");
  // Two entries, not three: the watcher has said hello but has played no rated match.
  ASSERT_EQ(board["top"].size(), 2U);
  EXPECT_EQ(board["top"][0]["user"], hostUser);
  EXPECT_EQ(board["top"][0]["rating"], second->hostAfter);
  EXPECT_EQ(board["top"][1]["nick"], "guest on b");
  watcher.Send({{"t", "match"}, {"match", second->match}});
  EXPECT_EQ(watcher.Next("match")["winner"]["after"], second->hostAfter);
}

TEST_P(SharedStore, OnePlayersMatchesRatedOnBothServersAtOnceAreEachAppliedOnceInAChain) {
  // Twelve on each server, so 24 matches of the one host in all.
  constexpr int kMatchesEach = 12;
  Json hostIdentity;
  {
    // The host is created once and this connection goes out of scope before the threads start;
    // both then resume the same stored player.
    RankedClient first(a->port());
    first.Hello("host", hostIdentity);
  }
  // One list for each thread, read only after both joins, so no lock is needed.
  std::vector<AnsweredMatch> answered[2];
  const auto stream = [&](int port, int side) {
    // Each thread greets with its own copy, leaving the shared identity only read.
    Json identity = hostIdentity;
    Json guestIdentity;
    RankedClient host(port);
    RankedClient guest(port);
    EXPECT_TRUE(host.Hello("host", identity)["resumed"].get<bool>());
    guest.Hello("guest " + std::to_string(side), guestIdentity);
    for (int match = 0; match < kMatchesEach; ++match) {
      const auto played = testing::PlayWalkOut(host, guest);
      EXPECT_TRUE(played.has_value()) << "server " << side << " match " << match;
      // Leaving early makes this side's list short, and the size check after the joins then ends
      // the test.
      if (!played) return;
      answered[side].push_back(*played);
    }
  };
  std::thread onA(stream, a->port(), 0);
  std::thread onB(stream, b->port(), 1);
  onA.join();
  onB.join();

  // A's matches come first and then B's, which need not be the order in which the store applied
  // them.
  std::vector<AnsweredMatch> all = answered[0];
  all.insert(all.end(), answered[1].begin(), answered[1].end());
  ASSERT_EQ(all.size(), static_cast<std::size_t>(2 * kMatchesEach));
  // Reads the store directly instead of asking a server. If both servers rated from the same
  // starting value, say 1500, one result would overwrite the other and the chain would break.
  EXPECT_EQ(testing::ExpectChainedMatches(*store->Open(), hostIdentity["user"], all), all.size());
}

INSTANTIATE_TEST_SUITE_P(EveryStore, SharedStore, testing::EveryStoreKind(), testing::StoreKindName);

}  // namespace
}  // namespace ps
