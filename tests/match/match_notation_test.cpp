// The match notation: the written form of known matches, round trips of whole played games, and refusals that
// name the first bad step.
#include "match/match_notation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ai/backtrack_search.h"
#include "base/random.h"
#include "board/directions.h"
#include "board/edge.h"
#include "board/map.h"
#include "board/point.h"

namespace ps {
namespace {

// Plays matches through StepDir, writes them with WriteNotation and reads texts back with
// ReadNotation. Hand-made matches fix the exact text, games from PlayRandom and PlayEasy go
// through ExpectRoundTrip, and a table of broken texts fixes the error message and the number of
// steps left on the match. Helpers that use gtest's ASSERT macros must return void; a failed
// ASSERT leaves only the helper it stands in, so the calling test runs on.
void StepDir(Match& match, int dir) {
  const IntPair o = DirectionOffset(dir);
  ASSERT_TRUE(match.StepBy(o.x, o.y).recorded()) << dir;
}

// The steps of `match` as directions, oldest first.
std::vector<int> Directions(const Match& match) {
  std::vector<int> dirs;
  for (const MatchStep& s : match.steps()) dirs.push_back(StepDirection(s));
  return dirs;
}

TEST(MatchNotation, WritesKnownMatches) {
  Match match;
  match.Begin();
  EXPECT_EQ(WriteNotation(match), "ps1-9x11-1-");
  StepDir(match, 0);
  StepDir(match, 2);
  EXPECT_EQ(WriteNotation(match), "ps1-9x11-1-0.2.");
  // Back down onto the kick-off point bounces: player 1 goes on.
  StepDir(match, 5);
  // No separator follows the 5 because the same player is still to move; after 0 and 2 the turn
  // passed, so each has its dot.
  EXPECT_EQ(WriteNotation(match), "ps1-9x11-1-0.2.5");
  // Decide sets a winner without a step, so the steps cannot tell how the match ended and the
  // caller passes the MatchEnd for the mark.
  match.Decide(2);
  EXPECT_EQ(WriteNotation(match, {MatchEnd::Time}), "ps1-9x11-1-0.2.5-t2");
  EXPECT_EQ(WriteNotation(match, {MatchEnd::Left}), "ps1-9x11-1-0.2.5-l2");
  EXPECT_EQ(WriteNotation(match, {MatchEnd::Left, false}), "ps1-9x11-1-0.2.5");

  Match small(3, 3);
  small.SetPlayerToMove(2);
  small.Begin();
  StepDir(small, 4);
  StepDir(small, 4);  // player 1 into the goal below, their own
  ASSERT_EQ(small.winner(), 2);
  EXPECT_EQ(WriteNotation(small), "ps1-3x3-2-4.4-o2");
  // The same two steps from the other starter: player 2 still wins but now makes the last step, so
  // the mark changes from o2 to g2.
  Match goal(3, 3);
  goal.Begin();
  StepDir(goal, 4);
  StepDir(goal, 4);  // player 2 into the goal below, the one they attack
  ASSERT_EQ(goal.winner(), 2);
  EXPECT_EQ(WriteNotation(goal), "ps1-3x3-1-4.4-g2");
}

// A game of random free steps, losing ones included, so own goals and dead ends come up.
void PlayRandom(Match& match, std::uint64_t seed) {
  SeededRandom random(seed);
  match.Begin();
  // Needs no cap: each step draws a segment that cannot be drawn again, and the board has finitely
  // many.
  while (match.state() != MatchState::Decided) {
    std::vector<int> free;
    for (int d = 0; d < kDirectionCount; ++d) {
      if (match.board().GetValidNeighbor(match.ball(), d) != nullptr) free.push_back(d);
    }
    ASSERT_FALSE(free.empty());
    StepDir(match, free[static_cast<std::size_t>(random.Range(0, static_cast<int>(free.size()) - 1))]);
  }
}

// A game between two computer players at the easy level, seeded.
void PlayEasy(Match& match, std::uint64_t seed) {
  SeededRandom random(seed);
  match.Begin();
  for (int turns = 0; turns < 400 && match.state() != MatchState::Decided; ++turns) {
    // The search is built anew for each turn, but all of them share random by pointer, so one seed
    // runs through the whole game.
    BacktrackSearch search({nullptr, &random, false});
    const int mover = match.playerToMove();
    ASSERT_TRUE(search.Search(match.board(), match.ball(), mover, GameDifficulty::Easy));
    for (const Edge& e : search.ChosenTurn()) {
      StepDir(match, DirectionOf(e.point2->x - e.point1->x, e.point2->y - e.point1->y));
      // Edges left over must not be played once the turn has passed, or they would count as the
      // opponent's steps.
      if (match.state() == MatchState::Decided || match.playerToMove() != mover) break;
    }
  }
}

void ExpectRoundTrip(const Match& played, const std::string& where) {
  const std::string text = WriteNotation(played);
  for (char c : text) {
    const bool safe = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '-' || c == '.';
    ASSERT_TRUE(safe) << where << ": " << text;
  }
  // Starts as the default 9x11 even when the text describes 7x13, so the size must come from the
  // text; writing it again at the end would show a wrong size or starter.
  Match read;
  const NotationReading reading = ReadNotation(text, read);
  ASSERT_TRUE(reading.ok) << where << ": " << reading.error << " in " << text;
  EXPECT_EQ(reading.directions, Directions(played)) << where;
  EXPECT_EQ(read.winner(), played.winner()) << where;
  EXPECT_EQ(reading.winner, played.winner()) << where;
  EXPECT_EQ(reading.end, StepsDecision(played)) << where;
  EXPECT_EQ(read.state(), MatchState::Decided) << where;
  EXPECT_EQ(WriteNotation(read), text) << where;
}

TEST(MatchNotation, RoundTripsSeededGames) {
  std::vector<MatchEnd> seen;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    // Seed 1 gives 7x11, seed 2 gives 9x11, seed 3 gives 7x13 and seed 6 gives 9x13.
    Match match(seed % 2 == 0 ? 9 : 7, seed % 3 == 0 ? 13 : 11);
    if (seed % 4 == 0) match.SetPlayerToMove(2);
    PlayRandom(match, seed);
    ExpectRoundTrip(match, "random seed " + std::to_string(seed));
    seen.push_back(StepsDecision(match));
  }
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    Match match;
    if (seed % 2 == 0) match.SetPlayerToMove(2);
    PlayEasy(match, seed);
    ASSERT_EQ(match.state(), MatchState::Decided) << seed;
    ExpectRoundTrip(match, "easy seed " + std::to_string(seed));
  }
  // The random games reach every way the steps can decide a match.
  for (MatchEnd end : {MatchEnd::Goal, MatchEnd::OwnGoal, MatchEnd::Stuck}) {
    // This rests on the 40 seeds above: a change to PlayRandom or to the random generator can lose
    // one of these ends.
    EXPECT_NE(std::find(seen.begin(), seen.end(), end), seen.end()) << MatchEndName(end);
  }
}

TEST(MatchNotation, ReadsDecisionsFromOutsideTheSteps) {
  Match match;
  // The three steps decide nothing by themselves, so both Time and winner 2 come from the mark t2.
  const NotationReading reading = ReadNotation("ps1-9x11-1-0.2.5-t2", match);
  ASSERT_TRUE(reading.ok) << reading.error;
  EXPECT_EQ(reading.end, MatchEnd::Time);
  EXPECT_EQ(match.winner(), 2);
  EXPECT_EQ(match.steps().size(), 3u);
  Match open;
  ASSERT_TRUE(ReadNotation("ps1-9x11-2-", open).ok);
  EXPECT_EQ(open.state(), MatchState::Playing);
  EXPECT_EQ(open.playerToMove(), 2);
}

struct BadCase {
  const char* text;
  const char* error;
  std::size_t legalSteps;  // steps played before the refusal
};

TEST(MatchNotation, RefusesAtTheFirstBadStep) {
  // The last number shows how far reading got. A wrong mark such as g1 after "0." leaves 1 step
  // played, while a field too many leaves 0, as it is refused before the steps are played. In
  // "0.2.5." the 5 returns to the kick-off point and the turn goes on, so the last dot is refused
  // with 3 steps played.
  const std::vector<BadCase> cases = {
      {"ps2-9x11-1-0.", "unknown version mark 'ps2' (this game reads ps1)", 0},
      {"ps1-9x11", "too few fields: version, size, starter and steps are needed", 0},
      {"ps1-9y11-1-0.", "bad pitch size '9y11' (width x height, each 3 to 99)", 0},
      {"ps1-2x11-1-0.", "bad pitch size '2x11' (width x height, each 3 to 99)", 0},
      {"ps1-9x100-1-0.", "bad pitch size '9x100' (width x height, each 3 to 99)", 0},
      {"ps1-9x11-3-0.", "bad starter '3' (1 or 2)", 0},
      {"ps1-9x11-1-0.8.", "step 2: '8' is neither a direction (0 to 7) nor a turn separator", 1},
      {"ps1-9x11-1-0.4", "step 2: direction 4 runs along a drawn segment", 1},
      {"ps1-3x3-1-66", "step 2: direction 6 leaves the pitch", 1},
      {"ps1-9x11-1-02.", "step 2: the turn passed, a separator is missing before it", 1},
      {"ps1-9x11-1-0", "after step 1: the turn passed, a separator is missing", 1},
      {"ps1-9x11-1-0.2.5.", "a turn separator before step 4 where the turn goes on", 3},
      {"ps1-3x3-1-4.44", "step 3: the match was decided by step 2", 2},
      {"ps1-3x3-1-4.4-g1", "result mark 'g1' does not match the steps, which end in 'g2'", 2},
      {"ps1-3x3-1-4.4-t2", "result mark 't2' does not match the steps, which end in 'g2'", 2},
      {"ps1-9x11-1-0.-g1", "result mark 'g1' but the steps decide nothing", 1},
      {"ps1-9x11-1-0.-x1", "bad result mark 'x1' (g, o, s, t or l, then the winner 1 or 2)", 1},
      {"ps1-9x11-1-0.-t3", "bad result mark 't3' (g, o, s, t or l, then the winner 1 or 2)", 1},
      {"ps1-9x11-1-0.-t1-x", "too many fields after the result mark", 0},
  };
  for (const BadCase& c : cases) {
    Match match;
    const NotationReading reading = ReadNotation(c.text, match);
    EXPECT_FALSE(reading.ok) << c.text;
    EXPECT_EQ(reading.error, c.error) << c.text;
    EXPECT_EQ(match.steps().size(), c.legalSteps) << c.text;
  }
}

}  // namespace
}  // namespace ps
