// Two online games in one process on the in-process rooms, on one shared clock that every frame advances.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/edge.h"
#include "board/point.h"
#include "match/play_manager.h"
#include "net/loopback/loopback_rooms.h"
#include "online/tarvix_connect.h"
#include "online/tarvix_multiplayer.h"
#include "platform/engine_local.h"
#include "tests/game/game_screen.h"

namespace ps {

struct OnlineSide {
  std::string country = "Italy";
  std::string nickname{};
  std::string room{};  // empty: a random opponent
  std::uint64_t seed = 7;
};

class OnlineWorld {
 public:
  OnlineWorld() : rooms_({.clockMs = [this] { return static_cast<std::int64_t>(nowMs_); }}) {}
  ~OnlineWorld() {
    games_.clear();
    clients_.clear();
    bare_.clear();
  }

  // A game on its own engine and room client, started on the match screen in online mode.
  GameScreen& Add(const OnlineSide& side) {
    clients_.push_back(rooms_.CreateClient());
    GameScreenParams params;
    params.mode = GameType::Online;
    params.country1 = side.country;
    params.reachability = InternetReachability::LocalNetwork;
    params.seed = side.seed;
    params.rooms = clients_.back().get();
    params.room = side.room;
    params.nickname = side.nickname;
    games_.push_back(std::make_unique<GameScreen>(params));
    return *games_.back();
  }

  // A client of game version `version` with no game, connected to the rooms; every frame delivers its news.
  RoomService& AddBareClient(const std::string& version) {
    bare_.push_back(rooms_.CreateClient());
    RoomService& client = *bare_.back();
    ConnectSettings settings;
    settings.gameVersion = version;
    client.ConnectUsingSettings(settings);
    client.DispatchNotifications();
    return client;
  }

  // One frame of `seconds` on the shared clock for every game.
  void Step(double seconds = 1.0 / 60.0) {
    nowMs_ += seconds * 1000.0;
    rooms_.Tick();
    for (auto& client : bare_) client->DispatchNotifications();
    for (auto& game : games_) game->engine.Step(seconds);
  }
  // One frame on the shared clock for `game` alone, as if the other phones were stalled.
  void StepOnly(GameScreen& game, double seconds = 1.0 / 60.0) {
    nowMs_ += seconds * 1000.0;
    rooms_.Tick();
    game.engine.Step(seconds);
  }
  template <class Condition>
  bool StepUntil(Condition condition, int maxFrames = 3000, double seconds = 1.0 / 60.0) {
    for (int i = 0; i < maxFrames; ++i) {
      if (condition()) return true;
      Step(seconds);
    }
    return condition();
  }
  void StepSeconds(double seconds, double frame = 1.0 / 60.0) {
    for (double t = 0.0; t < seconds - 1e-9; t += frame) Step(frame);
  }

  RoomService& client(std::size_t index) { return *clients_.at(index); }
  LoopbackRooms& rooms() { return rooms_; }
  double nowMs() const { return nowMs_; }

 private:
  double nowMs_ = 1000.0;
  LoopbackRooms rooms_;
  std::vector<std::unique_ptr<RoomService>> clients_;
  std::vector<std::unique_ptr<RoomService>> bare_;
  std::vector<std::unique_ptr<GameScreen>> games_;
};

inline TarvixMultiplayer& Coordinator(GameScreen& game) { return *TarvixMultiplayer::Instance.of(game.engine); }
inline TarvixConnect& Connection(GameScreen& game) { return *TarvixConnect::Instance.of(game.engine); }

// A local human step to the point (x, y), as the input would make it.
inline bool StepTo(GameScreen& game, int x, int y) {
  PlayManager& pm = game.pm();
  return pm.DirectionalMove(x - pm.currentLocation->x, y - pm.currentLocation->y);
}

// The recorded segments of a game: both ends and the mover, in order.
inline std::vector<std::vector<int>> Segments(GameScreen& game) {
  std::vector<std::vector<int>> out;
  for (const MatchStep& step : game.pm().match.steps()) {
    out.push_back(
        {step.edge->point1->x, step.edge->point1->y, step.edge->point2->x, step.edge->point2->y, step.player});
  }
  return out;
}

}  // namespace ps
