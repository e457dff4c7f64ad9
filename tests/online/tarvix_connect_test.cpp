// The connection component on a headless game: names, stored settings and the background connection.
#include "online/tarvix_connect.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/online/online_fixture.h"
#include "tests/roomserver/failing_store.h"
#include "tests/roomserver/plain_hasher.h"

namespace ps {
namespace {

// With no mode set the game opens on its menu. The parameters hold only a pointer to `rooms`, so
// the tests declare the client before the game, which is then destroyed first.
GameScreenParams MenuOn(RoomService& rooms, InternetReachability reach) {
  GameScreenParams params;
  params.mode = std::nullopt;
  params.rooms = &rooms;
  params.reachability = reach;
  return params;
}

// The prefix must stand at position 0, then the number after it is read: with "Guest", "Guest100"
// passes and "Guest99" does not. `std::stoi` throws when no digit follows the prefix, so a bare
// "Guest" ends the test with an exception instead of returning false.
bool NumberedFrom100To998(const std::string& name, const std::string& prefix) {
  if (name.rfind(prefix, 0) != 0) return false;
  const int n = std::stoi(name.substr(prefix.size()));
  return n >= 100 && n <= 998;
}

TEST(TarvixConnectTest, GeneratedNamesAreUsedButNotStoredWhileEnteredOnesAre) {
  double now = 0;
  LoopbackRooms rooms({.clockMs = [&] { return static_cast<std::int64_t>(now); }});
  auto client = rooms.CreateClient();
  {
    GameScreen game(MenuOn(*client, InternetReachability::NotReachable));
    TarvixConnect& connect = Connection(game);
    EXPECT_TRUE(NumberedFrom100To998(connect.nickName, "Guest")) << connect.nickName;
    EXPECT_TRUE(NumberedFrom100To998(connect.roomName, "PrivateRoom")) << connect.roomName;
    // The getter answers with an empty text while `nickName` already holds the generated name,
    // which is how a caller can tell that the player entered none.
    EXPECT_EQ(connect.GetUserNickname(), "");
    EXPECT_FALSE(game.engine.memorySettings().HasKey("NickName"));
    // Setting an empty name must not create a settings key.
    connect.SetUserNickname("");
    connect.SetPrivateRoomName("");
    EXPECT_FALSE(game.engine.memorySettings().HasKey("RoomName"));
    connect.SetUserNickname("Anna");
    connect.SetPrivateRoomName("Clubhouse");
    EXPECT_EQ(game.engine.memorySettings().GetString("NickName"), "Anna");
    EXPECT_EQ(connect.GetPrivateRoomName(), "Clubhouse");
    // The name reaches the client although no frame has been stepped and the network is off, so it
    // does not depend on a connection.
    EXPECT_EQ(client->NickName(), "Anna");
  }
}

TEST(TarvixConnectTest, WithoutTheNetworkNoAttemptIsMadeAndOnceReachableItConnectsWithinFiveSeconds) {
  double now = 0;
  LoopbackRooms rooms({.clockMs = [&] { return static_cast<std::int64_t>(now); }});
  auto client = rooms.CreateClient();
  GameScreen game(MenuOn(*client, InternetReachability::NotReachable));
  // 600 frames of 1/60 s are ten seconds, twice the time in which a reachable game must connect.
  // The rooms' clock counts milliseconds and is moved by hand beside the engine's.
  for (int i = 0; i < 600; ++i) {
    now += 1000.0 / 60.0;
    game.engine.Step(1.0 / 60.0);
  }
  EXPECT_FALSE(client->IsConnected());
  EXPECT_FALSE(client->IsConnecting());
  EXPECT_FALSE(Connection(game).IsConnected());
  game.engine.recordingDevice().SetInternetReachability(InternetReachability::LocalNetwork);
  int frames = 0;
  // The limit of 600 frames ends the loop if no connection comes; the tighter bound is checked
  // afterwards.
  while (!client->IsConnected() && frames < 600) {
    now += 1000.0 / 60.0;
    game.engine.Step(1.0 / 60.0);
    ++frames;
  }
  EXPECT_TRUE(client->IsConnected());
  // Five seconds are 300 frames; ten more are allowed for the connection itself to complete, so
  // 310 is the last frame that passes.
  EXPECT_LE(frames, 5 * 60 + 10);
  EXPECT_EQ(Connection(game).UserId, client->UserId());
  // A scene load while connected makes no second attempt.
  game.engine.LoadScene("MainMenu");
  for (int i = 0; i < 20; ++i) game.engine.Step(1.0 / 60.0);
  EXPECT_TRUE(client->IsConnected());
}

TEST(TarvixConnectTest, AnUnreachableServerIsReportedWithItsAddressUntilARetryConnects) {
  double now = 0;
  LoopbackRooms rooms({.clockMs = [&] { return static_cast<std::int64_t>(now); }});
  // Here the device has a network but the server does not answer, unlike the test above, where no
  // attempt is made at all.
  rooms.SetReachable(false);
  auto client = rooms.CreateClient();
  GameScreen game(MenuOn(*client, InternetReachability::LocalNetwork));
  TarvixConnect& connect = Connection(game);
  EXPECT_FALSE(connect.ConnectionFailed()) << "no attempt made yet";
  // `StepUntil` evaluates this condition as it steps, so moving the rooms' clock inside it keeps
  // that clock running along with the frames.
  const auto failedOnTheClock = [&] {
    now += 1000.0 / 60.0;
    return connect.ConnectionFailed();
  };
  ASSERT_TRUE(game.engine.StepUntil(failedOnTheClock, 120));
  EXPECT_EQ(connect.ServerAddress(), "ws://127.0.0.1:7777");
  // It stays said while the background attempts go on.
  for (int i = 0; i < 400; ++i) {
    // 400 frames are about 6.7 seconds, longer than the five seconds in which a background attempt
    // is due, so the failure must outlast a new attempt and not just the pause.
    now += 1000.0 / 60.0;
    game.engine.Step(1.0 / 60.0);
    ASSERT_TRUE(connect.ConnectionFailed()) << i;
  }
  rooms.SetReachable(true);
  connect.RetryConnection();
  // `failedOnTheClock` stands first because `&&` may skip its right side, and the clock has to
  // move at each check. Ten frames are a sixth of a second, far below the five-second wait.
  ASSERT_TRUE(game.engine.StepUntil([&] { return !failedOnTheClock() && client->IsConnected(); }, 10))
      << "the retry does not wait for the pause";
  EXPECT_FALSE(connect.ConnectionFailed());
}

TEST(TarvixConnectTest, TheIdentityIsKeptApartFromTheSettingsAndBringsThePlayerBackAfterARestartAndARename) {
  double now = 0;
  LoopbackRooms rooms({.clockMs = [&] { return static_cast<std::int64_t>(now); }});
  rooms::testing::FailingStore store;
  const rooms::testing::PlainHasher hasher;
  rooms.server().SetRankedPlay({&store, &hasher, [] { return std::int64_t{1}; }});
  // Game and client are parameters because the test builds three pairs of them on the same rooms
  // and store.
  const auto connected = [&](GameScreen& game, const RoomService& client) {
    return game.engine.StepUntil(
        [&] {
          now += 1000.0 / 60.0;
          return client.IsConnected();
        },
        600);
  };
  // Declared outside the blocks to carry the identity from one game to the next: each new game
  // gets it put into its vault by hand, which stands for a restart on the same device.
  AuthValues first;
  {
    auto client = rooms.CreateClient();
    GameScreen game(MenuOn(*client, InternetReachability::LocalNetwork));
    ASSERT_TRUE(connected(game, *client));
    const std::optional<AuthValues> kept = game.engine.identityVault().Load();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->userId, client->UserId());
    EXPECT_EQ(kept->secret.size(), 64U);
    EXPECT_TRUE(store.Find(kept->userId).has_value());
    // Values that are not strings pass. The search looks inside each string, so a secret embedded
    // in a longer value is found too.
    for (const auto& [key, value] : game.engine.memorySettings().values()) {
      const auto* text = std::get_if<std::string>(&value);
      EXPECT_TRUE(text == nullptr || text->find(kept->secret) == std::string::npos) << key;
    }
    first = *kept;
  }
  {
    // A start while the server cannot read its players plays under an identity of that connection alone and
    // keeps the stored one.
    store.away = true;
    auto client = rooms.CreateClient();
    // The game starts without a network so that the identity is in the vault before the first
    // attempt; the network comes on only after that.
    GameScreen game(MenuOn(*client, InternetReachability::NotReachable));
    game.engine.identityVault().Store(first);
    game.engine.recordingDevice().SetInternetReachability(InternetReachability::LocalNetwork);
    ASSERT_TRUE(connected(game, *client));
    EXPECT_NE(client->UserId(), first.userId);
    const std::optional<AuthValues> kept = game.engine.identityVault().Load();
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->userId, first.userId);
    EXPECT_EQ(kept->secret, first.secret);
    // Once the players can be read again, the same client comes back as the stored player.
    store.away = false;
    // Without this, `connected` would hold at once on the old connection, and the client would
    // still carry the temporary identity.
    client->Disconnect();
    ASSERT_TRUE(connected(game, *client));
    EXPECT_EQ(client->UserId(), first.userId);
  }
  // The next start finds the kept identity; a new nickname does not change who the player is.
  auto client = rooms.CreateClient();
  GameScreen game(MenuOn(*client, InternetReachability::NotReachable));
  game.engine.identityVault().Store(first);
  // Renaming before the network comes on makes the first connection carry the new nickname
  // together with the old identity.
  Connection(game).SetUserNickname("Renamed");
  game.engine.recordingDevice().SetInternetReachability(InternetReachability::LocalNetwork);
  ASSERT_TRUE(connected(game, *client));
  EXPECT_EQ(client->UserId(), first.userId);
  EXPECT_EQ(Connection(game).UserId, first.userId);
  EXPECT_EQ(client->NickName(), "Renamed");
}

}  // namespace
}  // namespace ps
