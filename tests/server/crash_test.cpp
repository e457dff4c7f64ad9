// The player store of a real server killed with SIGKILL in the middle of a stream of rated matches: on restart it
// opens, holds no half-written match and keeps every match the server had answered as rated.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/server/player_store_sqlite.h"
#include "protocol/protocol.h"
#include "tests/server/server_process.h"

namespace ps {
namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using Json = rooms::Json;

// One player's connection to the server, read message by message.
class Client {
 public:
  explicit Client(int port) : ws_(io_) {
    ws_.next_layer().connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    ws_.handshake("127.0.0.1", "/");
    ws_.text(true);
  }
  void Send(const Json& message) { ws_.write(asio::buffer(message.dump())); }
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
  // Says hello as `identity` (empty: a new player) and returns the welcome.
  Json Hello(const std::string& nick, const Json& identity) {
    Json hello{{"t", "hello"}, {"v", 1}, {"game", "1.0"}, {"nick", nick}};
    if (identity.is_object()) hello.update(identity);
    Send(hello);
    return Next("welcome");
  }

 private:
  asio::io_context io_;
  websocket::stream<asio::ip::tcp::socket> ws_;
};

struct Answered {
  std::string match;
  double hostAfter = 0.0;
};

// What `PRAGMA integrity_check` says of the file.
std::string IntegrityOf(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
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

TEST(ServerKilledTest, MidStreamTheStoreKeepsEveryAnsweredMatchWholeAndNoneHalfWritten) {
  const fs::path data = fs::temp_directory_path() / ("ps-killed-" + std::to_string(getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  const std::string file = (data / "players.sqlite").string();
  constexpr int kRounds = 3;
  constexpr int kMatchesPerRound = 8;

  Json hostIdentity, guestIdentity;
  std::vector<Answered> answered;
  for (int round = 0; round < kRounds; ++round) {
    {
      ServerProcess server({"--bind", "127.0.0.1", "--port", "0", "--log-level", "error", "--data", data.string()});
      ASSERT_GT(server.port(), 0);
      Client host(server.port());
      Client guest(server.port());
      const Json hostWelcome = host.Hello("host", hostIdentity);
      const Json guestWelcome = guest.Hello("guest", guestIdentity);
      EXPECT_EQ(hostWelcome["resumed"].get<bool>(), round > 0);
      EXPECT_EQ(guestWelcome["resumed"].get<bool>(), round > 0);
      hostIdentity = {{"user", hostWelcome["user"]}, {"secret", hostWelcome["secret"]}};
      guestIdentity = {{"user", guestWelcome["user"]}, {"secret", guestWelcome["secret"]}};
      // Each match: the host starts it, the guest walks out and loses; the last one's end is cut by the kill.
      for (int match = 0; match <= kMatchesPerRound; ++match) {
        host.Send({{"t", "create"}, {"max_players", 2}, {"listed", true}});
        ASSERT_FALSE(host.Next("joined").is_null());
        guest.Send({{"t", "join_random"}, {"max_players", 2}});
        ASSERT_FALSE(guest.Next("joined").is_null());
        host.Send({{"t", "rpc"}, {"view", 1}, {"method", "SetStartingPlayer"}, {"args", {1}}});
        ASSERT_FALSE(guest.Next("rpc").is_null());
        guest.Send({{"t", "leave"}});
        if (match == kMatchesPerRound) break;  // killed while this one is being rated
        ASSERT_FALSE(guest.Next("left").is_null());
        const Json rated = host.Next("rated");
        ASSERT_FALSE(rated.is_null());
        answered.push_back({rated["match"], rated["after"]});
        host.Send({{"t", "leave"}});
        ASSERT_FALSE(host.Next("left").is_null());
      }
    }  // SIGKILL

    EXPECT_EQ(IntegrityOf(file), "ok") << "round " << round;
    std::string error;
    const auto store = server::SqlitePlayerStore::Open(file, error);
    ASSERT_NE(store, nullptr) << error;
    for (const Answered& a : answered) {
      const auto kept = store->FindMatch(a.match);
      ASSERT_TRUE(kept.has_value()) << a.match;
      EXPECT_EQ(kept->winnerAfter.rating, a.hostAfter) << a.match;
    }
    // The matches chain: each starts from the ratings the one before left, and the players hold the last one's.
    const std::string hostUser = hostIdentity["user"];
    const std::string guestUser = guestIdentity["user"];
    std::vector<rooms::RatedMatch> stored = store->MatchesOf(hostUser, 1000);
    ASSERT_GE(stored.size(), answered.size());
    ASSERT_LE(stored.size(), answered.size() + static_cast<std::size_t>(round + 1));  // plus those cut short
    for (std::size_t i = 0; i + 1 < stored.size(); ++i) {
      EXPECT_EQ(stored[i].winnerBefore.rating, stored[i + 1].winnerAfter.rating) << i;
      EXPECT_EQ(stored[i].loserBefore.rating, stored[i + 1].loserAfter.rating) << i;
    }
    EXPECT_EQ(store->Find(hostUser)->rating.rating, stored.front().winnerAfter.rating);
    EXPECT_EQ(store->Find(guestUser)->rating.rating, stored.front().loserAfter.rating);
    EXPECT_EQ(store->MatchesOf(guestUser, 1000).size(), stored.size());
  }
  EXPECT_EQ(answered.size(), static_cast<std::size_t>(kRounds * kMatchesPerRound));
  fs::remove_all(data);
}

}  // namespace
}  // namespace ps
