/*
 * Plays a match on a board it owns, keeping the ball, the turn, the decision and the step log in
 * agreement. Steps pass through Step, which asks the board for the result before it changes
 * anything, and undo passes through TakeBack, which restores the position from the removed
 * segment. Begin must come before the first step, as a waiting match refuses it.
 */
#include "match/match.h"

#include "base/contract.h"
#include "board/edge.h"
#include "board/map.h"
#include "board/point.h"

namespace ps {

namespace {

// The longest run of one player's steps that UndoFull takes back at once.
constexpr int kUndoFullLimit = 1000;

}  // namespace

Match::Match(int sizeX, int sizeY) { Reset(sizeX, sizeY); }

Match::~Match() = default;

void Match::Reset(int sizeX, int sizeY) {
  // The old board goes away here with its points and segments, so the ball, the deciding edge and
  // the log, which all point into it, must be renewed below. On a 9 by 11 pitch the ball starts at
  // (4, 5).
  board_ = std::make_unique<Map>(sizeX, sizeY);
  ball_ = board_->getPoint(sizeX / 2, sizeY / 2);
  if (ball_ != nullptr) ball_->visited = true;
  player_ = 1;
  state_ = MatchState::Waiting;
  winner_ = 0;
  decidingEdge_ = nullptr;
  steps_.clear();
}

void Match::Begin() {
  if (state_ == MatchState::Waiting) state_ = MatchState::Playing;
}

bool Match::Decide(int winner) {
  if (state_ == MatchState::Decided) return false;
  state_ = MatchState::Decided;
  winner_ = winner;
  return true;
}

StepAnswer Match::Step(Point* next) {
  StepAnswer answer;
  if (state_ != MatchState::Playing || next == nullptr || ball_ == nullptr) return answer;
  const MoveResult result = board_->GetMoveResult(ball_, next, player_);
  // A step that goes nowhere is refused like a drawn segment.
  if (result == MoveResult::Rejected || result == MoveResult::None) return answer;
  const int mover = player_;
  Edge& edge = board_->AddEdge(ball_, next, mover);
  ball_ = next;
  // The number comes from the log's length before the append, so after step 5 is taken back the
  // next step is number 5 again.
  steps_.push_back({static_cast<int>(steps_.size()) + 1, mover, &edge, result});
  answer.result = result;
  answer.edge = &edge;
  if (result == MoveResult::EndTurn) {
    SwitchPlayer();
  } else if (result == MoveResult::Win || result == MoveResult::Lose) {
    // If player 1 makes a losing step, the winner is 2. Results other than these and EndTurn leave
    // the turn with the mover.
    answer.winner = result == MoveResult::Win ? mover : OtherPlayer(mover);
    if (Decide(answer.winner)) decidingEdge_ = &edge;
  }
  return answer;
}

StepAnswer Match::StepTo(int x, int y) { return Step(board_->getPoint(x, y)); }

StepAnswer Match::StepBy(int dx, int dy) {
  if (ball_ == nullptr) return {};
  return Step(board_->getPoint(ball_->x + dx, ball_->y + dy));
}

void Match::TakeBack(Edge& edge) {
  // Other segments leave the decision alone, so one made through Decide from outside is kept:
  // decidingEdge_ is null then and matches no segment.
  if (&edge == decidingEdge_) {
    state_ = MatchState::Playing;
    winner_ = 0;
    decidingEdge_ = nullptr;
  }
  board_->RemoveEdge(edge);
  // The segment is still read after its removal, so RemoveEdge must leave the object alive.
  board_->UpdatePointVisited(edge.point2);
  ball_ = edge.point1;
  // The mover is read from the segment, which gives the turn back even when the step had passed it
  // on.
  player_ = edge.Player;
  if (!steps_.empty() && steps_.back().edge == &edge) steps_.pop_back();
}

bool Match::UndoOne() {
  Edge* newest = board_->LastEdge();
  if (newest == nullptr || newest->Player == 0) return false;
  TakeBack(*newest);
  return true;
}

// With segments by players 1, 2 and 2, it takes two and leaves player 2 to move from where that
// run began. Player 0 marks the border, so the loop ends at once there and returns 0.
int Match::UndoFull() {
  const Edge* first = board_->LastEdge();
  if (first == nullptr) return 0;
  const int player = first->Player;
  int taken = 0;
  for (int i = 0; i < kUndoFullLimit; ++i) {
    Edge* newest = board_->LastEdge();
    if (newest == nullptr || newest->Player != player || player == 0) break;
    TakeBack(*newest);
    ++taken;
  }
  return taken;
}

void Match::SwitchPlayer() { player_ = OtherPlayer(player_); }

void Match::SetPlayerToMove(int player) {
  PS_ASSERT(player == 1 || player == 2, "player 1 or 2");
  player_ = player;
}

void Match::PlaceBall(Point* point) {
  PS_ASSERT(board_->CellOf(point) >= 0, "a point of this board");
  ball_ = point;
}

std::string DecisionLogLine(int winner) { return "Game ended won player:" + std::to_string(winner); }

std::string DecidingStepLogLine(int mover, MoveResult result) {
  if (result == MoveResult::Win) return std::to_string(mover) + "Win";
  if (result == MoveResult::Lose) return std::to_string(mover) + "Lose";
  return {};
}

}  // namespace ps
