/*
 * Runs the game's search on a fixed set of seeded positions and folds the results into one
 * Signature. Each position comes from RandomPosition and is replayed on a new Map, and the chosen
 * turn's edges go through Mix in playing order. Three sizes, four seeds and three difficulties
 * make 36 searches.
 */
#include "tests/oracle/signature.h"

#include "ai/backtrack_search.h"
#include "board/map.h"
#include "tests/oracle/positions.h"

namespace ps::oracle {
namespace {

// Takes the four bytes lowest first by shifting, so the hash does not depend on the machine's byte
// order.
void Mix(std::uint64_t& hash, int value) {
  for (int i = 0; i < 4; ++i) {
    hash ^= static_cast<std::uint64_t>((static_cast<unsigned>(value) >> (8 * i)) & 0xFFu);
    hash *= 1099511628211ull;
  }
}

}  // namespace

Signature ComputeSignature() {
  Signature s;
  s.turnHash = 14695981039346656037ull;
  struct Size {
    int x, y;
  };
  for (const Size size : {Size{9, 11}, Size{7, 9}, Size{11, 13}}) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
      for (int difficulty = 1; difficulty <= 3; ++difficulty) {
        const Position position = RandomPosition(seed, size.x, size.y, static_cast<int>(seed) * 12);
        Map map(size.x, size.y);
        const Ball ball = Replay(map, position.dirs);
        // Nothing here advances this clock, so the node counts do not depend on the machine's
        // speed.
        ManualClock clock;
        SeededRandom random(seed);
        BacktrackSearch search({&clock, &random, false});
        search.Search(map, ball.point, ball.player, static_cast<GameDifficulty>(difficulty));
        ++s.searches;
        s.nodes += search.steps;
        for (const Edge& e : search.ChosenTurn()) {
          Mix(s.turnHash, e.point2->x);
          Mix(s.turnHash, e.point2->y);
          Mix(s.turnHash, e.Player);
        }
        // Closes each turn, and leaves a trace in the hash even when no turn was chosen.
        Mix(s.turnHash, -1);
      }
    }
  }
  return s;
}

}  // namespace ps::oracle
