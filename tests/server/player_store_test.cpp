// Lasting identities, the player stores (in memory and SQLite) and rated matches through the rooms.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <unistd.h>

#include "apps/server/player_store_sqlite.h"
#include "judge/match_judge.h"
#include "roomserver/player_store.h"
#include "tests/roomserver/room_fixture.h"

namespace ps::server {
namespace {

using rooms::Json;
using rooms::MatchToRate;
using rooms::RatingBookConfig;
using rooms::StoredPlayer;

// A store file of its own, removed with its journal files.
struct TempFile {
  std::string path;
  TempFile() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    path = ::testing::TempDir() + "players_" + std::to_string(::getpid()) + "_" + name + ".sqlite";
    Remove();
  }
  ~TempFile() { Remove(); }
  void Remove() const {
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
  }
};

std::unique_ptr<SqlitePlayerStore> OpenStore(const std::string& path) {
  std::string error;
  auto store = SqlitePlayerStore::Open(path, error);
  EXPECT_NE(store, nullptr) << error;
  return store;
}

StoredPlayer Player(const std::string& id) {
  StoredPlayer p;
  p.id = id;
  p.secretHash = "h-" + id;
  p.salt = "s-" + id;
  p.nick = "nick " + id;
  return p;
}

class Identity : public rooms::testing::RoomFixture {
 protected:
  Identity() { server->SetRankedPlay({&store, &hasher, [] { return std::int64_t{1700000000000}; }}); }
  rooms::MemoryPlayerStore store;
  Sha256SecretHasher hasher;
};

TEST_F(Identity, IssuedAtTheFirstHelloKeptOnlyAsASaltedHashAndAcceptedAgainWithItsSecret) {
  const Json first = welcome[Hello("ann")];
  const std::string user = first["user"];
  const std::string secret = first["secret"];
  EXPECT_TRUE(std::regex_match(user, std::regex("[0-9a-f]{32}")));
  EXPECT_TRUE(std::regex_match(secret, std::regex("[0-9a-f]{64}")));
  EXPECT_FALSE(first["resumed"].get<bool>());

  const auto stored = store.Find(user);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->nick, "ann");
  EXPECT_EQ(stored->rating.rating, 1500.0);
  EXPECT_EQ(stored->secretHash.find(secret), std::string::npos);
  EXPECT_TRUE(std::regex_match(stored->salt, std::regex("[0-9a-f]{32}")));
  EXPECT_TRUE(hasher.Matches(stored->salt, secret, stored->secretHash));
  EXPECT_FALSE(hasher.Matches("00" + stored->salt.substr(2), secret, stored->secretHash));  // the salt counts

  // Another connection long after the first has gone: the identity lasts.
  server->Disconnect(1);
  const Json again = welcome[Hello("ann again", "1.0", {{"user", user}, {"secret", secret}})];
  EXPECT_TRUE(again["resumed"].get<bool>());
  EXPECT_EQ(again["user"], user);
  EXPECT_EQ(again["secret"], secret);
}

TEST_F(Identity, AWrongSecretAndAnUnknownIdGetTheSameAnswerAndNothingOfTheClaimedPlayer) {
  const Json owner = welcome[Hello("owner")];
  const std::string user = owner["user"];
  std::string wrong = owner["secret"];
  wrong[0] = wrong[0] == '0' ? '1' : '0';
  const Json thief = welcome[Hello("t", "1.0", {{"user", user}, {"secret", wrong}})];
  const Json stranger =
      welcome[Hello("t", "1.0", {{"user", "0123456789abcdef0123456789abcdef"}, {"secret", wrong}})];
  for (const Json* answer : {&thief, &stranger}) {
    EXPECT_FALSE((*answer)["resumed"].get<bool>());
    EXPECT_NE((*answer)["user"], user);
    EXPECT_NE((*answer)["secret"], owner["secret"]);
  }
  // Same fields, same meaning: nothing tells whether the claimed id exists.
  Json a = thief, b = stranger;
  for (const char* key : {"user", "secret", "clock"}) a.erase(key), b.erase(key);
  EXPECT_EQ(a, b);
}

// Both stores keep the same promises.
using StoreFactory = std::function<std::unique_ptr<rooms::PlayerStore>(const std::string& path)>;

class Stores : public ::testing::TestWithParam<StoreFactory> {
 protected:
  TempFile file;
};

TEST_P(Stores, AMatchIsRatedOnceAndAFailedOneChangesNoRating) {
  auto store = GetParam()(file.path);
  ASSERT_TRUE(store->Add(Player("a")));
  ASSERT_TRUE(store->Add(Player("b")));
  EXPECT_FALSE(store->Add(Player("a")));  // an id is never issued twice

  const auto rated = store->Rate({"m1", "a", "b", "goal", 5000}, RatingBookConfig{});
  ASSERT_TRUE(rated.has_value());
  EXPECT_EQ(rated->winnerBefore.rating, 1500.0);
  EXPECT_EQ(rated->loserBefore.rating, 1500.0);
  EXPECT_GT(rated->winnerAfter.rating, 1600.0);
  EXPECT_LT(rated->loserAfter.rating, 1400.0);
  const StoredPlayer a = *store->Find("a");
  const StoredPlayer b = *store->Find("b");
  EXPECT_EQ(a.rating.rating, rated->winnerAfter.rating);
  EXPECT_EQ(b.rating.rating, rated->loserAfter.rating);
  EXPECT_EQ(a.ratedMs, 5000);

  // Offered again, even the other way round, and a match with an unknown player: nothing moves.
  EXPECT_FALSE(store->Rate({"m1", "a", "b", "goal", 6000}, RatingBookConfig{}).has_value());
  EXPECT_FALSE(store->Rate({"m1", "b", "a", "goal", 6000}, RatingBookConfig{}).has_value());
  EXPECT_FALSE(store->Rate({"m2", "a", "nobody", "goal", 6000}, RatingBookConfig{}).has_value());
  EXPECT_FALSE(store->Rate({"m3", "a", "a", "goal", 6000}, RatingBookConfig{}).has_value());
  EXPECT_EQ(store->Find("a")->rating.rating, a.rating.rating);
  EXPECT_EQ(store->Find("a")->ratedMs, 5000);
  EXPECT_EQ(store->Find("b")->rating.rating, b.rating.rating);
  EXPECT_FALSE(store->Find("nobody").has_value());
}

INSTANTIATE_TEST_SUITE_P(
    InMemoryAndSqlite, Stores,
    ::testing::Values(StoreFactory([](const std::string&) { return std::make_unique<rooms::MemoryPlayerStore>(); }),
                      StoreFactory([](const std::string& path) -> std::unique_ptr<rooms::PlayerStore> {
                        return OpenStore(path);
                      })),
    [](const ::testing::TestParamInfo<StoreFactory>& param) { return param.index == 0 ? "Memory" : "Sqlite"; });

TEST(SqlitePlayerStore, ReopeningTheFileKeepsPlayersRatingsAndRatedMatches) {
  const TempFile file;
  rooms::RatedMatch rated;
  {
    auto store = OpenStore(file.path);
    ASSERT_TRUE(store->Add(Player("a")));
    ASSERT_TRUE(store->Add(Player("b")));
    rated = *store->Rate({"m1", "a", "b", "time", 5000}, RatingBookConfig{});
  }
  auto store = OpenStore(file.path);
  const auto a = store->Find("a");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->secretHash, "h-a");
  EXPECT_EQ(a->salt, "s-a");
  EXPECT_EQ(a->nick, "nick a");
  EXPECT_EQ(a->rating.rating, rated.winnerAfter.rating);
  EXPECT_EQ(a->rating.deviation, rated.winnerAfter.deviation);
  EXPECT_EQ(a->rating.volatility, rated.winnerAfter.volatility);
  EXPECT_EQ(store->Find("b")->rating.rating, rated.loserAfter.rating);
  EXPECT_FALSE(store->Rate({"m1", "a", "b", "time", 6000}, RatingBookConfig{}).has_value());  // still rated
}

TEST(SqlitePlayerStore, AFileThatIsNotAStoreIsRefusedWithAReason) {
  const TempFile file;
  if (FILE* f = std::fopen(file.path.c_str(), "wb")) {
    std::fputs("not a database at all, just some text that is long enough to fill a header page", f);
    std::fclose(f);
  }
  std::string error;
  EXPECT_EQ(SqlitePlayerStore::Open(file.path, error), nullptr);
  EXPECT_NE(error.find("player store"), std::string::npos);
}

// A refereed match decided on the clock: listed rooms are rated for both players, private ones are not.
class RatedRooms : public Identity {
 protected:
  RatedRooms() { server->SetJudge("1.0", MatchJudgeFactory()); }

  // Plays a match in a new room that `host` wins on time; returns the two connections.
  std::pair<rooms::ConnectionId, rooms::ConnectionId> PlayToTime(bool listed) {
    const rooms::ConnectionId host = Hello("host");
    const rooms::ConnectionId guest = Hello("guest");
    Create(host, listed ? "" : "private", 2, 0, listed);
    if (listed) {
      Send(guest, {{"t", "join_random"}, {"max_players", 2}});
      EXPECT_FALSE(Take(guest, "joined").is_null());
    } else {
      EXPECT_FALSE(Join(guest, "private").is_null());
    }
    Send(host, {{"t", "rpc"}, {"view", 1}, {"method", "SetStartingPlayer"}, {"args", {2}}});
    now += 60000;  // the guest, to move first, lets its time run out
    server->Tick();
    EXPECT_FALSE(Take(host, "decided").is_null());
    return {host, guest};
  }
};

TEST_F(RatedRooms, ARandomRoomsDecidedMatchRatesBothPlayersAndTellsThem) {
  const auto [host, guest] = PlayToTime(true);
  const Json won = Take(host, "rated");
  const Json lost = Take(guest, "rated");
  ASSERT_FALSE(won.is_null());
  ASSERT_FALSE(lost.is_null());
  EXPECT_EQ(won["before"], 1500.0);
  EXPECT_EQ(lost["before"], 1500.0);
  EXPECT_GT(won["after"].get<double>(), 1600.0);
  EXPECT_LT(lost["after"].get<double>(), 1400.0);
  EXPECT_EQ(won["match"], lost["match"]);
  EXPECT_EQ(store.Find(welcome[host]["user"])->rating.rating, won["after"].get<double>());
  EXPECT_EQ(store.Find(welcome[guest]["user"])->rating.rating, lost["after"].get<double>());
  EXPECT_EQ(store.Find(welcome[guest]["user"])->ratedMs, 1700000000000);
}

TEST_F(RatedRooms, APrivateRoomsMatchIsNotRated) {
  const auto [host, guest] = PlayToTime(false);
  EXPECT_TRUE(Take(host, "rated").is_null());
  EXPECT_TRUE(Take(guest, "rated").is_null());
  EXPECT_EQ(store.Find(welcome[host]["user"])->rating.rating, 1500.0);
  EXPECT_EQ(store.Find(welcome[host]["user"])->ratedMs, 0);
}

}  // namespace
}  // namespace ps::server
