// A headless online player: the real game (connection, turn protocol, coordinator, match controller) on the
// headless engine, with the computer choosing its steps, playing a number of matches and keeping each one's result.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/game_types.h"

namespace ps {

class HeadlessEngine;
class RoomService;

struct BotParams {
  std::string serverUrl{};
  std::string room{};  // empty: a random opponent
  std::string nickname{};
  GameDifficulty level = GameDifficulty::Easy;
  int matches = 1;
  float timeScale = 1.0F;  // game time per real second: shorter animations and end pauses
  std::uint64_t seed = 1;
};

// One decided match as this bot saw it.
struct BotMatch {
  int winner = 0;
  int me = 0;                   // this bot's player number
  bool opponentPresent = true;  // false when the opponent left or dropped out
  std::string board{};          // the steps, "x1,y1>x2,y2:p;" each, in order
};

class BotRunner {
 public:
  explicit BotRunner(const BotParams& params);
  ~BotRunner();
  BotRunner(const BotRunner&) = delete;
  BotRunner& operator=(const BotRunner&) = delete;

  // One frame of `seconds` real time; after a decided match, asks for the next one until enough were played.
  void Frame(double seconds);
  // Every match played to a decision has been recorded and no more are wanted.
  bool Done() const;
  const std::vector<BotMatch>& matches() const { return matches_; }
  // Every rating change the server reported, in order: before and after.
  const std::vector<std::pair<double, double>>& ratings() const { return ratings_; }
  // Where this bot stands, in one line: its connection, its room and the match on its screen.
  std::string Status() const;
  const BotParams& params() const { return params_; }

 private:
  BotParams params_;
  std::unique_ptr<RoomService> rooms_;
  std::unique_ptr<HeadlessEngine> engine_;
  std::vector<BotMatch> matches_;
  std::vector<std::pair<double, double>> ratings_;
  double lastDecidedAt_ = 0.0;  // real seconds of the engine
  bool wasLive_ = false;
  bool askedAgain_ = true;
};

}  // namespace ps
