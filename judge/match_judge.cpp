/*
 * Referees a two-player match from the calls, events and property changes of one room. An accepted
 * start call fixes who plays as 1 and 2 and resets the board and the turn clock; after that, step
 * events are checked for sender, shape and distance before the board's own rules answer. Match
 * messages are weighed only after CatchUp has decided a turn that ran out. The judge keeps no
 * timer of its own and relies on the clock passed in with each call.
 */
#include "judge/match_judge.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "board/map.h"
#include "board/point.h"
#include "match/match_notation.h"

namespace ps {

namespace {

// The wire names of the game's turn protocol.
constexpr int kStepCode = 1;       // a step after which the mover goes on
constexpr int kFinalStepCode = 2;  // a step that passes the turn
constexpr const char* kStartMethod = "SetStartingPlayer";
constexpr const char* kTurnKey = "Turn";
constexpr const char* kTurnStartKey = "TStart";

std::optional<int> Int32(const rooms::Json& value) {
  // The range is checked on the 64-bit value, because narrowing first could turn a huge number
  // into a plausible small one.
  const std::optional<std::int64_t> n = rooms::WholeNumber(value);
  if (!n || *n < std::numeric_limits<std::int32_t>::min() || *n > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<int>(*n);
}

// Milliseconds from `from` to `now` on the wrapping service clock.
std::int64_t Since(std::int32_t from, std::int32_t now) {
  // Unsigned subtraction wraps without overflow: from 2147483600 to -2147483600 gives 96 ms. The
  // result is right for spans under 2^31 ms, roughly 24 days.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(from));
}

}  // namespace

MatchJudge::MatchJudge(MatchJudgeConfig config) : config_(config), match_(config.sizeX, config.sizeY) {}

std::int64_t MatchJudge::Elapsed(std::int32_t now) const { return Since(turnStart_, now); }

void MatchJudge::CatchUp(std::int32_t now) {
  // With the default settings and no bonus a turn is still open at 31999 ms and lost at 32000 ms,
  // the same limit that MsUntilDeadline counts down to.
  if (live() && Elapsed(now) >= budgetMs_ + config_.graceMs) Decide(OtherPlayer(match_.playerToMove()), "time");
}

void MatchJudge::Decide(int winner, const char* reason) {
  // Comes before Record, which reads match_ for the notation.
  match_.Decide(winner);
  decision_ = rooms::JudgeDecision{actors_[winner], actors_[OtherPlayer(winner)], winner, reason, Record(reason)};
}

rooms::Json MatchJudge::Record(const std::string& reason) const {
  const MatchEnd outside = reason == "time" ? MatchEnd::Time : MatchEnd::Left;
  return rooms::Json{{"notation", WriteNotation(match_, {outside, true})},
                     {"size", {config_.sizeX, config_.sizeY}},
                     {"starter", starter_},
                     {"actors", {actors_[1], actors_[2]}},
                     {"steps", steps_}};
}

rooms::JudgeVerdict MatchJudge::OnCall(const rooms::JudgeRoom& room, int actor, const std::string& method,
                                       const rooms::Json& args) {
  if (method != kStartMethod) return rooms::JudgeVerdict::Accept();
  CatchUp(room.clock);
  namespace errors = rooms::errors;
  if (live()) return rooms::JudgeVerdict::Refuse(errors::kMatchLive, "a match is being played");
  if (actor != room.master) return rooms::JudgeVerdict::Refuse(errors::kNotHost, "only the host starts a match");
  if (room.active.size() != 2) return rooms::JudgeVerdict::Refuse(errors::kNoMatch, "a match needs two players");
  const std::optional<int> first = args.is_array() && args.size() == 1 ? Int32(args[0]) : std::nullopt;
  if (!first || (*first != 1 && *first != 2))
    return rooms::JudgeVerdict::Refuse(errors::kBadCall, "the starting player is 1 or 2");
  // The host plays as 1, the other player as 2.
  actors_[1] = room.master;
  actors_[2] = room.active[0] == room.master ? room.active[1] : room.active[0];
  match_.Reset(config_.sizeX, config_.sizeY);
  match_.Begin();
  match_.SetPlayerToMove(*first);
  starter_ = *first;
  matchStart_ = room.clock;
  steps_ = rooms::Json::array();
  turnStart_ = room.clock;
  budgetMs_ = config_.turnMs;
  decision_.reset();
  return rooms::JudgeVerdict::Accept();
}

rooms::JudgeVerdict MatchJudge::OnEvent(const rooms::JudgeRoom& room, int actor, int code, const rooms::Json& content) {
  // The code only picks out step events; whether the turn passes is taken from the board's answer,
  // not from the code sent.
  if (code != kStepCode && code != kFinalStepCode) return rooms::JudgeVerdict::Accept();
  CatchUp(room.clock);
  namespace errors = rooms::errors;
  if (!live()) return rooms::JudgeVerdict::Refuse(errors::kNoMatch, "no match is being played");
  if (actor != mover()) return rooms::JudgeVerdict::Refuse(errors::kNotYourTurn, "the other player is to move");
  const rooms::Json* move = content.is_object() && content.contains("move") ? &content["move"] : nullptr;
  const std::optional<int> x =
      move != nullptr && move->is_array() && move->size() == 2 ? Int32((*move)[0]) : std::nullopt;
  // Empty whenever x is, so the single test of y below covers a missing move, a wrong length and a
  // bad number in either place.
  const std::optional<int> y = x ? Int32((*move)[1]) : std::nullopt;
  if (!y) return rooms::JudgeVerdict::Refuse(errors::kIllegalStep, "a step is the point [x, y] the ball moves to");
  // The rules library also answers for points away from the ball; a step goes to one of its neighbours.
  const Point* from = match_.ball();
  if (from == nullptr || std::abs(*x - from->x) > 1 || std::abs(*y - from->y) > 1)
    return rooms::JudgeVerdict::Refuse(errors::kIllegalStep, "a step goes to a neighbour of the ball");
  // Read before StepTo, which may hand the turn to the other player.
  const int player = match_.playerToMove();
  const StepAnswer answer = match_.StepTo(*x, *y);
  if (!answer.recorded())
    return rooms::JudgeVerdict::Refuse(errors::kIllegalStep, "the ball cannot move to that point");
  steps_.push_back(rooms::Json{{"side", player}, {"to", {*x, *y}}, {"ms", Since(matchStart_, room.clock)}});
  if (answer.winner != 0) {
    const Point* ball = match_.ball();
    const bool inGoal = ball == match_.board().winPoint1 || ball == match_.board().winPoint2;
    // A win for the side that did not move counts as an own goal when the ball lies on a goal
    // point, and as stuck otherwise.
    Decide(answer.winner, answer.winner == player ? "goal" : inGoal ? "own_goal" : "stuck");
  } else if (answer.endsTurn()) {
    turnStart_ = room.clock;
    budgetMs_ = config_.turnMs;
  } else {
    // turnStart_ is left alone, so bonuses add up: after two extra steps the defaults give 50000
    // ms from the turn's start, not from the last step.
    budgetMs_ += config_.bonusMs;
  }
  return rooms::JudgeVerdict::Accept();
}

rooms::JudgeVerdict MatchJudge::OnRoomProps(const rooms::JudgeRoom& room, int actor, const rooms::Json& changed) {
  CatchUp(room.clock);
  // The turn's number and start are the mover's to write; the server's clock never reads them.
  const bool turnKeys = changed.is_object() && (changed.contains(kTurnKey) || changed.contains(kTurnStartKey));
  if (live() && turnKeys && actor != mover())
    return rooms::JudgeVerdict::Refuse(rooms::errors::kNotYourTurn, "only the player to move starts a turn");
  return rooms::JudgeVerdict::Accept();
}

void MatchJudge::OnLeave(const rooms::JudgeRoom& room, int actor) {
  CatchUp(room.clock);
  // If time ran out before this departure, the match is already decided and leaving does not
  // change the winner.
  if (!live()) return;
  if (actor == actors_[1]) Decide(2, "left");
  if (actor == actors_[2]) Decide(1, "left");
}

void MatchJudge::OnTick(const rooms::JudgeRoom& room) { CatchUp(room.clock); }

std::optional<std::int64_t> MatchJudge::MsUntilDeadline(std::int32_t now) const {
  if (!live()) return std::nullopt;
  return std::max<std::int64_t>(0, budgetMs_ + config_.graceMs - Elapsed(now));
}

std::optional<rooms::JudgeDecision> MatchJudge::TakeDecision() {
  // Moving from an optional leaves it engaged, so the reset below is what makes a second call
  // return nothing.
  std::optional<rooms::JudgeDecision> out = std::move(decision_);
  decision_.reset();
  return out;
}

rooms::RoomJudgeFactory MatchJudgeFactory(MatchJudgeConfig config) {
  // The config is captured by value, so the factory can outlive its caller, and each call makes a
  // separate judge.
  return [config] { return std::make_unique<MatchJudge>(config); };
}

}  // namespace ps
