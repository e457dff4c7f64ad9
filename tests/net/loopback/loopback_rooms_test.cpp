// The room service as the game sees it, on the in-process rooms: notifications only at dispatch, local
// changes applied at once, seats taken back, the shared clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "judge/match_judge.h"
#include "net/loopback/loopback_rooms.h"
#include "tests/roomserver/plain_hasher.h"

namespace ps {
namespace {

// Runs two clients, a and b, against an in-process room server whose time is the fixture's `now`.
// What the server tells a client waits until Pump dispatches it; the listeners set up here then
// write entries, departures and host changes to a shared log. Connect brings one client to the
// master state, and Meet puts both in one room, a as actor 1 and host, b as actor 2. To let a time
// limit pass, a test adds to `now`, calls host->Tick() and pumps again.
class LoopbackRoomsTest : public ::testing::Test {
 protected:
  LoopbackRoomsTest() {
    rooms::RoomServerConfig config;
    config.clockStart = 2147483647u - 500u;  // every test runs across the wrap
    // The lambda reads the field at each call, so adding to `now` is enough to move the time.
    host = std::make_unique<LoopbackRooms>(LoopbackRoomsParams{[this] { return now; }, 3, config});
    a = host->CreateClient();
    b = host->CreateClient();
    // Each entry begins with the client that heard it, so the log shows who was told as well as
    // the order.
    for (auto* client : {a.get(), b.get()}) {
      client->onPlayerEnteredRoom.AddListener([this, client](const RoomPlayer& p) {
        log.push_back(Who(client) + " entered " + std::to_string(p.actorNumber));
      });
      client->onPlayerLeftRoom.AddListener([this, client](const RoomPlayer& p) {
        log.push_back(Who(client) + " left " + std::to_string(p.actorNumber) + (p.isInactive ? " inactive" : ""));
      });
      client->onMasterClientSwitched.AddListener([this, client](const RoomPlayer& p) {
        log.push_back(Who(client) + " host " + std::to_string(p.actorNumber));
      });
    }
  }
  // The clients go first, while `log` still exists: it is declared last, so it would otherwise be
  // destroyed before the clients whose listeners write to it.
  ~LoopbackRoomsTest() override {
    a.reset();
    b.reset();
  }
  std::string Who(const RoomService* client) const { return client == a.get() ? "a" : "b"; }
  // Several rounds, because a handler may send a request of its own, as when a failed random join
  // creates a room, and the answer to that needs a dispatch too.
  void Pump() {
    for (int i = 0; i < 3; ++i) {
      a->DispatchNotifications();
      b->DispatchNotifications();
    }
  }
  // A failed ASSERT in a helper leaves the helper and not the test, so the calling test runs on
  // after it.
  void Connect(RoomService& client, const std::string& nick) {
    client.SetNickName(nick);
    // True means that the attempt has begun; the master state comes with the dispatch.
    ASSERT_TRUE(client.ConnectUsingSettings({}));
    EXPECT_TRUE(client.IsConnecting());
    Pump();
    ASSERT_EQ(client.State(), ClientState::ConnectedToMaster);
  }
  // Both clients in one room made by a, with b joined by name.
  void Meet(int ttl = 5000) {
    Connect(*a, "Ann");
    Connect(*b, "Bob");
    // Two players, a lost seat kept for ttl milliseconds, and not listed for random play.
    ASSERT_TRUE(a->CreateRoom("pitch", {2, ttl, false}));
    Pump();
    ASSERT_TRUE(b->JoinRoom("pitch"));
    Pump();
    ASSERT_TRUE(a->InRoom() && b->InRoom());
    // The entries made while meeting are dropped, so a test compares just what it caused itself.
    log.clear();
  }

  std::int64_t now = 50;
  std::unique_ptr<LoopbackRooms> host;
  std::unique_ptr<RoomService> a;
  std::unique_ptr<RoomService> b;
  std::vector<std::string> log;
};

TEST_F(LoopbackRoomsTest, RandomPlayCreatesARoomWhenNoneIsFreeAndTheSecondPlayerFindsIt) {
  int randomFailed = 0;
  bool created = false;
  a->onJoinRandomFailed.AddListener([&](const ServiceError& e) {
    ++randomFailed;
    EXPECT_EQ(e.code, "no_random_room");
    // Listed, so that b's random join can find it.
    a->CreateRoom("", {2, 5000, true});
  });
  a->onCreatedRoom.AddListener([&] { created = true; });
  Connect(*a, "Ann");
  Connect(*b, "Bob");
  EXPECT_FALSE(a->UserId().empty());
  EXPECT_NE(a->UserId(), b->UserId());

  ASSERT_TRUE(a->JoinRandomRoom());
  EXPECT_FALSE(a->JoinRandomRoom());  // one matchmaking request at a time
  Pump();
  EXPECT_EQ(randomFailed, 1);
  EXPECT_TRUE(created);
  ASSERT_TRUE(a->InRoom());
  EXPECT_TRUE(a->IsMasterClient());

  b->onJoinRandomFailed.AddListener([&](const ServiceError&) { ADD_FAILURE() << "b found no room"; });
  ASSERT_TRUE(b->JoinRandomRoom());
  Pump();
  ASSERT_TRUE(b->InRoom());
  EXPECT_EQ(b->CurrentRoom()->name, a->CurrentRoom()->name);
  EXPECT_EQ(b->LocalPlayer()->actorNumber, 2);
  EXPECT_EQ(b->MasterClientActor(), 1);
  EXPECT_FALSE(b->IsMasterClient());
  EXPECT_EQ(a->PlayerCount(), 2);
  EXPECT_EQ(a->NextPlayer(a->LocalPlayer())->nickName, "Bob");
  EXPECT_EQ(b->NextPlayer(b->LocalPlayer())->nickName, "Ann");  // wraps to the lowest
  // b hears neither of its own entry nor of a, who was there before it.
  EXPECT_EQ(log, std::vector<std::string>{"a entered 2"});
}

TEST_F(LoopbackRoomsTest, NotificationsWaitForTheDispatchWhileOwnChangesApplyAtOnce) {
  Meet();
  std::vector<std::string> seen;
  a->onRoomPropertiesUpdate.AddListener([&](const PropertyTable& t) { seen.push_back("a room " + t.dump()); });
  b->onRoomPropertiesUpdate.AddListener([&](const PropertyTable& t) { seen.push_back("b room " + t.dump()); });
  b->onPlayerPropertiesUpdate.AddListener([&](const RoomPlayer& p, const PropertyTable& t) {
    seen.push_back("b player " + std::to_string(p.actorNumber) + t.dump());
  });

  ASSERT_TRUE(a->SetRoomProperties({{"Turn", 1}, {"TStart", a->ServerTimestamp()}}));
  EXPECT_EQ(seen.size(), 1u);  // the sender's own handler ran before the call returned
  EXPECT_EQ(a->CurrentRoom()->customProperties["Turn"], 1);
  EXPECT_FALSE(b->CurrentRoom()->customProperties.contains("Turn"));  // not before b dispatches
  a->SetLocalPlayerProperties({{"ready", true}});
  Pump();
  EXPECT_EQ(b->CurrentRoom()->customProperties["Turn"], 1);
  // Three and not four: a's own change is not reported to it a second time.
  ASSERT_EQ(seen.size(), 3u);
  // Just the start is compared, because the table also holds TStart, a clock reading.
  EXPECT_EQ(seen[1].rfind("b room ", 0), 0u);
  EXPECT_EQ(seen[2], R"(b player 1{"ready":true})");
  EXPECT_EQ(b->FindPlayer(1)->customProperties["ready"], true);

  b->ClearLocalRoomProperties();  // only the local copy
  EXPECT_TRUE(b->CurrentRoom()->customProperties.empty());
  a->SetRoomProperties({{"FToA1", 1}});
  Pump();
  // FToA1 alone: an update carries the changed keys and not the whole table, so what b cleared
  // does not come back.
  EXPECT_EQ(b->CurrentRoom()->customProperties, PropertyTable({{"FToA1", 1}}));
}

TEST_F(LoopbackRoomsTest, EventsReachTheOthersAndRemoteCallsRunOnEveryoneWithTheSender) {
  Meet();
  std::vector<std::string> got;
  for (auto* c : {a.get(), b.get()}) {
    // c is captured by value, since the loop variable is gone by the time the listener runs.
    c->onEvent.AddListener([&, c](std::uint8_t code, const RoomValue& content, int sender) {
      got.push_back(Who(c) + " event " + std::to_string(code) + " " + content.dump() + " from " +
                    std::to_string(sender));
    });
    c->onRemoteCall.AddListener([&, c](int view, const std::string& method, const RoomValue& args, int sender) {
      got.push_back(Who(c) + " call " + std::to_string(view) + " " + method + args.dump() + " from " +
                    std::to_string(sender));
    });
  }
  ASSERT_TRUE(b->RaiseEvent(2, {{"turn", 1}, {"move", {3, 4}}}, EventReceivers::Others));
  ASSERT_TRUE(a->SendRemoteCall(7, "SetStartingPlayer", RoomValue::array({2})));
  EXPECT_EQ(got, std::vector<std::string>{"a call 7 SetStartingPlayer[2] from 1"});  // ran at once on the caller
  Pump();
  // Pump dispatches a first, so its event precedes b's call. The keys come out in alphabetical
  // order, move before turn, whatever order they were sent in.
  EXPECT_EQ(got, (std::vector<std::string>{"a call 7 SetStartingPlayer[2] from 1",
                                           R"(a event 2 {"move":[3,4],"turn":1} from 2)",
                                           "b call 7 SetStartingPlayer[2] from 1"}));
  got.clear();
  a->RaiseEvent(5, nullptr, EventReceivers::All);
  Pump();
  EXPECT_EQ(got, (std::vector<std::string>{"a event 5 null from 1", "b event 5 null from 1"}));
}

TEST_F(LoopbackRoomsTest, ACutPlayerBecomesInactiveAndTakesItsSeatBackWithinTheTimeToLive) {
  Meet(5000);
  DisconnectCause cause = DisconnectCause::None;
  b->onDisconnected.AddListener([&](DisconnectCause c) { cause = c; });
  ASSERT_TRUE(host->CutConnection(b->UserId()));
  Pump();
  EXPECT_EQ(cause, DisconnectCause::ConnectionLost);
  EXPECT_FALSE(b->IsConnected());
  EXPECT_EQ(log, std::vector<std::string>{"a left 2 inactive"});
  EXPECT_TRUE(a->FindPlayer(2)->isInactive);

  // 4000 ms is within the 5000 ms for which the seat is held, so the tick must leave it to b.
  now += 4000;
  host->Tick();
  ASSERT_TRUE(b->ReconnectAndRejoin());
  Pump();
  ASSERT_TRUE(b->InRoom());
  EXPECT_EQ(b->LocalPlayer()->actorNumber, 2);
  EXPECT_EQ(log.back(), "a entered 2");
  EXPECT_FALSE(a->FindPlayer(2)->isInactive);

  // The host drops for good: after the time-to-live b is told twice and becomes host.
  log.clear();
  ASSERT_TRUE(host->CutConnection(a->UserId()));
  Pump();
  // Exactly the time-to-live: the seat is already lost when 5000 ms are reached.
  now += 5000;
  host->Tick();
  Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"b left 1 inactive", "b host 2", "b left 1"}));
  EXPECT_TRUE(b->IsMasterClient());
  EXPECT_EQ(b->FindPlayer(1), nullptr);
  int rejoinFailed = 0;
  a->onJoinRoomFailed.AddListener([&](const ServiceError&) { ++rejoinFailed; });
  // True again means just that the attempt has begun; the refusal arrives through
  // onJoinRoomFailed.
  ASSERT_TRUE(a->ReconnectAndRejoin());
  Pump();
  EXPECT_EQ(rejoinFailed, 1);  // too late: the seat is gone
  EXPECT_FALSE(a->InRoom());
}

TEST_F(LoopbackRoomsTest, AChangeLostWithTheConnectionIsSentAgainWhenTheSeatIsTakenBack) {
  Meet(5000);
  b->SetLocalPlayerProperties({{"ready", false}, {"country", "Italy"}});
  Pump();
  ASSERT_TRUE(host->CutConnection(b->UserId()));
  // b has not yet dispatched the news of the cut, so the change is made locally with no server to
  // receive it.
  b->SetLocalPlayerProperties({{"ready", true}});  // never reaches the server
  Pump();
  ASSERT_FALSE(b->IsConnected());
  ASSERT_TRUE(b->ReconnectAndRejoin());
  Pump();
  ASSERT_TRUE(b->InRoom());
  // The two sides are merged: the country that the server had from before the cut, and the later
  // value of ready from b.
  const PropertyTable expected{{"country", "Italy"}, {"ready", true}};
  EXPECT_EQ(b->LocalPlayer()->customProperties, expected);
  EXPECT_EQ(a->FindPlayer(2)->customProperties, expected);
}

TEST_F(LoopbackRoomsTest, LeavingAsInactiveKeepsTheSeatAndFullLeavingTellsItIsGone) {
  Meet(5000);
  int leftRoom = 0;
  b->onLeftRoom.AddListener([&] { ++leftRoom; });
  // b is out of the room as soon as the call returns, while a learns of it at the dispatch.
  ASSERT_TRUE(b->LeaveRoom(true));
  EXPECT_FALSE(b->InRoom());
  Pump();
  EXPECT_EQ(leftRoom, 1);
  EXPECT_EQ(b->State(), ClientState::ConnectedToMaster);
  EXPECT_EQ(log, std::vector<std::string>{"a left 2 inactive"});
  // The kept seat is matched to b again, so it gets actor 2 back and not a new number.
  ASSERT_TRUE(b->JoinRoom("pitch"));
  Pump();
  EXPECT_EQ(b->LocalPlayer()->actorNumber, 2);
  log.clear();
  ASSERT_TRUE(b->LeaveRoom(false));
  Pump();
  EXPECT_EQ(log, std::vector<std::string>{"a left 2"});
}

TEST_F(LoopbackRoomsTest, BothPlayersOfARatedMatchHearTheirRatingBeforeAndAfter) {
  rooms::MemoryPlayerStore store;
  const rooms::testing::PlainHasher hasher;
  host->server().SetRankedPlay({&store, &hasher, [] { return std::int64_t{1}; }});
  host->server().SetJudge("1.0", MatchJudgeFactory());
  std::vector<std::pair<double, double>> ratedA, ratedB;
  a->onRated.AddListener([&](double before, double after) { ratedA.emplace_back(before, after); });
  b->onRated.AddListener([&](double before, double after) { ratedB.emplace_back(before, after); });
  Connect(*a, "Ann");
  Connect(*b, "Bob");
  ASSERT_TRUE(a->CreateRoom("open", {2, 0, true}));
  Pump();
  ASSERT_TRUE(b->JoinRoom("open"));
  Pump();
  ASSERT_TRUE(a->SendRemoteCall(1, "SetStartingPlayer", RoomValue::array({2})));
  Pump();
  // The starting player set above is actor 2, so it is Bob's time that runs, and Ann wins without
  // a move being made.
  now += 60000;  // Bob, to move first, lets his time run out
  host->Tick();
  Pump();
  ASSERT_EQ(ratedA.size(), 1u);
  ASSERT_EQ(ratedB.size(), 1u);
  // Both begin at 1500, and one result moves each of these new ratings by more than 100 points, up
  // for Ann and down for Bob.
  EXPECT_EQ(ratedA[0].first, 1500.0);
  EXPECT_GT(ratedA[0].second, 1600.0);
  EXPECT_EQ(ratedB[0].first, 1500.0);
  EXPECT_LT(ratedB[0].second, 1400.0);
  host->server().SetRankedPlay({});  // the store goes before the rooms
}

TEST_F(LoopbackRoomsTest, PrivateRoomsMeetByExactNameAndAFullRoomRefuses) {
  Connect(*a, "Ann");
  Connect(*b, "Bob");
  // Pump serves a and b, so this third client has to be dispatched by hand.
  auto c = host->CreateClient();
  c->ConnectUsingSettings({});
  c->DispatchNotifications();
  std::string failed;
  c->onJoinRoomFailed.AddListener([&](const ServiceError& e) { failed = e.code; });
  const RoomOptions hidden{2, 5000, false};
  ASSERT_TRUE(a->JoinOrCreateRoom("PrivateRoom123", hidden));
  Pump();
  ASSERT_TRUE(b->JoinOrCreateRoom("PrivateRoom123", hidden));
  Pump();
  EXPECT_EQ(b->PlayerCount(), 2);
  // The request is accepted for sending; that the room is full is known once the answer is
  // dispatched.
  ASSERT_TRUE(c->JoinOrCreateRoom("PrivateRoom123", hidden));
  c->DispatchNotifications();
  EXPECT_EQ(failed, "room_full");
  EXPECT_FALSE(c->InRoom());
  EXPECT_TRUE(c->IsConnectedAndReady());
  // c is released while `failed`, declared after it and written by its listener, still exists.
  c.reset();
}

TEST_F(LoopbackRoomsTest, ClientsShareTheServiceClockAcrossTheWrap) {
  std::int64_t skew = 123456;  // b's own clock runs from another origin
  // Replaces the fixture's b, so this one has no log listeners. Its clock is 123456 ms off, and
  // the shared time must come out the same regardless.
  b = host->CreateClient([this, &skew] { return static_cast<double>(now + skew); });
  Connect(*a, "Ann");
  Connect(*b, "Bob");
  EXPECT_EQ(a->ServerTimestamp(), b->ServerTimestamp());
  const std::int32_t before = a->ServerTimestamp();
  // The clock starts 500 ms below the largest 32-bit value, so 1000 ms more makes the reading
  // negative.
  now += 1000;  // past 2^31 - 1
  Pump();
  EXPECT_EQ(a->ServerTimestamp(), b->ServerTimestamp());
  EXPECT_LT(a->ServerTimestamp(), 0);
  // Subtracting as unsigned gives the true distance across the wrap, where a signed subtraction
  // would overflow. From 2147483147 to -2147483149, for example, it is 1000.
  EXPECT_EQ(
      static_cast<std::int32_t>(static_cast<std::uint32_t>(a->ServerTimestamp()) - static_cast<std::uint32_t>(before)),
      1000);
}

TEST_F(LoopbackRoomsTest, AnUnreachableServerFailsTheAttemptWithoutADisconnection) {
  host->SetReachable(false);
  int failed = 0;
  int disconnected = 0;
  a->onConnectFailed.AddListener([&](const ServiceError&) { ++failed; });
  a->onDisconnected.AddListener([&](DisconnectCause) { ++disconnected; });
  ASSERT_TRUE(a->ConnectUsingSettings({}));
  Pump();
  EXPECT_EQ(failed, 1);
  // A connection that never opened cannot be lost, so the game hears of a failed attempt and
  // nothing else.
  EXPECT_EQ(disconnected, 0);
  EXPECT_EQ(a->State(), ClientState::Disconnected);
  host->SetReachable(true);
  // The failed attempt leaves the client usable: the same object connects once the server can be
  // reached.
  Connect(*a, "Ann");
  EXPECT_FALSE(a->ConnectUsingSettings({}));  // already connected
}

}  // namespace
}  // namespace ps
