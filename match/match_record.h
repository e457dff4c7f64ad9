// A match as the archive keeps it: the times of its steps and the record built from the match model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "match/match.h"
#include "match/match_notation.h"
#include "services/match_archive.h"

namespace ps {

class Edge;

// The time of every step of one match, kept in step with its log (new steps stamped, taken-back ones dropped).
class StepClock {
 public:
  // Starts a new match at `nowMillis`; no step times.
  void Restart(std::int64_t nowMillis);
  // Stamps the steps recorded since the last call with `nowMillis` and forgets the ones taken back.
  void Sync(const Match& match, std::int64_t nowMillis);
  // Milliseconds from the start to each step, oldest first.
  const std::vector<std::int64_t>& times() const { return times_; }

 private:
  std::int64_t start_ = 0;
  std::vector<std::int64_t> times_;
  std::vector<const Edge*> edges_;  // the segment of each stamped step, to tell a taken-back step from a new one
};

// Who played and how a match decided outside its steps ended.
struct MatchRecordInfo {
  std::string kind = "computer";  // "computer", "two players", "cup" or "online"
  int level = 0;
  std::string player1;
  std::string player2;
  std::string nickname1;  // online only
  std::string nickname2;
  std::string country1;
  std::string country2;
  MatchEnd outside = MatchEnd::Left;  // Time or Left, for a decision not made by a step
};

// The archive's record of `match` with the step times of `clock` (0 for steps it has no time for).
ArchivedMatch RecordOf(const Match& match, const MatchRecordInfo& info, const StepClock& clock);

}  // namespace ps
