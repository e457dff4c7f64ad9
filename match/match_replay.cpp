/*
 * Replays a match from its notation by playing the recorded directions into its own Match. Load
 * reads the text once and keeps the directions; the step, turn and timed moves then go through
 * SeekTo, which plays forward or starts over to go back.
 */
#include "match/match_replay.h"

#include <algorithm>

#include "board/directions.h"

namespace ps {

bool MatchReplay::Load(std::string_view notation, std::string* error) {
  playing_ = false;
  due_ = 0.0;
  reading_ = ReadNotation(notation, match_);
  if (!reading_.ok) {
    if (error != nullptr) *error = reading_.error;
    reading_.directions.clear();
  }
  endsTurn_.clear();
  // Collected before Restart, which resets the match and its step log.
  for (const MatchStep& step : match_.steps()) endsTurn_.push_back(step.result == MoveResult::EndTurn);
  endsTurn_.resize(reading_.directions.size(), false);
  Restart();
  return reading_.ok;
}

void MatchReplay::Restart() {
  match_.Reset(reading_.ok ? reading_.sizeX : 9, reading_.ok ? reading_.sizeY : 11);
  match_.SetPlayerToMove(reading_.starter);
  match_.Begin();
  position_ = 0;
}

bool MatchReplay::AtTurnStart(int position) const {
  if (position <= 0 || position >= stepCount()) return true;
  return endsTurn_[static_cast<std::size_t>(position - 1)];
}

bool MatchReplay::SeekTo(int steps) {
  steps = std::clamp(steps, 0, stepCount());
  if (steps == position_) return false;
  // Going back replays from the kick-off: a decision from outside the steps does not undo.
  if (steps < position_) Restart();
  while (position_ < steps) {
    const IntPair offset = DirectionOffset(reading_.directions[static_cast<std::size_t>(position_)]);
    match_.StepBy(offset.x, offset.y);
    ++position_;
  }
  // A match ended by a clock or a leaving player has no deciding step, so its winner is set on
  // reaching the end.
  if (position_ == stepCount() && reading_.winner != 0) match_.Decide(reading_.winner);
  return true;
}

bool MatchReplay::TurnForward() {
  int next = position_ + 1;
  while (next < stepCount() && !AtTurnStart(next)) ++next;
  return SeekTo(next);
}

bool MatchReplay::TurnBack() {
  int previous = position_ - 1;
  while (previous > 0 && !AtTurnStart(previous)) --previous;
  return SeekTo(previous);
}

void MatchReplay::Play(double stepsPerSecond) {
  speed_ = std::max(stepsPerSecond, 0.1);
  if (position_ >= stepCount()) SeekTo(0);
  due_ = 0.0;
  playing_ = stepCount() > 0;
}

bool MatchReplay::Advance(double seconds) {
  if (!playing_ || seconds <= 0.0) return false;
  // Fractions carry over: at 2 steps per second, two calls of 0.3 seconds owe 0.6 and then 1.2, so
  // the second takes one step and keeps 0.2.
  due_ += seconds * speed_;
  const int before = position_;
  while (due_ >= 1.0 && position_ < stepCount()) {
    due_ -= 1.0;
    StepForward();
  }
  if (position_ >= stepCount()) playing_ = false;
  return position_ != before;
}

}  // namespace ps
