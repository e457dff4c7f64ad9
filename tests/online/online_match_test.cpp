// Two games meet in a room and play whole online matches on the in-process rooms, on one clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base/log.h"
#include "board/directions.h"
#include "countries/country_info.h"
#include "judge/match_judge.h"
#include "match/game_manager.h"
#include "platform/ui.h"
#include "roomserver/player_store.h"
#include "stats/stats_manager.h"
#include "tests/online/online_fixture.h"
#include "tests/roomserver/plain_hasher.h"

namespace ps {
namespace {

bool Live(GameScreen& game) { return !game.pm().gameEnded(); }
// The score texts on the pitch, player 1's then player 2's.
std::string Scores(GameScreen& game) { return game.pm().widgets.Score1->text + "-" + game.pm().widgets.Score2->text; }
bool Shown(GameScreen& game, const std::string& name) { return game.Find(name).activeInHierarchy(); }
float Duration(GameScreen& game) { return Coordinator(game).turnManager->TurnDuration; }

class OnlineMatchTest : public ::testing::Test {
 protected:
  // Anna opens the room (the host), Bruno joins; both matches go live with the same starting player.
  void Meet(const std::string& room = "") {
    a_ = &world_.Add({.country = "Italy", .nickname = "Anna", .room = room, .seed = 7});
    ASSERT_TRUE(world_.StepUntil([&] { return world_.client(0).InRoom(); }));
    b_ = &world_.Add({.country = "Brazil", .nickname = "Bruno", .room = room, .seed = 11});
    ASSERT_TRUE(world_.StepUntil([&] { return Live(*a_) && Live(*b_) && a_->pm().PlayerNum == b_->pm().PlayerNum; }));
    world_.StepSeconds(0.2);
  }
  // The room client of a game of this fixture.
  RoomService& ClientOf(GameScreen& game) { return &game == a_ ? world_.client(0) : world_.client(1); }
  // The game whose player is to move, and the other one.
  GameScreen& Mover() { return Coordinator(*a_).myPlayerNumber == a_->pm().PlayerNum ? *a_ : *b_; }
  GameScreen& Waiter() { return &Mover() == a_ ? *b_ : *a_; }
  // A step by the player to move, then frames until the other game has it too.
  void Play(int x, int y) {
    GameScreen& mover = Mover();
    GameScreen& other = Waiter();
    ASSERT_TRUE(StepTo(mover, x, y)) << x << "," << y;
    ASSERT_TRUE(world_.StepUntil([&] { return Segments(other).size() == Segments(mover).size(); }));
    world_.Step();
  }
  // Seeded random legal steps until the match is decided; both boards, turns and turn times stay equal.
  void PlayToTheEnd(unsigned seed) {
    std::mt19937 pick(seed);
    std::vector<int> directions = {0, 1, 2, 3, 4, 5, 6, 7};
    int steps = 0;
    while (Live(*a_) || Live(*b_)) {
      ASSERT_LT(steps, 400);
      GameScreen& mover = Mover();
      ASSERT_TRUE(world_.StepUntil([&] { return mover.pm().canControl || !Live(mover); }));
      if (!Live(mover)) break;
      std::shuffle(directions.begin(), directions.end(), pick);
      const int dir = FirstLegalDirection(mover.pm(), directions);
      ASSERT_GE(dir, 0);
      const IntPair o = DirectionOffset(dir);
      Play(mover.pm().currentLocation->x + o.x, mover.pm().currentLocation->y + o.y);
      ++steps;
      ASSERT_EQ(Segments(*a_), Segments(*b_)) << "after step " << steps;
      ASSERT_EQ(a_->pm().PlayerNum, b_->pm().PlayerNum);
      ASSERT_EQ(Duration(*a_), Duration(*b_));
    }
  }
  // Decides a live match by letting the player to move run out of time after one passed turn.
  void DecideByTimeout() {
    Play(4, 6);
    world_.StepSeconds(31.0, 0.25);
    ASSERT_FALSE(Live(*a_));
    ASSERT_FALSE(Live(*b_));
  }
  void Leave(GameScreen& game) { game.pm().BackToMenu(); }

  // For rated matches; they outlive the games, which leave their rooms as they go.
  rooms::MemoryPlayerStore store_;
  const rooms::testing::PlainHasher hasher_;
  OnlineWorld world_;
  GameScreen* a_ = nullptr;
  GameScreen* b_ = nullptr;
};

TEST_F(OnlineMatchTest, AWholeMatchKeepsBothBoardsEqualAndEndsWithOneWinner) {
  Meet();
  EXPECT_EQ(Coordinator(*a_).myPlayerNumber, 1) << "the room's host is player 1";
  EXPECT_EQ(Coordinator(*b_).myPlayerNumber, 2);
  // What each phone publishes, as the other one's room client holds it.
  const PropertyTable& anna = world_.client(1).FindPlayer(1)->customProperties;
  EXPECT_EQ(anna.value("country", ""), "Italy");
  EXPECT_EQ(anna.value("ready", false), true);
  for (GameScreen* game : {a_, b_}) {
    ASSERT_NE(game->pm().countryPlayer1, nullptr);
    ASSERT_NE(game->pm().countryPlayer2, nullptr);
    EXPECT_EQ(game->pm().countryPlayer1->name, "Italy");
    EXPECT_EQ(game->pm().countryPlayer2->name, "Brazil");
    EXPECT_EQ(game->pm().widgets.Player1Name->text, "Anna");
    EXPECT_EQ(game->pm().widgets.Player2Name->text, "Bruno");
  }

  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd(5));
  world_.StepSeconds(0.5);
  EXPECT_NE(a_->pm().GetWinPlayer(), 0);
  EXPECT_EQ(a_->pm().GetWinPlayer(), b_->pm().GetWinPlayer());
  EXPECT_NE(a_->pm().WonMe(), b_->pm().WonMe());
  // A public match counts in both players' statistics.
  EXPECT_EQ(a_->stats().total_wins + a_->stats().total_loss, 1);
  EXPECT_EQ(b_->stats().total_wins + b_->stats().total_loss, 1);
  ASSERT_TRUE(world_.StepUntil([&] { return Shown(*a_, "EndGamePanel") && Shown(*b_, "EndGamePanel"); }));
  const std::string score = a_->pm().GetWinPlayer() == 1 ? "1-0" : "0-1";
  EXPECT_EQ(world_.client(1).FindPlayer(1)->customProperties.value("ready", true), false) << "a decided match";
  // The turn's clock of a match decided by a step runs out unheard.
  ScopedLogCapture log;
  world_.StepSeconds(Duration(*a_) + 1.0, 0.25);
  EXPECT_FALSE(log.HasPrefix("Turn time ended!"));
  EXPECT_FALSE(log.HasPrefix("Game ended won player:"));
  for (GameScreen* game : {a_, b_}) {
    EXPECT_TRUE(Shown(*game, "EndGamePanel"));
    EXPECT_EQ(Scores(*game), score);
  }
}

TEST_F(OnlineMatchTest, APlayerWhoNeverMovesInTheFirstTurnLosesOnTimeOnBothSides) {
  Meet();
  const int starting = a_->pm().PlayerNum;
  float shown[3] = {-1.0F, -1.0F, -1.0F};
  Coordinator(*a_).fillTurnTimer = [&shown](int number, float amount) { shown[number] = amount; };
  world_.StepSeconds(14.0, 0.25);
  EXPECT_NEAR(shown[starting], 0.5F, 0.03F) << "the first turn's clock runs";
  // Writing the turn number again, without a step, buys the silent player no time.
  ClientOf(Mover()).SetRoomProperties(PropertyTable{{"Turn", 0}, {"TStart", ClientOf(Mover()).ServerTimestamp()}});
  world_.StepSeconds(14.0, 0.25);
  EXPECT_TRUE(Live(*a_) && Live(*b_)) << "28 s into the first turn";
  ScopedLogCapture log;
  world_.StepSeconds(2.5, 0.25);
  EXPECT_FALSE(Live(*a_));
  EXPECT_FALSE(Live(*b_));
  EXPECT_EQ(a_->pm().GetWinPlayer(), 3 - starting);
  EXPECT_EQ(b_->pm().GetWinPlayer(), 3 - starting);
  EXPECT_EQ(log.Count("Turn time ended! 0"), 2);
  ASSERT_TRUE(world_.StepUntil([&] { return a_->engine.memoryArchive().Count() == 1; }));
  const ArchivedMatch stored = a_->engine.memoryArchive().Recent(1).front();
  EXPECT_EQ(stored.kind, "online");
  EXPECT_EQ(stored.how, "time");
  EXPECT_EQ(stored.notation,
            std::string("ps1-9x11-") + std::to_string(starting) + "--t" + std::to_string(3 - starting));
}

// A modified game ends its turn with a start stamp `claimedMsAgo` before the moment it sends the step.
struct Forgery {
  int claimedMsAgo;
  double deadline;  // seconds after the step's arrival at which the receiver, now to move, runs out of time
};

void PrintTo(const Forgery& forgery, std::ostream* out) { *out << forgery.claimedMsAgo << " ms ago"; }

class ForgedTurnStartTest : public OnlineMatchTest, public ::testing::WithParamInterface<Forgery> {};

TEST_P(ForgedTurnStartTest, CostsTheReceiverAtMostTheLatencyAllowance) {
  Meet();
  GameScreen& forger = Mover();
  GameScreen& receiver = Waiter();
  RoomService& forgerClient = ClientOf(forger);
  const auto stamp = static_cast<std::int32_t>(static_cast<std::uint32_t>(forgerClient.ServerTimestamp()) -
                                               static_cast<std::uint32_t>(GetParam().claimedMsAgo));
  forgerClient.SetRoomProperties(PropertyTable{{"Turn", 1}, {"TStart", stamp}});
  forgerClient.RaiseEvent(2, RoomValue{{"turn", 1}, {"move", {4, 6}}}, EventReceivers::Others);
  ASSERT_TRUE(world_.StepUntil([&] { return Segments(receiver).size() == 1; }));
  ASSERT_EQ(receiver.pm().PlayerNum, Coordinator(receiver).myPlayerNumber) << "the step passed the turn";
  const int forgerNumber = Coordinator(forger).myPlayerNumber;
  world_.StepSeconds(GetParam().deadline - 1.0, 0.25);
  EXPECT_TRUE(Live(receiver)) << "1 s before the deadline";
  world_.StepSeconds(2.0, 0.25);
  EXPECT_FALSE(Live(receiver)) << "1 s after it";
  EXPECT_EQ(receiver.pm().GetWinPlayer(), forgerNumber);
}

INSTANTIATE_TEST_SUITE_P(Stamps, ForgedTurnStartTest,
                         ::testing::Values(Forgery{40000, 28.0}, Forgery{1000, 29.0}, Forgery{-40000, 30.0}));

TEST_F(OnlineMatchTest, ABounceAddsTenSecondsToTheTurnAndTheSilentPlayerLosesOnBothSides) {
  Meet();
  // The ball starts at 4,5. These four steps each reach a fresh point, so the turn passes every
  // time and comes back to the starting player at 4,4. The points 4,5, 3,5 and 4,6 now have lines,
  // which makes the next three steps bounces.
  Play(4, 6);
  Play(3, 6);
  Play(3, 5);
  Play(4, 4);
  const int mover = Mover().pm().PlayerNum;
  // Three bounces: 30 + 3 x 10 seconds for this turn, on both games.
  Play(4, 5);
  Play(3, 5);
  Play(4, 6);
  EXPECT_EQ(Mover().pm().PlayerNum, mover);
  EXPECT_FLOAT_EQ(Duration(*a_), 60.0F);
  EXPECT_FLOAT_EQ(Duration(*b_), 60.0F);
  world_.StepSeconds(50.0, 0.25);
  EXPECT_TRUE(Live(*a_) && Live(*b_)) << "50 s into a 60 s turn";
  // 5,7 is a fresh point, so the turn passes and the duration falls back from 60 to 30 seconds.
  Play(5, 7);
  EXPECT_FLOAT_EQ(Duration(*a_), 30.0F);
  EXPECT_FLOAT_EQ(Duration(*b_), 30.0F);
  world_.StepSeconds(29.0, 0.25);
  EXPECT_TRUE(Live(*a_) && Live(*b_));
  // 29 + 1.5 = 30.5 seconds, just beyond the 30 second turn that was still running at the check
  // above.
  world_.StepSeconds(1.5, 0.25);
  EXPECT_FALSE(Live(*a_));
  EXPECT_FALSE(Live(*b_));
  EXPECT_EQ(a_->pm().GetWinPlayer(), mover) << "the player who did not step loses";
  EXPECT_EQ(b_->pm().GetWinPlayer(), mover);
}

TEST_F(OnlineMatchTest, TheClockOfThePlayerToMoveShrinksWhileTheOtherStaysEmpty) {
  Meet();
  // Indexed by player number, so slot 0 is unused. The -1 start values show whether the callback
  // was called at all, and 3 - toMove gives the other player: 2 for 1, 1 for 2.
  float shown[3] = {-1.0F, -1.0F, -1.0F};
  Coordinator(*a_).fillTurnTimer = [&shown](int number, float amount) { shown[number] = amount; };
  Play(4, 6);
  const int toMove = a_->pm().PlayerNum;
  world_.StepSeconds(15.0, 0.25);
  // 15 of 30 seconds are gone, so about half is left; the tolerance covers the frames spent inside
  // Play.
  EXPECT_NEAR(shown[toMove], 0.5F, 0.02F);
  EXPECT_EQ(shown[3 - toMove], 0.0F);
  world_.StepSeconds(16.0, 0.25);
  ASSERT_FALSE(Live(*a_));
  EXPECT_EQ(shown[1], 0.0F);
  EXPECT_EQ(shown[2], 0.0F);
}

TEST_F(OnlineMatchTest, PlayAgainWaitsUntilTheOtherPlayerIsReady) {
  Meet();
  DecideByTimeout();
  ASSERT_TRUE(world_.StepUntil([&] { return Shown(*a_, "EndGamePanel") && Shown(*b_, "EndGamePanel"); }));
  a_->TapObject("PlayAgainButton");
  world_.StepSeconds(3.0);
  EXPECT_FALSE(Live(*a_));
  EXPECT_TRUE(Shown(*a_, "WaitForOtherPlayer"));
  EXPECT_FALSE(a_->Find("WaitingText").GetComponent<Text>()->text.empty());
  b_->TapObject("PlayAgainButton");
  ASSERT_TRUE(world_.StepUntil([&] { return Live(*a_) && Live(*b_); }));
  world_.StepSeconds(0.2);
  EXPECT_FALSE(Shown(*a_, "WaitForOtherPlayer"));
  EXPECT_EQ(a_->pm().PlayerNum, b_->pm().PlayerNum);
  EXPECT_TRUE(Segments(*a_).empty());
}

TEST_F(OnlineMatchTest, PlayAgainBeforeTheOpponentsEndArrivedWaitsForIt) {
  Meet();
  Play(4, 6);
  // Anna's side decides first (its clock ran out a moment earlier) and she plays again at once, while Bruno's
  // "ready" of the match just played is all her game knows of him.
  a_->pm().WaitAndEnd(1);
  a_->pm().StartMatch();
  for (int i = 0; i < 10; ++i) a_->engine.Step(1.0 / 60.0);
  EXPECT_FALSE(Live(*a_)) << "no match with a player who has not finished the last one";
  EXPECT_TRUE(Live(*b_));
  b_->pm().WaitAndEnd(1);
  world_.StepSeconds(0.5);
  EXPECT_FALSE(Live(*a_));
  b_->pm().StartMatch();
  ASSERT_TRUE(world_.StepUntil([&] { return Live(*a_) && Live(*b_); }));
  world_.StepSeconds(0.2);
  EXPECT_EQ(a_->pm().PlayerNum, b_->pm().PlayerNum);
  EXPECT_TRUE(Segments(*a_).empty() && Segments(*b_).empty());
}

TEST_F(OnlineMatchTest, TheOpponentLeavingAMatchGivesTheWinAndTheSeatsEndChangesNothing) {
  Meet();
  Play(4, 6);
  const int mine = Coordinator(*a_).myPlayerNumber;
  Leave(*b_);
  ASSERT_TRUE(world_.StepUntil([&] { return !Live(*a_); }));
  EXPECT_EQ(a_->pm().GetWinPlayer(), mine);
  ASSERT_TRUE(world_.StepUntil([&] { return a_->engine.memoryArchive().Count() == 1; }));
  EXPECT_EQ(a_->engine.memoryArchive().Recent(1).front().how, "left");
  ASSERT_TRUE(world_.StepUntil([&] { return Shown(*a_, "EndGamePanel"); }));
  // The kept seat ends after 5 s: the second notice of the same player neither restarts nor decides anything.
  world_.StepSeconds(6.0);
  EXPECT_TRUE(Shown(*a_, "EndGamePanel"));
  EXPECT_EQ(world_.client(0).PlayerCount(), 1);
}

TEST_F(OnlineMatchTest, TheOpponentLeavingAfterAMatchLeadsToWaitingForANewOne) {
  Meet();
  DecideByTimeout();
  ASSERT_TRUE(world_.StepUntil([&] { return Shown(*a_, "EndGamePanel"); }));
  // The match is already decided here, so leaving gives no win; Anna's game drops the end panel
  // and waits for a new opponent.
  Leave(*b_);
  ASSERT_TRUE(world_.StepUntil([&] { return Shown(*a_, "WaitForOtherPlayer"); }));
  EXPECT_FALSE(Shown(*a_, "EndGamePanel"));
  EXPECT_TRUE(Segments(*a_).empty());
  EXPECT_EQ(a_->pm().ScorePlayer1 + a_->pm().ScorePlayer2, 0) << "scores start again with a new opponent";
}

TEST_F(OnlineMatchTest, ADroppedConnectionShowsThePanelThenTheGameTakesItsSeatBack) {
  Meet();
  Play(4, 6);
  // Copied before the cut, so that the room Bruno returns to can be compared with the one he lost.
  const std::string roomName = world_.client(0).CurrentRoom()->name;
  ASSERT_TRUE(world_.rooms().CutConnection(world_.client(1).UserId()));
  world_.Step();
  world_.Step();
  EXPECT_TRUE(Shown(*b_, "DisconnectedPanel"));
  ASSERT_TRUE(world_.StepUntil([&] { return !Live(*a_); }));
  EXPECT_EQ(a_->pm().GetWinPlayer(), Coordinator(*a_).myPlayerNumber);
  // 600 frames of a sixtieth are 10 seconds for the reconnect.
  ASSERT_TRUE(world_.StepUntil([&] { return world_.client(1).InRoom(); }, 600));
  EXPECT_EQ(world_.client(1).CurrentRoom()->name, roomName);
  world_.Step();
  EXPECT_FALSE(Shown(*b_, "DisconnectedPanel"));
  EXPECT_FALSE(Live(*b_)) << "the interrupted match is dropped";
  EXPECT_TRUE(Segments(*b_).empty());
  ASSERT_TRUE(world_.StepUntil([&] { return Shown(*a_, "EndGamePanel"); }));
  a_->TapObject("PlayAgainButton");
  ASSERT_TRUE(world_.StepUntil([&] { return Live(*a_) && Live(*b_); }));
}

TEST_F(OnlineMatchTest, ASeatTakenBackAfterTheWinnersPanelKeepsItsScore) {
  Meet();
  Play(4, 6);
  ASSERT_EQ(Coordinator(*a_).myPlayerNumber, 1);
  // Past the pause between the connection's first attempts, so the drop-out is answered at once.
  world_.StepSeconds(6.0, 0.25);
  ASSERT_TRUE(world_.rooms().CutConnection(world_.client(1).UserId()));
  // Bruno's phone stalls a moment: Anna's win by his drop-out is on her panel before he is back.
  for (int i = 0; i < 300 && !Shown(*a_, "EndGamePanel"); ++i) world_.StepOnly(*a_);
  ASSERT_TRUE(Shown(*a_, "EndGamePanel"));
  EXPECT_EQ(a_->pm().GetWinPlayer(), 1);
  EXPECT_EQ(Scores(*a_), "1-0");
  // His game first hears of the cut, then takes the seat back.
  ASSERT_TRUE(world_.StepUntil([&] { return !world_.client(1).InRoom(); }));
  ASSERT_TRUE(world_.StepUntil([&] { return world_.client(1).InRoom(); }, 600));
  world_.StepSeconds(0.5);
  ASSERT_TRUE(world_.client(1).InRoom());
  EXPECT_EQ(world_.client(1).LocalPlayer()->actorNumber, 2) << "the same seat";
  EXPECT_TRUE(Shown(*a_, "EndGamePanel"));
  EXPECT_EQ(Scores(*a_), "1-0") << "the score beside the panel is the panel's";
  EXPECT_FALSE(Shown(*b_, "EndGamePanel"));
  EXPECT_EQ(Scores(*b_), "0-0");
}

TEST_F(OnlineMatchTest, StepsAndStartingPlayersFromTheWrongSenderAreDropped) {
  Meet();
  ScopedLogCapture log;
  GameScreen& mover = Mover();
  RoomService& moverClient = &mover == a_ ? world_.client(0) : world_.client(1);
  RoomService& waiterClient = &mover == a_ ? world_.client(1) : world_.client(0);
  const auto before = Segments(mover);
  const int toMove = mover.pm().PlayerNum;
  const RoomValue step{{"turn", 0}, {"move", {4, 6}}};

  // Out of turn: the waiting player's modified game sends a step.
  waiterClient.RaiseEvent(1, step, EventReceivers::Others);
  world_.StepSeconds(0.2);
  EXPECT_EQ(Segments(mover), before);
  // From someone who is not the opponent.
  moverClient.onEvent.Invoke(1, step, 99);
  EXPECT_EQ(Segments(mover), before);
  EXPECT_GE(log.Count("Recieved event"), 1);
  EXPECT_TRUE(log.HasPrefix("Step dropped from actor"));
  // Starting players from the non-host, a value out of range, and a second one from the host.
  RoomService& hostClient = world_.client(0);
  RoomService& guestClient = world_.client(1);
  guestClient.SendRemoteCall(1, "SetStartingPlayer", RoomValue::array({3 - toMove}));
  hostClient.SendRemoteCall(1, "SetStartingPlayer", RoomValue::array({7}));
  hostClient.SendRemoteCall(1, "SetStartingPlayer", RoomValue::array({3 - toMove}));
  world_.StepSeconds(0.2);
  EXPECT_EQ(a_->pm().PlayerNum, toMove);
  EXPECT_EQ(b_->pm().PlayerNum, toMove);
  EXPECT_TRUE(log.HasPrefix("Starting player refused"));
  // A step the rules refuse, and one that does not start at the ball, from the opponent in its turn.
  Play(4, 6);
  GameScreen& second = Mover();
  RoomService& secondClient = &second == a_ ? world_.client(0) : world_.client(1);
  const auto afterOne = Segments(Waiter());
  secondClient.RaiseEvent(1, RoomValue{{"turn", 1}, {"move", {4, 5}}}, EventReceivers::Others);
  secondClient.RaiseEvent(1, RoomValue{{"turn", 1}, {"move", {4, 11}}}, EventReceivers::Others);
  secondClient.RaiseEvent(1, RoomValue{{"turn", 1}, {"move", "up"}}, EventReceivers::Others);
  world_.StepSeconds(0.2);
  EXPECT_EQ(Segments(Waiter()), afterOne);
  EXPECT_FLOAT_EQ(Duration(Waiter()), 30.0F) << "a dropped step gives no extra time";
  EXPECT_TRUE(Live(*a_) && Live(*b_));
}

TEST_F(OnlineMatchTest, FriendsMeetInTheirPrivateRoomAndItsNameIsShownWhileWaiting) {
  a_ = &world_.Add({.country = "Italy", .nickname = "Anna", .room = "Clubhouse", .seed = 7});
  ASSERT_TRUE(world_.StepUntil([&] { return world_.client(0).InRoom(); }));
  world_.Step();
  EXPECT_TRUE(Shown(*a_, "WaitForOtherPlayer"));
  EXPECT_NE(a_->Find("WaitingRoomName").GetComponent<Text>()->text.find("Clubhouse"), std::string::npos);
  // Added between the two friends, so client 1 is the stranger and client 2 is Bruno. The stranger
  // gives no room name and is looking for a random opponent while Anna's room has a free seat.
  GameScreen& stranger = world_.Add({.country = "Germany", .seed = 3});
  b_ = &world_.Add({.country = "Brazil", .nickname = "Bruno", .room = "Clubhouse", .seed = 11});
  ASSERT_TRUE(world_.StepUntil([&] { return Live(*a_) && Live(*b_); }));
  EXPECT_EQ(world_.client(2).CurrentRoom()->name, "Clubhouse");
  EXPECT_NE(world_.client(1).CurrentRoom()->name, "Clubhouse") << "a random player never lands in a private room";
  EXPECT_FALSE(Live(stranger));
  DecideByTimeout();
  world_.StepSeconds(0.5);
  EXPECT_EQ(a_->stats().total_wins + a_->stats().total_loss, 0) << "private matches are not recorded";
}

TEST_F(OnlineMatchTest, RandomPlayersPassAListedRoomOfThreeSeatsAndMeetInARoomOfTwo) {
  RoomService& trap = world_.AddBareClient("1.0");
  ASSERT_TRUE(world_.StepUntil([&] { return trap.State() == ClientState::ConnectedToMaster; }));
  RoomOptions three;
  three.maxPlayers = 3;
  ASSERT_TRUE(trap.CreateRoom("", three));
  ASSERT_TRUE(world_.StepUntil([&] { return trap.InRoom(); }));
  a_ = &world_.Add({.country = "Italy", .nickname = "Anna", .seed = 7});
  b_ = &world_.Add({.country = "Brazil", .nickname = "Bruno", .seed = 11});
  ASSERT_TRUE(world_.StepUntil([&] { return Live(*a_) && Live(*b_); }));
  EXPECT_EQ(trap.PlayerCount(), 1) << "nobody entered the three-seat room";
  EXPECT_EQ(world_.client(0).CurrentRoom()->name, world_.client(1).CurrentRoom()->name);
  EXPECT_EQ(world_.client(0).CurrentRoom()->maxPlayers, 2);
}

TEST_F(OnlineMatchTest, ARandomGameTakesTheOldestOpenTwoSeatRoomOfGameVersion1_0) {
  // Oldest first: another version's room, a three-seat room, then the one the game may take.
  struct Made {
    std::string version;
    int seats;
  };
  std::vector<RoomService*> makers;
  for (const Made& made : {Made{"0.9", 2}, Made{"1.0", 3}, Made{"1.0", 2}}) {
    RoomService& maker = world_.AddBareClient(made.version);
    ASSERT_TRUE(world_.StepUntil([&] { return maker.State() == ClientState::ConnectedToMaster; }));
    RoomOptions options;
    options.maxPlayers = made.seats;
    ASSERT_TRUE(maker.CreateRoom("", options));
    ASSERT_TRUE(world_.StepUntil([&] { return maker.InRoom(); }));
    makers.push_back(&maker);
  }
  a_ = &world_.Add({.country = "Italy", .nickname = "Anna", .seed = 7});
  ASSERT_TRUE(world_.StepUntil([&] { return world_.client(0).InRoom(); }));
  EXPECT_EQ(world_.client(0).CurrentRoom()->name, makers[2]->CurrentRoom()->name);
  EXPECT_EQ(makers[0]->PlayerCount(), 1);
  EXPECT_EQ(makers[1]->PlayerCount(), 1);
}

TEST_F(OnlineMatchTest, AGameInARoomOfAnotherShapeLeavesItAndTriesAgain) {
  RoomService& trap = world_.AddBareClient("1.0");
  ASSERT_TRUE(world_.StepUntil([&] { return trap.State() == ClientState::ConnectedToMaster; }));
  RoomOptions three;
  three.maxPlayers = 3;
  three.isVisible = false;
  ASSERT_TRUE(trap.CreateRoom("Clubhouse", three));
  ASSERT_TRUE(world_.StepUntil([&] { return trap.InRoom(); }));
  a_ = &world_.Add({.country = "Italy", .nickname = "Anna", .room = "Clubhouse", .seed = 7});
  ScopedLogCapture log;
  ASSERT_TRUE(world_.StepUntil([&] { return log.Count("Leaving room Clubhouse: it has 3 seats, not 2") == 1; }));
  ASSERT_TRUE(world_.StepUntil([&] { return trap.PlayerCount() == 1; }));
  EXPECT_FALSE(world_.client(0).InRoom());
  EXPECT_EQ(log.Count("Have entered room"), 0) << "nothing is played there";
  // Once the odd room is gone the game makes its own.
  trap.LeaveRoom(false);
  ASSERT_TRUE(world_.StepUntil([&] { return world_.client(0).InRoom(); }, 100, 0.1));
  EXPECT_EQ(world_.client(0).CurrentRoom()->name, "Clubhouse");
  EXPECT_EQ(world_.client(0).CurrentRoom()->maxPlayers, 2);
}

TEST_F(OnlineMatchTest, AFullPrivateRoomIsTriedAgainUntilASeatIsFree) {
  Meet("Clubhouse");
  GameScreen& third = world_.Add({.country = "Germany", .nickname = "Carla", .room = "Clubhouse", .seed = 5});
  world_.StepSeconds(8.0, 0.1);
  EXPECT_FALSE(world_.client(2).InRoom()) << "two players fill the room";
  EXPECT_TRUE(world_.client(2).IsConnected());
  Leave(*b_);
  // 200 frames of 0.1 seconds allow 20 seconds, enough for the kept seat to end and for a later
  // retry to find it free.
  ASSERT_TRUE(world_.StepUntil([&] { return world_.client(2).InRoom(); }, 200, 0.1)) << "the seat is free 5 s later";
  ASSERT_TRUE(world_.StepUntil([&] { return Shown(*a_, "EndGamePanel"); }));
  a_->TapObject("PlayAgainButton");
  // Carla takes the seat Bruno gave up, so the rematch is between Anna and the third game.
  ASSERT_TRUE(world_.StepUntil([&] { return Live(*a_) && Live(third); }));
}

}  // namespace
}  // namespace ps

namespace ps {
namespace {

// The same games against a server that referees "1.0" rooms: it never refuses an honest message and decides
// every match as both games do.
TEST_F(OnlineMatchTest, ARefereeingServerDecidesEveryMatchAsBothGamesDo) {
  rooms::RoomServer& server = world_.rooms().server();
  server.SetJudge("1.0", MatchJudgeFactory());
  std::vector<rooms::JudgeDecision> decided;
  server.SetDecisionSink([&](const rooms::DecidedMatch& match) { decided.push_back(match.decision); });
  Meet();
  std::vector<std::string> refusals;
  for (int i = 0; i < 2; ++i)
    world_.client(i).onError.AddListener([&](const ServiceError& e) { refusals.push_back(e.code); });

  ASSERT_NO_FATAL_FAILURE(PlayToTheEnd(9));
  world_.StepSeconds(0.5);
  ASSERT_EQ(decided.size(), 1u);
  EXPECT_EQ(decided[0].winnerSide, a_->pm().GetWinPlayer());
  EXPECT_EQ(decided[0].winnerSide, b_->pm().GetWinPlayer());
  EXPECT_NE(decided[0].reason, "time");

  // Again, decided by the clock: the server allows the network its 2 s, then agrees.
  ASSERT_TRUE(world_.StepUntil([&] { return Shown(*a_, "EndGamePanel") && Shown(*b_, "EndGamePanel"); }));
  a_->TapObject("PlayAgainButton");
  b_->TapObject("PlayAgainButton");
  ASSERT_TRUE(world_.StepUntil([&] { return Live(*a_) && Live(*b_) && a_->pm().PlayerNum == b_->pm().PlayerNum; }));
  world_.StepSeconds(0.2);
  ASSERT_NO_FATAL_FAILURE(DecideByTimeout());
  world_.StepSeconds(2.5, 0.25);
  ASSERT_EQ(decided.size(), 2u);
  EXPECT_EQ(decided[1].reason, "time");
  EXPECT_EQ(decided[1].winnerSide, a_->pm().GetWinPlayer());
  EXPECT_EQ(decided[1].winnerSide, b_->pm().GetWinPlayer());
  EXPECT_EQ(refusals, std::vector<std::string>{});
}

TEST_F(OnlineMatchTest, ARatedMatchShowsEachPlayerItsRatingChangeOnTheEndPanelUntilTheNextMatch) {
  rooms::RoomServer& server = world_.rooms().server();
  server.SetRankedPlay({&store_, &hasher_, [] { return std::int64_t{1700000000000}; }});
  server.SetJudge("1.0", MatchJudgeFactory());
  Meet();
  ASSERT_NO_FATAL_FAILURE(DecideByTimeout());
  const auto line = [](GameScreen& game) { return game.Find("RatingChangeText").GetComponent<Text>()->text; };
  ASSERT_TRUE(world_.StepUntil([&] { return !line(*a_).empty() && !line(*b_).empty(); }));
  GameScreen& winner = a_->pm().GetWinPlayer() == Coordinator(*a_).myPlayerNumber ? *a_ : *b_;
  GameScreen& loser = &winner == a_ ? *b_ : *a_;
  EXPECT_TRUE(Shown(winner, "EndGamePanel"));
  EXPECT_EQ(line(winner), "Rating 1500 -> 1662");
  EXPECT_EQ(line(loser), "Rating 1500 -> 1338");

  a_->TapObject("PlayAgainButton");
  b_->TapObject("PlayAgainButton");
  ASSERT_TRUE(world_.StepUntil([&] { return Live(*a_) && Live(*b_); }));
  EXPECT_EQ(line(*a_), "");
  EXPECT_EQ(line(*b_), "");
}

}  // namespace
}  // namespace ps
