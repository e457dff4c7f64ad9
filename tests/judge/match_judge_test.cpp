// The server's referee through the room model: hostile messages refused to their sender alone, turns timed on the
// server's clock (across its wrap too), leaving decides, and honest matches decided exactly as the game decides them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "board/map.h"
#include "board/point.h"
#include "judge/match_judge.h"
#include "match/match.h"
#include "tests/roomserver/room_fixture.h"

namespace ps {
namespace {

using rooms::ConnectionId;
using rooms::Json;

class JudgedRooms : public rooms::testing::RoomFixture {
 protected:
  JudgedRooms() { Judged({}); }

  // A fresh server whose "1.0" rooms are refereed; `judge` is the newest room's referee.
  void Judged(rooms::RoomServerConfig config) {
    Reset(config);
    server->SetJudge("1.0", [this] {
      auto made = std::make_unique<MatchJudge>();
      judge = made.get();
      return made;
    });
  }
  // Host `a` and guest `b` in a two-seat room that keeps a dropped seat for 5 s.
  void Seat() {
    a = Hello("a");
    b = Hello("b");
    ASSERT_TRUE(Create(a, "r", 2, 5000, false).is_object());
    ASSERT_TRUE(Join(b, "r").is_object());
    Drain(a);
    Drain(b);
  }
  void StartCall(ConnectionId from, const Json& args) {
    Send(from, {{"t", "rpc"}, {"view", 1}, {"method", "SetStartingPlayer"}, {"args", args}});
  }
  // Seats both and starts a match with `first` to move.
  void Start(int first) {
    Seat();
    StartCall(a, Json::array({first}));
    ASSERT_TRUE(Take(b, "rpc").is_object());
  }
  void Step(ConnectionId from, const Json& move, bool final) {
    Send(from, {{"t", "event"}, {"code", final ? 2 : 1}, {"content", {{"turn", 0}, {"move", move}}}});
  }
  // The other connection of the room.
  ConnectionId Other(ConnectionId id) const { return id == a ? b : a; }
  // Whether `id` waits for a relayed event; its inbox is emptied.
  bool GotEvent(ConnectionId id) {
    bool got = false;
    for (const std::string& type : Drain(id)) got = got || type == "event";
    return got;
  }

  ConnectionId a = 0;
  ConnectionId b = 0;
  MatchJudge* judge = nullptr;
};

TEST_F(JudgedRooms, HostileMessagesAreRefusedToTheSenderAndNeverReachTheOther) {
  Seat();
  Step(a, Json::array({4, 4}), true);
  EXPECT_EQ(ErrorCode(a), "no_match");
  StartCall(b, Json::array({1}));
  EXPECT_EQ(ErrorCode(b), "not_host");
  StartCall(a, Json::array({3}));
  EXPECT_EQ(ErrorCode(a), "bad_call");
  EXPECT_FALSE(GotEvent(b));
  EXPECT_TRUE(Drain(a).empty());
  EXPECT_TRUE(Drain(b).empty());  // nothing refused was relayed

  StartCall(a, Json::array({1}));
  ASSERT_TRUE(Take(b, "rpc").is_object());
  StartCall(a, Json::array({2}));
  EXPECT_EQ(ErrorCode(a), "match_live");

  struct Case {
    const char* what;
    bool fromHost;
    Json content;
    const char* code;  // null: accepted
  };
  const Case cases[] = {
      {"the guest out of turn", false, {{"turn", 0}, {"move", {4, 4}}}, "not_your_turn"},
      {"not a neighbour", true, {{"turn", 0}, {"move", {4, 7}}}, "illegal_step"},
      {"off the board", true, {{"turn", 0}, {"move", {40, -3}}}, "illegal_step"},
      {"no point", true, {{"turn", 0}, {"move", "north"}}, "illegal_step"},
      {"no content", true, nullptr, "illegal_step"},
      {"the host's step", true, {{"turn", 1}, {"move", {4, 4}}}, nullptr},  // the turn passes to the guest
      {"back along the drawn segment", false, {{"turn", 1}, {"move", {4, 5}}}, "illegal_step"},
      {"the host out of turn", true, {{"turn", 1}, {"move", {4, 3}}}, "not_your_turn"},
      {"the guest's step", false, {{"turn", 2}, {"move", {5, 3}}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ConnectionId from = c.fromHost ? a : b;
    Send(from, {{"t", "event"}, {"code", 2}, {"content", c.content}});
    EXPECT_EQ(ErrorCode(from), c.code != nullptr ? c.code : "");
    EXPECT_EQ(GotEvent(Other(from)), c.code == nullptr);
  }
  EXPECT_EQ(judge->match().steps().size(), 2u);

  // The turn's properties are the mover's (the host now); events of other codes are not the judge's.
  Send(b, {{"t", "set_room_props"}, {"props", {{"Turn", 9}, {"TStart", 0}}}});
  EXPECT_EQ(ErrorCode(b), "not_your_turn");
  EXPECT_TRUE(Take(a, "room_props").is_null());
  Send(a, {{"t", "set_room_props"}, {"props", {{"Turn", 3}, {"TStart", 1}}}});
  EXPECT_EQ(ErrorCode(a), "");
  EXPECT_TRUE(Take(b, "room_props").is_object());
  Send(b, {{"t", "event"}, {"code", 7}, {"content", "hi"}});
  EXPECT_TRUE(GotEvent(a));
}

TEST_F(JudgedRooms, TurnsAreTimedOnTheServersClockWhateverStartThePlayersWrite) {
  // Across the wrap of the 32-bit service clock, which passes 2147483647 five seconds in.
  for (const std::uint32_t clockStart : {0u, 2147483647u - 5000u}) {
    SCOPED_TRACE(clockStart);
    Judged({.clockStart = clockStart});
    Start(1);
    Step(a, Json::array({5, 4}), true);
    now += 1000;
    Step(b, Json::array({4, 4}), true);  // the host's turn starts here on the server's clock
    const std::int64_t turnStart = now;
    now += 1000;
    // A back-dated start the mover writes itself changes nothing here.
    Send(a, {{"t", "set_room_props"}, {"props", {{"Turn", 3}, {"TStart", server->ServiceClock() - 60000}}}});
    Step(a, Json::array({4, 5}), false);  // onto the touched kick-off point: the turn goes on, 10 s more
    EXPECT_EQ(ErrorCode(a), "");
    // 30 s for the turn, 10 s for the bounce, 2 s for the network.
    EXPECT_EQ(server->NextDeadline(), turnStart + 42000);
    now = turnStart + 41999;
    server->Tick();
    EXPECT_TRUE(Take(b, "decided").is_null());
    now = turnStart + 42000;
    server->Tick();
    const Json expected{{"t", "decided"}, {"winner", 2}, {"loser", 1}, {"player", 2}, {"reason", "time"}};
    EXPECT_EQ(Take(a, "decided"), expected);
    EXPECT_EQ(Take(b, "decided"), expected);
    Step(a, Json::array({4, 6}), true);
    EXPECT_EQ(ErrorCode(a), "no_match");
    EXPECT_EQ(server->NextDeadline(), std::nullopt);
  }
}

TEST_F(JudgedRooms, AStepArrivingAfterTheLimitLosesEvenBeforeTheTick) {
  Start(2);
  now += 32000;  // the first turn's limit, with no tick in between
  Step(b, Json::array({4, 4}), true);
  EXPECT_EQ(Take(b, "decided")["winner"], 1);  // announced before the refusal
  EXPECT_EQ(ErrorCode(b), "no_match");
  EXPECT_EQ(Take(a, "decided")["reason"], "time");
  EXPECT_FALSE(GotEvent(a));
}

TEST_F(JudgedRooms, LeavingARunningMatchDecidesItForTheOther) {
  struct Case {
    const char* what;
    bool hostGoes;
    int how;  // 0: leave, 1: leave keeping the seat, 2: the connection drops
  };
  for (const Case c : {Case{"leave", true, 0}, Case{"leave inactive", false, 1}, Case{"drop", true, 2}}) {
    SCOPED_TRACE(c.what);
    Judged({});
    Start(1);
    const ConnectionId goes = c.hostGoes ? a : b;
    const ConnectionId stays = Other(goes);
    if (c.how == 2)
      server->Disconnect(goes);
    else
      Send(goes, {{"t", "leave"}, {"inactive", c.how == 1}});
    const Json decided = Take(stays, "decided");
    ASSERT_TRUE(decided.is_object());
    EXPECT_EQ(decided["winner"], c.hostGoes ? 2 : 1);
    EXPECT_EQ(decided["player"], c.hostGoes ? 2 : 1);
    EXPECT_EQ(decided["reason"], "left");
  }
}

// The reason the game's own board gives for the decision of `match`.
std::string ReasonOf(const Match& match, int lastMover) {
  if (match.winner() == lastMover) return "goal";
  const Point* ball = match.ball();
  return ball == match.board().winPoint1 || ball == match.board().winPoint2 ? "own_goal" : "stuck";
}

TEST_F(JudgedRooms, HonestMatchesAreDecidedExactlyAsTheGamesOwnRulesDecideThem) {
  constexpr std::array<std::array<int, 2>, 8> kDirections{
      {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}}};
  std::vector<std::string> reasons;
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    Judged({});
    const int first = static_cast<int>(seed % 2) + 1;
    Start(first);
    Match game;  // the honest players' board
    game.Begin();
    game.SetPlayerToMove(first);
    std::mt19937 choices(seed);
    int turn = 0;
    int mover = first;
    while (game.state() == MatchState::Playing) {
      mover = game.playerToMove();
      StepAnswer answer;
      const std::size_t start = choices() % kDirections.size();
      for (std::size_t i = 0; i < kDirections.size() && !answer.recorded(); ++i) {
        const auto& d = kDirections[(start + i) % kDirections.size()];
        answer = game.StepBy(d[0], d[1]);
      }
      ASSERT_TRUE(answer.recorded());
      const ConnectionId from = mover == 1 ? a : b;
      if (answer.endsTurn()) Send(from, {{"t", "set_room_props"}, {"props", {{"Turn", ++turn}, {"TStart", 0}}}});
      Step(from, Json::array({game.ball()->x, game.ball()->y}), answer.endsTurn());
      ASSERT_EQ(ErrorCode(from), "");
      now += 100;
    }
    const Json expected{{"t", "decided"},
                        {"winner", game.winner()},  // the host is actor 1 and plays as 1
                        {"loser", OtherPlayer(game.winner())},
                        {"player", game.winner()},
                        {"reason", ReasonOf(game, mover)}};
    EXPECT_EQ(Take(a, "decided"), expected);
    EXPECT_EQ(Take(b, "decided"), expected);
    EXPECT_EQ(judge->match().steps().size(), game.steps().size());
    reasons.push_back(expected["reason"]);
  }
  // The seeds reach both kinds of goal.
  EXPECT_NE(std::find(reasons.begin(), reasons.end(), "goal"), reasons.end());
  EXPECT_NE(std::find(reasons.begin(), reasons.end(), "own_goal"), reasons.end());
}

}  // namespace
}  // namespace ps
