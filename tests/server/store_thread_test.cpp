// The player store on a thread of its own: while a call waits on a store that does not answer, the rooms go on;
// hellos, ratings and ranked answers complete when it answers.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "apps/server/store_thread.h"
#include "tests/roomserver/accepting_judge.h"
#include "tests/roomserver/failing_store.h"
#include "tests/roomserver/plain_hasher.h"
#include "tests/roomserver/room_fixture.h"
#include "tests/server/mailbox.h"

namespace ps::server {
namespace {

using rooms::ConnectionId;
using rooms::Json;
using rooms::PlayerStore;
using rooms::StoreAnswer;
using rooms::StoredPlayer;

// A store whose calls wait at a gate while it is held, until the test lets them through. A call made on the
// rooms' thread never waits (it would hang the test): it is noted instead.
class GatedStore final : public PlayerStore {
 public:
  explicit GatedStore(std::thread::id roomsThread) : roomsThread_(roomsThread) {}

  void Hold() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  // Waits until `count` calls came to the gate since it was built; false when they do not come.
  bool WaitForArrivals(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] {
      return arrived_ >= count || calledOnRoomsThread_;
    }) && !calledOnRoomsThread_;
  }
  bool CalledOnRoomsThread() {
    std::lock_guard lock(mutex_);
    return calledOnRoomsThread_;
  }
  // What the store behind the gate holds and whether it answers; used while no call is under way.
  template <typename F>
  auto Inner(F f) {
    std::lock_guard lock(mutex_);
    return f(inner_);
  }

  StoreAnswer<StoredPlayer> Find(const std::string& id) override {
    return Pass([&] { return inner_.Find(id); });
  }
  bool Add(const StoredPlayer& player) override {
    return Pass([&] { return inner_.Add(player); });
  }
  StoreAnswer<rooms::RatedMatch> Rate(const rooms::MatchToRate& match, const rooms::RatingBookConfig& config) override {
    return Pass([&] { return inner_.Rate(match, config); });
  }
  bool Rename(const std::string& id, const std::string& nick) override {
    return Pass([&] { return inner_.Rename(id, nick); });
  }
  std::vector<rooms::RankedPlayer> Top(int count) override {
    return Pass([&] { return inner_.Top(count); });
  }
  std::optional<int> RankOf(const std::string& id) override {
    return Pass([&] { return inner_.RankOf(id); });
  }
  std::vector<rooms::RatedMatch> MatchesOf(const std::string& id, int count) override {
    return Pass([&] { return inner_.MatchesOf(id, count); });
  }
  std::optional<rooms::RatedMatch> FindMatch(const std::string& id) override {
    return Pass([&] { return inner_.FindMatch(id); });
  }

 private:
  template <typename F>
  std::invoke_result_t<F> Pass(F call) {
    std::unique_lock lock(mutex_);
    if (std::this_thread::get_id() == roomsThread_) {
      calledOnRoomsThread_ = true;
    } else {
      ++arrived_;
      changed_.notify_all();
      changed_.wait(lock, [&] { return open_; });
    }
    return call();
  }

  const std::thread::id roomsThread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  int arrived_ = 0;
  bool calledOnRoomsThread_ = false;
  rooms::testing::FailingStore inner_;
};

constexpr std::int64_t kEpochMs = 1700000000000;

class StoreThread : public rooms::testing::RoomFixture {
 protected:
  StoreThread() {
    auto gated = std::make_unique<GatedStore>(std::this_thread::get_id());
    store = gated.get();
    runner = std::make_unique<ThreadedStoreRunner>(
        std::move(gated), [this](std::function<void()> task) { posted.Post(std::move(task)); });
    rooms::RankedPlay ranked;
    ranked.hasher = &hasher;
    ranked.wallClock = [this] { return kEpochMs + now; };
    ranked.runner = runner.get();
    server->SetRankedPlay(ranked);
    server->SetJudge("rated", [] { return std::make_unique<rooms::testing::AcceptingJudge>(); });
  }
  ~StoreThread() override { runner->Stop(); }

  // Stores the player `id` with the secret "secret".
  void Store(const std::string& id) {
    StoredPlayer player;
    player.id = id;
    player.nick = id;
    player.salt = "salt-" + id;
    player.secretHash = hasher.Hash(player.salt, "secret");
    EXPECT_TRUE(store->Inner([&](rooms::testing::FailingStore& inner) { return inner.kept.Add(player); }));
  }
  // A new connection that says hello as the stored player `id`; its welcome is not waited for.
  ConnectionId Greet(const std::string& id, const std::string& version = "rated") {
    const ConnectionId connection = ++lastId;
    server->Connect(connection);
    Send(connection, {{"t", "hello"}, {"v", 1}, {"game", version}, {"nick", id}, {"user", id}, {"secret", "secret"}});
    return connection;
  }
  // The stored player `id` greeted, its store lookup answered, and welcomed.
  ConnectionId Welcomed(const std::string& id, const std::string& version = "rated") {
    const ConnectionId connection = Greet(id, version);
    EXPECT_TRUE(posted.Run(1));
    EXPECT_TRUE(Take(connection, "welcome").value("resumed", false)) << id;
    return connection;
  }
  // The stored players ann and bob in one rated room, cid and dan in another.
  std::array<ConnectionId, 4> TwoRatedRooms() {
    std::array<ConnectionId, 4> players{};
    const char* ids[] = {"ann", "bob", "cid", "dan"};
    for (std::size_t i = 0; i < players.size(); ++i) {
      Store(ids[i]);
      players[i] = Welcomed(ids[i]);
    }
    for (std::size_t i = 0; i < players.size(); i += 2) {
      const std::string room = "room-" + std::string(ids[i]);
      EXPECT_FALSE(Create(players[i], room).is_null());
      EXPECT_FALSE(Join(players[i + 1], room).is_null());
    }
    return players;
  }
  // An event from `from` reaches `to` at once, without the store.
  void Relays(ConnectionId from, ConnectionId to, int n) {
    Send(from, {{"t", "event"}, {"code", 5}, {"content", {{"n", n}}}});
    const Json event = Take(to, "event");
    ASSERT_FALSE(event.is_null()) << "event " << n << " was not relayed";
    EXPECT_EQ(event["content"]["n"], n);
  }

  rooms::testing::PlainHasher hasher;
  ps::testing::Mailbox posted;
  GatedStore* store = nullptr;  // owned by the runner
  std::unique_ptr<ThreadedStoreRunner> runner;
};

TEST_F(StoreThread, AHelloWaitsForTheStoreWhileARunningRoomRelaysAndIsWelcomedWhenItAnswers) {
  for (const char* id : {"ann", "bob", "cid"}) Store(id);
  const ConnectionId ann = Welcomed("ann", "plain");
  const ConnectionId bob = Welcomed("bob", "plain");
  ASSERT_FALSE(Create(ann, "relay", 3).is_null());
  ASSERT_FALSE(Join(bob, "relay").is_null());

  store->Hold();
  const ConnectionId cid = Greet("cid", "plain");
  ASSERT_TRUE(store->WaitForArrivals(3)) << "the hello's lookup did not go to the store's thread";
  Relays(ann, bob, 1);
  Relays(bob, ann, 2);
  // Before its welcome the connection is still one that has not said hello; a second hello is refused.
  Send(cid, {{"t", "join"}, {"room", "relay"}});
  EXPECT_EQ(ErrorCode(cid), "hello_first");
  Send(cid, {{"t", "hello"}, {"v", 1}, {"game", "plain"}, {"nick", "cid"}});
  EXPECT_EQ(ErrorCode(cid), "already_welcomed");
  EXPECT_TRUE(Take(cid, "welcome").is_null());

  store->Release();
  ASSERT_TRUE(posted.Run(1));
  const Json welcomed = Take(cid, "welcome");
  ASSERT_FALSE(welcomed.is_null());
  EXPECT_TRUE(welcomed["resumed"].get<bool>());
  EXPECT_EQ(welcomed["user"], "cid");
  EXPECT_FALSE(Join(cid, "relay").is_null());
  EXPECT_FALSE(store->CalledOnRoomsThread());
}

TEST_F(StoreThread, AMatchIsRatedWhenTheStoreAnswersWhileTheRoomsGoOn) {
  const auto [ann, bob, cid, dan] = TwoRatedRooms();

  store->Hold();
  Send(ann, {{"t", "rpc"}, {"view", 1}, {"method", "Win"}});
  ASSERT_FALSE(Take(bob, "decided").is_null());
  ASSERT_TRUE(store->WaitForArrivals(5)) << "the rating did not go to the store's thread";
  Relays(cid, dan, 1);
  Relays(dan, cid, 2);
  EXPECT_TRUE(Take(ann, "rated").is_null());

  store->Release();
  ASSERT_TRUE(posted.Run(1));
  for (const ConnectionId player : {ann, bob}) {
    const Json rated = Take(player, "rated");
    ASSERT_FALSE(rated.is_null());
    EXPECT_EQ(rated["before"], 1500.0);
    EXPECT_EQ(rated["after"].get<double>() > 1500.0, player == ann);
  }
  EXPECT_FALSE(store->CalledOnRoomsThread());
}

TEST_F(StoreThread, AMatchDecidedWhileAnotherIsBeingRatedWaitsBehindItAndIsKeptWithItWhenTheStoreFails) {
  const auto [ann, bob, cid, dan] = TwoRatedRooms();

  store->Hold();
  Send(ann, {{"t", "rpc"}, {"view", 1}, {"method", "Win"}});
  ASSERT_TRUE(store->WaitForArrivals(5));
  Send(cid, {{"t", "rpc"}, {"view", 1}, {"method", "Win"}});
  ASSERT_FALSE(Take(dan, "decided").is_null());
  store->Inner([](rooms::testing::FailingStore& inner) { return inner.away = true; });
  store->Release();
  ASSERT_TRUE(posted.Run(1));
  // The first failed: the second was never offered, and both wait for the store.
  EXPECT_EQ(store->Inner([](rooms::testing::FailingStore& inner) { return inner.rateCalls; }), 1);
  EXPECT_EQ(server->NextDeadline(), now + 1000);

  store->Inner([](rooms::testing::FailingStore& inner) { return inner.away = false; });
  now += 1000;
  server->Tick();
  EXPECT_EQ(server->NextDeadline(), std::nullopt) << "no deadline while the offer waits for its answer";
  ASSERT_TRUE(posted.Run(1));
  EXPECT_EQ(server->NextDeadline(), std::nullopt);
  const auto archived = [&](const std::string& id) {
    return store->Inner([&](rooms::testing::FailingStore& inner) { return inner.kept.MatchesOf(id, 10).size(); });
  };
  EXPECT_EQ(archived("ann"), 1U);
  EXPECT_EQ(archived("cid"), 1U);
  EXPECT_EQ(store->Inner([](rooms::testing::FailingStore& inner) { return inner.rateCalls; }), 3);
}

TEST_F(StoreThread, AnswersForAConnectionGoneMeanwhileAreDroppedAndTheLaterOfTwoHellosTakesOver) {
  for (const char* id : {"ann", "bob", "cal", "dee"}) Store(id);
  const ConnectionId asker = Welcomed("dee", "plain");
  store->Hold();
  const ConnectionId first = Greet("ann");
  const ConnectionId second = Greet("ann");
  const ConnectionId gone = Greet("cal");
  Send(asker, {{"t", "leaderboard"}});
  Send(first, {{"t", "leaderboard"}});  // before its welcome: refused at once
  EXPECT_EQ(ErrorCode(first), "hello_first");
  const ConnectionId curious = Greet("bob", "plain");
  ASSERT_TRUE(store->WaitForArrivals(2));
  server->Disconnect(gone);
  store->Release();
  ASSERT_TRUE(posted.Run(5));

  // The later hello of the same player takes over from the earlier, as they came.
  EXPECT_TRUE(Take(first, "welcome")["resumed"].get<bool>());
  EXPECT_EQ(outbox.closed[first], 4001);
  EXPECT_TRUE(Take(second, "welcome")["resumed"].get<bool>());
  EXPECT_EQ(outbox.closed.count(second), 0U);
  EXPECT_TRUE(outbox.inbox[gone].empty());
  EXPECT_EQ(outbox.closed.count(gone), 0U);
  EXPECT_FALSE(Take(asker, "leaderboard").is_null());
  EXPECT_EQ(Take(curious, "welcome")["user"], "bob");

  // The ranked answer of an asker gone meanwhile goes nowhere.
  store->Hold();
  Send(curious, {{"t", "profile"}, {"user", "ann"}});
  ASSERT_TRUE(store->WaitForArrivals(9));  // after the leaderboard's three calls and five lookups
  server->Disconnect(curious);
  store->Release();
  ASSERT_TRUE(posted.Run(1));
  EXPECT_TRUE(outbox.inbox[curious].empty());

  // Nothing was held for the hello that went: with the store away its player cannot be proven by a kept hash.
  store->Inner([](rooms::testing::FailingStore& inner) { return inner.away = true; });
  const ConnectionId later = Greet("cal");
  ASSERT_TRUE(posted.Run(1));
  const Json welcomed = Take(later, "welcome");
  EXPECT_FALSE(welcomed["resumed"].get<bool>());
  EXPECT_NE(welcomed["user"], "cal");
  EXPECT_FALSE(store->CalledOnRoomsThread());
}

TEST(ThreadedStoreRunner, RunsCallsInOrderPostsTheirAnswersAndStopsAfterTheCallUnderWay) {
  ps::testing::Mailbox posted;
  auto gated = std::make_unique<GatedStore>(std::this_thread::get_id());
  GatedStore& store = *gated;
  ThreadedStoreRunner runner(std::move(gated), [&](std::function<void()> task) { posted.Post(std::move(task)); });
  std::vector<int> answered;
  std::thread::id storeThread;
  const auto call = [&](int n) {
    runner.Run([&, n](PlayerStore& s) -> std::function<void()> {
      s.Top(1);  // through the gate
      storeThread = std::this_thread::get_id();
      return [&answered, n] { answered.push_back(n); };
    });
  };
  for (int n = 1; n <= 3; ++n) call(n);
  ASSERT_TRUE(posted.Run(3));
  EXPECT_EQ(answered, (std::vector<int>{1, 2, 3}));
  EXPECT_NE(storeThread, std::this_thread::get_id());

  // Stopped while a call waits on the store: that one ends, the rest are dropped, and nothing runs afterwards.
  store.Hold();
  for (int n = 4; n <= 6; ++n) call(n);
  ASSERT_TRUE(store.WaitForArrivals(4));
  std::size_t dropped = 0;
  std::thread stopping([&] { dropped = runner.Stop(); });
  store.Release();
  stopping.join();
  EXPECT_LE(dropped, 2U);  // the calls not begun when it stopped; the one under way ended
  call(7);
  const std::size_t ran = 3 - dropped;
  ASSERT_TRUE(posted.Run(ran));
  EXPECT_EQ(posted.Waiting(), 0U);
  std::vector<int> expected;
  for (int n = 1; n <= 3 + static_cast<int>(ran); ++n) expected.push_back(n);
  EXPECT_EQ(answered, expected);
}

}  // namespace
}  // namespace ps::server
