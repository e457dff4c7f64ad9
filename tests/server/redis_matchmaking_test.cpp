// Random joins through the Redis directory, processes sharing one Redis: the rating window of the host's wait, and
// a random join's room made in the same step as the search, so joins racing through two processes pair up.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "apps/server/redis_directory.h"
#include "tests/roomserver/rating_window_cases.h"
#include "tests/server/mailbox.h"
#include "tests/server/redis_process.h"

namespace ps::server {
namespace {

using rooms::RandomJoin;
using rooms::RoomDirectory;
using rooms::RoomListing;

using ps::testing::Mailbox;

class RedisMatchmaking : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = testing::RedisServerPath();
    if (path.empty()) GTEST_SKIP() << "redis-server is not installed (Debian package redis-server)";
    port = testing::FreePort();
    redis = testing::StartRedis(path, port);
    ASSERT_NE(redis, nullptr) << "redis-server did not start";
  }
  void TearDown() override {
    nodes.clear();
    // Answers of the directories' last moments find nothing to do.
    mailbox.RunUntil([] { return true; });
  }

  // A directory of process `id`, registered in Redis.
  RoomDirectory& Node(const std::string& id) {
    RedisDirectoryOptions options;
    options.redis = {"127.0.0.1", port, 0};
    options.node = id;
    options.clock = [this] { return clock.load(); };
    auto directory = std::make_unique<RedisRoomDirectory>(
        options, [this](std::function<void()> task) { mailbox.Post(std::move(task)); },
        [this, id](rooms::LogLevel, std::string_view line) {
          if (line.find("node " + id + " registered") != std::string_view::npos) registered.insert(id);
        });
    directory->Start("ws://" + id + "/");
    EXPECT_TRUE(mailbox.RunUntil([&] { return registered.count(id) == 1; })) << id << " did not register";
    nodes.push_back(std::move(directory));
    return *nodes.back();
  }

  // What the directory answers to `ask`, once it has.
  std::optional<RoomListing> Ask(const std::function<void(RoomDirectory::Answer)>& ask) {
    bool answered = false;
    std::optional<RoomListing> room;
    ask([&](std::optional<RoomListing> answer) {
      room = std::move(answer);
      answered = true;
    });
    EXPECT_TRUE(mailbox.RunUntil([&] { return answered; })) << "no answer";
    return room;
  }

  // Opens room `name` of `version` on `node`, its host rated `rating`; returns once Redis lists it.
  void OpenRoom(RoomDirectory& node, const std::string& version, const std::string& name,
                std::optional<double> rating) {
    const RoomListing listing{version, name, "", "", 2, false, rating, 0};
    ASSERT_FALSE(Ask([&](RoomDirectory::Answer done) { node.Claim(listing, std::move(done)); }).has_value());
    node.SetOpen(version, name, true, rating);
    // Requests of one process reach Redis in order: once a later claim is answered, the room is listed.
    const RoomListing marker{version, name + "-marker", "", "", 2, false, std::nullopt, 0};
    Ask([&](RoomDirectory::Answer done) { node.Claim(marker, std::move(done)); });
    node.Release(version, marker.name);
  }

  std::optional<RoomListing> TakeOpen(RoomDirectory& node, RandomJoin join) {
    return Ask([&](RoomDirectory::Answer done) { node.TakeOpen(join, std::move(done)); });
  }

  int port = 0;
  std::unique_ptr<testing::LoggedProcess> redis;
  Mailbox mailbox;
  std::atomic<std::int64_t> clock{1700000000000};
  std::set<std::string> registered;
  std::deque<std::unique_ptr<RedisRoomDirectory>> nodes;
};

TEST_F(RedisMatchmaking, AHostOfAnotherProcessAdmitsAJoinerWithinTheWindowOfItsWait) {
  RoomDirectory& hosts = Node("hosts");
  RoomDirectory& joiners = Node("joiners");
  int index = 0;
  for (const auto& c : rooms::testing::kRatingWindowCases) {
    SCOPED_TRACE("host " + std::to_string(c.host) + " waited " + std::to_string(c.waitedMs) + " ms");
    const std::string version = "v" + std::to_string(++index);  // versions never meet: each case alone
    OpenRoom(hosts, version, "waiting", c.host);
    clock += c.waitedMs;
    const auto taken = TakeOpen(joiners, {version, 2, rooms::testing::kJoinerRating, std::nullopt});
    EXPECT_EQ(taken.has_value(), c.admitted);
    if (taken) {
      EXPECT_EQ(taken->name, "waiting");
      EXPECT_EQ(taken->process, "hosts");
      EXPECT_EQ(taken->address, "ws://hosts/");
    }
  }
}

TEST_F(RedisMatchmaking, TheLongestWaitingAdmittingHostIsTakenAndUnratedRoomsAdmitAnyone) {
  RoomDirectory& hosts = Node("hosts");
  RoomDirectory& joiners = Node("joiners");
  OpenRoom(hosts, "1.0", "far", 1700);
  clock += 1000;
  OpenRoom(hosts, "1.0", "near", 1600);
  clock += 1000;
  OpenRoom(hosts, "1.0", "same", 1500);
  clock += 1000;
  EXPECT_EQ(TakeOpen(joiners, {"1.0", 2, 1500, std::nullopt}).value_or(RoomListing{}).name, "near");
  clock += 19000;  // "far" has waited 22 s
  EXPECT_EQ(TakeOpen(joiners, {"1.0", 2, 1500, std::nullopt}).value_or(RoomListing{}).name, "far");
  EXPECT_FALSE(TakeOpen(joiners, {"1.0", 2, 1099, std::nullopt}).has_value());  // "same": 401 away after 20 s

  OpenRoom(hosts, "plain", "open", std::nullopt);
  EXPECT_EQ(TakeOpen(joiners, {"plain", 2, 2900, std::nullopt}).value_or(RoomListing{}).name, "open");
}

TEST_F(RedisMatchmaking, ARoomToCreateIsListedOpenInTheSameStepSoTheNextJoinAnywhereTakesIt) {
  RoomDirectory& a = Node("a");
  RoomDirectory& b = Node("b");
  const auto offer = [](const std::string& name, double rating) {
    return RoomListing{"1.0", name, "", "", 2, false, rating, 0};
  };
  // Nothing open: the first join's room is claimed for it to make.
  const auto first = TakeOpen(a, {"1.0", 2, 1500, offer("room-a", 1500)});
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->name, "room-a");
  EXPECT_EQ(first->process, "a");
  // Before process a has even made it, a join through b is sent there, and makes no room of its own.
  const auto second = TakeOpen(b, {"1.0", 2, 1600, offer("room-b", 1600)});
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->name, "room-a");
  EXPECT_EQ(second->address, "ws://a/");
  EXPECT_EQ(b.Count(), 0u);  // the claim b made for its own room is forgotten
  // Too far from every waiting host: its room is made.
  const auto third = TakeOpen(b, {"1.0", 2, 1900, offer("room-c", 1900)});
  ASSERT_TRUE(third.has_value());
  EXPECT_EQ(third->name, "room-c");
  EXPECT_EQ(b.Count(), 1u);
  // Once a's room is no longer kept for the player sent there, a join sent to b by another process already takes
  // only b's rooms: "room-a" admits it, but it makes its own room at b rather than being sent on.
  clock += 3001;
  const auto sentHere = TakeOpen(b, {"1.0", 2, 1500, offer("room-d", 1500), true});
  ASSERT_TRUE(sentHere.has_value());
  EXPECT_EQ(sentHere->name, "room-d");
  EXPECT_EQ(sentHere->process, "b");
  EXPECT_EQ(TakeOpen(b, {"1.0", 2, 1500, std::nullopt}).value_or(RoomListing{}).name, "room-a");
}

}  // namespace
}  // namespace ps::server
