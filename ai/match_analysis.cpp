/*
 * Replays a match's notation into a list of positions, has a job search them one after another,
 * and judges each turn from the positions on either side of it. Start builds the list and launches
 * the first search; each Poll that finds a result stores it, judges the turn leading to that
 * position and launches the next search. Turn i lies between positions i and i + 1, so boards_
 * holds one entry more than played_. A position where the match was decided is known without a
 * search.
 */
#include "ai/match_analysis.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "board/directions.h"
#include "match/match.h"

namespace ps {

namespace {}  // namespace

// For scores inside the decided limits, 0 gives 0.5, 100 gives about 0.73 and -100 about 0.27.
double WinChance(int score) {
  if (score > kExpertDecided) return 1.0;
  if (score < -kExpertDecided) return 0.0;
  return 1.0 / (1.0 + std::exp(-static_cast<double>(score) / kChanceScale));
}

const char* TurnMarkName(TurnMark mark) {
  switch (mark) {
    case TurnMark::Inaccuracy: return "inaccuracy";
    case TurnMark::Mistake: return "mistake";
    case TurnMark::Blunder: return "blunder";
    case TurnMark::None: break;
  }
  return "";
}

MatchAnalysis::MatchAnalysis(std::unique_ptr<ExpertJob> job) : job_(std::move(job)) {}

MatchAnalysis::~MatchAnalysis() { job_->Cancel(); }

bool MatchAnalysis::Start(const NotationReading& reading, const AnalysisParams& params) {
  Cancel();
  boards_.clear();
  played_.clear();
  turns_.clear();
  next_ = 0;
  toSearch_ = 0;
  searched_ = 0;
  // The lists are already cleared here, so a refused reading leaves no trace of the analysis
  // before it.
  if (!reading.ok) return false;
  settings_ = ExpertSettings{};
  settings_.timeMs = params.thinkSeconds > 0.0 ? static_cast<std::int64_t>(params.thinkSeconds * 1000.0) : 0;
  settings_.maxNodes = params.maxNodes;
  settings_.threads = params.threads;
  settings_.tableBits = params.tableBits;
  settings_.net = params.net;

  // The position at the start of every whole turn; steps of a turn the match left unfinished are not judged.
  Match match(reading.sizeX, reading.sizeY);
  match.SetPlayerToMove(reading.starter);
  match.Begin();
  // Reads the match as it stands after the latest step, so the mover stored is the player about to
  // move.
  const auto snapshot = [&](int firstStep) {
    Position p;
    p.board = ExpertBoard(match.board(), match.ball(), match.playerToMove());
    p.mover = match.playerToMove();
    p.firstStep = firstStep;
    boards_.push_back(std::move(p));
  };
  snapshot(0);
  std::vector<int> turn;
  for (std::size_t i = 0; i < reading.directions.size(); ++i) {
    const IntPair offset = DirectionOffset(reading.directions[i]);
    const StepAnswer answer = match.StepBy(offset.x, offset.y);
    // A step the match doesn't record ends the replay; the whole turns before it are still
    // analysed.
    if (!answer.recorded()) break;
    turn.push_back(reading.directions[i]);
    // Tested before endsTurn because a winning step closes the turn whatever else it does. The
    // position gets its winner here, which keeps it out of the searches.
    if (answer.winner != 0) {
      snapshot(static_cast<int>(i) + 1);
      boards_.back().decidedFor = answer.winner;
      played_.push_back(std::move(turn));
      break;
    }
    if (answer.endsTurn()) {
      snapshot(static_cast<int>(i) + 1);
      played_.push_back(std::move(turn));
      // The vector was moved from, so it is cleared to a known empty state before the next turn
      // fills it.
      turn.clear();
    }
  }
  for (const Position& p : boards_) toSearch_ += p.decidedFor ? 0 : 1;
  StartNext();
  return true;
}

void MatchAnalysis::StartNext() {
  // Only the last position can be decided, as the replay stops there. The one before it has been
  // searched by then, so the final turn can be judged at once.
  while (next_ < boards_.size() && boards_[next_].decidedFor) {
    if (next_ > 0) AnalyseTurn(next_ - 1);
    ++next_;
  }
  running_ = next_ < boards_.size();
  if (running_) job_->Start(boards_[next_].board, settings_);
}

bool MatchAnalysis::Poll() {
  if (!running_) return false;
  std::optional<ExpertResult> result = job_->Poll();
  if (!result) return false;
  // The first position closes no turn, so its result usually returns false. In a match won on its
  // first turn, StartNext judges that turn within the same call, and the count shows it.
  const std::size_t known = turns_.size();
  boards_[next_].result = std::move(*result);
  boards_[next_].searched = true;
  ++searched_;
  if (next_ > 0) AnalyseTurn(next_ - 1);
  ++next_;
  StartNext();
  return turns_.size() != known;
}

void MatchAnalysis::Cancel() {
  job_->Cancel();
  running_ = false;
}

void MatchAnalysis::Finish(const std::function<void()>& wait) {
  while (running_) {
    if (wait) wait();
    Poll();
  }
}

double MatchAnalysis::Progress() const {
  if (boards_.empty()) return 0.0;
  if (toSearch_ == 0) return 1.0;
  return static_cast<double>(searched_) / static_cast<double>(toSearch_);
}

double MatchAnalysis::ChanceAt(std::size_t i, int player) const {
  const Position& p = boards_[i];
  if (p.decidedFor) return *p.decidedFor == player ? 1.0 : 0.0;
  const double chance = WinChance(p.result.score);
  // The score is from the side of the player to move: a chance of 0.7 for the mover is 0.3 for the
  // other player.
  return p.mover == player ? chance : 1.0 - chance;
}

std::vector<double> MatchAnalysis::Player1Chances() const {
  std::vector<double> chances;
  // Stops at the first unknown position, so entry i of the list is position i, with no gaps.
  for (std::size_t i = 0; i < boards_.size() && (boards_[i].searched || boards_[i].decidedFor); ++i) {
    chances.push_back(ChanceAt(i, 1));
  }
  return chances;
}

// Plays the turn on a copy of the board, asking for each step's result before making it. If no
// step decides the match, the opponent is to move and the question becomes whether they can win in
// that turn.
bool MatchAnalysis::LosesAtOnce(std::size_t i, const std::vector<int>& turn) const {
  ExpertBoard board = boards_[i].board;
  for (const int dir : turn) {
    const MoveResult r = board.Result(dir);
    if (r == MoveResult::Lose) return true;
    if (r == MoveResult::Win || r == MoveResult::Rejected) return false;
    board.Play(dir);
  }
  return ExpertSearch::CanWinThisTurn(board);
}

void MatchAnalysis::AnalyseTurn(std::size_t i) {
  const Position& from = boards_[i];
  const Position& to = boards_[i + 1];
  TurnAnalysis t;
  t.mover = from.mover;
  t.firstStep = from.firstStep;
  t.played = played_[i];
  t.before = ChanceAt(i, t.mover);
  t.after = ChanceAt(i + 1, t.mover);
  const std::vector<int>& best = from.result.turn;
  const bool same = best == t.played;
  // Playing the Expert's own turn costs nothing, even if the search after it came out lower than
  // the one before.
  t.lost = same ? 0.0 : std::max(0.0, t.before - t.after);
  // Lost at once: the match went to the opponent with this turn, or they reach the goal within their next one.
  const bool lostAtOnce = to.decidedFor ? *to.decidedFor != t.mover : to.result.winsNow;
  const bool wonBefore = from.result.score > kExpertDecided;
  // The later score is from the next mover's side, so a win kept by this turn's mover shows there
  // as a strongly negative number.
  const bool wonAfter = to.decidedFor ? *to.decidedFor == t.mover : to.result.score < -kExpertDecided;
  // A blunder is judged by outcome, ahead of the chance thresholds: the turn loses at once where
  // the Expert's would not, or it gives up a decided win. If the Expert's turn loses at once too,
  // that first reason falls away. Otherwise the loss decides: 0.70 to 0.45 loses 0.25, a mistake;
  // 0.70 to 0.55 loses 0.15, an inaccuracy.
  if (!same && ((lostAtOnce && !LosesAtOnce(i, best)) || (wonBefore && !wonAfter))) {
    t.mark = TurnMark::Blunder;
  } else if (t.lost >= kMistakeLoss) {
    t.mark = TurnMark::Mistake;
  } else if (t.lost >= kInaccuracyLoss) {
    t.mark = TurnMark::Inaccuracy;
  }
  if (t.mark != TurnMark::None) t.better = best;
  turns_.push_back(std::move(t));
}

PlayerSummary MatchAnalysis::Summary(int player) const {
  PlayerSummary s;
  double lost = 0.0;
  for (const TurnAnalysis& t : turns_) {
    if (t.mover != player) continue;
    ++s.turns;
    lost += t.lost;
    s.inaccuracies += t.mark == TurnMark::Inaccuracy ? 1 : 0;
    s.mistakes += t.mark == TurnMark::Mistake ? 1 : 0;
    s.blunders += t.mark == TurnMark::Blunder ? 1 : 0;
  }
  // Four turns that lost 0.4 in total average 0.1, an accuracy of 90. A player with no turns keeps
  // the default 100.
  if (s.turns > 0) s.accuracy = 100.0 * (1.0 - lost / s.turns);
  return s;
}

}  // namespace ps
