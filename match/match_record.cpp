/*
 * Keeps the times of a match's steps and builds the archive record from the match, the players'
 * details and those times. StepClock follows the step log through repeated Sync calls, and a
 * step's time is that of the Sync that first saw it, so Sync has to run regularly during play.
 */
#include "match/match_record.h"

#include <cstddef>

#include "board/map.h"

namespace ps {

void StepClock::Restart(std::int64_t nowMillis) {
  start_ = nowMillis;
  times_.clear();
  edges_.clear();
}

void StepClock::Sync(const Match& match, std::int64_t nowMillis) {
  const std::vector<MatchStep>& steps = match.steps();
  // Finds how many stamped steps still stand by comparing segments from the oldest on. If two of
  // five steps were taken back and another segment drawn, three times stay and the new step gets a
  // fresh one.
  std::size_t kept = 0;
  while (kept < times_.size() && kept < steps.size() && edges_[kept] == steps[kept].edge) ++kept;
  times_.resize(kept);
  edges_.resize(kept);
  for (std::size_t i = kept; i < steps.size(); ++i) {
    times_.push_back(nowMillis - start_);
    edges_.push_back(steps[i].edge);
  }
}

ArchivedMatch RecordOf(const Match& match, const MatchRecordInfo& info, const StepClock& clock) {
  ArchivedMatch record;
  record.kind = info.kind;
  record.level = info.level;
  record.player1 = info.player1;
  record.player2 = info.player2;
  record.nickname1 = info.nickname1;
  record.nickname2 = info.nickname2;
  record.country1 = info.country1;
  record.country2 = info.country2;
  record.sizeX = match.board().sizeX;
  record.sizeY = match.board().sizeY;
  record.starter = match.steps().empty() ? match.playerToMove() : match.steps().front().player;
  record.winner = match.state() == MatchState::Decided ? match.winner() : 0;
  MatchEnd end = StepsDecision(match);
  if (end == MatchEnd::None && match.state() == MatchState::Decided) end = info.outside;
  record.how = std::string(MatchEndName(end));
  record.notation = WriteNotation(match, {info.outside});
  const std::vector<std::int64_t>& times = clock.times();
  for (std::size_t i = 0; i < match.steps().size(); ++i) {
    const MatchStep& s = match.steps()[i];
    record.steps.push_back({StepDirection(s), s.player, i < times.size() ? times[i] : 0});
  }
  return record;
}

}  // namespace ps
