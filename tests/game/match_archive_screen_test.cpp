// The game screen's archive of matches: a decided match is stored once, whole, and one left in the middle too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/memory_archive.h"
#include "countries/country_info.h"
#include "match/match.h"
#include "match/match_neighbours.h"
#include "match/match_notation.h"
#include "match/play_manager.h"
#include "platform/ui.h"
#include "tests/game/game_screen.h"

namespace ps {
namespace {

// Towards the player's own goal first, for a quick end.
const std::vector<int> kQuickEnd = {4, 5, 3, 6, 2, 7, 1, 0};

TEST(MatchArchiveScreenTest, StoresADecidedMatchOnceWithItsPlayersAndSteps) {
  GameScreen game({.mode = GameType::SinglePlayer, .level = GameDifficulty::Medium});
  for (int turn = 0; turn < 200 && !game.pm().gameEnded(); ++turn) {
    ASSERT_TRUE(game.Settle());
    if (game.pm().gameEnded()) break;
    game.DragStep(FirstLegalDirection(game.pm(), kQuickEnd));
  }
  ASSERT_TRUE(game.pm().gameEnded());
  ASSERT_TRUE(game.Settle());
  const MemoryArchive& archive = game.engine.memoryArchive();
  ASSERT_EQ(archive.Count(), 1);
  const ArchivedMatch stored = archive.Recent(1).front();
  EXPECT_EQ(stored.kind, "computer");
  EXPECT_EQ(stored.level, 2);
  EXPECT_EQ(stored.player2, "computer");
  EXPECT_EQ(stored.country1, game.pm().countryPlayer1->name);
  EXPECT_EQ(stored.country2, game.pm().countryPlayer2->name);
  EXPECT_EQ(stored.winner, game.pm().GetWinPlayer());
  EXPECT_EQ(stored.steps.size(), game.pm().match.steps().size());
  EXPECT_EQ(stored.notation, WriteNotation(game.pm().match));
  for (std::size_t i = 1; i < stored.steps.size(); ++i) EXPECT_LE(stored.steps[i - 1].millis, stored.steps[i].millis);
  Match read;
  const NotationReading reading = ReadNotation(stored.notation, read);
  ASSERT_TRUE(reading.ok) << reading.error;
  EXPECT_EQ(std::string(MatchEndName(reading.end)), stored.how);

  // Play again: the next match is a new record; the stored one stays as it was.
  game.pm().StartMatch();
  game.DragStep(FirstLegalDirection(game.pm(), kQuickEnd));
  ASSERT_TRUE(game.Settle());
  EXPECT_EQ(archive.Count(), 1) << "an undecided match is not stored while it goes on";
}

TEST(MatchArchiveScreenTest, StoresAMatchLeftInTheMiddleWhenTheScreenGoes) {
  MemoryArchive archive;
  {
    GameScreen game({.mode = GameType::Hotseat});
    game.engine.services().Set<MatchArchive>(&archive);
    game.DragStep(0);
    game.DragStep(2);
    ASSERT_TRUE(game.Settle());
    ASSERT_EQ(game.pm().match.steps().size(), 2u);
    EXPECT_EQ(archive.Count(), 0);
  }
  ASSERT_EQ(archive.Count(), 1);
  const ArchivedMatch stored = archive.Recent(1).front();
  EXPECT_EQ(stored.kind, "two players");
  EXPECT_EQ(stored.level, 0);
  EXPECT_EQ(stored.winner, 0);
  EXPECT_EQ(stored.how, "none");
  EXPECT_EQ(stored.notation, "ps1-9x11-1-0.2.");
  ASSERT_EQ(stored.steps.size(), 2u);
  EXPECT_EQ(stored.steps[1].player, 2);
}

// An online opponent's coordinator as far as the end of a match needs it.
struct QuietCoordinator : OnlineCoordinator {
  int MyPlayerNumber() const override { return 1; }
  bool HasPlayersReady() const override { return true; }
  void MakeMoveMultiplayer(Point*, bool) override {}
};

TEST(MatchArchiveScreenTest, AnOnlineMatchKeepsBothNicknamesAndTheListShowsThem) {
  GameScreen game({.mode = GameType::SinglePlayer});
  QuietCoordinator coordinator;
  game.pm().gameType = GameType::Online;
  game.pm().multiplayer = &coordinator;
  game.pm().SetSides(game.pm().countryPlayer1, game.pm().countryPlayer2, "Ann", "Bob 2");
  game.pm().WaitAndEnd(2);
  game.engine.StepFrames(2);
  game.pm().multiplayer = nullptr;
  const MemoryArchive& archive = game.engine.memoryArchive();
  ASSERT_EQ(archive.Count(), 1);
  const ArchivedMatch stored = archive.Recent(1).front();
  EXPECT_EQ(stored.kind, "online");
  EXPECT_EQ(stored.nickname1, "Ann");
  EXPECT_EQ(stored.nickname2, "Bob 2");
  EXPECT_EQ(stored.country1, game.pm().countryPlayer1->name);

  // The list names them, the flags still show the countries; a match of two players keeps its countries.
  MemoryArchive& list = game.engine.memoryArchive();
  ArchivedMatch local;
  local.kind = "two players";
  local.player1 = "player 1";
  local.player2 = "player 2";
  local.country1 = "Brazil";
  local.notation = "ps1-9x11-1-0.";
  ASSERT_TRUE(list.Add(local));
  game.engine.LoadScene("MainMenu");
  game.engine.StepFrames(2);
  game.TapObject("MatchesButton");
  game.engine.StepSeconds(0.6);
  EXPECT_EQ(game.Find("MatchRow0Result").GetComponent<Text>()->text, "Brazil  -  Player 2");
  EXPECT_EQ(game.Find("MatchRow1Result").GetComponent<Text>()->text, "Ann  0 : 1  Bob 2");
  EXPECT_TRUE(game.Find("MatchRow1Flag1").activeInHierarchy());
  game.TapObject("MatchRow1");
  ASSERT_TRUE(game.engine.StepUntil([&] { return game.engine.activeScene().name() == "Replay"; }));
  game.engine.StepFrames(2);
  EXPECT_EQ(game.Find("ReplayPlayers").GetComponent<Text>()->text, "Ann  -  Bob 2");
}

// A browser's page hidden or closed says so (onGameMayEnd): the match being played is kept at once, and stored
// once when it ends after all.
TEST(MatchArchiveScreenTest, TheMatchBeingPlayedIsKeptWhenTheGameMayEnd) {
  GameScreen game({.mode = GameType::Hotseat});
  MemoryArchive& archive = game.engine.memoryArchive();
  const auto mayEnd = [&] { onGameMayEnd.of(game.engine).Invoke(); };
  mayEnd();
  EXPECT_FALSE(archive.unfinished().has_value()) << "nothing played, nothing kept";
  game.DragStep(0);
  game.DragStep(2);
  ASSERT_TRUE(game.Settle());
  mayEnd();
  ASSERT_TRUE(archive.unfinished().has_value());
  EXPECT_EQ(archive.unfinished()->notation, "ps1-9x11-1-0.2.");
  EXPECT_EQ(archive.unfinished()->how, "none");
  EXPECT_EQ(archive.unfinished()->steps.size(), 2U);
  EXPECT_EQ(archive.Count(), 0) << "kept aside, not stored yet";

  // Taken back to nothing: the kept match goes too.
  for (int turn = 0; turn < 2; ++turn) game.pm().UndoFull();
  ASSERT_TRUE(game.Settle());
  ASSERT_TRUE(game.pm().match.steps().empty());
  mayEnd();
  EXPECT_FALSE(archive.unfinished().has_value());

  // Played on and left: stored once, nothing kept aside.
  game.DragStep(0);
  ASSERT_TRUE(game.Settle());
  mayEnd();
  ASSERT_TRUE(archive.unfinished().has_value());
  game.engine.LoadScene("MainMenu");
  game.engine.StepFrames(2);
  EXPECT_EQ(archive.Count(), 1);
  EXPECT_EQ(archive.Recent(1).front().notation, "ps1-9x11-1-0.");
  EXPECT_FALSE(archive.unfinished().has_value());
  mayEnd();
  EXPECT_FALSE(archive.unfinished().has_value()) << "no match screen, nothing to keep";
}

}  // namespace
}  // namespace ps
