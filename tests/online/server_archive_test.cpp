// The player's matches kept by the room server come into the list of matches: once, beside the ones played here,
// and a refused or unreadable answer changes nothing.
#include "online/server_archive.h"

#include <gtest/gtest.h>

#include <string>

#include "backends/headless/memory_archive.h"
#include "tests/online/ranked_menu.h"

namespace ps {
namespace {

// The record the server's referee keeps of a match player 2 won on time after two steps.
constexpr const char* kRecord = R"({"notation":"ps1-9x11-1-0.2.-t2","size":[9,11],"starter":1,"actors":[1,2],)"
                                R"("steps":[{"side":1,"to":[4,4],"ms":1200},{"side":2,"to":[5,4],"ms":2500}]})";
constexpr std::int64_t kAt = 1700000000000;  // 2023-11-14T22:13:20Z

class ServerArchiveTest : public RankedMenuTest {
 protected:
  // The menu of a game connected to rooms that keep lasting players, with Zed known to them.
  GameScreen& Connected(bool ranked = true) {
    if (ranked) {
      rooms_.server().SetRankedPlay({&store_, &hasher_, [] { return kAt; }});
      rooms::StoredPlayer zed;
      zed.id = "zed";
      zed.nick = "Zed";
      if (!store_.Find("zed")) {
        EXPECT_TRUE(store_.Add(zed));
      }
    }
    client_ = rooms_.CreateClient();
    client_->onProfile.AddListener([this](const PlayerProfile&) { ++profiles_; });
    client_->onArchivedMatch.AddListener([this](const ServerMatch&) { ++answers_; });
    client_->onError.AddListener([this](const ServiceError& error) { errors_ += error.code + " "; });
    GameScreenParams params;
    params.mode = std::nullopt;
    params.rooms = client_.get();
    params.reachability = InternetReachability::LocalNetwork;
    params.nickname = "Amy";
    game_ = std::make_unique<GameScreen>(params);
    EXPECT_TRUE(RunUntil([&] { return client_->IsConnected(); }));
    return *game_;
  }
  // Archives on the server a match Zed won against this player.
  void ArchiveOnServer(const std::string& id, const std::string& record = kRecord) {
    rooms::MatchToRate match;
    match.id = id;
    match.winner = "zed";
    match.loser = client_->UserId();
    match.reason = "time";
    match.nowMs = kAt;
    match.record = record;
    ASSERT_TRUE(store_.Rate(match, {}).has_value());
  }
  // Opens the list of matches and runs until the server's profile (and `answers` matches) have come.
  void ShowList(int answers = 0) {
    const int profiles = profiles_;
    answers += answers_;
    game_->TapObject("MatchesButton");
    ASSERT_TRUE(RunUntil([&] { return profiles_ > profiles && answers_ >= answers; }));
    Run(0.6);  // the panel's slide
  }
  void Back() {
    game_->TapObject("MatchesBack");
    Run(0.6);
  }
  std::string Row(int i, const char* part) {
    return game_->Find("MatchRow" + std::to_string(i) + part).GetComponent<Text>()->text;
  }
  MemoryArchive& archive() { return game_->engine.memoryArchive(); }

  int profiles_ = 0, answers_ = 0;
  std::string errors_;
};

TEST_F(ServerArchiveTest, AMatchOnlyTheServerKeepsIsListedOnceWithItsNicknamesResultAndDate) {
  Connected();
  ArchiveOnServer("m1");
  ShowList(1);
  ASSERT_EQ(archive().Count(), 1);
  EXPECT_EQ(Row(0, "Result"), "Amy  0 : 1  Zed");
  EXPECT_EQ(Row(0, "Date"), "2023-11-14 22:13");
  EXPECT_FALSE(game_->Find("MatchRow1").activeInHierarchy());
  const ArchivedMatch kept = archive().Recent(1).front();
  EXPECT_EQ(kept.serverId, "m1");
  EXPECT_EQ(kept.kind, "online");
  EXPECT_EQ(kept.how, "time");
  EXPECT_EQ(kept.notation, "ps1-9x11-1-0.2.-t2");
  ASSERT_EQ(kept.steps.size(), 2U);
  EXPECT_EQ(kept.steps[0].direction, 0);
  EXPECT_EQ(kept.steps[1].player, 2);
  EXPECT_EQ(kept.steps[1].millis, 2500);

  // Shown again, the list asks again and finds the match held: it is not fetched, nor added, a second time.
  Back();
  ShowList();
  Run(0.2);
  EXPECT_EQ(answers_, 1);
  EXPECT_EQ(archive().Count(), 1);
  EXPECT_FALSE(game_->Find("MatchRow1").activeInHierarchy());
  EXPECT_EQ(errors_, "");
}

// A match played on this device has no server's id; the same notation ended about when the server says is taken
// for it, one ended a day apart is another match.
TEST_F(ServerArchiveTest, AMatchPlayedHereIsNotAddedAgain) {
  struct Case {
    const char* finishedAt;
    int count;
  };
  int n = 0;
  for (const Case& c : {Case{"2023-11-14T22:21:00Z", 1}, Case{"2023-11-14T22:05:00Z", 1},
                        Case{"2023-11-14T22:24:00Z", 2}, Case{"2023-11-15T22:13:20Z", 2}}) {
    SCOPED_TRACE(c.finishedAt);
    // A new game and identity each time, so the earlier cases' matches are not around.
    game_.reset();
    client_.reset();
    Connected();
    ArchivedMatch here;
    here.kind = "online";
    here.player1 = "player 1";
    here.player2 = "player 2";
    here.nickname1 = "Amy";
    here.nickname2 = "Zed";
    here.winner = 2;
    here.how = "time";
    here.notation = "ps1-9x11-1-0.2.-t2";
    here.finishedAt = c.finishedAt;
    ASSERT_TRUE(archive().Add(here));
    ArchiveOnServer("m" + std::to_string(++n));
    ShowList(1);
    Run(0.2);
    EXPECT_EQ(archive().Count(), c.count);
  }
}

TEST_F(ServerArchiveTest, ARefusedOrUnreadableAnswerChangesNothing) {
  // Rooms that keep no players refuse the profile.
  Connected(false);
  game_->TapObject("MatchesButton");
  ASSERT_TRUE(RunUntil([&] { return errors_.find("no_ranked_play") != std::string::npos; }));
  Run(0.6);
  EXPECT_EQ(archive().Count(), 0);
  EXPECT_TRUE(game_->Find("MatchesNone").activeInHierarchy());

  // A match whose record holds no readable notation is left out; a good one beside it still comes in.
  game_.reset();
  client_.reset();
  errors_.clear();
  Connected();
  ArchiveOnServer("broken", R"({"notation":"ps1-9x11-1-9.","steps":[]})");
  ArchiveOnServer("empty", "not json");
  ArchiveOnServer("m1");
  ShowList(3);
  ASSERT_EQ(archive().Count(), 1);
  EXPECT_EQ(archive().Recent(1).front().serverId, "m1");
  EXPECT_EQ(errors_, "");
}

TEST(ServerArchiveRecord, TheWinnersSeatComesFromTheNotation) {
  ServerMatch won;
  won.id = "m7";
  won.atMs = 0;
  won.winner = {"a", "Ann"};
  won.loser = {"b", "Bob"};
  won.record = RoomValue::parse(R"({"notation":"ps1-9x11-2-4.-l1","steps":[{"side":2,"ms":-4}]})");
  const std::optional<ArchivedMatch> record = ArchivedMatchFromServer(won);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->nickname1, "Ann");
  EXPECT_EQ(record->nickname2, "Bob");
  EXPECT_EQ(record->winner, 1);
  EXPECT_EQ(record->starter, 2);
  EXPECT_EQ(record->how, "left");
  EXPECT_EQ(record->finishedAt, "1970-01-01T00:00:00Z");
  ASSERT_EQ(record->steps.size(), 1U);
  EXPECT_EQ(record->steps[0].millis, 0) << "a negative time is not taken";
}

}  // namespace
}  // namespace ps
