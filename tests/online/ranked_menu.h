// A headless game's menu with its client on in-process rooms that may keep lasting players in a store; the rooms'
// clock moves on with every frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "roomserver/player_store.h"
#include "tests/online/online_fixture.h"
#include "tests/roomserver/plain_hasher.h"

namespace ps {

class RankedMenuTest : public ::testing::Test {
 protected:
  RankedMenuTest() : rooms_({.clockMs = [this] { return static_cast<std::int64_t>(now_); }}) {}
  // The game and its client go before the rooms.
  ~RankedMenuTest() override {
    game_.reset();
    client_.reset();
  }

  // Frames for `seconds`.
  void Run(double seconds) {
    for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
      now_ += 1000.0 / 60.0;
      game_->engine.Step(1.0 / 60.0);
    }
  }
  // Frames until `condition` holds; false when 600 frames did not bring it.
  bool RunUntil(const std::function<bool()>& condition) {
    return game_->engine.StepUntil(
        [&] {
          now_ += 1000.0 / 60.0;
          return condition();
        },
        600);
  }

  double now_ = 0.0;
  rooms::MemoryPlayerStore store_;
  const rooms::testing::PlainHasher hasher_;
  LoopbackRooms rooms_;
  std::unique_ptr<RoomService> client_;
  std::unique_ptr<GameScreen> game_;
};

}  // namespace ps
