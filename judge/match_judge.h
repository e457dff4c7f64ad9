// The room server's referee for this game's online matches: it follows the starting player, the turn properties
// and the step events, keeps the board with the game's own rules, refuses what is not the sender's to do, times
// the turns on the server's clock and decides the match.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "match/match.h"
#include "roomserver/room_judge.h"

namespace ps {

struct MatchJudgeConfig {
  int sizeX = 9;
  int sizeY = 11;
  std::int64_t turnMs = 30000;   // a turn's time, as the game gives it
  std::int64_t bonusMs = 10000;  // added for every step that keeps the turn
  // Added before a time-out is decided: a step sent in time on the mover's clock still arrives in time here.
  std::int64_t graceMs = 2000;
};

class MatchJudge final : public rooms::RoomJudge {
 public:
  explicit MatchJudge(MatchJudgeConfig config = {});

  rooms::JudgeVerdict OnEvent(const rooms::JudgeRoom& room, int actor, int code, const rooms::Json& content) override;
  rooms::JudgeVerdict OnCall(const rooms::JudgeRoom& room, int actor, const std::string& method,
                             const rooms::Json& args) override;
  rooms::JudgeVerdict OnRoomProps(const rooms::JudgeRoom& room, int actor, const rooms::Json& changed) override;
  void OnLeave(const rooms::JudgeRoom& room, int actor) override;
  void OnTick(const rooms::JudgeRoom& room) override;
  std::optional<std::int64_t> MsUntilDeadline(std::int32_t now) const override;
  std::optional<rooms::JudgeDecision> TakeDecision() override;

  // The judge's own match, for tests and logs.
  const Match& match() const { return match_; }
  // The actor playing as `player` (1 or 2) in the current or last match; 0 before any.
  int ActorOf(int player) const { return player == 1 || player == 2 ? actors_[player] : 0; }

 private:
  bool live() const { return match_.state() == MatchState::Playing; }
  int mover() const { return actors_[match_.playerToMove()]; }
  std::int64_t Elapsed(std::int32_t now) const;
  // Decides a time-out whose limit ran out by `now`.
  void CatchUp(std::int32_t now);
  void Decide(int winner, const char* reason);
  // The archive's account of the match so far: its notation, starter, sides and every step with its time.
  rooms::Json Record(const std::string& reason) const;

  MatchJudgeConfig config_;
  Match match_;
  int actors_[3] = {0, 0, 0};    // by player number
  std::int32_t turnStart_ = 0;   // the service clock when the current turn began here
  std::int32_t matchStart_ = 0;  // the service clock at the start call
  int starter_ = 1;
  rooms::Json steps_ = rooms::Json::array();  // {"side", "to": [x, y], "ms": since the start}
  std::int64_t budgetMs_ = 0;                 // the current turn's time
  std::optional<rooms::JudgeDecision> decision_;
};

// The game version whose rooms the server referees with a MatchJudge.
inline constexpr const char* kJudgedGameVersion = "1.0";

// A factory for the room server.
rooms::RoomJudgeFactory MatchJudgeFactory(MatchJudgeConfig config = {});

}  // namespace ps
