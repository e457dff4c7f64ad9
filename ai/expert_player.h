// The expert level at a match: the computer's turn and the hint for the player to move, each searched on a job
// that the caller polls once a frame, so the search never holds up the frame that started it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/expert_job.h"
#include "ai/expert_search.h"
#include "board/int_pair.h"
#include "match/computer_opponent.h"

namespace ps {

class ComputerSeat;
class Match;

class Resources;

// The resource name of the expert's learned value (a weights file of the assets).
inline constexpr const char* kExpertNetResource = "Expert/value_net.bin";

// The expert's learned value from the game's resources; null, with a log line saying why, when the file is
// missing or broken: the hand-written value then plays alone.
std::shared_ptr<const ExpertNet> LoadExpertNet(Resources& resources);

// Default think time per turn on the desktop, in seconds.
inline constexpr double kExpertDefaultThinkSeconds = 1.0;

// Where the search of a match stands: the position it was asked about, to tell whether the match has moved on.
struct MatchMark {
  const Match* match = nullptr;
  std::size_t steps = 0;
  int player = 0;
  bool operator==(const MatchMark&) const = default;
};
// The mark of `match` as it stands now.
MatchMark MarkOf(const Match& match);

class ExpertOpponent : public ComputerOpponent {
 public:
  // The seat is borrowed and must outlive the opponent; the job is owned.
  ExpertOpponent(ComputerSeat& seat, std::unique_ptr<ExpertJob> job, const ExpertSettings& settings = {});
  ~ExpertOpponent() override;

  // Marks the computer busy and starts the search for the player to move; the turn is played by a later Poll.
  void StartBackTrack() override;
  // Plays the found turn once the search has finished and clears the busy mark; true in the call that played it.
  bool Poll();
  // Stops a running search without playing anything and clears the busy mark.
  void Cancel();
  bool Thinking() const { return job_->Running(); }

  ExpertSettings settings;
  // The last finished search.
  const ExpertResult& lastResult() const { return last_; }

 private:
  ComputerSeat& seat_;
  std::unique_ptr<ExpertJob> job_;
  MatchMark mark_;
  ExpertResult last_;
};

// The expert's suggested turn for whoever is to move, shown without being played.
class ExpertHint {
 public:
  explicit ExpertHint(std::unique_ptr<ExpertJob> job, const ExpertSettings& settings = {});

  // Starts a search for the player to move of `match` (borrowed until the hint is cleared or shown).
  void Request(const Match& match);
  // Advances a running search; true once the suggestion of a request is ready (and still fits the match).
  bool Poll();
  // The suggested turn as board points from the ball on (the ball first); empty when there is none or the
  // match has moved on since it was found.
  std::vector<IntPair> Line() const;
  // Drops the request and the suggestion.
  void Clear();
  bool Pending() const { return job_->Running(); }

  ExpertSettings settings;

 private:
  std::unique_ptr<ExpertJob> job_;
  const Match* match_ = nullptr;
  MatchMark mark_;
  std::vector<IntPair> line_;
};

}  // namespace ps
