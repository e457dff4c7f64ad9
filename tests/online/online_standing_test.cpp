// The statistics panel's online table on a headless game: offline it says so, connected it shows the best players
// and the player's own rating and rank, and a server that keeps no ratings is told apart.
#include "online/online_standing.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/online/ranked_menu.h"

namespace ps {
namespace {

std::string TextOf(GameScreen& game, const std::string& name) { return game.Find(name).GetComponent<Text>()->text; }

class OnlineTableTest : public RankedMenuTest {
 protected:
  // Lasting players and ratings on the rooms, with Amy ahead of Zed.
  void Rated() {
    rooms_.server().SetRankedPlay({&store_, &hasher_, [] { return std::int64_t{1700000000000}; }});
    for (const char* id : {"amy", "zed"}) {
      rooms::StoredPlayer player;
      player.id = id;
      player.nick = id == std::string("amy") ? "Amy" : "Zed";
      ASSERT_TRUE(store_.Add(player));
    }
    rooms::MatchToRate match;
    match.id = "m1";
    match.winner = "amy";
    match.loser = "zed";
    match.nowMs = 1700000000000;
    ASSERT_TRUE(store_.Rate(match, {}).has_value());
  }
  // The menu on the statistics panel's online tab.
  GameScreen& OpenTable(InternetReachability reach) {
    client_ = rooms_.CreateClient();
    GameScreenParams params;
    params.mode = std::nullopt;
    params.rooms = client_.get();
    params.reachability = reach;
    game_ = std::make_unique<GameScreen>(params);
    game_->TapObject("StatisticsButton");
    Run(0.6);
    game_->TapObject("StatsTabOnline");
    Run(0.1);
    return *game_;
  }
};

TEST_F(OnlineTableTest, OfflineItSaysSoAndOnceConnectedShowsTheBestPlayersAndTheOwnStanding) {
  Rated();
  GameScreen& game = OpenTable(InternetReachability::NotReachable);
  EXPECT_FALSE(game.Find("StatsTable").activeInHierarchy());
  EXPECT_EQ(TextOf(game, "OnlineBoardStatus"), "Needs the network");
  EXPECT_EQ(TextOf(game, "OnlineBoardLine1Nick"), "");

  game.engine.recordingDevice().SetInternetReachability(InternetReachability::LocalNetwork);
  ASSERT_TRUE(RunUntil([&] { return !TextOf(game, "OnlineBoardLine1Nick").empty(); }));
  EXPECT_EQ(TextOf(game, "OnlineBoardStatus"), "");
  EXPECT_EQ(TextOf(game, "OnlineBoardLine1Rank"), "1.");
  EXPECT_EQ(TextOf(game, "OnlineBoardLine1Nick"), "Amy");
  EXPECT_EQ(TextOf(game, "OnlineBoardLine1Rating"), "1662");
  EXPECT_EQ(TextOf(game, "OnlineBoardLine2Nick"), "Zed");
  EXPECT_EQ(TextOf(game, "OnlineBoardLine2Rating"), "1338");
  EXPECT_EQ(TextOf(game, "OnlineBoardLine3Nick"), "");
  EXPECT_EQ(TextOf(game, "OnlineStanding"), "Rating 1500   Not ranked yet");

  // Once this player has won a rated match, it is on the board, its own line marked; the table is asked anew.
  rooms::MatchToRate won;
  won.id = "m2";
  won.winner = client_->UserId();
  won.loser = "zed";
  won.nowMs = 1700000000000;
  ASSERT_TRUE(store_.Rate(won, {}).has_value());
  game.TapObject("StatsTabDevice");
  Run(0.1);
  EXPECT_TRUE(game.Find("StatsTable").activeInHierarchy());
  game.TapObject("StatsTabOnline");
  ASSERT_TRUE(RunUntil([&] { return !TextOf(game, "OnlineBoardLine3Nick").empty(); }));
  const std::string standing = TextOf(game, "OnlineStanding");
  const int rank = *store_.RankOf(client_->UserId());
  EXPECT_EQ(standing,
            "Rating " + RatingText(store_.Find(client_->UserId())->rating.rating) + "   Rank " + std::to_string(rank));
  const Text& own = *game.Find("OnlineBoardLine" + std::to_string(rank) + "Nick").GetComponent<Text>();
  const Text& amy = *game.Find("OnlineBoardLine" + std::to_string(rank == 1 ? 2 : 1) + "Nick").GetComponent<Text>();
  EXPECT_NE(own.color.b, amy.color.b) << "the own line stands out";
}

TEST_F(OnlineTableTest, AServerThatKeepsNoRatingsIsToldApartFromAnEmptyTable) {
  GameScreen& game = OpenTable(InternetReachability::LocalNetwork);
  ASSERT_TRUE(RunUntil([&] { return TextOf(game, "OnlineBoardStatus") == "No ratings here"; }));
  EXPECT_EQ(TextOf(game, "OnlineStanding"), "");

  game.TapObject("StatsTabDevice");
  Run(0.1);
  rooms_.server().SetRankedPlay({&store_, &hasher_, [] { return std::int64_t{1}; }});
  game.TapObject("StatsTabOnline");
  ASSERT_TRUE(RunUntil([&] { return TextOf(game, "OnlineBoardStatus") == "Nobody rated yet"; }));
}

}  // namespace
}  // namespace ps
