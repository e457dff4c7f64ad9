// Lasting identities, the player stores (in memory, SQLite and Redis) and rated matches through the rooms.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "apps/server/player_store_redis.h"
#include "apps/server/player_store_sqlite.h"
#include "judge/match_judge.h"
#include "roomserver/player_store.h"
#include "tests/roomserver/room_fixture.h"
#include "tests/server/redis_process.h"

namespace ps::server {
namespace {

using rooms::Json;
using rooms::MatchToRate;
using rooms::RatingBookConfig;
using rooms::StoredPlayer;

// A store file of its own, removed with its journal files.
struct TempFile {
  // Set once in the constructor; the store is opened on this path and Remove derives the journal
  // names from it.
  std::string path;
  TempFile() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterised test holds a slash before its parameter, which in a path would
    // mean a folder that does not exist.
    for (char& c : name)
      if (c == '/') c = '_';
    // The process id and the test's name keep apart tests that run at the same time in several
    // processes.
    path = ::testing::TempDir() + "players_" + std::to_string(::getpid()) + "_" + name + ".sqlite";
    // A file left behind under the same name would bring its old players into this test.
    Remove();
  }
  ~TempFile() { Remove(); }
  void Remove() const {
    // The empty suffix is the store file itself; the other two are the files SQLite keeps beside
    // it in write-ahead mode. A file that is not there makes remove fail, which is ignored.
    for (const char* suffix : {"", "-wal", "-shm"}) std::remove((path + suffix).c_str());
  }
};

// A failed open is recorded with the store's own reason, and the null is still returned, so a
// caller can check it for itself as the test with six openers does.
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
  // Valid JSON without a step; a test that looks at the record puts its own in its place.
  match.record = R"({"steps":[]})";
  return match;
}

// Each text is made from the id, so a value read back tells whose it is: Player("a") has the hash
// "h-a", the salt "s-a" and the nick "nick a". The rating stays at its default, which the tests
// see as 1500.
StoredPlayer Player(const std::string& id) {
  StoredPlayer p;
  p.id = id;
  p.secretHash = "h-" + id;
  p.salt = "s-" + id;
  p.nick = "nick " + id;
  return p;
}

using Room = rooms::testing::RoomFixture;

// The room fixture with ranked play switched on, so that a hello issues an identity kept in
// `store`. The tests look into that same store to check what the server wrote.
class Identity : public rooms::testing::RoomFixture {
 protected:
  Identity() {
    // The server gets the addresses of the two members, which are already built when this body
    // runs. The time of ratings is fixed and does not follow the fixture's `now`, so a test can
    // move `now` by a minute and still expect an exact ratedMs.
    server->SetRankedPlay({&store, &hasher, [] { return std::int64_t{1700000000000}; }});
  }
  rooms::MemoryPlayerStore store;
  Sha256SecretHasher hasher;
};

TEST_F(Identity, IssuedAtTheFirstHelloKeptOnlyAsASaltedHashAndAcceptedAgainWithItsSecret) {
  // Hello returns the connection's id, and `welcome` holds the answer that connection got.
  const Json first = welcome[Hello("ann")];
  const std::string user = first["user"];
  const std::string secret = first["secret"];
  // Hexadecimal, four bits a digit: 32 digits make an id of 128 bits and 64 digits a secret of
  // 256.
  EXPECT_TRUE(std::regex_match(user, std::regex("[0-9a-f]{32}")));
  EXPECT_TRUE(std::regex_match(secret, std::regex("[0-9a-f]{64}")));
  EXPECT_FALSE(first["resumed"].get<bool>());

  const auto stored = store.Find(user);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->nick, "ann");
  EXPECT_EQ(stored->rating.rating, 1500.0);
  // The stored text must not hold the secret in the clear; the hasher is what ties the two
  // together, from the salt and the offered secret.
  EXPECT_EQ(stored->secretHash.find(secret), std::string::npos);
  EXPECT_TRUE(std::regex_match(stored->salt, std::regex("[0-9a-f]{32}")));
  EXPECT_TRUE(hasher.Matches(stored->salt, secret, stored->secretHash));
  EXPECT_FALSE(hasher.Matches("00" + stored->salt.substr(2), secret, stored->secretHash));  // the salt counts

  // Another connection long after the first has gone: the identity lasts.
  server->Disconnect(1);
  // The claim repeats what the first welcome gave out. A resumed player gets the same pair back,
  // not a new secret, so what it saved stays valid.
  const Json again = welcome[Hello("ann again", "1.0", {{"user", user}, {"secret", secret}})];
  EXPECT_TRUE(again["resumed"].get<bool>());
  EXPECT_EQ(again["user"], user);
  EXPECT_EQ(again["secret"], secret);
}

// Both claims are answered as if a new player had come, with a fresh id and secret, so the answer
// cannot be used to find out which ids exist.
TEST_F(Identity, AWrongSecretAndAnUnknownIdGetTheSameAnswerAndNothingOfTheClaimedPlayer) {
  const Json owner = welcome[Hello("owner")];
  const std::string user = owner["user"];
  std::string wrong = owner["secret"];
  // Changes one digit to another valid one, so the secret is wrong in value but not in form: one
  // that starts with 0 now starts with 1, any other with 0.
  wrong[0] = wrong[0] == '0' ? '1' : '0';
  const Json thief = welcome[Hello("t", "1.0", {{"user", user}, {"secret", wrong}})];
  // An id of the right form that was not issued here, claimed with the same secret as the one
  // before, so that only the existence of the player differs.
  const Json stranger = welcome[Hello("t", "1.0", {{"user", "0123456789abcdef0123456789abcdef"}, {"secret", wrong}})];
  for (const Json* answer : {&thief, &stranger}) {
    EXPECT_FALSE((*answer)["resumed"].get<bool>());
    EXPECT_NE((*answer)["user"], user);
    EXPECT_NE((*answer)["secret"], owner["secret"]);
  }
  // Same fields, same meaning: nothing tells whether the claimed id exists.
  Json a = thief, b = stranger;
  // These fields can differ between two hellos for reasons of their own; with them gone, whatever
  // remains has to be equal.
  for (const char* key : {"user", "secret", "clock"}) a.erase(key), b.erase(key);
  EXPECT_EQ(a, b);
}

// One Redis for the tests of this process, emptied for each store made on it.
testing::RedisProcess& SharedRedis() {
  // Built at the first call and kept until the process ends, so a run of tests that do not ask for
  // it starts no Redis.
  static testing::RedisProcess redis;
  return redis;
}

// Empties the Redis over a connection of its own, then makes a store on the same address. The
// emptying also hits stores opened earlier, so a test calls this once, before it adds players.
std::unique_ptr<RedisPlayerStore> OpenRedisStore() {
  RedisAddress address;
  address.host = "127.0.0.1";
  address.port = SharedRedis().port();
  std::string error;
  const auto connection = RedisConnection::Open(address, {}, error);
  EXPECT_NE(connection, nullptr) << error;
  // An expectation that fails does not stop the function, so the null has to be kept from the call
  // below.
  if (connection) {
    EXPECT_TRUE(connection->Command({"FLUSHDB"}));
  }
  RedisPlayerStoreOptions options;
  options.redis = address;
  return std::make_unique<RedisPlayerStore>(options);
}

// Every store keeps the same promises.
struct StoreKind {
  // Ends the names of the tests made for this kind, so it has to be unique and made of letters and
  // digits.
  const char* name;
  // Only the SQLite kind uses the path; the other two ignore it.
  std::function<std::unique_ptr<rooms::PlayerStore>(const std::string& path)> open;
  // Lets SetUp skip the tests of this kind where no Redis can be started.
  bool onRedis = false;
};

// GoogleTest finds this by the namespace of its argument and prints the kind's name in its
// messages instead of the bytes of the object.
void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }

// Runs the same tests on each kind of store, so a promise checked here has to be kept by all
// three.
class Stores : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test's body from running, so no store is opened on a Redis that is
    // not there.
    if (GetParam().onRedis && !SharedRedis().up()) GTEST_SKIP() << "redis-server is not installed";
  }
  // Called once in a test: a second call would give a new empty store in memory, empty the Redis
  // again, but reopen the same file with SQLite.
  std::unique_ptr<rooms::PlayerStore> Open() { return GetParam().open(file.path); }
  // Belongs to the fixture and so outlives the store, a local of the test's body: the file is
  // removed after the store has closed it.
  TempFile file;
};

TEST_P(Stores, AMatchIsRatedOnceAndAFailedOneChangesNoRating) {
  auto store = Open();
  ASSERT_TRUE(store->Add(Player("a")));
  ASSERT_TRUE(store->Add(Player("b")));
  EXPECT_FALSE(store->Add(Player("a")));  // an id is never issued twice

  // Both players start at 1500, so the winner's gain and the loser's loss can be bounded without
  // fixing the exact result of the rating formula.
  const auto rated = store->Rate(Offer("m1", "a", "b", "goal", 5000), RatingBookConfig{});
  ASSERT_TRUE(rated.has_value());
  EXPECT_EQ(rated->winnerBefore.rating, 1500.0);
  EXPECT_EQ(rated->loserBefore.rating, 1500.0);
  EXPECT_GT(rated->winnerAfter.rating, 1600.0);
  EXPECT_LT(rated->loserAfter.rating, 1400.0);
  const StoredPlayer a = *store->Find("a");
  const StoredPlayer b = *store->Find("b");
  // Copied before the refused offers below, so the ratings can be compared with them afterwards.
  EXPECT_EQ(a.rating.rating, rated->winnerAfter.rating);
  EXPECT_EQ(b.rating.rating, rated->loserAfter.rating);
  EXPECT_EQ(a.ratedMs, 5000);

  // Offered again, even the other way round, and a match with an unknown player: nothing moves, and the store
  // says it refused them rather than failed, so they are not offered again.
  for (const MatchToRate& refused : {Offer("m1", "a", "b", "goal", 6000), Offer("m1", "b", "a", "goal", 6000),
                                     Offer("m2", "a", "nobody", "goal", 6000), Offer("m3", "a", "a", "goal", 6000)}) {
    // m1 is known by its id alone, whichever side is said to have won; m2 has a loser nobody
    // added, and m3 sets a player against itself. None has a rating to give, and `failed` stays
    // false for each.
    const auto answer = store->Rate(refused, RatingBookConfig{});
    EXPECT_FALSE(answer.has_value()) << refused.id << " " << refused.loser;
    EXPECT_FALSE(answer.failed) << refused.id << " " << refused.loser;
  }
  EXPECT_EQ(store->Find("a")->rating.rating, a.rating.rating);
  // The refused offers carried 6000, so 5000 shows that the time was left alone as well as the
  // rating.
  EXPECT_EQ(store->Find("a")->ratedMs, 5000);
  EXPECT_EQ(store->Find("b")->rating.rating, b.rating.rating);
  const auto nobody = store->Find("nobody");
  EXPECT_FALSE(nobody.has_value());
  EXPECT_FALSE(nobody.failed);  // unknown, which is an answer
}

TEST_P(Stores, TheLeaderboardRanksRatedPlayersBestFirstWithTiesSharingARank) {
  auto store = Open();
  for (const char* id : {"a", "b", "c", "d", "e", "f"}) ASSERT_TRUE(store->Add(Player(id)));
  // Two equal matches make two equal winners and two equal losers; e and f play only an unrated one.
  ASSERT_TRUE(store->Rate(Offer("m1", "c", "d", "goal", 1000), RatingBookConfig{}));
  // Starts from the same ratings at the same time as m1, so a ends exactly level with c, and b
  // with d.
  ASSERT_TRUE(store->Rate(Offer("m2", "a", "b", "goal", 1000), RatingBookConfig{}));
  ASSERT_TRUE(store->Rate(Offer("m3", "e", "f", "goal", 1000, false), RatingBookConfig{}));
  // The new name has to show on the board below, although b's match was rated under the old one.
  ASSERT_TRUE(store->Rename("b", "Bea"));
  EXPECT_FALSE(store->Rename("nobody", "x"));

  const std::vector<rooms::RankedPlayer> top = store->Top(100);
  // Six players were added; e and f are missing because their only match was offered as unrated.
  ASSERT_EQ(top.size(), 4U);
  // A rank is one more than the number of players rated strictly higher: two share 1, so the next
  // two share 3 and nobody has 2. Within a tie the order is by id, which puts a before c although
  // c won first.
  const std::vector<std::pair<int, std::string>> expected = {{1, "a"}, {1, "c"}, {3, "b"}, {3, "d"}};
  for (std::size_t i = 0; i < top.size(); ++i) {
    EXPECT_EQ(top[i].rank, expected[i].first) << i;
    EXPECT_EQ(top[i].id, expected[i].second) << i;
  }
  EXPECT_EQ(top[2].nick, "Bea");
  EXPECT_GT(top[0].rating.rating, 1600.0);
  EXPECT_GT(top[0].rating.deviation, 0.0);
  // The limit counts players and not ranks: it cuts between the two who share the first one.
  EXPECT_EQ(store->Top(1).size(), 1U);
  EXPECT_EQ(store->RankOf("c"), 1);
  EXPECT_EQ(store->RankOf("d"), 3);
  EXPECT_FALSE(store->RankOf("e").has_value());  // never rated
  EXPECT_FALSE(store->RankOf("nobody").has_value());
  EXPECT_EQ(store->Find("e")->rating.rating, 1500.0);
}

TEST_P(Stores, ThePlayersLastMatchesComeNewestFirstAndAMatchWithItsRecordById) {
  auto store = Open();
  for (const char* id : {"a", "b", "c"}) ASSERT_TRUE(store->Add(Player(id)));
  MatchToRate first = Offer("m1", "a", "b", "goal", 1000);
  first.record = R"({"steps":[{"side":1,"to":[4,6],"ms":1500}]})";
  ASSERT_TRUE(store->Rate(first, RatingBookConfig{}));
  // Renamed between m1 and m2, so that m1 can show whether a match keeps the name its player had
  // then.
  ASSERT_TRUE(store->Rename("a", "Ann later"));
  ASSERT_TRUE(store->Rate(Offer("m2", "b", "a", "time", 2000), RatingBookConfig{}));
  // Has the same time as m2, so their order in the list cannot come from the time alone: the one
  // offered later has to come first.
  ASSERT_TRUE(store->Rate(Offer("m3", "c", "b", "left", 2000, false), RatingBookConfig{}));
  ASSERT_TRUE(store->Rate(Offer("m4", "b", "c", "stuck", 3000), RatingBookConfig{}));

  std::vector<std::string> ids;
  // b played in all four matches, so a limit of 3 leaves out the oldest, m1.
  for (const auto& m : store->MatchesOf("b", 3)) {
    ids.push_back(m.id);
    // The list comes without the records; FindMatch below is what brings one.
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
  // b lost m1 and then won m2, so the rating it entered m2 with has to be the one m1 left it.
  EXPECT_EQ(store->FindMatch("m2")->winnerBefore.rating, m1->loserAfter.rating);
  const auto m3 = store->FindMatch("m3");
  ASSERT_TRUE(m3.has_value());
  EXPECT_FALSE(m3->rated);
  // An unrated match is archived too, with the same rating before and after.
  EXPECT_EQ(m3->winnerAfter.rating, m3->winnerBefore.rating);
  EXPECT_FALSE(store->FindMatch("m9").has_value());
}

// Makes one run of every Stores test for each kind, told apart by the name the last lambda
// returns. The kinds differ only in how they open a store and in whether they need Redis.
INSTANTIATE_TEST_SUITE_P(
    EveryStore, Stores,
    ::testing::Values(
        StoreKind{"Memory", [](const std::string&) { return std::make_unique<rooms::MemoryPlayerStore>(); }},
        StoreKind{"Sqlite",
                  [](const std::string& path) -> std::unique_ptr<rooms::PlayerStore> { return OpenStore(path); }},
        StoreKind{"Redis", [](const std::string&) -> std::unique_ptr<rooms::PlayerStore> { return OpenRedisStore(); },
                  true}),
    [](const ::testing::TestParamInfo<StoreKind>& param) { return std::string(param.param.name); });

TEST(SqlitePlayerStore, ReopeningTheFileKeepsPlayersRatingsAndRatedMatches) {
  const TempFile file;
  // Declared outside the block so that the numbers given by the first store can be compared with
  // what the second reads.
  rooms::RatedMatch rated;
  {
    // Closed at the end of the block, so whatever the second store knows has come from the file.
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
  // Compared exactly, like the rating: the numbers have to go through the file without being
  // rounded, or later ratings would start from others.
  EXPECT_EQ(a->rating.deviation, rated.winnerAfter.deviation);
  EXPECT_EQ(a->rating.volatility, rated.winnerAfter.volatility);
  EXPECT_EQ(store->Find("b")->rating.rating, rated.loserAfter.rating);
  EXPECT_FALSE(store->Rate(Offer("m1", "a", "b", "time", 6000), RatingBookConfig{}).has_value());  // still rated
}

TEST(SqlitePlayerStore, AFileOfTheFirstLayoutOpensWithItsMatchesKept) {
  const TempFile file;
  {
    // Written through SQLite directly, since the file has to have the old tables before a store
    // touches it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.path.c_str(), &db), SQLITE_OK);
    // This matches table has no column for a record, nor one telling whether a match was rated;
    // the checks below show what such rows get for them.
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
    // Closed before the stores open the file, so this connection cannot stand in the way of their
    // change of the layout.
    sqlite3_close(db);
  }
  // Servers sharing the folder may all open it at once: the layout is brought up to date once, and all open.
  std::vector<std::unique_ptr<SqlitePlayerStore>> opened(6);
  {
    // Counts all six threads: each waits here until the last has arrived, so the opens fall
    // together instead of one after another.
    std::latch start(static_cast<std::ptrdiff_t>(opened.size()));
    std::vector<std::thread> openers;
    for (auto& slot : opened)
      openers.emplace_back([&] {
        start.arrive_and_wait();
        // Each thread writes to its own slot, and the slots are read only after the joins, so the
        // vector needs no lock.
        slot = OpenStore(file.path);
      });
    for (auto& opener : openers) opener.join();
  }
  for (const auto& one : opened) ASSERT_NE(one, nullptr);
  auto& store = opened.front();
  const auto m1 = store->FindMatch("m1");
  ASSERT_TRUE(m1.has_value());
  // An old match counts as rated, and its record reads as an empty object instead of being
  // missing.
  EXPECT_TRUE(m1->rated);
  EXPECT_EQ(m1->winnerAfter.rating, 1662.3);
  EXPECT_EQ(m1->record, "{}");
  // a stands at 1662.3 and b at 1337.7 in the inserted rows, so b comes second.
  EXPECT_EQ(store->RankOf("b"), 2);
  // Besides being readable, the updated file has to take new matches.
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
  // SQLite opens a file lazily and notices a wrong header only when it first reads it, so the
  // refusal has to come from a step of Open that uses the file.
  EXPECT_EQ(SqlitePlayerStore::Open(file.path, error), nullptr);
  EXPECT_NE(error.find("player store"), std::string::npos);
}

// A TCP relay between a store and Redis that, when armed with a text, drops the connection instead of passing on
// Redis's answer to the next request holding that text: the request is carried out, its answer lost.
class CuttingRelay {
 public:
  // Listens on the loopback address at a port the system picks. The accepting thread starts last,
  // when the listener and the port are set.
  explicit CuttingRelay(int redisPort) : redisPort_(redisPort) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The address has no port, so bind chooses one and getsockname tells which. If a step fails,
    // port_ stays 0, which the test checks before using the relay.
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) == 0 && listen(listener_, 8) == 0 &&
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
  }
  ~CuttingRelay() {
    // The order matters: the flag lets the threads leave their loops, the acceptor is joined first
    // because it adds to relays_, and the listener is closed once nobody polls it.
    stop_ = true;
    acceptor_.join();
    for (auto& relay : relays_) relay.join();
    close(listener_);
  }
  int port() const { return port_; }
  // Good for a single cut: the relay that makes it clears the text, so the same request sent again
  // gets through.
  void Arm(const std::string& text) {
    std::lock_guard lock(mutex_);
    armed_ = text;
  }
  int cuts() const { return cuts_; }

 private:
  // Waits until `fd` can be read; false when the relay stops first.
  bool Readable(int fd) const {
    while (!stop_) {
      // Waits at most 20 ms at a time, so that the stop is noticed soon even when nothing comes.
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) return true;
    }
    return false;
  }
  void Accept() {
    while (Readable(listener_)) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      // A thread for each connection, so a store that connects again after a cut is served by a
      // new one.
      relays_.emplace_back([this, client] { Relay(client); });
    }
  }
  void Relay(int client) {
    const int redis = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(redisPort_));
    // What the client has sent since Redis last answered. It is collected because one request can
    // arrive in several reads, with the armed text split between them.
    std::string request;
    if (connect(redis, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      char chunk[65536];
      while (!stop_) {
        pollfd both[2] = {{client, POLLIN, 0}, {redis, POLLIN, 0}};
        if (poll(both, 2, 20) <= 0) continue;
        // Any event counts, a hang-up too: the read then returns 0 or an error and the loop ends.
        if (both[0].revents != 0) {
          const ssize_t n = read(client, chunk, sizeof chunk);
          if (n <= 0 || write(redis, chunk, static_cast<std::size_t>(n)) != n) break;
          request.append(chunk, static_cast<std::size_t>(n));
        }
        if (both[1].revents != 0) {
          const ssize_t n = read(redis, chunk, sizeof chunk);
          if (n <= 0) break;
          {
            std::lock_guard lock(mutex_);
            // Looked at only when Redis has answered, so the request has been carried out by then.
            // Cutting when the request comes in would lose the write itself, which is another
            // case.
            if (!armed_.empty() && request.find(armed_) != std::string::npos) {
              armed_.clear();
              ++cuts_;
              // Leaves the loop without passing the answer on; closing the two sockets below is
              // what the store sees as a lost connection.
              break;
            }
          }
          // The request has its answer, so its text must not trigger a cut on a later one.
          request.clear();
          if (write(client, chunk, static_cast<std::size_t>(n)) != n) break;
        }
      }
    }
    close(redis);
    close(client);
  }

  int redisPort_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> cuts_{0};
  // Guards armed_, which the test's thread sets while the relays read and clear it.
  std::mutex mutex_;
  // Empty while nothing is to be cut.
  std::string armed_;
  std::thread acceptor_;
  std::vector<std::thread> relays_;  // added by the acceptor only
};

TEST(RedisPlayerStore, AWriteWhoseAnswerIsLostWithTheConnectionIsDoneOnceAndAnsweredWhenSentAgain) {
  if (!SharedRedis().up()) GTEST_SKIP() << "redis-server is not installed";
  // Empties the Redis and then reads it without the relay, so the checks see what is really stored
  // and not what the store under test believes.
  const auto direct = OpenRedisStore();
  CuttingRelay relay(SharedRedis().port());
  ASSERT_GT(relay.port(), 0);
  RedisPlayerStoreOptions options;
  options.redis.host = "127.0.0.1";
  options.redis.port = relay.port();
  RedisPlayerStore store(options);

  relay.Arm("'rev', '0'");  // the adding script
  // The first sending has already stored a when its answer is lost. The second finds the id there
  // and still has to answer yes, so the store must tell its own repeated write from another's.
  EXPECT_TRUE(store.Add(Player("a")));
  EXPECT_EQ(relay.cuts(), 1);
  EXPECT_FALSE(store.Add(Player("a")));  // offered again with its answer seen: the id is taken
  ASSERT_TRUE(store.Add(Player("b")));

  relay.Arm("LPUSH");  // the rating script
  const auto rated = store.Rate(Offer("m1", "a", "b", "goal", 5000), RatingBookConfig{});
  // The count runs from the start of the relay: one cut for the add and one for this rating.
  EXPECT_EQ(relay.cuts(), 2);
  ASSERT_TRUE(rated.has_value());
  EXPECT_GT(rated->winnerAfter.rating, 1600.0);
  const auto a = direct->Find("a");
  EXPECT_EQ(a->rating.rating, rated->winnerAfter.rating);
  EXPECT_EQ(a->rating.deviation, rated->winnerAfter.deviation);
  EXPECT_EQ(direct->Find("b")->rating.rating, rated->loserAfter.rating);
  // A script carried out twice would have put the match twice on each player's list.
  EXPECT_EQ(direct->MatchesOf("a", 10).size(), 1U);
  EXPECT_EQ(direct->MatchesOf("b", 10).size(), 1U);
  // A new call is not a repeated sending: the match is already rated, so it is refused even with
  // the same content.
  EXPECT_FALSE(store.Rate(Offer("m1", "a", "b", "goal", 5000), RatingBookConfig{}).has_value());
  EXPECT_EQ(direct->Find("a")->rating.rating, rated->winnerAfter.rating);
}

TEST(RedisPlayerStore, AwayOrHoldingAnIncompletePlayerItFailsRatherThanCallingThePlayerUnknown) {
  if (!SharedRedis().up()) GTEST_SKIP() << "redis-server is not installed";
  {
    RedisPlayerStoreOptions options;
    options.redis.host = "127.0.0.1";
    options.redis.port = testing::FreePort();  // nobody listens there
    RedisPlayerStore away(options);
    // With nobody to ask, the store cannot say whether a exists. Taking that for "unknown" would
    // cost a returning player its identity.
    EXPECT_TRUE(away.Find("a").failed);
    EXPECT_TRUE(away.Rate(Offer("m1", "a", "b", "goal", 5000), RatingBookConfig{}).failed);
    EXPECT_FALSE(away.Add(Player("a")));
  }
  const auto store = OpenRedisStore();
  ASSERT_TRUE(store->Add(Player("a")));
  ASSERT_TRUE(store->Add(Player("b")));
  std::string error;
  const auto direct = RedisConnection::Open({"127.0.0.1", SharedRedis().port()}, {}, error);
  ASSERT_NE(direct, nullptr) << error;
  // Takes one field out of the stored player, behind the store's back, so the entry exists but
  // cannot be read as a whole.
  ASSERT_TRUE(direct->Command({"HDEL", "ps:player:a", "salt"}));
  const auto incomplete = store->Find("a");
  EXPECT_FALSE(incomplete.has_value());
  EXPECT_TRUE(incomplete.failed);
  // The damage stays with the one player: b is still found.
  EXPECT_FALSE(store->Find("b").failed);
  // Rating it would fail the same way every time: refused, not failed.
  const auto rated = store->Rate(Offer("m1", "b", "a", "goal", 5000), RatingBookConfig{});
  EXPECT_FALSE(rated.has_value());
  EXPECT_FALSE(rated.failed);
}

// A refereed match decided on the clock: listed rooms are rated for both players, private ones are not.
class RatedRooms : public Identity {
 protected:
  // Registers the judge for game 1.0, so the server itself decides the matches; the tests wait for
  // its `decided` message.
  RatedRooms() { server->SetJudge("1.0", MatchJudgeFactory()); }

  // Plays a match in a new room that `host` wins on time; returns the two connections.
  std::pair<rooms::ConnectionId, rooms::ConnectionId> PlayToTime(bool listed) {
    const rooms::ConnectionId host = Hello("host");
    const rooms::ConnectionId guest = Hello("guest");
    // A listed room is made without a name and the guest gets in through join_random; a private
    // one is joined by its name.
    Create(host, listed ? "" : "private", 2, 0, listed);
    if (listed) {
      Send(guest, {{"t", "join_random"}, {"max_players", 2}});
      EXPECT_FALSE(Take(guest, "joined").is_null());
    } else {
      EXPECT_FALSE(Join(guest, "private").is_null());
    }
    // The argument 2 makes the guest the one to move first, so it is the guest's clock that runs.
    Send(host, {{"t", "rpc"}, {"view", 1}, {"method", "SetStartingPlayer"}, {"args", {2}}});
    // Moves the fixture's clock by a minute; the server acts on it only at the Tick that follows.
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
  // Both sides are told the same match id, which is the one to ask the archive for.
  EXPECT_EQ(won["match"], lost["match"]);
  // The number the player is told has to be the stored one, not one worked out apart from it.
  EXPECT_EQ(store.Find(welcome[host]["user"])->rating.rating, won["after"].get<double>());
  EXPECT_EQ(store.Find(welcome[guest]["user"])->rating.rating, lost["after"].get<double>());
  // The time comes from the clock given to SetRankedPlay, not from the `now` that PlayToTime
  // moved.
  EXPECT_EQ(store.Find(welcome[guest]["user"])->ratedMs, 1700000000000);
}

TEST_F(RatedRooms, APrivateRoomsMatchIsNotRated) {
  const auto [host, guest] = PlayToTime(false);
  EXPECT_TRUE(Take(host, "rated").is_null());
  EXPECT_TRUE(Take(guest, "rated").is_null());
  EXPECT_EQ(store.Find(welcome[host]["user"])->rating.rating, 1500.0);
  // Zero is the mark of a player who has had no rated match, so the private match has left no
  // trace here.
  EXPECT_EQ(store.Find(welcome[host]["user"])->ratedMs, 0);
}

TEST_F(RatedRooms, TheLeaderboardProfileAndArchiveAnswerFromTheStore) {
  const auto [host, guest] = PlayToTime(true);
  const std::string hostUser = welcome[host]["user"];
  const std::string guestUser = welcome[guest]["user"];
  const std::string matchId = Take(host, "rated")["match"];
  // Renamed after the match: the board and the profile below show the new name, the archived match
  // the old one.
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
  // The asker still gets a line of its own, with the starting rating and a null rank.
  EXPECT_TRUE(fresh["you"]["rank"].is_null());
  EXPECT_EQ(fresh["you"]["rating"], 1500.0);

  Send(newcomer, {{"t", "profile"}, {"user", guestUser}});
  const Json profile = Take(newcomer, "profile");
  EXPECT_EQ(profile["nick"], "Guest renamed");
  EXPECT_EQ(profile["rank"], 2);
  ASSERT_EQ(profile["matches"].size(), 1U);
  const Json played = profile["matches"][0];
  EXPECT_EQ(played["match"], matchId);
  // The list is told from the side of the player asked about, the guest, who lost; the opponent is
  // therefore the host.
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
  // The time ran out before anyone moved, so the record has a starter but no steps.
  EXPECT_TRUE(archived["record"]["steps"].empty());
  // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the notation open.
  EXPECT_EQ(archived["record"]["notation"].get<std::string>().rfind("ps1-", 0), 0U);

  // An id nobody has is answered as not found, while a question without its match field counts as
  // malformed.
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
  // The three pauses put the first move at 1200 ms, the second at 2000 and the host's leaving at
  // 2500.
  now += 1200;
  Send(host, {{"t", "event"}, {"code", 2}, {"content", {{"move", {4, 6}}}}});
  now += 800;
  Send(guest, {{"t", "event"}, {"code", 2}, {"content", {{"move", {4, 7}}}}});
  now += 500;
  Send(host, {{"t", "leave"}});
  EXPECT_FALSE(Take(guest, "decided").is_null());
  EXPECT_TRUE(Take(guest, "rated").is_null());

  // Without a user field the profile is that of the player who asks.
  Send(guest, {{"t", "profile"}});
  const Json profile = Take(guest, "profile");
  ASSERT_EQ(profile["matches"].size(), 1U);
  EXPECT_FALSE(profile["matches"][0]["rated"].get<bool>());
  EXPECT_TRUE(profile["rank"].is_null());
  Send(guest, {{"t", "match"}, {"match", profile["matches"][0]["match"]}});
  const Json archived = Take(guest, "match");
  EXPECT_EQ(archived["reason"], "left");
  EXPECT_EQ(archived["winner"]["nick"], "guest");
  // Nobody was rated, so the archive shows the winner's rating unchanged.
  EXPECT_EQ(archived["winner"]["before"], archived["winner"]["after"]);
  // The times count from the start of the match and not from the step before: the second move came
  // 800 ms after the first and is kept as 1200 + 800 = 2000.
  EXPECT_EQ(archived["record"]["steps"],
            Json::parse(R"([{"side":1,"to":[4,6],"ms":1200},{"side":2,"to":[4,7],"ms":2000}])"));
  EXPECT_EQ(archived["record"]["actors"], Json::parse("[1,2]"));
}

// Uses the plain room fixture, which is given no store here. Each question gets the same refusal,
// even the one for a match by id, which is not answered as not found.
TEST_F(Room, WithoutAStoreTheRankedQuestionsAreRefused) {
  const rooms::ConnectionId player = Hello("p");
  for (const Json& question :
       {Json{{"t", "leaderboard"}}, Json{{"t", "profile"}}, Json{{"t", "match"}, {"match", "m"}}}) {
    Send(player, question);
    EXPECT_EQ(ErrorCode(player), "no_ranked_play") << question.dump();
  }
}

}  // namespace
}  // namespace ps::server
