/*
 * Connects the expert search to a live match, for the computer's turn and for the hint. Both users
 * build an ExpertBoard from the match, record a MatchMark beside it and start a job; a later Poll
 * collects the result and uses it only while a fresh mark still equals the recorded one. The
 * opponent plays the directions through its seat, whereas the hint only turns them into points to
 * show.
 */
#include "ai/expert_player.h"

#include <utility>

#include "ai/expert_board.h"
#include "base/log.h"
#include "board/directions.h"
#include "board/map.h"
#include "board/point.h"
#include "match/match.h"
#include "match/match_views.h"
#include "platform/resources.h"

namespace ps {

std::shared_ptr<const ExpertNet> LoadExpertNet(Resources& resources) {
  const std::optional<std::string> bytes = resources.LoadText(kExpertNetResource);
  if (!bytes) {
    Log("Expert network missing: the hand-written value plays");
    return nullptr;
  }
  std::string error;
  std::shared_ptr<const ExpertNet> net = ExpertNet::FromBytes(*bytes, error);
  if (!net) Log("Expert network refused (" + error + "): the hand-written value plays");
  return net;
}

MatchMark MarkOf(const Match& match) { return {&match, match.steps().size(), match.playerToMove()}; }

ExpertOpponent::ExpertOpponent(ComputerSeat& seat, std::unique_ptr<ExpertJob> job, const ExpertSettings& s)
    : settings(s), seat_(seat), job_(std::move(job)) {}

ExpertOpponent::~ExpertOpponent() { job_->Cancel(); }

void ExpertOpponent::StartBackTrack() {
  // Leaving a running search alone keeps mark_ paired with the position that search was given.
  if (job_->Running()) return;
  Match& match = seat_.SeatMatch();
  if (match.state() == MatchState::Decided || match.ball() == nullptr) return;
  seat_.SetComputerThinking(true);
  mark_ = MarkOf(match);
  job_->Start(ExpertBoard(match.board(), match.ball(), match.playerToMove()), settings);
}

bool ExpertOpponent::Poll() {
  std::optional<ExpertResult> result = job_->Poll();
  if (!result) return false;
  last_ = std::move(*result);
  Match& match = seat_.SeatMatch();
  // A match that moved on meanwhile (a new one, an undo) gets nothing from a search of an older position.
  if (MarkOf(match) == mark_) {
    LogDebug("Expert: depth " + std::to_string(last_.depth) + " nodes " + std::to_string(last_.nodes) + " time " +
             std::to_string(last_.elapsedMs) + " ms score " + std::to_string(last_.score));
    // The ball is read again for each direction because every offset counts from where the last
    // step left it; the first refused step drops the rest.
    for (const int dir : last_.turn) {
      const IntPair o = DirectionOffset(dir);
      Point* from = match.ball();
      Point* next = from != nullptr ? match.board().getPoint(from->x + o.x, from->y + o.y) : nullptr;
      if (next == nullptr || !seat_.PlayComputerStep(next)) break;
    }
  }
  // Reached for an outdated result too, or the seat would stay marked as thinking.
  seat_.SetComputerThinking(false);
  return true;
}

void ExpertOpponent::Cancel() {
  if (!job_->Running()) return;
  job_->Cancel();
  seat_.SetComputerThinking(false);
}

ExpertHint::ExpertHint(std::unique_ptr<ExpertJob> job, const ExpertSettings& s) : settings(s), job_(std::move(job)) {}

void ExpertHint::Request(const Match& match) {
  Clear();
  if (match.state() == MatchState::Decided || match.ball() == nullptr) return;
  match_ = &match;
  mark_ = MarkOf(match);
  job_->Start(ExpertBoard(match.board(), match.ball(), match.playerToMove()), settings);
}

bool ExpertHint::Poll() {
  std::optional<ExpertResult> result = job_->Poll();
  if (!result || match_ == nullptr || !(MarkOf(*match_) == mark_)) return false;
  line_.clear();
  const Point* ball = match_->ball();
  IntPair at{ball->x, ball->y};
  line_.push_back(at);
  // Offsets add up from the ball: from (4, 4), offsets (1, 0) and (1, 1) give (4, 4), (5, 4), (6,
  // 5), one point more than there are steps.
  for (const int dir : result->turn) {
    const IntPair o = DirectionOffset(dir);
    at = {at.x + o.x, at.y + o.y};
    line_.push_back(at);
  }
  return true;
}

std::vector<IntPair> ExpertHint::Line() const {
  // A single point is the ball alone, from a turn without steps, so there is nothing to draw.
  if (match_ == nullptr || line_.size() < 2 || !(MarkOf(*match_) == mark_)) return {};
  return line_;
}

void ExpertHint::Clear() {
  job_->Cancel();
  match_ = nullptr;
  line_.clear();
}

}  // namespace ps
