// The game screen's archive of matches: a decided match is stored once, whole, and one left in the middle too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "countries/country_info.h"
#include "match/match.h"
#include "match/match_notation.h"
#include "match/play_manager.h"
#include "backends/headless/memory_archive.h"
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

}  // namespace
}  // namespace ps
