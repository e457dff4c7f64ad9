// The turn protocol on one client of the in-process rooms: events, the turn number, the time-out and the clock.
#include "online/tarvix_turn_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "net/loopback/loopback_rooms.h"

namespace ps {
namespace {

TEST(ElapsedServiceSecondsTest, WrapsAroundThe32BitClock) {
  struct Case {
    std::int32_t now;
    std::int32_t start;
    float seconds;
  };
  const Case cases[] = {
      {5000, 2000, 3.0F},
      {INT32_MIN + 999, INT32_MAX - 1000, 2.0F},  // the clock wrapped between start and now
      {-1000, -4000, 3.0F},
      {2000, 5000, -3.0F},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(ElapsedServiceSeconds(c.now, c.start), c.seconds) << c.now << " " << c.start;
}

struct Heard : ITurnManagerCallbacks {
  std::vector<std::string> calls;
  void OnTurnBegins(int turn) override { calls.push_back("begins " + std::to_string(turn)); }
  void OnTurnCompleted(int turn) override { calls.push_back("completed " + std::to_string(turn)); }
  void OnPlayerMove(const RoomPlayer* p, int turn, const RoomValue& m) override {
    calls.push_back("move " + std::to_string(p != nullptr ? p->actorNumber : 0) + " " + std::to_string(turn) + " " +
                    m.dump());
  }
  void OnPlayerFinished(const RoomPlayer* p, int turn, const RoomValue& m) override {
    calls.push_back("finished " + std::to_string(p != nullptr ? p->actorNumber : 0) + " " + std::to_string(turn) + " " +
                    m.dump());
  }
  void OnTurnTimeEnds(int turn) override { calls.push_back("timeout " + std::to_string(turn)); }
};

class TurnManagerTest : public ::testing::Test {
 protected:
  // `clockStart`: the service clock when the rooms start (near 2^31 crosses the wrap).
  explicit TurnManagerTest(std::uint32_t clockStart = 0) {
    rooms::RoomServerConfig config;
    config.clockStart = clockStart;
    rooms_ = std::make_unique<LoopbackRooms>(
        LoopbackRoomsParams{.clockMs = [this] { return static_cast<std::int64_t>(nowMs_); }, .config = config});
  }
  void SetUp() override {
    client_ = rooms_->CreateClient();
    client_->ConnectUsingSettings({});
    client_->DispatchNotifications();
    client_->CreateRoom("", RoomOptions{});
    client_->DispatchNotifications();
    ASSERT_TRUE(client_->InRoom());
    manager_ = std::make_unique<TarvixTurnManager>(*client_);
    manager_->TurnManagerListener = &heard_;
    manager_->TurnDuration = 30.0F;
    client_->onRoomPropertiesUpdate.AddListener(
        [this](const PropertyTable& c) { manager_->OnRoomPropertiesChanged(c); });
  }
  void TearDown() override {
    manager_.reset();
    client_.reset();
  }
  void Advance(double ms) {
    nowMs_ += ms;
    client_->DispatchNotifications();
    manager_->Update();
  }

  // The room's copy of one property; null when absent.
  RoomValue Property(const char* key) const {
    const PropertyTable& table = client_->CurrentRoom()->customProperties;
    return table.contains(key) ? table[key] : RoomValue();
  }

  double nowMs_ = 10000.0;
  std::unique_ptr<LoopbackRooms> rooms_;
  std::unique_ptr<RoomService> client_;
  std::unique_ptr<TarvixTurnManager> manager_;
  Heard heard_;
};

TEST_F(TurnManagerTest, AFinalStepComesBackToItsSenderWithTheNewTurnAndCompletesTheTurnOfARoomOfOne) {
  manager_->BeginTurn();
  EXPECT_EQ(Property("Turn"), 1);
  EXPECT_EQ(Property("TStart"), client_->ServerTimestamp());
  manager_->SendMove(RoomValue::array({4, 6}), true);
  const int me = client_->LocalPlayer()->actorNumber;
  ASSERT_EQ(me, 1);
  EXPECT_EQ(Property("FToA1"), 1) << "the last turn this actor finished";
  const std::vector<std::string> expected = {"begins 1", "finished " + std::to_string(me) + " 1 [4,6]", "completed 1"};
  EXPECT_EQ(heard_.calls, expected);
  EXPECT_TRUE(manager_->IsFinishedByMe());
  // A finished player cannot send again in the same turn.
  ScopedLogCapture log;
  manager_->SendMove(RoomValue::array({4, 7}), false);
  EXPECT_EQ(log.Count("Can't SendMove. Turn is finished by this player."), 1);
  EXPECT_EQ(heard_.calls.size(), 3U);
}

TEST_F(TurnManagerTest, StaleTurnsMalformedContentAndOtherCodesReachNoBookkeeping) {
  manager_->BeginTurn();
  heard_.calls.clear();
  const int me = client_->LocalPlayer()->actorNumber;
  ScopedLogCapture log;
  // The codes on the wire: 1 a step, 2 a turn-ending step, 3 reserved.
  manager_->OnEvent(2, RoomValue{{"turn", 7}, {"move", {1, 1}}}, me);
  EXPECT_FALSE(manager_->IsFinishedByMe()) << "told, but not counted for turn 1";
  manager_->OnEvent(3, RoomValue{{"turn", 1}}, me);
  manager_->OnEvent(9, RoomValue{{"turn", 1}}, me);
  manager_->OnEvent(1, RoomValue::array({1}), me);
  manager_->OnEvent(1, RoomValue{{"turn", "1"}}, me);
  manager_->OnEvent(1, RoomValue{{"turn", 1}, {"move", {2, 2}}}, 42);
  const std::vector<std::string> expected = {"finished " + std::to_string(me) + " 7 [1,1]", "move 0 1 [2,2]"};
  EXPECT_EQ(heard_.calls, expected);
  EXPECT_EQ(log.Count("Recieved event"), 6);
}

TEST_F(TurnManagerTest, TheTimeOutFiresOncePerStartedClockFromTurnZeroOn) {
  Advance(60000.0);
  EXPECT_TRUE(heard_.calls.empty()) << "no clock runs before one is started";
  manager_->StartTurnClock();
  Advance(29000.0);
  EXPECT_TRUE(heard_.calls.empty());
  Advance(1500.0);
  EXPECT_EQ(heard_.calls, std::vector<std::string>{"timeout 0"}) << "the first turn has the same limit";
  manager_->BeginTurn();
  heard_.calls.clear();
  Advance(29000.0);
  EXPECT_TRUE(heard_.calls.empty());
  Advance(1500.0);
  Advance(5000.0);
  EXPECT_EQ(heard_.calls, std::vector<std::string>{"timeout 1"});
  // A peer's change of "Turn" alone neither restarts the clock nor arms the report again.
  client_->SetRoomProperties(PropertyTable{{"Turn", 2}, {"TStart", client_->ServerTimestamp()}});
  Advance(1000.0);
  EXPECT_EQ(heard_.calls.back(), "begins 2");
  EXPECT_EQ(manager_->RemainingSecondsInTurn(), 0.0F);
  manager_->BeginTurn();
  Advance(31000.0);
  const std::vector<std::string> expected = {"timeout 1", "begins 2", "begins 3", "timeout 3"};
  EXPECT_EQ(heard_.calls, expected);
}

// The service clock at the rooms' start: plain, and just before and after the 32-bit wrap.
class TurnClockTest : public ::testing::WithParamInterface<std::uint32_t>, public TurnManagerTest {
 protected:
  TurnClockTest() : TurnManagerTest(GetParam()) {}
};

TEST_P(TurnClockTest, APeersTurnStartIsBelievedOnlyWithinTwoSecondsBeforeNowAndNeverAfter) {
  struct Case {
    std::int32_t claimedMsAgo;  // how long before now the peer says its turn began
    float elapsed;              // seconds this side counts
  };
  const Case cases[] = {
      {40000, 2.0F},                // back-dated: the other player would lose at once
      {2010, 2.0F},                 // just beyond the allowance
      {1990, 1.99F},                // just within it
      {0, 0.0F},      {-10, 0.0F},  // from the future
      {-40000, 0.0F},               // far in the future: no extra time either
  };
  for (const Case& c : cases) {
    const std::int32_t now = client_->ServerTimestamp();
    const auto claimed =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(c.claimedMsAgo));
    manager_->StartTurnClock(claimed);
    EXPECT_NEAR(manager_->ElapsedTimeInTurn(), c.elapsed, 0.001F) << c.claimedMsAgo << " ms ago at " << now;
  }
  // A back-dated start costs this side the allowance, not the turn.
  manager_->StartTurnClock(static_cast<std::int32_t>(static_cast<std::uint32_t>(client_->ServerTimestamp()) - 40000U));
  heard_.calls.clear();
  Advance(27900.0);
  EXPECT_TRUE(heard_.calls.empty());
  Advance(200.0);
  EXPECT_EQ(heard_.calls, std::vector<std::string>{"timeout 0"});
}

INSTANTIATE_TEST_SUITE_P(AcrossTheWrap, TurnClockTest, ::testing::Values(0U, 2147483648U - 1000U, 2147483648U + 1000U));

TEST_F(TurnManagerTest, ClearingTheLocalPropertiesReadsTurnZeroAndTheNextTurnIsOne) {
  manager_->BeginTurn();
  manager_->BeginTurn();
  EXPECT_EQ(manager_->Turn(), 2);
  ScopedLogCapture log;
  TarvixTurnManager::ClearRoomProperties(*client_);
  EXPECT_EQ(log.Count("Cleared room custom properties"), 1);
  EXPECT_EQ(manager_->Turn(), 0);
  manager_->BeginTurn();
  EXPECT_EQ(manager_->Turn(), 1);
  EXPECT_NEAR(manager_->ElapsedTimeInTurn(), 0.0F, 0.01F);
}

}  // namespace
}  // namespace ps
