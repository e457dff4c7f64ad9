// The rooms while the player store cannot be read or written: a returning player keeps the identity it holds, and
// matches decided meanwhile wait, with a back-off, and are rated once the store is back.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/roomserver/accepting_judge.h"
#include "tests/roomserver/failing_store.h"
#include "tests/roomserver/plain_hasher.h"
#include "tests/roomserver/room_fixture.h"

namespace ps::rooms {
namespace {

using testing::AcceptingJudge;
using testing::FailingStore;
using testing::PlainHasher;
using testing::RoomFixture;

constexpr std::int64_t kEpochMs = 1700000000000;

class StoreOutage : public RoomFixture {
 protected:
  StoreOutage() { Rank({}); }

  // Ranked play on `store`, with `ranked`'s queue and back-off; the wall clock follows the fixture's clock.
  void Rank(RankedPlay ranked) {
    ranked.store = &store;
    ranked.hasher = &hasher;
    ranked.wallClock = [this] { return kEpochMs + now; };
    server->SetRankedPlay(ranked);
    server->SetJudge("rated", [] { return std::make_unique<AcceptingJudge>(); });
  }
  // A connection of the stored player `id` (rated 1500, secret "secret"), added to the store when new.
  ConnectionId Player(const std::string& id) {
    if (!store.kept.Find(id)) {
      StoredPlayer player;
      player.id = id;
      player.salt = "salt-" + id;
      player.secretHash = hasher.Hash(player.salt, "secret");
      EXPECT_TRUE(store.kept.Add(player));
    }
    return Hello(id, "rated", {{"user", id}, {"secret", "secret"}});
  }
  // `winner` makes a listed room, `loser` joins it, `winner` wins; both leave. The match is decided at `now`.
  void Play(ConnectionId winner, ConnectionId loser) {
    now += 100;  // the players' message buckets refill
    const std::string room = "match-" + std::to_string(++played);
    ASSERT_FALSE(Create(winner, room, 2, 0, true).is_null());
    ASSERT_FALSE(Join(loser, room).is_null());
    Send(winner, {{"t", "rpc"}, {"view", 1}, {"method", "Win"}});
    ASSERT_FALSE(Take(loser, "decided").is_null());
    Send(winner, {{"t", "leave"}});
    Send(loser, {{"t", "leave"}});
  }
  // When each of `id`'s archived matches was decided (on the fixture's clock), oldest first.
  std::vector<std::int64_t> ArchivedAt(const std::string& id) {
    std::vector<std::int64_t> at;
    for (const RatedMatch& m : store.kept.MatchesOf(id, 1000)) at.insert(at.begin(), m.atMs - kEpochMs);
    return at;
  }
  // Ticks at the next deadline (now when it has passed); how long that was from now.
  std::int64_t TickAtDeadline() {
    const std::optional<std::int64_t> next = server->NextDeadline();
    EXPECT_TRUE(next.has_value());
    if (!next) return -1;
    const std::int64_t waited = *next - now;
    now = std::max(now, *next);
    server->Tick();
    return waited;
  }

  FailingStore store;
  PlainHasher hasher;
  int played = 0;
};

TEST_F(StoreOutage, AReturningPlayerIsWelcomedWithoutASecretUntilTheStoreCanBeReadAndThenResumes) {
  const Json first = welcome[Hello("ann", "rated")];
  const std::string user = first["user"];
  const std::string secret = first["secret"];
  ASSERT_EQ(secret.size(), 64U);
  server->Disconnect(lastId);  // gone: only the store knows the player now

  store.away = true;
  const Json returning = welcome[Hello("ann", "rated", {{"user", user}, {"secret", secret}})];
  const Json newcomer = welcome[Hello("bob", "rated")];
  for (const Json* away : {&returning, &newcomer}) {
    EXPECT_FALSE((*away)["resumed"].get<bool>());
    EXPECT_EQ((*away)["secret"], "");  // nothing for the client to keep in place of what it holds
    EXPECT_TRUE(std::regex_match((*away)["user"].get<std::string>(), std::regex("[0-9a-f]{32}")));
  }
  EXPECT_NE(returning["user"], user);  // the claimed id is not given out unproven
  server->Disconnect(lastId - 1);

  store.away = false;
  EXPECT_FALSE(store.kept.Find(returning["user"]).has_value());
  const Json back = welcome[Hello("ann", "rated", {{"user", user}, {"secret", secret}})];
  EXPECT_TRUE(back["resumed"].get<bool>());
  EXPECT_EQ(back["user"], user);
  EXPECT_EQ(back["secret"], secret);
}

TEST_F(StoreOutage, APlayerStillHeldHereIsProvenByItsSecretWhileTheStoreCannotBeRead) {
  const ConnectionId ann = Player("ann");
  const ConnectionId bob = Player("bob");
  ASSERT_FALSE(Create(ann, "kept", 2, 60000, true).is_null());
  ASSERT_FALSE(Join(bob, "kept").is_null());
  server->Disconnect(ann);  // its seat waits for it

  store.away = true;
  const ConnectionId wrong = Hello("ann", "rated", {{"user", "ann"}, {"secret", "guess"}});
  EXPECT_FALSE(welcome[wrong]["resumed"].get<bool>());
  EXPECT_NE(welcome[wrong]["user"], "ann");
  EXPECT_EQ(welcome[wrong]["secret"], "");
  const ConnectionId again = Hello("ann", "rated", {{"user", "ann"}, {"secret", "secret"}});
  EXPECT_TRUE(welcome[again]["resumed"].get<bool>());
  EXPECT_EQ(welcome[again]["user"], "ann");
  EXPECT_EQ(welcome[again]["secret"], "secret");
  EXPECT_TRUE(Join(again, "kept")["returned"].get<bool>());
}

TEST_F(StoreOutage, MatchesDecidedWhileTheStoreIsAwayAreRatedOnceInTheirOrderWhenItIsBack) {
  std::vector<std::string> decidedIds;
  server->SetDecisionSink([&](const DecidedMatch& match) { decidedIds.push_back(match.matchId); });
  const ConnectionId ann = Player("ann");
  const ConnectionId bob = Player("bob");
  store.away = true;
  Play(ann, bob);
  const std::int64_t decided = now;
  EXPECT_TRUE(Take(ann, "rated").is_null());
  EXPECT_EQ(store.rateCalls, 1);

  // Offered again after 1 s, then after waits doubling up to 30 s while the store stays away.
  EXPECT_EQ(server->NextDeadline(), decided + 1000);
  now = decided + 999;
  server->Tick();
  EXPECT_EQ(store.rateCalls, 1);
  EXPECT_EQ(TickAtDeadline(), 1);
  EXPECT_EQ(store.rateCalls, 2);
  int calls = store.rateCalls;
  for (const std::int64_t wait : {2000, 4000, 8000, 16000, 30000, 30000}) {
    EXPECT_EQ(TickAtDeadline(), wait);
    EXPECT_EQ(store.rateCalls, ++calls) << "one offer per tick while the store is away";
  }

  // Back, but before the next offer: a match decided now waits behind the first, so both are rated in order.
  store.away = false;
  const std::int64_t lastOffer = now;
  Play(bob, ann);
  const std::int64_t second = now;
  EXPECT_TRUE(Take(bob, "rated").is_null());
  EXPECT_TRUE(ArchivedAt("ann").empty());
  EXPECT_EQ(server->NextDeadline(), lastOffer + 30000);
  TickAtDeadline();
  EXPECT_EQ(ArchivedAt("ann"), (std::vector<std::int64_t>{decided, second}));
  const std::vector<RatedMatch> kept = store.kept.MatchesOf("ann", 10);  // newest first
  ASSERT_EQ(kept.size(), 2U);
  EXPECT_EQ(decidedIds, (std::vector<std::string>{kept[1].id, kept[0].id}));  // archived under their own ids
  EXPECT_GT(kept[1].winnerAfter.rating, 1600.0);
  EXPECT_EQ(kept[0].loserBefore.rating, kept[1].winnerAfter.rating);
  EXPECT_EQ(store.kept.Find("ann")->rating.rating, kept[0].loserAfter.rating);
  EXPECT_EQ(store.kept.Find("bob")->rating.rating, kept[0].winnerAfter.rating);

  // Offered no more; matchmaking knows the new rating at once.
  EXPECT_EQ(server->NextDeadline(), std::nullopt);
  calls = store.rateCalls;
  now += 120000;
  server->Tick();
  EXPECT_EQ(store.rateCalls, calls);
  EXPECT_EQ(store.kept.MatchesOf("ann", 10).size(), 2U);
  ASSERT_FALSE(Create(ann, "after", 2, 0, true).is_null());
  std::optional<RoomListing> listed;
  directory.Find("rated", "after", [&](std::optional<RoomListing> found) { listed = found; });
  ASSERT_TRUE(listed.has_value());
  EXPECT_EQ(listed->rating, kept[0].loserAfter.rating);
}

TEST_F(StoreOutage, AtMostTheBoundWaitsTheOldestDroppedAndALongWaitIsOfferedAFewAtATime) {
  RankedPlay ranked;
  ranked.maxUnarchived = 70;
  Rank(ranked);
  const ConnectionId ann = Player("ann");
  const ConnectionId bob = Player("bob");
  store.away = true;
  std::vector<std::int64_t> decided;
  for (int i = 0; i < 72; ++i) {
    Play(ann, bob);
    decided.push_back(now);
  }
  store.away = false;
  TickAtDeadline();
  // 64 in one tick; the rest at the next, without waiting.
  EXPECT_EQ(ArchivedAt("ann"), std::vector<std::int64_t>(decided.begin() + 2, decided.begin() + 66));
  EXPECT_EQ(server->NextDeadline(), now);
  server->Tick();
  EXPECT_EQ(ArchivedAt("ann"), std::vector<std::int64_t>(decided.begin() + 2, decided.end()));
  EXPECT_EQ(server->NextDeadline(), std::nullopt);
}

TEST_F(StoreOutage, AMatchTheStoreRefusesIsNotOfferedAgain) {
  const ConnectionId ann = Player("ann");
  // Welcomed while the store was away: the store does not know this player.
  store.away = true;
  const ConnectionId passing = Hello("passing", "rated");
  Play(ann, passing);
  store.away = false;
  TickAtDeadline();
  EXPECT_EQ(store.rateCalls, 2);
  EXPECT_EQ(server->NextDeadline(), std::nullopt);
  // Refused at once: it does not wait at all.
  Play(passing, ann);
  EXPECT_EQ(store.rateCalls, 3);
  EXPECT_EQ(server->NextDeadline(), std::nullopt);
  EXPECT_TRUE(store.kept.MatchesOf("ann", 10).empty());
}

}  // namespace
}  // namespace ps::rooms
