// Runs bots on the wall clock, one frame each in turn, until a condition holds or the time is up.
#pragma once

#include <functional>
#include <vector>

namespace ps {

class BotRunner;

// Steps every bot with the real time since the last round, about 60 rounds a second, until `done` holds (true)
// or `maxSeconds` ran out (false).
bool RunBots(const std::vector<BotRunner*>& bots, const std::function<bool()>& done, double maxSeconds);

}  // namespace ps
