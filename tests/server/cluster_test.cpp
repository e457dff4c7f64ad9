// Several server processes sharing one Redis directory, with real network clients and bots: matchmaking across
// them, the redirect to a room's server, a killed server, Redis going away and coming back, and a race for a name.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/bot/bot_loop.h"
#include "apps/bot/bot_runner.h"
#include "base/log.h"
#include "net/native/net_rooms.h"
#include "net/process/child_server.h"
#include "tests/server/logged_process.h"
#include "tests/server/redis_process.h"

namespace ps {
namespace {

using testing::FreePort;
using testing::LoggedProcess;
using testing::RedisServerPath;

constexpr const char* kLeaseMs = "1500";

struct Node {
  std::unique_ptr<LoggedProcess> process;
  std::string id;
  int port = 0;
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port) + "/"; }
};

class Cluster : public ::testing::Test {
 protected:
  void SetUp() override {
    redisPath = RedisServerPath();
    if (redisPath.empty()) GTEST_SKIP() << "redis-server is not installed (Debian package redis-server)";
    redisPort = FreePort();
    ASSERT_GT(redisPort, 0);
    StartRedis();
    SetLogSink([](std::string_view) {});
  }

  void StartRedis() {
    redis = testing::StartRedis(redisPath, redisPort);
    ASSERT_NE(redis, nullptr) << "redis-server did not start";
  }

  // A server on a free port, registered in the directory (unless Redis is away).
  Node& StartNode(const std::string& id, bool registered = true) {
    Node node;
    node.id = id;
    node.process = std::make_unique<LoggedProcess>(
        PS_SERVER_PATH, std::vector<std::string>{"--bind", "127.0.0.1", "--port", "0", "--directory",
                                                 "redis://127.0.0.1:" + std::to_string(redisPort), "--node-id", id,
                                                 "--lease-ms", kLeaseMs});
    const std::string listening = node.process->WaitForLine("listening on");
    node.port = PortOfListeningLine(listening).value_or(0);
    EXPECT_GT(node.port, 0) << node.process->Text();
    if (registered) {
      EXPECT_FALSE(node.process->WaitForLine("directory: node " + id + " registered").empty()) << node.process->Text();
    }
    nodes.push_back(std::move(node));
    return nodes.back();
  }

  // A network client connected to `node` in the given game version.
  RoomService& Client(const Node& node, const std::string& nick, const std::string& version = "transport") {
    clients.push_back(CreateNetworkRoomService());
    RoomService& client = *clients.back();
    client.SetNickName(nick);
    ConnectSettings settings;
    settings.serverUrl = node.url();
    settings.gameVersion = version;
    EXPECT_TRUE(client.ConnectUsingSettings(settings));
    EXPECT_TRUE(WaitFor([&] { return client.IsConnectedAndReady(); })) << nick << " did not connect";
    return client;
  }

  // Dispatches every client until `done` holds; false after 20 s.
  bool WaitFor(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      for (auto& client : clients) client->DispatchNotifications();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // A random join that creates a listed two-seat room when told none is open, as games before "create" do.
  void JoinRandomOrWait(RoomService& client) {
    client.onJoinRandomFailed.AddListener([&client](const ServiceError&) { client.CreateRoom("", {2, 0, true}); });
    ASSERT_TRUE(client.JoinRandomRoom(RandomRoomFilter{.maxPlayers = 2}));
  }

  // Whether an event from `from` reaches `to` (and the room still relays).
  bool Relays(RoomService& from, RoomService& to, int code) {
    bool got = false;
    to.onEvent.AddListener([&got, code](std::uint8_t c, const RoomValue&, int) { got = got || c == code; });
    from.RaiseEvent(static_cast<std::uint8_t>(code), {{"turn", code}}, EventReceivers::Others);
    return WaitFor([&] { return got; });
  }

  std::string redisPath;
  int redisPort = 0;
  std::unique_ptr<LoggedProcess> redis;
  std::deque<Node> nodes;  // references stay valid as nodes are added
  std::vector<std::unique_ptr<RoomService>> clients;
};

// Runs the bots until every one of them decided `matches` matches with its opponent present.
bool PlayUntilDecided(const std::vector<BotRunner*>& bots, std::size_t matches) {
  return RunBots(
      bots,
      [&] {
        for (const BotRunner* bot : bots) {
          std::size_t decided = 0;
          for (const BotMatch& m : bot->matches()) decided += m.opponentPresent ? 1 : 0;
          if (decided < matches) return false;
        }
        return true;
      },
      90);
}

// A bot that plays against whoever it is matched with (or in `room`), on `node`.
std::unique_ptr<BotRunner> Bot(const Node& node, const std::string& nick, std::uint64_t seed,
                               const std::string& room = "") {
  BotParams params;
  params.serverUrl = node.url();
  params.nickname = nick;
  params.room = room;
  params.matches = 1;
  params.timeScale = 8.0F;
  params.seed = seed;
  return std::make_unique<BotRunner>(params);
}

// Runs `bots` until `waiting` waits alone in its room.
bool UntilWaiting(const std::vector<BotRunner*>& bots, const BotRunner& waiting) {
  return RunBots(
      bots, [&] { return waiting.Status().find(" with 1 players") != std::string::npos; }, 20);
}

TEST_F(Cluster, RandomPairsMadeAcrossThreeNodesPlayWholeMatches) {
  for (const char* id : {"n0", "n1", "n2"}) StartNode(id);
  // Each pair's first bot waits on one node and its second comes through the next, which has no room open:
  // the directory sends it over.
  std::vector<std::unique_ptr<BotRunner>> owned;
  std::vector<BotRunner*> bots;
  for (int pair = 0; pair < 3; ++pair) {
    owned.push_back(Bot(nodes[static_cast<std::size_t>(pair)], "First" + std::to_string(pair), 10 + pair));
    bots.push_back(owned.back().get());
    ASSERT_TRUE(UntilWaiting(bots, *bots.back())) << bots.back()->Status();
    owned.push_back(Bot(nodes[static_cast<std::size_t>((pair + 1) % 3)], "Second" + std::to_string(pair), 20 + pair));
    bots.push_back(owned.back().get());
    ASSERT_TRUE(RunBots(
        bots, [&] { return bots.back()->Status().find(" with 2 players") != std::string::npos; }, 20))
        << bots.back()->Status();
  }
  ASSERT_TRUE(PlayUntilDecided(bots, 1));
  for (int pair = 0; pair < 3; ++pair) {
    const BotMatch& first = owned[static_cast<std::size_t>(2 * pair)]->matches().front();
    const BotMatch& second = owned[static_cast<std::size_t>(2 * pair + 1)]->matches().front();
    EXPECT_FALSE(first.board.empty());
    EXPECT_EQ(first.board, second.board) << "pair " << pair;
    EXPECT_EQ(first.winner, second.winner) << "pair " << pair;
  }
  // Every second bot was sent to the node its opponent waits on.
  for (const Node& node : nodes) EXPECT_EQ(node.process->Count("room_elsewhere"), 1u) << node.process->Text();
}

TEST_F(Cluster, RandomJoinsSentAtOnceThroughThreeNodesPairEveryone) {
  const Node* three[] = {&StartNode("one"), &StartNode("two"), &StartNode("three")};
  std::vector<RoomService*> players;
  std::vector<std::string> failures;
  for (int i = 0; i < 90; ++i) {
    players.push_back(&Client(*three[i % 3], "P" + std::to_string(i)));
    players.back()->onJoinRandomFailed.AddListener([&failures](const ServiceError& e) { failures.push_back(e.code); });
  }
  // Every join is on its way before any answer is read.
  for (RoomService* player : players)
    ASSERT_TRUE(player->JoinRandomOrCreateRoom(RandomRoomFilter{.maxPlayers = 2}, {2, 0, true}));
  const auto paired = [&] {
    for (const RoomService* player : players)
      if (!player->InRoom() || player->PlayerCount() != 2) return false;
    return true;
  };
  EXPECT_TRUE(WaitFor(paired));
  EXPECT_EQ(failures, std::vector<std::string>{});
  std::map<std::string, int> seated;
  for (const RoomService* player : players)
    if (player->InRoom()) ++seated[player->CurrentRoom()->name];
  EXPECT_EQ(seated.size(), 45u);
  for (const auto& [room, count] : seated) EXPECT_EQ(count, 2) << room;
}

TEST_F(Cluster, ANamedRoomMadeThroughOneNodeIsJoinedThroughAnotherAndPlayed) {
  const Node& a = StartNode("a");
  const Node& b = StartNode("b");
  std::vector<std::unique_ptr<BotRunner>> owned;
  owned.push_back(Bot(a, "Host", 1, "final"));
  std::vector<BotRunner*> bots{owned.back().get()};
  ASSERT_TRUE(UntilWaiting(bots, *bots.back())) << bots.back()->Status();
  owned.push_back(Bot(b, "Guest", 2, "final"));
  bots.push_back(owned.back().get());
  ASSERT_TRUE(PlayUntilDecided(bots, 1)) << bots[0]->Status() << "\n" << bots[1]->Status();
  EXPECT_EQ(owned[0]->matches().front().board, owned[1]->matches().front().board);
  EXPECT_EQ(b.process->Count("room_elsewhere"), 1u);
  EXPECT_EQ(a.process->Count("room_elsewhere"), 0u);
}

TEST_F(Cluster, AKilledNodesPlayersLoseTheirConnectionAndItsRoomsAreNeverMatchedAgain) {
  Node& doomed = StartNode("doomed");
  const Node& steady = StartNode("steady");
  const Node& third = StartNode("third");

  // A pair playing on the node that dies, a player waiting there, and a pair playing elsewhere.
  RoomService& lost1 = Client(doomed, "Lost1");
  RoomService& lost2 = Client(doomed, "Lost2");
  ASSERT_TRUE(lost1.CreateRoom("doomed-match", {2, 5000, false}));
  ASSERT_TRUE(WaitFor([&] { return lost1.InRoom(); }));
  ASSERT_TRUE(lost2.JoinRoom("doomed-match"));
  ASSERT_TRUE(WaitFor([&] { return lost2.InRoom(); }));
  RoomService& waiter = Client(doomed, "Waiter");
  JoinRandomOrWait(waiter);
  ASSERT_TRUE(WaitFor([&] { return waiter.InRoom(); }));
  RoomService& on1 = Client(steady, "On1");
  RoomService& on2 = Client(steady, "On2");
  ASSERT_TRUE(on1.CreateRoom("steady-match", {2, 5000, false}));
  ASSERT_TRUE(WaitFor([&] { return on1.InRoom(); }));
  ASSERT_TRUE(on2.JoinRoom("steady-match"));
  ASSERT_TRUE(WaitFor([&] { return on2.PlayerCount() == 2 && on1.PlayerCount() == 2; }));

  int lost = 0;
  for (RoomService* client : {&lost1, &lost2, &waiter})
    client->onDisconnected.AddListener(
        [&lost](DisconnectCause cause) { lost += cause == DisconnectCause::ConnectionLost; });
  doomed.process->Kill(SIGKILL);
  ASSERT_TRUE(WaitFor([&] { return lost == 3; }));
  EXPECT_TRUE(Relays(on1, on2, 7));

  // Once its lease ran out, a node drops the dead one's rooms: no random join and no join by name is sent there.
  ASSERT_TRUE(WaitFor([&] {
    return steady.process->Count("rooms of servers whose lease ran out") +
               third.process->Count("rooms of servers whose lease ran out") >
           0;
  }));
  RoomService& late = Client(third, "Late");
  std::vector<std::string> failures;
  late.onJoinRandomFailed.AddListener([&](const ServiceError& e) { failures.push_back(e.code); });
  late.onJoinRoomFailed.AddListener([&](const ServiceError& e) { failures.push_back(e.code); });
  ASSERT_TRUE(late.JoinRandomRoom(RandomRoomFilter{.maxPlayers = 2}));
  ASSERT_TRUE(WaitFor([&] { return failures.size() == 1; }));
  ASSERT_TRUE(late.JoinRoom("doomed-match"));
  ASSERT_TRUE(WaitFor([&] { return failures.size() == 2; }));
  EXPECT_EQ(failures, (std::vector<std::string>{"no_random_room", "room_not_found"}));
  // The name is free again.
  ASSERT_TRUE(late.JoinOrCreateRoom("doomed-match", {2, 0, false}));
  ASSERT_TRUE(WaitFor([&] { return late.InRoom(); }));
  EXPECT_TRUE(Relays(on2, on1, 8));
}

TEST_F(Cluster, RedisGoneAndBackDisturbsNoMatchAndMatchmakingResumes) {
  const Node& a = StartNode("a");
  const Node& b = StartNode("b");
  RoomService& host = Client(a, "Host");
  RoomService& guest = Client(b, "Guest");
  JoinRandomOrWait(host);
  ASSERT_TRUE(WaitFor([&] { return host.InRoom(); }));
  JoinRandomOrWait(guest);
  ASSERT_TRUE(WaitFor([&] { return guest.InRoom() && host.PlayerCount() == 2; }));
  EXPECT_EQ(guest.CurrentRoom()->name, host.CurrentRoom()->name);

  redis->Kill(SIGKILL);
  for (const Node* node : {&a, &b})
    ASSERT_FALSE(node->process->WaitForLine("cannot be reached").empty()) << node->process->Text();
  EXPECT_TRUE(Relays(host, guest, 1));
  // Meanwhile a node matches among its own rooms.
  RoomService& alone = Client(a, "Alone");
  JoinRandomOrWait(alone);
  ASSERT_TRUE(WaitFor([&] { return alone.InRoom(); }));
  RoomService& local = Client(a, "Local");
  JoinRandomOrWait(local);
  ASSERT_TRUE(WaitFor([&] { return local.InRoom() && alone.PlayerCount() == 2; }));
  RoomService& waiting = Client(a, "Waiting");
  JoinRandomOrWait(waiting);
  ASSERT_TRUE(WaitFor([&] { return waiting.InRoom(); }));

  const std::size_t aBefore = a.process->Lines();
  const std::size_t bBefore = b.process->Lines();
  StartRedis();
  ASSERT_FALSE(a.process->WaitForLine("is back", 10000, aBefore).empty()) << a.process->Text();
  ASSERT_FALSE(b.process->WaitForLine("is back", 10000, bBefore).empty()) << b.process->Text();
  // The room made while Redis was away was registered again: a player on the other node is sent to it.
  RoomService& comer = Client(b, "Comer");
  JoinRandomOrWait(comer);
  ASSERT_TRUE(WaitFor([&] { return comer.InRoom() && waiting.PlayerCount() == 2; }));
  EXPECT_EQ(comer.CurrentRoom()->name, waiting.CurrentRoom()->name);
  EXPECT_TRUE(Relays(guest, host, 2));
  EXPECT_TRUE(Relays(local, alone, 3));
  for (const Node* node : {&a, &b}) EXPECT_EQ(node->process->Count("cannot be reached"), 1u) << node->process->Text();
}

TEST_F(Cluster, AServerStartedWithoutRedisPlaysAloneAndJoinsTheOthersWhenRedisComes) {
  redis->Kill(SIGKILL);
  const Node& early = StartNode("early", false);
  ASSERT_FALSE(early.process->WaitForLine("cannot be reached").empty()) << early.process->Text();
  RoomService& host = Client(early, "Host");
  JoinRandomOrWait(host);
  ASSERT_TRUE(WaitFor([&] { return host.InRoom(); }));
  RoomService& guest = Client(early, "Guest");
  JoinRandomOrWait(guest);
  ASSERT_TRUE(WaitFor([&] { return guest.InRoom() && host.PlayerCount() == 2; }));
  RoomService& waiting = Client(early, "Waiting");
  ASSERT_TRUE(waiting.CreateRoom("kept", {2, 0, false}));
  ASSERT_TRUE(WaitFor([&] { return waiting.InRoom(); }));

  StartRedis();
  ASSERT_FALSE(early.process->WaitForLine("is back").empty()) << early.process->Text();
  const Node& late = StartNode("late");
  RoomService& comer = Client(late, "Comer");
  ASSERT_TRUE(comer.JoinRoom("kept"));
  ASSERT_TRUE(WaitFor([&] { return comer.InRoom() && waiting.PlayerCount() == 2; }))
      << early.process->Text() << late.process->Text();
  EXPECT_TRUE(Relays(host, guest, 4));
  EXPECT_EQ(early.process->Count("cannot be reached"), 1u) << early.process->Text();
}

TEST_F(Cluster, TwoNodesRacingForOneNameMakeOneRoom) {
  const Node& a = StartNode("a");
  const Node& b = StartNode("b");
  constexpr int kNames = 6;
  std::vector<RoomService*> left;
  std::vector<RoomService*> right;
  for (int i = 0; i < kNames; ++i) {
    left.push_back(&Client(a, "L" + std::to_string(i)));
    right.push_back(&Client(b, "R" + std::to_string(i)));
  }
  // Half the names with create (one wins, the other hears room_exists), half with join_or_create (both meet).
  int refused = 0;
  for (int i = 0; i < kNames; ++i) {
    const std::string name = "race-" + std::to_string(i);
    for (RoomService* side : {left[static_cast<std::size_t>(i)], right[static_cast<std::size_t>(i)]}) {
      if (i % 2 == 0) {
        side->onCreateRoomFailed.AddListener([&refused](const ServiceError& e) { refused += e.code == "room_exists"; });
        ASSERT_TRUE(side->CreateRoom(name, {2, 0, false}));
      } else {
        ASSERT_TRUE(side->JoinOrCreateRoom(name, {2, 0, false}));
      }
    }
  }
  ASSERT_TRUE(WaitFor([&] {
    int settled = refused;
    for (int i = 0; i < kNames; ++i) {
      for (RoomService* side : {left[static_cast<std::size_t>(i)], right[static_cast<std::size_t>(i)]})
        settled += side->InRoom() && (i % 2 == 0 || side->PlayerCount() == 2) ? 1 : 0;
    }
    return settled == 2 * kNames;
  }));
  EXPECT_EQ(refused, kNames / 2);
  for (int i = 1; i < kNames; i += 2)
    EXPECT_EQ(left[static_cast<std::size_t>(i)]->CurrentRoom()->name,
              right[static_cast<std::size_t>(i)]->CurrentRoom()->name);
}

}  // namespace
}  // namespace ps
