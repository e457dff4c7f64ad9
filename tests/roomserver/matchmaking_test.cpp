// Random joins by rating: the window that widens with the host's wait, rooms whose matches are not rated, and
// random joins that make their room when none is open to them, so players arriving together pair up.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "tests/roomserver/accepting_judge.h"
#include "tests/roomserver/later_directory.h"
#include "tests/roomserver/plain_hasher.h"
#include "tests/roomserver/rating_window_cases.h"
#include "tests/roomserver/room_fixture.h"

namespace ps::rooms {
namespace {

using testing::AcceptingJudge;
using testing::kJoinerRating;
using testing::kRatingWindowCases;
using testing::LaterDirectory;
using testing::PlainHasher;
using testing::RoomFixture;

class Matchmaking : public RoomFixture {
 protected:
  Matchmaking() { Rank(); }

  void Rank() {
    server->SetRankedPlay({&store, &hasher, [] { return std::int64_t{1700000000000}; }});
    server->SetJudge("rated", [] { return std::make_unique<AcceptingJudge>(); });
  }
  // A connection of a stored player rated `rating`, in game version `version`.
  ConnectionId Rated(double rating, const std::string& version = "rated") {
    StoredPlayer player;
    player.id = "p" + std::to_string(++stored);
    player.salt = "salt";
    player.secretHash = hasher.Hash(player.salt, "secret");
    player.rating.rating = rating;
    EXPECT_TRUE(store.Add(player));
    const ConnectionId id = Hello(player.id, version, {{"user", player.id}, {"secret", "secret"}});
    EXPECT_TRUE(welcome[id]["resumed"].get<bool>());
    return id;
  }
  // The room a random join of `id` landed in; empty when it was refused.
  std::string JoinRandom(ConnectionId id, const Json& extra = Json::object()) {
    Json join{{"t", "join_random"}, {"max_players", 2}};
    join.update(extra);
    Send(id, join);
    const Json joined = Take(id, "joined");
    return joined.is_null() ? "" : joined["room"].get<std::string>();
  }

  MemoryPlayerStore store;
  PlainHasher hasher;
  int stored = 0;
};

TEST_F(Matchmaking, AHostAdmitsAJoinerWithinTheWindowOfItsWait) {
  for (const auto& c : kRatingWindowCases) {
    SCOPED_TRACE("host " + std::to_string(c.host) + " waited " + std::to_string(c.waitedMs) + " ms");
    Reset({});
    Rank();
    const ConnectionId host = Rated(c.host);
    const Json made = Create(host, "", 2, 0, true);
    ASSERT_TRUE(made.is_object());
    now += c.waitedMs;
    const ConnectionId joiner = Rated(kJoinerRating);
    const std::string room = JoinRandom(joiner);
    EXPECT_EQ(room, c.admitted ? made["room"].get<std::string>() : "");
    if (!c.admitted) {
      EXPECT_EQ(ErrorCode(joiner), "no_random_room");
    }
  }
}

TEST_F(Matchmaking, TheJoinerGetsTheLongestWaitingHostThatAdmitsIt) {
  const std::string far = Create(Rated(1700), "far", 2, 0, true)["room"];
  now += 1000;
  const std::string near = Create(Rated(1600), "near", 2, 0, true)["room"];
  now += 1000;
  Create(Rated(1500), "same", 2, 0, true);
  now += 1000;
  EXPECT_EQ(JoinRandom(Rated(1500)), near);  // "far" waited longer but is 200 away
  now += 19000;                              // "far" has waited 22 s now
  EXPECT_EQ(JoinRandom(Rated(1500)), far);
  // A rating learnt from the store, not a newcomer's: a newcomer (1500) would have joined "same".
  EXPECT_EQ(JoinRandom(Rated(1099)), "");  // "same" has waited 20 s: 401 away
}

TEST_F(Matchmaking, AWinnerIsMatchedByItsNewRatingAtOnce) {
  const ConnectionId winner = Rated(1500);
  const ConnectionId loser = Rated(1500);
  Create(winner, "first", 2, 0, true);
  ASSERT_EQ(JoinRandom(loser), "first");
  Send(winner, {{"t", "rpc"}, {"view", 1}, {"method", "Win"}});
  const Json rated = Take(winner, "rated");
  ASSERT_TRUE(rated.is_object());
  ASSERT_GT(rated["after"].get<double>(), 1650.0);  // two newcomers: the winner gains about 162
  Send(winner, {{"t", "leave"}});
  // A newcomer's room at 1500 is now too far for the winner, though it would have taken it before the match.
  const std::string waiting = Create(Rated(1500), "", 2, 0, true)["room"];
  EXPECT_EQ(JoinRandom(winner), "");
  EXPECT_EQ(JoinRandom(Rated(1500)), waiting);
}

TEST_F(Matchmaking, RoomsWhoseMatchesAreNotRatedTakeAnyJoinerAsBefore) {
  // A version without a judge is not rated: its rooms match by waiting time alone.
  const std::string plain = Create(Rated(2600, "plain"), "", 2, 0, true)["room"];
  EXPECT_EQ(JoinRandom(Rated(1500, "plain")), plain);
  // Without a store nobody is rated.
  Reset({});
  server->SetJudge("rated", [] { return std::make_unique<AcceptingJudge>(); });
  const std::string open = Create(Hello("host", "rated"), "", 2, 0, true)["room"];
  EXPECT_EQ(JoinRandom(Hello("joiner", "rated")), open);
}

TEST_F(Matchmaking, ARandomJoinThatMayCreateMakesTheRoomWithItsOptionsOnlyWhenNoneAdmitsIt) {
  const ConnectionId first = Rated(1500);
  Send(first,
       {{"t", "join_random"}, {"max_players", 2}, {"create", true}, {"player_ttl_ms", 7000}, {"props", {{"k", 1}}}});
  const Json made = Take(first, "joined");
  ASSERT_TRUE(made.is_object());
  EXPECT_TRUE(made["created"].get<bool>());
  EXPECT_EQ(made["max_players"], 2);
  EXPECT_EQ(made["player_ttl_ms"], 7000);
  EXPECT_TRUE(made["listed"].get<bool>());
  EXPECT_EQ(made["props"], (Json{{"k", 1}}));
  // Too far for the first host: the second makes a room of its own; a third near the first joins the first.
  EXPECT_NE(JoinRandom(Rated(1800), {{"create", true}}), made["room"]);
  EXPECT_EQ(JoinRandom(Rated(1550), {{"create", true}}), made["room"]);
}

TEST_F(Matchmaking, ARandomJoinSentHereForARoomTakesItWhileItHasASeat) {
  const std::string older = Create(Rated(1500), "older", 2, 0, true)["room"];
  const std::string handed = Create(Rated(1500), "handed", 2, 0, true)["room"];
  // Named by the server that sent the player here: taken before the longer-waiting room.
  EXPECT_EQ(JoinRandom(Rated(1500), {{"room", handed}}), handed);
  // Full by now: matched among the rooms here as any random join.
  EXPECT_EQ(JoinRandom(Rated(1500), {{"room", handed}}), older);
  EXPECT_EQ(JoinRandom(Rated(1500), {{"room", handed}}), "");
}

class Burst : public RoomFixture {
 protected:
  Burst() {
    server = std::make_unique<RoomServer>(
        outbox, later, [this] { return now; },
        [this](unsigned char* out, std::size_t n) {
          for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(random() & 0xFFU);
        });
  }
  ~Burst() override { server.reset(); }

  LaterDirectory later{[this] { return now; }};
};

TEST_F(Burst, RandomJoinsArrivingTogetherPairEveryone) {
  std::vector<ConnectionId> players;
  for (int i = 0; i < 100; ++i) players.push_back(Hello("p" + std::to_string(i)));
  // Every join is asked before the directory answers any of them.
  for (const ConnectionId id : players) Send(id, {{"t", "join_random"}, {"max_players", 2}, {"create", true}});
  later.Answer();
  std::map<std::string, int> seated;
  for (const ConnectionId id : players) {
    const Json joined = Take(id, "joined");
    ASSERT_TRUE(joined.is_object()) << "player " << id << " is in no room";
    ++seated[joined["room"].get<std::string>()];
  }
  EXPECT_EQ(seated.size(), 50u);
  for (const auto& [room, count] : seated) EXPECT_EQ(count, 2) << room;
}

}  // namespace
}  // namespace ps::rooms
