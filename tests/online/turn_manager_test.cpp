// The turn protocol on one client of the in-process rooms: events, the turn number, the time-out and the clock.
#include "online/tarvix_turn_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/loopback/loopback_rooms.h"

namespace ps {
namespace {

// Subtracting two 32-bit millisecond clocks gives the right gap even when the clock has passed
// INT32_MAX between them. From INT32_MAX - 1000 to INT32_MIN + 999 is 2000 ms modulo 2^32, so 2
// seconds. A start later than now yields a negative time and is not clamped to zero.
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
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ElapsedServiceSeconds(c.now, c.start), c.seconds) << c.now << " " << c.start;
}

// Writes each callback as one line of text in arrival order, so a test can compare the whole
// sequence at once. A null player is written as actor 0.
struct Heard : ITurnManagerCallbacks {
  std::vector<std::string> calls;
  void OnTurnBegins(int turn) override { calls.push_back("begins " + std::to_string(turn)); }
  void OnTurnCompleted(int turn) override { calls.push_back("completed " + std::to_string(turn)); }
  void OnPlayerMove(const RoomPlayer* p, int turn, const RoomValue& m) override {
    calls.push_back("move " + std::to_string(p != nullptr ? p->actorNumber : 0) + " " + std::to_string(turn) + " " + m.dump());
  }
  void OnPlayerFinished(const RoomPlayer* p, int turn, const RoomValue& m) override {
    calls.push_back("finished " + std::to_string(p != nullptr ? p->actorNumber : 0) + " " + std::to_string(turn) + " " + m.dump());
  }
  void OnTurnTimeEnds(int turn) override { calls.push_back("timeout " + std::to_string(turn)); }
};

class TurnManagerTest : public ::testing::Test {
 protected:
  // Connecting and creating the room are each followed by a dispatch, so the next step works on
  // delivered results. If the room is not entered, the assertion ends SetUp and the test body is
  // skipped.
  void SetUp() override {
    client_ = rooms_.CreateClient();
    client_->ConnectUsingSettings({});
    client_->DispatchNotifications();
    client_->CreateRoom("", RoomOptions{});
    client_->DispatchNotifications();
    ASSERT_TRUE(client_->InRoom());
    manager_ = std::make_unique<TarvixTurnManager>(*client_);
    manager_->TurnManagerListener = &heard_;
    manager_->TurnDuration = 30.0F;
    // The lambda dereferences manager_, so no property change may be dispatched after TearDown has
    // reset it.
    client_->onRoomPropertiesUpdate.AddListener([this](const PropertyTable& c) { manager_->OnRoomPropertiesChanged(c); });
  }
  // The manager works on a reference to the client and therefore has to go first.
  void TearDown() override {
    manager_.reset();
    client_.reset();
  }
  // Moves the clock first, then delivers notifications, then updates the manager, so Update judges
  // the time-out at the new time.
  void Advance(double ms) {
    nowMs_ += ms;
    client_->DispatchNotifications();
    manager_->Update();
  }

  // Declared ahead of rooms_, whose clock reads it, so it is initialised before the rooms can ask
  // for the time.
  double nowMs_ = 10000.0;
  LoopbackRooms rooms_{{.clockMs = [this] { return static_cast<std::int64_t>(nowMs_); }}};
  std::unique_ptr<RoomService> client_;
  std::unique_ptr<TarvixTurnManager> manager_;
  Heard heard_;
};

// There is no Advance here, so the whole sequence has to arrive during BeginTurn and SendMove
// themselves. With one player in the room, that player's final step also completes the turn.
TEST_F(TurnManagerTest, AFinalStepComesBackToItsSenderWithTheNewTurnAndCompletesTheTurnOfARoomOfOne) {
  manager_->BeginTurn();
  manager_->SendMove(RoomValue::array({4, 6}), true);
  const int me = client_->LocalPlayer()->actorNumber;
  const std::vector<std::string> expected = {"begins 1", "finished " + std::to_string(me) + " 1 [4,6]", "completed 1"};
  EXPECT_EQ(heard_.calls, expected);
  EXPECT_TRUE(manager_->IsFinishedByMe());
  // A finished player cannot send again in the same turn.
  ScopedLogCapture log;
  manager_->SendMove(RoomValue::array({4, 7}), false);
  EXPECT_EQ(log.Count("Can't SendMove. Turn is finished by this player."), 1);
  EXPECT_EQ(heard_.calls.size(), 3U);
}

// Six events are fed in directly, and two reach the listener: a final step for turn 7, passed on
// with its own number, and a step from actor 42, who is not in the room and is heard as player 0.
TEST_F(TurnManagerTest, StaleTurnsMalformedContentAndOtherCodesReachNoBookkeeping) {
  manager_->BeginTurn();
  heard_.calls.clear();
  const int me = client_->LocalPlayer()->actorNumber;
  ScopedLogCapture log;
  manager_->OnEvent(TarvixTurnManager::EvFinalMove, RoomValue{{"turn", 7}, {"move", {1, 1}}}, me);
  EXPECT_FALSE(manager_->IsFinishedByMe()) << "told, but not counted for turn 1";
  manager_->OnEvent(TarvixTurnManager::EvSendAllMoves, RoomValue{{"turn", 1}}, me);
  manager_->OnEvent(9, RoomValue{{"turn", 1}}, me);
  // An array has no "turn" entry, and the next event carries its turn as a string; both are
  // dropped without a callback.
  manager_->OnEvent(TarvixTurnManager::EvMove, RoomValue::array({1}), me);
  manager_->OnEvent(TarvixTurnManager::EvMove, RoomValue{{"turn", "1"}}, me);
  manager_->OnEvent(TarvixTurnManager::EvMove, RoomValue{{"turn", 1}, {"move", {2, 2}}}, 42);
  const std::vector<std::string> expected = {"finished " + std::to_string(me) + " 7 [1,1]", "move 0 1 [2,2]"};
  EXPECT_EQ(heard_.calls, expected);
  // One log line per OnEvent call, including the four events that caused no callback.
  EXPECT_EQ(log.Count("Recieved event"), 6);
}

TEST_F(TurnManagerTest, TheTimeOutFiresOncePerTurnAndNeverInTurnZero) {
  Advance(60000.0);
  EXPECT_TRUE(heard_.calls.empty()) << "turn 0 has no limit";
  manager_->BeginTurn();
  heard_.calls.clear();
  // 29 s is inside the 30 s limit, the next 1.5 s make 30.5 s and fire the time-out, and 5 s more
  // must not fire it again.
  Advance(29000.0);
  EXPECT_TRUE(heard_.calls.empty());
  Advance(1500.0);
  Advance(5000.0);
  EXPECT_EQ(heard_.calls, std::vector<std::string>{"timeout 1"});
  manager_->BeginTurn();
  Advance(31000.0);
  EXPECT_EQ(heard_.calls.back(), "timeout 2");
  // The three calls are "timeout 1", "begins 2" and "timeout 2"; "begins 1" was cleared above.
  EXPECT_EQ(heard_.calls.size(), 3U);
}

// The turn number is read from the room properties, so clearing them makes the count start over:
// the turn after 2 is 1, not 3.
TEST_F(TurnManagerTest, ClearingTheLocalPropertiesReadsTurnZeroAndTheNextTurnIsOne) {
  manager_->BeginTurn();
  manager_->BeginTurn();
  EXPECT_EQ(manager_->Turn(), 2);
  TarvixTurnManager::ClearRoomProperties(*client_);
  EXPECT_EQ(manager_->Turn(), 0);
  manager_->BeginTurn();
  EXPECT_EQ(manager_->Turn(), 1);
  EXPECT_NEAR(manager_->ElapsedTimeInTurn(), 0.0F, 0.01F);
}

}  // namespace
}  // namespace ps
