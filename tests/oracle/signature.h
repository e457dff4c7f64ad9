// The behaviour signature of the game's search: a fixed set of searches, their total node count
// and a hash of the chosen turns; any change of what the search does changes it.
#pragma once

#include <cstdint>

namespace ps::oracle {

inline constexpr std::uint64_t kMidGameSeed = 20240611;  // the seed of the benchmarks' mid-game position
inline constexpr int kMidGamePlies = 30;                 // steps played before the mid-game search
inline constexpr int kLateGamePlies = 55;                // steps played before the later mid-game search

struct Signature {
  int searches = 0;
  std::int64_t nodes = 0;      // the searches' `steps`, summed
  std::uint64_t turnHash = 0;  // FNV-1a over the chosen turns' points and owners
};

// Runs the fixed searches with pinned random draws on the game's board and search.
Signature ComputeSignature();

}  // namespace ps::oracle
