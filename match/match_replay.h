// Walks a match read from the notation to any of its steps: one step or one turn at a time, straight to a step,
// or playing on at a chosen speed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "match/match.h"
#include "match/match_notation.h"

namespace ps {

class MatchReplay {
 public:
  // Reads `notation` and shows its pitch before the first step; false (with `error` telling why) when the notation
  // is refused, the replay then being empty.
  bool Load(std::string_view notation, std::string* error = nullptr);

  // The steps of the whole match.
  int stepCount() const { return static_cast<int>(reading_.directions.size()); }
  // How many steps are shown, 0 to stepCount().
  int position() const { return position_; }
  // The match as it stood after position() steps (decided at the end when it was).
  const Match& match() const { return match_; }
  const NotationReading& reading() const { return reading_; }
  // Whether the shown position is where a turn begins (the pitch before the first step, after the last step,
  // or after a step that passed the turn).
  bool AtTurnStart(int position) const;

  // Shows the first `steps` steps, clamped to the match; true when the position changed.
  bool SeekTo(int steps);
  bool StepForward() { return SeekTo(position_ + 1); }
  bool StepBack() { return SeekTo(position_ - 1); }
  // To the next turn's start after the shown position, or back to the previous one before it.
  bool TurnForward();
  bool TurnBack();

  // Plays on at `stepsPerSecond` (from the start again when at the end); Advance moves it.
  void Play(double stepsPerSecond);
  void Pause() { playing_ = false; }
  bool playing() const { return playing_; }
  double speed() const { return speed_; }
  // Moves the playing replay on by `seconds`; stops at the end; true when the position changed.
  bool Advance(double seconds);

 private:
  // The pitch before the first step.
  void Restart();

  NotationReading reading_;
  Match match_;
  std::vector<bool> endsTurn_;  // per step: it passed the turn
  int position_ = 0;
  bool playing_ = false;
  double speed_ = 2.0;
  double due_ = 0.0;  // steps owed to the playing replay
};

}  // namespace ps
