// A referee for the rooms of one game version: it sees every room change before it is relayed, may refuse it,
// keeps its own clock and decides the match. The room server stays game-neutral; each game brings its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "protocol/protocol.h"

namespace ps::rooms {

// What a judge says of one message; a refusal goes to the sender as an error and is not relayed.
struct JudgeVerdict {
  const char* code = nullptr;  // null: accepted
  std::string message;

  bool accepted() const { return code == nullptr; }
  static JudgeVerdict Accept() { return {}; }
  static JudgeVerdict Refuse(const char* code, std::string message) { return {code, std::move(message)}; }
};

// A match the judge decided.
struct JudgeDecision {
  int winner = 0;                // the winner's actor number
  int loser = 0;                 // the loser's actor number
  int winnerSide = 0;            // the winner's player number in the game (1 or 2)
  std::string reason;            // a short word, e.g. "goal"
  Json record = Json::object();  // the judge's account of the match for the archive, e.g. its steps and times
};

// The room as the judge may see it when a message arrives.
struct JudgeRoom {
  int master = 0;           // the host's actor number
  std::vector<int> active;  // the actors present, lowest first
  std::int32_t clock = 0;   // the service clock now
};

class RoomJudge {
 public:
  virtual ~RoomJudge() = default;
  // An event from `actor`, before the others get it.
  virtual JudgeVerdict OnEvent(const JudgeRoom& room, int actor, int code, const Json& content) = 0;
  // A remote call from `actor`, before the others get it.
  virtual JudgeVerdict OnCall(const JudgeRoom& room, int actor, const std::string& method, const Json& args) = 0;
  // A change of the room properties by `actor` (the changed keys), before it is merged and relayed.
  virtual JudgeVerdict OnRoomProps(const JudgeRoom& room, int actor, const Json& changed) = 0;
  // `actor` left the room or dropped out of it.
  virtual void OnLeave(const JudgeRoom& room, int actor) = 0;
  // The service clock moved on; a limit may have run out.
  virtual void OnTick(const JudgeRoom& room) = 0;
  // Milliseconds from `now` until OnTick has work; empty when none.
  virtual std::optional<std::int64_t> MsUntilDeadline(std::int32_t now) const = 0;
  // The decision made since the last call, once; empty when none.
  virtual std::optional<JudgeDecision> TakeDecision() = 0;
};

// Makes the judge of one new room.
using RoomJudgeFactory = std::function<std::unique_ptr<RoomJudge>()>;

}  // namespace ps::rooms
