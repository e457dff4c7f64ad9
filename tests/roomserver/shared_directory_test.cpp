// The rooms over a directory shared with other processes, whose answers come later: redirects to the holder,
// requesters that leave before the answer, and answers that lag behind the rooms.
#include <gtest/gtest.h>

#include "tests/roomserver/later_directory.h"
#include "tests/roomserver/room_fixture.h"

namespace ps::rooms::testing {
namespace {

class SharedRooms : public RoomFixture {
 protected:
  SharedRooms() {
    server.reset();
    RoomServerConfig config;
    config.process = "here";
    server = std::make_unique<RoomServer>(
        outbox, later, [this] { return now; },
        [this](unsigned char* out, std::size_t n) {
          for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(random() & 0xFFU);
        },
        config);
  }
  ~SharedRooms() override { server.reset(); }

  LaterDirectory later{[this] { return now; }};
};

TEST_F(SharedRooms, AJoinForARoomHeldElsewhereIsToldWhereWithRoomElsewhereAndTheHoldersAddress) {
  later.elsewhere["final"] = {"1.0", "final", "there", "ws://10.1.2.3:7801/", 2, true, std::nullopt, 0};
  later.elsewhere[""] = {"1.0", "waiting", "there", "ws://10.1.2.3:7801/", 2, true, std::nullopt, 0};
  struct Case {
    Json request;
    const char* re;
    const char* room;  // named in the answer: the room a random join was handed there
  };
  const Case cases[] = {
      {{{"t", "join"}, {"room", "final"}, {"id", 5}}, "join", ""},
      {{{"t", "join_or_create"}, {"room", "final"}, {"id", 5}}, "join_or_create", ""},
      {{{"t", "join_random"}, {"id", 5}}, "join_random", "waiting"},
  };
  for (const Case& c : cases) {
    const ConnectionId p = Hello();
    Send(p, c.request);
    EXPECT_TRUE(outbox.inbox[p].empty()) << "answered before the directory";
    later.Answer();
    const Json error = Take(p, "error");
    EXPECT_EQ(error.value("code", ""), "room_elsewhere") << c.re;
    EXPECT_EQ(error.value("url", ""), "ws://10.1.2.3:7801/") << c.re;
    EXPECT_EQ(error.value("re", ""), c.re);
    EXPECT_EQ(error.value("id", 0), 5);
    EXPECT_EQ(error.value("room", ""), c.room) << c.re;
  }
  // A create of a name held elsewhere is refused, not redirected.
  const ConnectionId p = Hello();
  Send(p, {{"t", "create"}, {"room", "final"}});
  later.Answer();
  EXPECT_EQ(ErrorCode(p), "room_exists");
  EXPECT_EQ(later.Count(), 0u);
  EXPECT_EQ(server->stats().redirected, 3u);
}

TEST_F(SharedRooms, ARequesterThatLeavesBeforeTheClaimIsAnsweredLeavesNoRoomAndFreesTheName) {
  const ConnectionId gone = Hello();
  Send(gone, {{"t", "create"}, {"room", "pitch"}, {"max_players", 2}});
  server->Disconnect(gone);
  later.Answer();
  EXPECT_EQ(later.Count(), 0u);
  EXPECT_EQ(server->stats().rooms, 0u);

  const ConnectionId next = Hello();
  Send(next, {{"t", "create"}, {"room", "pitch"}, {"max_players", 2}});
  later.Answer();
  EXPECT_EQ(Take(next, "joined").value("room", ""), "pitch");
  EXPECT_EQ(later.Count(), 1u);
}

TEST_F(SharedRooms, AWaitingJoinRefusesAnotherAndThenSeatsItsPlayer) {
  const ConnectionId host = Hello();
  Send(host, {{"t", "create"}, {"room", "pitch"}, {"max_players", 2}});
  Send(host, {{"t", "join_random"}});
  EXPECT_EQ(ErrorCode(host), "already_in_room");
  later.Answer();
  EXPECT_TRUE(Take(host, "joined").value("created", false));
  // A room of this process is joined by name at once.
  const ConnectionId guest = Hello();
  Send(guest, {{"t", "join"}, {"room", "pitch"}});
  EXPECT_EQ(Take(guest, "joined").value("actor", 0), 2);
}

TEST_F(SharedRooms, ARandomJoinHandedARoomThatFilledMeanwhileHearsNoRandomRoom) {
  const ConnectionId host = Hello();
  Send(host, {{"t", "create"}, {"room", "pitch"}, {"max_players", 2}});
  later.Answer();
  Join(Hello(), "pitch");
  later.stale = RoomListing{"1.0", "pitch", "here", "", 2, true, std::nullopt, 0};
  const ConnectionId late = Hello();
  Send(late, {{"t", "join_random"}});
  later.Answer();
  EXPECT_EQ(ErrorCode(late), "no_random_room");
}

// Another server was handed the room this one is making and sent its player here, before this server heard its
// own answer: the player waits for that answer and takes the seat instead of being matched elsewhere.
TEST_F(SharedRooms, APlayerSentHereForARoomNotYetMadeTakesItsSeatOnceItIsMade) {
  const ConnectionId host = Hello();
  Send(host, {{"t", "join_random"}, {"max_players", 2}, {"create", true}});
  ASSERT_TRUE(later.lastTake && later.lastTake->create);
  const std::string made = later.lastTake->create->name;
  const ConnectionId sent = Hello();
  Send(sent, {{"t", "join_random"}, {"max_players", 2}, {"create", true}, {"room", made}});
  ASSERT_TRUE(later.AnswerNext());  // the host's room is made
  EXPECT_EQ(Take(host, "joined").value("room", ""), made);
  // Matched afresh, the player would be handed another server's room now.
  later.stale = RoomListing{"1.0", "far", "there", "ws://10.1.2.3:7801/", 2, true, std::nullopt, 0};
  later.Answer();
  EXPECT_EQ(Take(sent, "joined").value("room", ""), made);
  EXPECT_EQ(Take(host, "player_joined").value("/player/nick"_json_pointer, ""), "p");
}

}  // namespace
}  // namespace ps::rooms::testing
