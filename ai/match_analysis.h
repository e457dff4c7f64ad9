// The Expert's view of a finished match: each turn's win chance before and after it, the turns that lost ground
// marked, the Expert's better turn for them and a summary per player; searched one position at a time on a job.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ai/expert_board.h"
#include "ai/expert_job.h"
#include "ai/expert_search.h"
#include "match/match_notation.h"

namespace ps {

// What the analysis asks of the search at each position.
struct AnalysisParams {
  double thinkSeconds = 0.5;  // per position; 0 or less: no clock (then set maxNodes)
  std::int64_t maxNodes = 0;  // node budget per position; 0: none
  int threads = 1;            // search threads, where the job runs on threads of its own
  int tableBits = 20;
  std::shared_ptr<const ExpertNet> net;  // the learned value; null: the hand-written value alone
};

// Chance lost by a turn from which it counts as an inaccuracy, and as a mistake.
inline constexpr double kInaccuracyLoss = 0.10;
inline constexpr double kMistakeLoss = 0.20;
// Search units per unit of the logistic that turns a score into a chance (the scale the learned value was fitted on).
inline constexpr double kChanceScale = 100.0;

// The mover's chance to win for a search score from the mover's side: 1 and 0 for decided scores, else the
// logistic of score / kChanceScale.
double WinChance(int score);

enum class TurnMark { None, Inaccuracy, Mistake, Blunder };

// "inaccuracy", "mistake", "blunder"; empty for None.
const char* TurnMarkName(TurnMark mark);

struct TurnAnalysis {
  int mover = 1;
  int firstStep = 0;        // steps of the match before the turn
  std::vector<int> played;  // the turn's directions
  double before = 0.5;      // the mover's chance before the turn
  double after = 0.5;       // and after it
  double lost = 0.0;        // before - after, never below 0; 0 where the Expert would have played the same
  TurnMark mark = TurnMark::None;
  std::vector<int> better;  // the Expert's turn where the played one is marked; empty otherwise
};

struct PlayerSummary {
  int turns = 0;
  double accuracy = 100.0;  // 100 * (1 - the mean chance lost per turn)
  int inaccuracies = 0;
  int mistakes = 0;
  int blunders = 0;
};

class MatchAnalysis {
 public:
  // The job is owned; each position is one search on it.
  explicit MatchAnalysis(std::unique_ptr<ExpertJob> job);
  ~MatchAnalysis();
  MatchAnalysis(const MatchAnalysis&) = delete;
  MatchAnalysis& operator=(const MatchAnalysis&) = delete;

  // Cancels any running analysis and starts one of the whole turns of `reading`; false when it was refused.
  bool Start(const NotationReading& reading, const AnalysisParams& params = {});
  // Takes a finished search and starts the next; true when a turn's analysis became known in this call.
  bool Poll();
  // Stops the search and keeps what is known so far.
  void Cancel();
  // Polls until every turn is known, calling `wait` (when given) before each look at the running job.
  void Finish(const std::function<void()>& wait = {});

  bool Running() const { return running_; }
  // Every turn is known.
  bool Finished() const { return !running_ && next_ >= boards_.size() && !boards_.empty(); }
  // Share of the positions searched, 0 to 1.
  double Progress() const;

  // The turns known so far, in order; all of them once finished.
  const std::vector<TurnAnalysis>& turns() const { return turns_; }
  // The whole turns of the match, known or not.
  int turnCount() const { return static_cast<int>(boards_.empty() ? 0 : boards_.size() - 1); }
  // Player 1's chance at the start of each turn and after the last, as far as known.
  std::vector<double> Player1Chances() const;
  PlayerSummary Summary(int player) const;

 private:
  struct Position {
    ExpertBoard board;
    int mover = 1;
    int firstStep = 0;
    std::optional<int> decidedFor;  // the winner when the match ended here
    bool searched = false;
    ExpertResult result;
  };
  void StartNext();
  // Fills the analysis of the turn from position `i` to `i + 1`, both known.
  void AnalyseTurn(std::size_t i);
  // The mover's chance at position `i` for `player`.
  double ChanceAt(std::size_t i, int player) const;
  // Whether playing `turn` from position `i` loses within the opponent's next turn.
  bool LosesAtOnce(std::size_t i, const std::vector<int>& turn) const;

  std::unique_ptr<ExpertJob> job_;
  ExpertSettings settings_;
  std::vector<Position> boards_;
  std::vector<std::vector<int>> played_;
  std::vector<TurnAnalysis> turns_;
  std::size_t next_ = 0;  // the position searched or to be searched next
  bool running_ = false;
  int toSearch_ = 0;
  int searched_ = 0;
};

}  // namespace ps
