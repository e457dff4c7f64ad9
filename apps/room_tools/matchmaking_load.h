// The load tool's random matchmaking: servers sharing a Redis directory, players arriving at a set rate who each
// ask for a random opponent as the game does, and the time until their match starts.
#pragma once

#include <string>

namespace ps::load {

struct MatchmakingOptions {
  std::string serverBin;
  int nodes = 1;
  int clients = 0;             // client processes; 0: one per node
  double arrivals = 100.0;     // new players a second, all client processes together
  double seconds = 10.0;       // how long players arrive
  double holdMs = 1000.0;      // a player leaves this long after its match started
  double drainSeconds = 10.0;  // after the arrivals, the longest wait for the joins still under way
  unsigned seed = 1;           // of the arrival times
};

// Starts Redis and the servers, runs the arrivals, prints the figures and stops everything it started; 0 when
// every player was paired (all but one of an odd number) and nothing failed.
int RunMatchmaking(const MatchmakingOptions& options);

}  // namespace ps::load
