// Lasting identities, the player stores (in memory and SQLite) and rated matches through the rooms.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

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

// A match `winner` won from `loser` at `nowMs`, offered for rating.
MatchToRate Offer(const std::string& id, const std::string& winner, const std::string& loser, const std::string& reason,
                  std::int64_t nowMs, bool rated = true) {
  MatchToRate match;
  match.id = id;
  match.winner = winner;
  match.loser = loser;
  match.reason = reason;
  match.nowMs = nowMs;
  match.rated = rated;
  match.record = R"({"steps":[]})";
  return match;
}

StoredPlayer Player(const std::string& id) {
  StoredPlayer p;
  p.id = id;
  p.secretHash = "h-" + id;
  p.salt = "s-" + id;
  p.nick = "nick " + id;
  return p;
}

using Room = rooms::testing::RoomFixture;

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

  const auto rated = store->Rate(Offer("m1", "a", "b", "goal", 5000), RatingBookConfig{});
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
  EXPECT_FALSE(store->Rate(Offer("m1", "a", "b", "goal", 6000), RatingBookConfig{}).has_value());
  EXPECT_FALSE(store->Rate(Offer("m1", "b", "a", "goal", 6000), RatingBookConfig{}).has_value());
  EXPECT_FALSE(store->Rate(Offer("m2", "a", "nobody", "goal", 6000), RatingBookConfig{}).has_value());
  EXPECT_FALSE(store->Rate(Offer("m3", "a", "a", "goal", 6000), RatingBookConfig{}).has_value());
  EXPECT_EQ(store->Find("a")->rating.rating, a.rating.rating);
  EXPECT_EQ(store->Find("a")->ratedMs, 5000);
  EXPECT_EQ(store->Find("b")->rating.rating, b.rating.rating);
  EXPECT_FALSE(store->Find("nobody").has_value());
}

TEST_P(Stores, TheLeaderboardRanksRatedPlayersBestFirstWithTiesSharingARank) {
  auto store = GetParam()(file.path);
  for (const char* id : {"a", "b", "c", "d", "e", "f"}) ASSERT_TRUE(store->Add(Player(id)));
  // Two equal matches make two equal winners and two equal losers; e and f play only an unrated one.
  ASSERT_TRUE(store->Rate(Offer("m1", "c", "d", "goal", 1000), RatingBookConfig{}));
  ASSERT_TRUE(store->Rate(Offer("m2", "a", "b", "goal", 1000), RatingBookConfig{}));
  ASSERT_TRUE(store->Rate(Offer("m3", "e", "f", "goal", 1000, false), RatingBookConfig{}));
  ASSERT_TRUE(store->Rename("b", "Bea"));
  EXPECT_FALSE(store->Rename("nobody", "x"));

  const std::vector<rooms::RankedPlayer> top = store->Top(100);
  ASSERT_EQ(top.size(), 4U);
  const std::vector<std::pair<int, std::string>> expected = {{1, "a"}, {1, "c"}, {3, "b"}, {3, "d"}};
  for (std::size_t i = 0; i < top.size(); ++i) {
    EXPECT_EQ(top[i].rank, expected[i].first) << i;
    EXPECT_EQ(top[i].id, expected[i].second) << i;
  }
  EXPECT_EQ(top[2].nick, "Bea");
  EXPECT_GT(top[0].rating.rating, 1600.0);
  EXPECT_GT(top[0].rating.deviation, 0.0);
  EXPECT_EQ(store->Top(1).size(), 1U);
  EXPECT_EQ(store->RankOf("c"), 1);
  EXPECT_EQ(store->RankOf("d"), 3);
  EXPECT_FALSE(store->RankOf("e").has_value());  // never rated
  EXPECT_FALSE(store->RankOf("nobody").has_value());
  EXPECT_EQ(store->Find("e")->rating.rating, 1500.0);
}

TEST_P(Stores, ThePlayersLastMatchesComeNewestFirstAndAMatchWithItsRecordById) {
  auto store = GetParam()(file.path);
  for (const char* id : {"a", "b", "c"}) ASSERT_TRUE(store->Add(Player(id)));
  MatchToRate first = Offer("m1", "a", "b", "goal", 1000);
  first.record = R"({"steps":[{"side":1,"to":[4,6],"ms":1500}]})";
  ASSERT_TRUE(store->Rate(first, RatingBookConfig{}));
  ASSERT_TRUE(store->Rename("a", "Ann later"));
  ASSERT_TRUE(store->Rate(Offer("m2", "b", "a", "time", 2000), RatingBookConfig{}));
  ASSERT_TRUE(store->Rate(Offer("m3", "c", "b", "left", 2000, false), RatingBookConfig{}));
  ASSERT_TRUE(store->Rate(Offer("m4", "b", "c", "stuck", 3000), RatingBookConfig{}));

  std::vector<std::string> ids;
  for (const auto& m : store->MatchesOf("b", 3)) {
    ids.push_back(m.id);
    EXPECT_TRUE(m.record.empty()) << m.id;
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"m4", "m3", "m2"}));
  EXPECT_EQ(store->MatchesOf("a", 20).size(), 2U);
  EXPECT_TRUE(store->MatchesOf("nobody", 20).empty());

  const auto m1 = store->FindMatch("m1");
  ASSERT_TRUE(m1.has_value());
  EXPECT_EQ(m1->record, R"({"steps":[{"side":1,"to":[4,6],"ms":1500}]})");
  EXPECT_EQ(m1->winnerNick, "nick a");  // the name at the time of the match
  EXPECT_EQ(m1->loserNick, "nick b");
  EXPECT_EQ(m1->atMs, 1000);
  EXPECT_EQ(m1->reason, "goal");
  EXPECT_TRUE(m1->rated);
  EXPECT_EQ(m1->winnerBefore.rating, 1500.0);
  EXPECT_GT(m1->winnerAfter.rating, 1600.0);
  EXPECT_EQ(store->FindMatch("m2")->winnerBefore.rating, m1->loserAfter.rating);
  const auto m3 = store->FindMatch("m3");
  ASSERT_TRUE(m3.has_value());
  EXPECT_FALSE(m3->rated);
  EXPECT_EQ(m3->winnerAfter.rating, m3->winnerBefore.rating);
  EXPECT_FALSE(store->FindMatch("m9").has_value());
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
    rated = *store->Rate(Offer("m1", "a", "b", "time", 5000), RatingBookConfig{});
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
  EXPECT_FALSE(store->Rate(Offer("m1", "a", "b", "time", 6000), RatingBookConfig{}).has_value());  // still rated
}

TEST(SqlitePlayerStore, AFileOfTheFirstLayoutOpensWithItsMatchesKept) {
  const TempFile file;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.path.c_str(), &db), SQLITE_OK);
    const char* old =
        "CREATE TABLE players (id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, salt TEXT NOT NULL, nick TEXT NOT NULL,"
        " rating REAL NOT NULL, deviation REAL NOT NULL, volatility REAL NOT NULL, rated_ms INTEGER NOT NULL);"
        "CREATE TABLE matches (id TEXT PRIMARY KEY, winner TEXT NOT NULL, loser TEXT NOT NULL, reason TEXT NOT NULL,"
        " rated_ms INTEGER NOT NULL, winner_before REAL NOT NULL, winner_after REAL NOT NULL,"
        " loser_before REAL NOT NULL, loser_after REAL NOT NULL);"
        "INSERT INTO players VALUES ('a', 'h', 's', 'Ann', 1662.3, 290.3, 0.06, 5000);"
        "INSERT INTO players VALUES ('b', 'h', 's', 'Bob', 1337.7, 290.3, 0.06, 5000);"
        "INSERT INTO matches VALUES ('m1', 'a', 'b', 'goal', 5000, 1500, 1662.3, 1500, 1337.7);";
    ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  auto store = OpenStore(file.path);
  ASSERT_NE(store, nullptr);
  const auto m1 = store->FindMatch("m1");
  ASSERT_TRUE(m1.has_value());
  EXPECT_TRUE(m1->rated);
  EXPECT_EQ(m1->winnerAfter.rating, 1662.3);
  EXPECT_EQ(m1->record, "{}");
  EXPECT_EQ(store->RankOf("b"), 2);
  EXPECT_TRUE(store->Rate(Offer("m2", "b", "a", "goal", 6000), RatingBookConfig{}).has_value());
  EXPECT_EQ(store->MatchesOf("a", 20).front().id, "m2");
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

TEST_F(RatedRooms, TheLeaderboardProfileAndArchiveAnswerFromTheStore) {
  const auto [host, guest] = PlayToTime(true);
  const std::string hostUser = welcome[host]["user"];
  const std::string guestUser = welcome[guest]["user"];
  const std::string matchId = Take(host, "rated")["match"];
  Send(guest, {{"t", "set_nick"}, {"nick", "Guest renamed"}});

  Send(guest, {{"t", "leaderboard"}});
  const Json board = Take(guest, "leaderboard");
  ASSERT_EQ(board["top"].size(), 2U);
  EXPECT_EQ(board["top"][0]["rank"], 1);
  EXPECT_EQ(board["top"][0]["user"], hostUser);
  EXPECT_EQ(board["top"][0]["nick"], "host");
  EXPECT_EQ(board["top"][1]["rank"], 2);
  EXPECT_EQ(board["top"][1]["nick"], "Guest renamed");
  EXPECT_EQ(board["you"]["rank"], 2);
  EXPECT_LT(board["you"]["rating"].get<double>(), 1400.0);
  // A player with no rated match is not on the board and has no rank yet.
  const rooms::ConnectionId newcomer = Hello("new");
  Send(newcomer, {{"t", "leaderboard"}});
  const Json fresh = Take(newcomer, "leaderboard");
  EXPECT_EQ(fresh["top"].size(), 2U);
  EXPECT_TRUE(fresh["you"]["rank"].is_null());
  EXPECT_EQ(fresh["you"]["rating"], 1500.0);

  Send(newcomer, {{"t", "profile"}, {"user", guestUser}});
  const Json profile = Take(newcomer, "profile");
  EXPECT_EQ(profile["nick"], "Guest renamed");
  EXPECT_EQ(profile["rank"], 2);
  ASSERT_EQ(profile["matches"].size(), 1U);
  const Json played = profile["matches"][0];
  EXPECT_EQ(played["match"], matchId);
  EXPECT_FALSE(played["won"].get<bool>());
  EXPECT_EQ(played["opponent"], hostUser);
  EXPECT_EQ(played["opponent_nick"], "host");
  EXPECT_EQ(played["reason"], "time");
  EXPECT_EQ(played["before"], 1500.0);
  EXPECT_EQ(played["at"], 1700000000000);

  Send(newcomer, {{"t", "match"}, {"match", matchId}});
  const Json archived = Take(newcomer, "match");
  EXPECT_EQ(archived["winner"]["user"], hostUser);
  EXPECT_EQ(archived["loser"]["nick"], "guest");  // the name it played under
  EXPECT_TRUE(archived["rated"].get<bool>());
  EXPECT_EQ(archived["record"]["starter"], 2);
  EXPECT_TRUE(archived["record"]["steps"].empty());
  EXPECT_EQ(archived["record"]["notation"].get<std::string>().rfind("ps1-", 0), 0U);

  const std::vector<std::pair<Json, std::string>> refused = {
      {{{"t", "match"}, {"match", "0123"}}, "match_not_found"},
      {{{"t", "profile"}, {"user", "0123456789abcdef0123456789abcdef"}}, "player_not_found"},
      {{{"t", "match"}}, "bad_message"},
  };
  for (const auto& [message, code] : refused) {
    Send(newcomer, message);
    EXPECT_EQ(ErrorCode(newcomer), code) << message.dump();
  }
}

TEST_F(RatedRooms, APrivateMatchIsArchivedWithEveryStepAndItsTimeButRatesNobody) {
  const rooms::ConnectionId host = Hello("host");
  const rooms::ConnectionId guest = Hello("guest");
  Create(host, "private", 2, 0, false);
  ASSERT_FALSE(Join(guest, "private").is_null());
  Send(host, {{"t", "rpc"}, {"view", 1}, {"method", "SetStartingPlayer"}, {"args", {1}}});
  now += 1200;
  Send(host, {{"t", "event"}, {"code", 2}, {"content", {{"move", {4, 6}}}}});
  now += 800;
  Send(guest, {{"t", "event"}, {"code", 2}, {"content", {{"move", {4, 7}}}}});
  now += 500;
  Send(host, {{"t", "leave"}});
  EXPECT_FALSE(Take(guest, "decided").is_null());
  EXPECT_TRUE(Take(guest, "rated").is_null());

  Send(guest, {{"t", "profile"}});
  const Json profile = Take(guest, "profile");
  ASSERT_EQ(profile["matches"].size(), 1U);
  EXPECT_FALSE(profile["matches"][0]["rated"].get<bool>());
  EXPECT_TRUE(profile["rank"].is_null());
  Send(guest, {{"t", "match"}, {"match", profile["matches"][0]["match"]}});
  const Json archived = Take(guest, "match");
  EXPECT_EQ(archived["reason"], "left");
  EXPECT_EQ(archived["winner"]["nick"], "guest");
  EXPECT_EQ(archived["winner"]["before"], archived["winner"]["after"]);
  EXPECT_EQ(archived["record"]["steps"],
            Json::parse(R"([{"side":1,"to":[4,6],"ms":1200},{"side":2,"to":[4,7],"ms":2000}])"));
  EXPECT_EQ(archived["record"]["actors"], Json::parse("[1,2]"));
}

TEST_F(Room, WithoutAStoreTheRankedQuestionsAreRefused) {
  const rooms::ConnectionId player = Hello("p");
  for (const Json& question : {Json{{"t", "leaderboard"}}, Json{{"t", "profile"}}, Json{{"t", "match"}, {"match", "m"}}}) {
    Send(player, question);
    EXPECT_EQ(ErrorCode(player), "no_ranked_play") << question.dump();
  }
}

}  // namespace
}  // namespace ps::server
