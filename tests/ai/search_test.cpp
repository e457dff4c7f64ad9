/*
 * Checks the backtracking search that picks the computer's turn, first piece by piece and then as
 * whole searches on a 9 by 11 board. Clocks and random sources are substitutes steered by the
 * tests, so step counts, scores, log lines and the chosen turn can be compared exactly. The choice
 * tests hang hand-made nodes below a root and turn them into candidates, which keeps the board out
 * of the result. The board tests either set the search's map by hand to try single methods, or let
 * Search run and then read its candidates, best candidate and chosen turn.
 */
#include <gtest/gtest.h>

#include <string>

#include "ai/backtrack_search.h"
#include "ai/search_limits.h"
#include "base/log.h"
#include "tests/ai/search_fixtures.h"
#include "tests/oracle/positions.h"

namespace ps {
namespace {

using testing_support::ScriptedRandom;
using testing_support::TickingClock;

TEST(SearchLimitsTest, DifficultyTableSetsTheLimits) {
  ManualClock clock;
  BacktrackSearch search({&clock, nullptr, false});
  EXPECT_EQ(search.backtrackMaxTime, 10000);
  EXPECT_EQ(search.turnsMaxDepth, 1);
  EXPECT_EQ(search.maxDepth, 14);
  EXPECT_EQ(search.maxSteps, 65000);
  EXPECT_FALSE(search.useResult);
  struct Case {
    GameDifficulty difficulty;
    int turns, depth, steps, bounce;
  };
  // One search object goes through all the levels, so a limit left over from the level before
  // would show up in the next row.
  for (const Case& c : {Case{GameDifficulty::Easy, 0, 2, 3500, -1}, Case{GameDifficulty::Medium, 1, 5, 20000, 0},
                        Case{GameDifficulty::Hard, 1, 20, 60000, 1}}) {
    search.ApplyDifficulty(c.difficulty);
    EXPECT_EQ(search.backtrackMaxTime, 10000);
    EXPECT_EQ(search.turnsMaxDepth, c.turns);
    EXPECT_EQ(search.maxDepth, c.depth);
    EXPECT_EQ(search.maxSteps, c.steps);
    EXPECT_EQ(search.AcceptedMoveScore(), c.bounce);
  }
  // A value outside the table leaves the limits as they are: maxDepth keeps this hand-set 7, which
  // no level uses, and maxSteps keeps the 60000 set by Hard. The bounce score does not linger and
  // drops from Hard's 1 to 0.
  search.maxDepth = 7;
  search.ApplyDifficulty(static_cast<GameDifficulty>(0));
  EXPECT_EQ(search.maxDepth, 7);
  EXPECT_EQ(search.maxSteps, 60000);
  EXPECT_EQ(search.AcceptedMoveScore(), 0);
}

// Candidates whose first-turn nodes carry the given scores, in recording order.
class ChoiceTest : public ::testing::Test {
 protected:
  Point a{4, 5}, b{4, 4};
  bktNode root{nullptr, &a, 2, 0, 0};
  // Owns the nodes that the candidates refer to by raw pointer. Holding them by unique_ptr keeps
  // their addresses fixed while the vector grows.
  std::vector<std::unique_ptr<bktNode>> ends;
  ManualClock clock;

  // Goes round AddCandidate: each score gets its own node right below the root, serving as both
  // the end node and the first-turn node, so the full score is just that score. It frees the nodes
  // of the previous call, so a search filled earlier must not be used afterwards.
  void Fill(BacktrackSearch& search, const std::vector<int>& scores) {
    ends.clear();
    for (int s : scores) {
      ends.push_back(std::make_unique<bktNode>(&root, &b, 2, 0, 1));
      ends.back()->score = s;
      search.CandidateNodes.emplace_back(ends.back().get(), ends.back().get(), std::vector<Edge>{});
    }
  }
};

// A draw is made at each candidate that has another one below it, and a draw under 0.9 moves one
// place down if that next one is close enough. The last case therefore draws at B, C and D, and
// stays on D because A, with 30, is 10 below the top 40.
TEST_F(ChoiceTest, WalksDownWhileDrawsStayBelowNineTenths) {
  struct Case {
    std::vector<float> draws;
    int chosenScore;
    std::size_t drawsMade;
  };
  // Recorded A 30, B 40, C 40, D 35 sort to B, C, D, A; A is more than 8 below the top.
  for (const Case& c :
       {Case{{0.95f}, 40, 1}, Case{{0.5f, 0.95f}, 40, 2}, Case{{0.5f, 0.5f, 0.95f}, 35, 3}, Case{{0.5f}, 35, 3}}) {
    ScriptedRandom random(c.draws);
    BacktrackSearch search({&clock, &random, false});
    Fill(search, {30, 40, 40, 35});
    const bktCandidate* best = search.GetBestCandidate();
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->FullScore, c.chosenScore);
    EXPECT_EQ(random.count(), c.drawsMade);
    EXPECT_EQ(search.CandidateNodes[0].FirstTurnNode, ends[1].get());  // B before C, as recorded
    EXPECT_EQ(search.CandidateNodes[1].FirstTurnNode, ends[2].get());
    // B and C both score 40, so the score alone cannot tell that the second draw moved the choice
    // on to C.
    if (c.draws.size() == 2) {
      EXPECT_EQ(best, &search.CandidateNodes[1]);  // C
    }
  }
}

// The distance of eight is inclusive: 92 is exactly 8 below 100 and can be taken, 91 is 9 below
// and cannot. The draw is still made for 91, since a second candidate exists; a lone candidate
// needs no draw, and an empty list gives null.
TEST_F(ChoiceTest, OnlyCandidatesWithinEightOfTheTopQualify) {
  struct Case {
    std::vector<int> scores;
    int chosenScore;
    std::size_t drawsMade;
  };
  for (const Case& c : {Case{{100, 91}, 100, 1}, Case{{100, 92}, 92, 1}, Case{{7}, 7, 0}, Case{{}, 0, 0}}) {
    ScriptedRandom random({0.5f});
    BacktrackSearch search({&clock, &random, false});
    Fill(search, c.scores);
    const bktCandidate* best = search.GetBestCandidate();
    EXPECT_EQ(best == nullptr, c.scores.empty());
    if (best != nullptr) {
      EXPECT_EQ(best->FullScore, c.chosenScore);
    }
    EXPECT_EQ(random.count(), c.drawsMade);
  }
}

// Both replies hang below the same first-turn end, so the second takes over the first one's entry
// while the unrelated candidate stays. The branch score keeps the higher reply, 3, although the
// entry now points at the reply worth 2, and the full score subtracts it: the end node was given
// no score of its own, so -3 remains.
TEST_F(ChoiceTest, AddCandidateReplacesTheLastUnderABestTurnEnd) {
  BacktrackSearch search({&clock, nullptr, false});
  bktNode end(&root, &b, 2, 0, 1);
  end.endTurn = true;
  bktNode reply1(&end, &a, 1, 1, 2), reply2(&end, &a, 1, 1, 2), lone(&root, &a, 2, 0, 1);
  reply1.score = 3;
  reply2.score = 2;
  search.AddCandidate(&lone);
  search.AddCandidate(&reply1);
  search.AddCandidate(&reply2);
  ASSERT_EQ(search.CandidateNodes.size(), 2u);
  EXPECT_EQ(search.CandidateNodes[0].Node, &lone);
  EXPECT_EQ(search.CandidateNodes[1].Node, &reply2);
  EXPECT_EQ(search.CandidateNodes[1].FirstTurnNode, &end);
  EXPECT_EQ(search.CandidateNodes[1].TotalEdges, 2);
  EXPECT_EQ(end.BranchScore, 3);
  EXPECT_EQ(search.CandidateNodes[1].GetFullScore(), -3);
}

class BoardSearchTest : public ::testing::Test {
 protected:
  Map map{9, 11};
  ManualClock clock;
  // At or above nine tenths, so the first draw already stops the walk and the top-ranked candidate
  // is taken.
  FixedRandom topChoice{0.95f};
  ScopedLogCapture log;
  // Steps are compared by point address, so points must come from this map and not be built
  // separately.
  Point* P(int x, int y) { return map.getPoint(x, y); }
};

// The positional value is ten times the distance to the own goal line minus the distance to the
// other one. At (4,3) player 2 has 7 and 3, giving 40; at (4,5) both are 5, giving 0. For player 1
// the two goals swap. Since a step may be diagonal, a distance is the larger coordinate
// difference, so (0,0) to (3,7) is 7.
TEST_F(BoardSearchTest, PositionalValueMeasuresBothGoals) {
  BacktrackSearch search({&clock, &topChoice, false});
  search.gameMap = &map;
  bktNode root(nullptr, P(4, 5), 2, 0, 0);
  bktNode attack(&root, P(4, 3), 2, 0, 1);
  EXPECT_EQ(search.distToWin(P(4, 3), 2), 3);
  EXPECT_EQ(search.distToLose(P(4, 3), 2), 7);
  EXPECT_EQ(search.distToWin(P(4, 3), 1), 7);
  EXPECT_EQ(search.potentialScore(&attack), 40);
  EXPECT_EQ(search.potentialScore(&root), 0);
  EXPECT_EQ(BacktrackSearch::d2p(P(0, 0), P(3, 7)), 7);
}

TEST_F(BoardSearchTest, NodeMoveProcessorScoresEachResult) {
  BacktrackSearch search({&clock, &topChoice, false});
  // Search is not called here, so the limits, the map, the searching player and the overlay switch
  // have to be set by hand.
  search.ApplyDifficulty(GameDifficulty::Hard);
  search.gameMap = &map;
  search.bktPlayer = 2;
  map.bktMap = true;
  struct Case {
    int x1, y1, x2, y2, player;
    // What the processor returns: true while the same turn can go on from this node, false once
    // the line ends here.
    bool result;
    int score;
    bool stop, endTurn;
  };
  const Case cases[] = {
      {4, 5, 4, 6, 2, false, 1 - 20, false, true},  // fresh point: bounce score + positional value
      {1, 1, 0, 1, 2, true, 1, false, false},       // the computer's bounce on Hard
      {1, 1, 0, 1, 1, true, 1, false, false},       // the opponent's bounce
      {1, 1, 0, 0, 2, false, -20000, true, true},   // dead end
      {3, 0, 4, -1, 2, false, 50000, true, true},  {3, 10, 4, 11, 1, false, 10000, true, true},
  };
  for (const Case& c : cases) {
    bktNode root(nullptr, P(c.x1, c.y1), c.player, 0, 0);
    bktNode node(&root, P(c.x2, c.y2), c.player, 0, 1);
    EXPECT_EQ(search.NodeMoveProcessor(&node), c.result) << c.x2 << "," << c.y2;
    EXPECT_EQ(node.score, c.score) << c.x2 << "," << c.y2;
    EXPECT_EQ(node.stop, c.stop);
    EXPECT_EQ(node.endTurn, c.endTurn);
    // One edge after every case means the overlay is laid afresh for each node and keeps nothing
    // from the case before.
    ASSERT_EQ(map.bktEdges->size(), 1u);  // the node's own step is on the overlay now
    EXPECT_EQ(map.bktEdges->front()->point2, P(c.x2, c.y2));
  }
  bktNode root(nullptr, P(4, 5), 2, 0, 0);
  EXPECT_TRUE(search.NodeMoveProcessor(&root));
  EXPECT_EQ(root.score, 0);
  EXPECT_FALSE(root.endTurn || root.stop);
  // One deeper than Hard's limit of 20. The same point ended a turn at depth 1, but here the line
  // is only cut off: it stops without counting as a finished turn.
  bktNode deep(&root, P(4, 6), 2, 0, 21);
  EXPECT_FALSE(search.NodeMoveProcessor(&deep));
  EXPECT_TRUE(deep.stop);
  EXPECT_FALSE(deep.endTurn);
}

TEST_F(BoardSearchTest, FreshBoardSearchLogsOneLine) {
  BacktrackSearch search({&clock, &topChoice, false});
  ASSERT_TRUE(search.Search(map, P(4, 5), 2, GameDifficulty::Easy));
  ASSERT_EQ(log.lines().size(), 1u);
  // Nine steps are the start node and its eight neighbours. The score is Easy's -1 plus the
  // positional 20 for reaching row 4, where the distances are 6 and 4.
  EXPECT_EQ(log.lines()[0], "Steps: 9 Edges: 1 Time: 0 ms. Score: 19");
  EXPECT_EQ(search.CandidateNodes.size(), 8u);
  ASSERT_EQ(search.ChosenTurn().size(), 1u);
  EXPECT_EQ(search.ChosenTurn()[0].point2, P(3, 4));  // first of the three best, as recorded
  // The trial steps must leave the map as it was, with the overlay off and its own edges
  // unchanged.
  EXPECT_FALSE(map.bktMap);
  EXPECT_EQ(map.edges.size(), 32u);
}

TEST_F(BoardSearchTest, AWinningTurnRanksFirst) {
  for (GameDifficulty difficulty : {GameDifficulty::Easy, GameDifficulty::Medium, GameDifficulty::Hard}) {
    BacktrackSearch search({&clock, &topChoice, false});
    ASSERT_TRUE(search.Search(map, P(4, 1), 2, difficulty));
    // The bounce adds the level's own bounce score to the win, so the totals are 49999 on Easy,
    // 50000 on Medium and 50001 on Hard.
    EXPECT_EQ(search.BestCandidate->FullScore, 50000 + search.AcceptedMoveScore());
    const std::vector<Edge> turn = search.ChosenTurn();
    ASSERT_EQ(turn.size(), 2u);  // a bounce on a post, then into the goal
    EXPECT_EQ(turn.back().point2, map.winPoint2);
  }
}

TEST_F(BoardSearchTest, ATurnThatLetsTheOpponentScoreRanksLow) {
  BacktrackSearch search({&clock, &topChoice, false});
  // Medium looks one turn past the computer's own, which is what brings the opponent's winning
  // replies into view.
  ASSERT_TRUE(search.Search(map, P(4, 8), 2, GameDifficulty::Medium));
  bool sawOpponentWin = false;
  for (bktCandidate& c : search.CandidateNodes) {
    const bool opponentWins = c.FirstTurnNode->BranchScore.value_or(0) >= 10000;
    sawOpponentWin = sawOpponentWin || opponentWins;
    if (opponentWins) {
      EXPECT_LT(c.GetFullScore(), -9000);
    }
  }
  // Keeps the loop above from passing without having met a single losing candidate.
  EXPECT_TRUE(sawOpponentWin);
  EXPECT_LT(search.BestCandidate->FirstTurnNode->BranchScore.value_or(0), 10000);
}

TEST_F(BoardSearchTest, LimitsStopTheExpansion) {
  const oracle::Position position = oracle::RandomPosition(5, 9, 11, 30);
  const oracle::Ball ball = oracle::Replay(map, position.dirs);
  BacktrackSearch search({&clock, &topChoice, false});
  search.ApplyDifficulty(GameDifficulty::Hard);
  search.maxSteps = 100;
  // This form of Search takes no difficulty, so the limit of 100 set above stays in force.
  search.Search(map, ball.point, ball.player);
  EXPECT_EQ(search.steps, 100);

  // The clock is read every kClockStride nodes; here the second reading is past the limit.
  TickingClock ticking(5000);
  BacktrackSearch timed({&ticking, &topChoice, false});
  timed.Search(map, ball.point, ball.player, GameDifficulty::Hard);
  EXPECT_EQ(timed.steps, BacktrackSearch::kClockStride);
  // Candidates found before the time ran out still yield a choice.
  EXPECT_NE(timed.BestCandidate, nullptr);
}

TEST_F(BoardSearchTest, EasyFindsNothingWhenEveryLineBouncesTwice) {
  const oracle::Ball ball = oracle::Replay(map, testing_support::kEasyDeadEnd);
  ASSERT_EQ(ball.point, P(7, 4));
  ASSERT_EQ(ball.player, 2);
  BacktrackSearch search({&clock, &topChoice, false});
  // Easy goes only two steps deep, so a line that bounces twice never finishes a turn and leaves
  // no candidate, and nothing is logged. Hard, on the same position, reaches deep enough.
  EXPECT_FALSE(search.Search(map, ball.point, ball.player, GameDifficulty::Easy));
  EXPECT_TRUE(search.CandidateNodes.empty());
  EXPECT_EQ(search.BestCandidate, nullptr);
  EXPECT_TRUE(search.ChosenTurn().empty());
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(search.Search(map, ball.point, ball.player, GameDifficulty::Hard));
}

TEST_F(BoardSearchTest, OutOfTimeAfterTwoSeconds) {
  BacktrackSearch search({&clock, &topChoice, false});
  Stopwatch sw(clock);
  sw.Start();
  // Exactly two seconds still counts as in time; only 2001 ms is over the limit, and only then is
  // a line logged.
  clock.Advance(2000);
  EXPECT_FALSE(search.OutOfTime(sw));
  clock.Advance(1);
  EXPECT_TRUE(search.OutOfTime(sw));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "Best candidate finder out of time. Elapsed: 2001 ms");
}

}  // namespace
}  // namespace ps
