// The room client sent on by room_elsewhere: it moves to the named server, says hello with the identity it has,
// repeats the join, and gives up after two moves; the game sees one connection throughout.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/client/room_client.h"

namespace ps {
namespace {

using Json = nlohmann::json;

// What the scripted servers saw and how many of them send a join on.
struct Script {
  int sendOn = 0;                   // the first `sendOn` servers answer a join with room_elsewhere
  bool firstGivesNoSecret = false;  // the first server welcomes with an identity for that connection only
  std::vector<std::string> urls;    // every server connected to, in order
  std::vector<Json> received;       // every message, in order
};

// A server answering from a script: a welcome to hello, then room_elsewhere or joined to a join.
class ScriptedTransport final : public RoomTransport {
 public:
  ScriptedTransport(Script& script, int index) : script_(script), index_(index) {
    events_.push_back({TransportEvent::Kind::Opened, "", 0, false, 0.0});
  }
  void Send(std::string text) override {
    const Json message = Json::parse(text);
    script_.received.push_back(message);
    const std::string type = message.value("t", "");
    const std::string n = std::to_string(index_);
    if (type == "hello") {
      const std::string secret = index_ == 0 && script_.firstGivesNoSecret ? "" : "secret" + n;
      Reply({{"t", "welcome"}, {"user", "user" + n}, {"secret", secret}, {"resumed", false}, {"clock", 0}});
    } else if (type == "join_random" && index_ < script_.sendOn) {
      Reply({{"t", "error"},
             {"code", "room_elsewhere"},
             {"message", "elsewhere"},
             {"re", "join_random"},
             {"url", "ws://node" + std::to_string(index_ + 1) + ":7801/"},
             {"room", "held-" + n}});
    } else if (type == "join_random") {
      Reply({{"t", "joined"},
             {"room", "room-" + n},
             {"created", false},
             {"actor", 2},
             {"master", 1},
             {"max_players", 2},
             {"players", Json::array({{{"actor", 1}}, {{"actor", 2}}})}});
    }
  }
  void Close() override {}
  bool Poll(TransportEvent& out) override {
    if (events_.empty()) return false;
    out = events_.front();
    events_.pop_front();
    return true;
  }

 private:
  void Reply(const Json& message) { events_.push_back({TransportEvent::Kind::Message, message.dump(), 0, false, 0.0}); }
  Script& script_;
  int index_;
  std::deque<TransportEvent> events_;
};

// A client on the scripted servers of `script`, connected to the first.
std::unique_ptr<RoomClient> ScriptedClient(Script& script) {
  return std::make_unique<RoomClient>(
      [&script](const std::string& url) {
        script.urls.push_back(url);
        return std::make_unique<ScriptedTransport>(script, static_cast<int>(script.urls.size()) - 1);
      },
      [] { return 0.0; });
}

// The hellos every server heard, in order.
std::vector<Json> Hellos(const Script& script) {
  std::vector<Json> hellos;
  for (const Json& m : script.received)
    if (m["t"] == "hello") hellos.push_back(m);
  return hellos;
}

TEST(RoomClientRedirect, AJoinFollowsAtMostTwoRedirectsWithTheIdentityItHas) {
  struct Case {
    int sendOn;
    std::vector<std::string> urls;
    std::string outcome;
    bool create;  // a join that may make its room says so again at every server
  };
  const Case cases[] = {
      {0, {"ws://balancer/"}, "joined room-0", false},
      {1, {"ws://balancer/", "ws://node1:7801/"}, "joined room-1", false},
      {2, {"ws://balancer/", "ws://node1:7801/", "ws://node2:7801/"}, "joined room-2", false},
      {3, {"ws://balancer/", "ws://node1:7801/", "ws://node2:7801/"}, "failed room_elsewhere", false},
      {2, {"ws://balancer/", "ws://node1:7801/", "ws://node2:7801/"}, "joined room-2", true},
  };
  for (const Case& c : cases) {
    Script script;
    script.sendOn = c.sendOn;
    const std::unique_ptr<RoomClient> owned = ScriptedClient(script);
    RoomClient& client = *owned;
    int connected = 0;
    int disconnected = 0;
    std::string outcome;
    client.onConnectedToMaster.AddListener([&] { ++connected; });
    client.onDisconnected.AddListener([&](DisconnectCause) { ++disconnected; });
    client.onJoinedRoom.AddListener([&] { outcome = "joined " + client.CurrentRoom()->name; });
    client.onJoinRandomFailed.AddListener([&](const ServiceError& e) { outcome = "failed " + e.code; });
    ConnectSettings settings;
    settings.serverUrl = "ws://balancer/";
    settings.gameVersion = "1.0";
    ASSERT_TRUE(client.ConnectUsingSettings(settings));
    client.DispatchNotifications();
    if (c.create)
      ASSERT_TRUE(client.JoinRandomOrCreateRoom(RandomRoomFilter{.maxPlayers = 2}, {2, 5000, true}));
    else
      ASSERT_TRUE(client.JoinRandomRoom(RandomRoomFilter{.maxPlayers = 2}));
    for (int i = 0; i < 10; ++i) client.DispatchNotifications();

    EXPECT_EQ(outcome, c.outcome) << c.sendOn;
    EXPECT_EQ(script.urls, c.urls);
    EXPECT_EQ(connected, 1) << "a redirect is not a new connection to the game";
    EXPECT_EQ(disconnected, 0);
    // Each server after the first hears the identity the one before gave, then the same join.
    const std::vector<Json> hellos = Hellos(script);
    std::vector<Json> joins;
    for (const Json& m : script.received)
      if (m["t"] == "join_random") joins.push_back(m);
    ASSERT_EQ(hellos.size(), c.urls.size());
    EXPECT_FALSE(hellos[0].contains("user"));
    for (std::size_t i = 1; i < hellos.size(); ++i) {
      EXPECT_EQ(hellos[i].value("user", ""), "user" + std::to_string(i - 1));
      EXPECT_EQ(hellos[i].value("secret", ""), "secret" + std::to_string(i - 1));
    }
    ASSERT_EQ(joins.size(), c.urls.size());
    const Json asked = c.create ? Json{{"t", "join_random"},
                                       {"max_players", 2},
                                       {"create", true},
                                       {"player_ttl_ms", 5000},
                                       {"listed", true}}
                                : Json{{"t", "join_random"}, {"max_players", 2}};
    // After the first, each names the room the server before handed it.
    EXPECT_EQ(joins[0], asked);
    for (std::size_t i = 1; i < joins.size(); ++i) {
      Json named = asked;
      named["room"] = "held-" + std::to_string(i - 1);
      EXPECT_EQ(joins[i], named);
    }
  }
}

TEST(RoomClientRedirect, AnIdentityGivenWithoutASecretIsNotCarriedOnButThePlayersOwnIs) {
  Script script;
  script.sendOn = 1;
  script.firstGivesNoSecret = true;
  const std::unique_ptr<RoomClient> client = ScriptedClient(script);
  const AuthValues held{"held-user", "held-secret"};
  client->SetAuthValues(&held);
  ConnectSettings settings;
  settings.serverUrl = "ws://balancer/";
  settings.gameVersion = "1.0";
  ASSERT_TRUE(client->ConnectUsingSettings(settings));
  client->DispatchNotifications();
  EXPECT_EQ(client->GetAuthValues()->userId, "held-user");  // nothing to keep from that welcome
  ASSERT_TRUE(client->JoinRandomRoom(RandomRoomFilter{.maxPlayers = 2}));
  for (int i = 0; i < 10; ++i) client->DispatchNotifications();
  ASSERT_EQ(client->CurrentRoom()->name, "room-1");
  const std::vector<Json> hellos = Hellos(script);
  ASSERT_EQ(hellos.size(), 2U);
  for (const Json& hello : hellos) {
    EXPECT_EQ(hello.value("user", ""), "held-user");
    EXPECT_EQ(hello.value("secret", ""), "held-secret");
  }
}

}  // namespace
}  // namespace ps
