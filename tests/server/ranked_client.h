// Ranked play against real server processes: a player's blocking WebSocket connection, one rated match played
// through two of them, and the player store a server is started on (an SQLite folder or a Redis), read back by
// the test.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "apps/server/player_store_redis.h"
#include "apps/server/player_store_sqlite.h"
#include "protocol/protocol.h"
#include "tests/server/redis_process.h"

namespace ps::testing {

using Json = rooms::Json;

// One player's connection to the server, read message by message.
class RankedClient {
 public:
  explicit RankedClient(int port) : ws_(io_) {
    ws_.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    ws_.handshake("127.0.0.1", "/");
    ws_.text(true);
  }
  void Send(const Json& message) { ws_.write(boost::asio::buffer(message.dump())); }
  // The next message of type `type`; an error reply on the way fails the test.
  Json Next(const std::string& type) {
    for (;;) {
      boost::beast::flat_buffer buffer;
      ws_.read(buffer);
      Json message = Json::parse(boost::beast::buffers_to_string(buffer.data()));
      const std::string t = message.value("t", "");
      if (t == type) return message;
      EXPECT_NE(t, "error") << message.dump();
      if (t == "error") return nullptr;
    }
  }
  // Says hello as `identity` (null: a new player) and returns the welcome; `identity` becomes the one welcomed.
  Json Hello(const std::string& nick, Json& identity) {
    Json hello{{"t", "hello"}, {"v", 1}, {"game", "1.0"}, {"nick", nick}};
    if (identity.is_object()) hello.update(identity);
    Send(hello);
    Json welcome = Next("welcome");
    if (welcome.is_object()) identity = {{"user", welcome["user"]}, {"secret", welcome["secret"]}};
    return welcome;
  }

 private:
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
};

// A match the server answered with `rated`.
struct AnsweredMatch {
  std::string match;
  double hostAfter = 0.0;
};

// The host makes a listed room, the guest joins it by name and walks out of the started match, so the host wins.
// With `waitForRating` false it returns as soon as the guest left, before the match is rated.
inline std::optional<AnsweredMatch> PlayWalkOut(RankedClient& host, RankedClient& guest, bool waitForRating = true) {
  // Joined by name: random joins would pair the two only while their ratings stay close.
  static int rooms = 0;
  const std::string name = "walk-out-" + std::to_string(++rooms);
  host.Send({{"t", "create"}, {"room", name}, {"max_players", 2}, {"listed", true}});
  if (host.Next("joined").is_null()) return std::nullopt;
  guest.Send({{"t", "join"}, {"room", name}});
  if (guest.Next("joined").is_null()) return std::nullopt;
  host.Send({{"t", "rpc"}, {"view", 1}, {"method", "SetStartingPlayer"}, {"args", {1}}});
  if (guest.Next("rpc").is_null()) return std::nullopt;
  guest.Send({{"t", "leave"}});
  if (!waitForRating) return AnsweredMatch{};
  if (guest.Next("left").is_null()) return std::nullopt;
  const Json rated = host.Next("rated");
  if (rated.is_null()) return std::nullopt;
  host.Send({{"t", "leave"}});
  if (host.Next("left").is_null()) return std::nullopt;
  return AnsweredMatch{rated["match"], rated["after"]};
}

// Where a server keeps its players: the arguments it is started with, and the store opened by the test.
class StoreUnderTest {
 public:
  virtual ~StoreUnderTest() = default;
  // Empty when it cannot run here (with why in skipReason).
  virtual std::vector<std::string> ServerArgs() = 0;
  virtual std::unique_ptr<rooms::PlayerStore> Open() = 0;
  // What is wrong with the stored bytes themselves; "ok" when nothing.
  virtual std::string Integrity() { return "ok"; }
  std::string skipReason;
};

// A folder of the test, removed with it.
struct TestFolder {
  std::filesystem::path path;
  explicit TestFolder(const std::string& name)
      : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TestFolder() { std::filesystem::remove_all(path); }
};

class SqliteUnderTest final : public StoreUnderTest {
 public:
  SqliteUnderTest() : folder_("ps-store") {}
  std::vector<std::string> ServerArgs() override { return {"--data", folder_.path.string()}; }
  std::unique_ptr<rooms::PlayerStore> Open() override {
    std::string error;
    auto store = server::SqlitePlayerStore::Open(file(), error);
    EXPECT_NE(store, nullptr) << error;
    return store;
  }
  // What `PRAGMA integrity_check` says of the file.
  std::string Integrity() override {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_exec(
          db, "PRAGMA integrity_check",
          [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] != nullptr ? values[0] : "";
            return 0;
          },
          &result, nullptr);
    }
    sqlite3_close(db);
    return result;
  }

 private:
  std::string file() const { return (folder_.path / "players.sqlite").string(); }
  TestFolder folder_;
};

class RedisUnderTest final : public StoreUnderTest {
 public:
  // `persistent`: Redis writes every change to its append-only file before it answers.
  explicit RedisUnderTest(bool persistent = false)
      : folder_("ps-redis"), redis_(persistent ? folder_.path.string() : std::string()) {
    if (!redis_.up()) skipReason = "redis-server is not installed or did not start";
  }
  std::vector<std::string> ServerArgs() override {
    if (!redis_.up()) return {};
    return {"--players", redis_.url()};
  }
  std::unique_ptr<rooms::PlayerStore> Open() override {
    server::RedisPlayerStoreOptions options;
    options.redis.host = "127.0.0.1";
    options.redis.port = redis_.port();
    return std::make_unique<server::RedisPlayerStore>(options);
  }
  RedisProcess& redis() { return redis_; }

 private:
  TestFolder folder_;
  RedisProcess redis_;
};

// The arguments of a quiet server on a free port of the loopback that keeps its players in `store`; empty when
// the store cannot run here.
inline std::vector<std::string> ServerArgsOn(StoreUnderTest& store) {
  std::vector<std::string> storeArgs = store.ServerArgs();
  if (storeArgs.empty()) return {};
  std::vector<std::string> args{"--bind", "127.0.0.1", "--port", "0", "--log-level", "error"};
  args.insert(args.end(), storeArgs.begin(), storeArgs.end());
  return args;
}

// A kind of store for tests run on each.
struct StoreKind {
  const char* name;
  std::function<std::unique_ptr<StoreUnderTest>()> make;
};
inline void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }
inline std::string StoreKindName(const ::testing::TestParamInfo<StoreKind>& param) { return param.param.name; }
inline auto EveryStoreKind() {
  return ::testing::Values(StoreKind{"Sqlite", [] { return std::make_unique<SqliteUnderTest>(); }},
                           StoreKind{"Redis", [] { return std::make_unique<RedisUnderTest>(); }});
}

// Checks what the store holds of `user`'s matches, all of which it won or all lost: every answered one is there
// with its rating, none is there twice, each starts from the rating the one before left, and the player holds
// the last one's. Returns how many are stored.
inline std::size_t ExpectChainedMatches(rooms::PlayerStore& store, const std::string& user,
                                        const std::vector<AnsweredMatch>& answered) {
  for (const AnsweredMatch& a : answered) {
    const auto kept = store.FindMatch(a.match);
    EXPECT_TRUE(kept.has_value()) << a.match;
    if (kept) {
      EXPECT_EQ(kept->winnerAfter.rating, a.hostAfter) << a.match;
    }
  }
  const std::vector<rooms::RatedMatch> stored = store.MatchesOf(user, 100000);
  std::set<std::string> ids;
  for (const auto& m : stored) ids.insert(m.id);
  EXPECT_EQ(ids.size(), stored.size()) << "a match listed twice";
  const auto side = [&](const rooms::RatedMatch& m, bool after) {
    return m.winner == user ? (after ? m.winnerAfter : m.winnerBefore).rating
                            : (after ? m.loserAfter : m.loserBefore).rating;
  };
  for (std::size_t i = 0; i + 1 < stored.size(); ++i)
    EXPECT_EQ(side(stored[i], false), side(stored[i + 1], true)) << stored[i].id << " after " << stored[i + 1].id;
  const auto player = store.Find(user);
  EXPECT_TRUE(player.has_value()) << user;
  if (player && !stored.empty()) {
    EXPECT_EQ(player->rating.rating, side(stored.front(), true));
  }
  return stored.size();
}

}  // namespace ps::testing
