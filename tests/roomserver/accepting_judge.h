// A judge that refuses nothing, so a game version's listed matches are rated; a call "Win" decides the match for
// its caller.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "roomserver/room_judge.h"

namespace ps::rooms::testing {

class AcceptingJudge final : public RoomJudge {
 public:
  JudgeVerdict OnEvent(const JudgeRoom&, int, int, const Json&) override { return JudgeVerdict::Accept(); }
  JudgeVerdict OnCall(const JudgeRoom& room, int actor, const std::string& method, const Json&) override {
    if (method == "Win" && room.active.size() == 2)
      decision_ = JudgeDecision{actor, room.active[0] == actor ? room.active[1] : room.active[0], 1, "goal"};
    return JudgeVerdict::Accept();
  }
  JudgeVerdict OnRoomProps(const JudgeRoom&, int, const Json&) override { return JudgeVerdict::Accept(); }
  void OnLeave(const JudgeRoom&, int) override {}
  void OnTick(const JudgeRoom&) override {}
  std::optional<std::int64_t> MsUntilDeadline(std::int32_t) const override { return std::nullopt; }
  std::optional<JudgeDecision> TakeDecision() override { return std::exchange(decision_, std::nullopt); }

 private:
  std::optional<JudgeDecision> decision_;
};

}  // namespace ps::rooms::testing
