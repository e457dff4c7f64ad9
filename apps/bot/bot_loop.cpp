/*
 * Drives the bots from one thread with a steady clock, giving each round the measured time since
 * the previous one.
 */
#include "apps/bot/bot_loop.h"

#include <chrono>
#include <thread>

#include "apps/bot/bot_runner.h"

namespace ps {

bool RunBots(const std::vector<BotRunner*>& bots, const std::function<bool()>& done, double maxSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  for (;;) {
    // Tested before the time limit, so a condition met in the last round still counts as success.
    if (done()) return true;
    const auto now = Clock::now();
    if (std::chrono::duration<double>(now - start).count() > maxSeconds) return false;
    const double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    for (BotRunner* bot : bots) bot->Frame(dt);
    std::this_thread::sleep_until(now + std::chrono::milliseconds(16));
  }
}

}  // namespace ps
