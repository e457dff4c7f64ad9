// The game's search against the reference search: same nodes, same candidates in the same order with the
// same scores and tree values, the same choice with the same draws, and the board left the same way.
#include <gtest/gtest.h>

#include <string>

#include "ai/backtrack_search.h"
#include "base/log.h"
#include "tests/oracle/literal_search.h"
#include "tests/oracle/positions.h"
#include "tests/oracle/signature.h"

namespace ps {
namespace {

std::string NodeText(const bktNode* n) {
  if (n == nullptr) return "null";
  return n->now->ToString() + " p" + std::to_string(n->Player) + " d" + std::to_string(n->depth) + " t" +
         std::to_string(n->turn) + " s" + std::to_string(n->score) + " b" +
         (n->BranchScore ? std::to_string(*n->BranchScore) : std::string("-")) + " bs" + std::to_string(n->bscore) +
         (n->stop ? " stop" : "") + (n->best ? " best" : "") + (n->endTurn ? " end" : "");
}

// The whole line up to the root, every value of every node.
std::string LineText(const bktNode* n) {
  std::string text;
  for (; n != nullptr; n = n->prev) text += NodeText(n) + " | ";
  return text;
}

std::string EdgesText(const std::vector<Edge>& edges) {
  std::string text;
  for (const Edge& e : edges) text += e.point1->ToString() + e.point2->ToString() + std::to_string(e.Player) + " ";
  return text;
}

std::string ListText(const std::optional<EdgeList>& list) {
  std::string text;
  if (list) {
    for (const Edge* e : *list) text += e->point1->ToString() + e->point2->ToString() + std::to_string(e->Player) + " ";
  }
  return text;
}

// One position on both boards, and both searches with the same draws.
struct SearchPair {
  SearchPair(const oracle::Position& position, std::uint64_t drawSeed)
      : literalMap(position.sizeX, position.sizeY),
        map(position.sizeX, position.sizeY),
        literalBall(oracle::Replay(literalMap, position.dirs)),
        ball(oracle::Replay(map, position.dirs)),
        literalDraws(drawSeed),
        draws(drawSeed),
        literal(literalDraws, clock),
        fast({&clock, &draws, false}) {}

  // Runs both with the limits of `difficulty` (or as set, for a value outside the table) and compares.
  void ExpectSame(GameDifficulty difficulty, const std::string& where) {
    const std::size_t recorded = map.edges.size();
    const bool literalFound = literal.Run(literalMap, literalBall.point, literalBall.player, difficulty);
    fast.ApplyDifficulty(difficulty);
    const bool fastFound = fast.Search(map, ball.point, ball.player);

    ASSERT_EQ(fastFound, literalFound) << where;
    ASSERT_EQ(fast.steps, literal.steps) << where;
    ASSERT_EQ(fast.CandidateNodes.size(), literal.CandidateNodes.size()) << where;
    for (std::size_t i = 0; i < literal.CandidateNodes.size(); ++i) {
      const bktCandidate& l = literal.CandidateNodes[i];
      const bktCandidate& f = fast.CandidateNodes[i];
      ASSERT_EQ(f.FullScore, l.FullScore) << where << " candidate " << i;
      ASSERT_EQ(f.TotalEdges, l.TotalEdges) << where << " candidate " << i;
      ASSERT_EQ(EdgesText(f.Edges), EdgesText(l.Edges)) << where << " candidate " << i;
      ASSERT_EQ(LineText(f.Node), LineText(l.Node)) << where << " candidate " << i;
      ASSERT_EQ(LineText(f.FirstTurnNode), LineText(l.FirstTurnNode)) << where << " candidate " << i;
    }
    if (literalFound) {
      ASSERT_EQ(fast.BestCandidate - fast.CandidateNodes.data(), literal.BestCandidate - literal.CandidateNodes.data())
          << where;
      ASSERT_EQ(EdgesText(fast.ChosenTurn()), EdgesText(literal.ChosenTurn())) << where;
    }
    // The board is left with its overlay off and holding the last line the search evaluated.
    EXPECT_FALSE(map.bktMap);
    EXPECT_EQ(ListText(map.bktEdges), ListText(literalMap.bktEdges)) << where;
    EXPECT_EQ(map.edges.size(), recorded);
  }

  oracle::LiteralMap literalMap;
  Map map;
  oracle::Ball literalBall;
  oracle::Ball ball;
  ManualClock clock;
  SeededRandom literalDraws;
  SeededRandom draws;
  oracle::LiteralSearch literal;
  BacktrackSearch fast;
};

TEST(SearchOracleTest, SameSearchOverRandomPositions) {
  ScopedLogCapture quiet;
  struct Size {
    int x, y;
  };
  for (const Size size : {Size{9, 11}, Size{7, 9}, Size{11, 13}}) {
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
      const int length = static_cast<int>(seed - 1) * 11;
      const oracle::Position position = oracle::RandomPosition(seed * 31, size.x, size.y, length);
      SearchPair pair(position, seed);
      for (GameDifficulty difficulty : {GameDifficulty::Easy, GameDifficulty::Medium}) {
        pair.ExpectSame(difficulty, std::to_string(size.x) + "x" + std::to_string(size.y) + " seed " +
                                        std::to_string(seed) + " difficulty " +
                                        std::to_string(static_cast<int>(difficulty)));
      }
    }
  }
}

// Hard searches take the reference a while, so fewer of them, on every size.
TEST(SearchOracleTest, SameHardSearch) {
  ScopedLogCapture quiet;
  struct Case {
    int x, y, plies;
    std::uint64_t seed;
  };
  for (const Case& c : {Case{9, 11, 0, 1}, Case{9, 11, 12, 6}, Case{9, 11, 25, 2}, Case{9, 11, 48, 3},
                        Case{9, 11, 70, 7}, Case{7, 9, 20, 4}, Case{7, 9, 41, 8}, Case{11, 13, 35, 5}}) {
    SearchPair pair(oracle::RandomPosition(c.seed, c.x, c.y, c.plies), c.seed);
    pair.ExpectSame(GameDifficulty::Hard,
                    std::to_string(c.x) + "x" + std::to_string(c.y) + " hard seed " + std::to_string(c.seed));
  }
}

TEST(SearchOracleTest, SameSearchWhenTheLimitsCutTheTree) {
  ScopedLogCapture quiet;
  const oracle::Position position = oracle::RandomPosition(7, 9, 11, 30);
  for (int budget : {1, 2, 50, 777}) {
    for (int depth : {0, 1, 3, 8}) {
      for (int turns : {0, 1, 2}) {
        SearchPair pair(position, 3);
        pair.literal.maxSteps = pair.fast.maxSteps = budget;
        pair.literal.maxDepth = pair.fast.maxDepth = depth;
        pair.literal.turnsMaxDepth = pair.fast.turnsMaxDepth = turns;
        pair.ExpectSame(static_cast<GameDifficulty>(0), "budget " + std::to_string(budget) + " depth " +
                                                            std::to_string(depth) + " turns " + std::to_string(turns));
      }
    }
  }
}

// A change of what the search does shows here; update the figures only for an intended change.
TEST(SearchSignatureTest, FixedSearchesGiveTheKnownSignature) {
  ScopedLogCapture quiet;
  const oracle::Signature s = oracle::ComputeSignature();
  EXPECT_EQ(s.searches, 36);
  EXPECT_EQ(s.nodes, 433012);
  EXPECT_EQ(s.turnHash, 0x3f2d7d1b3e641a12u);
}

}  // namespace
}  // namespace ps
