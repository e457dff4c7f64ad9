// The game's own match notation: a short, link-safe text of the pitch, the starter, every step and the result.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "match/match.h"

namespace ps {

// How a match was decided.
enum class MatchEnd {
  None,     // not decided
  Goal,     // the mover reached the goal they attack
  OwnGoal,  // the mover reached their own goal
  Stuck,    // the mover was left with no free segment
  Time,     // a player's time ran out
  Left,     // a player left the match
};

// The direction (0 to 7) of a recorded step.
int StepDirection(const MatchStep& step);

// The mark of `end` in the notation: "g", "o", "s", "t", "l"; empty for None.
std::string_view MatchEndMark(MatchEnd end);
// The name of `end` as the archive and the logs write it: "goal", "own goal", "stuck", "time", "left", "none".
std::string_view MatchEndName(MatchEnd end);
// How the steps of `match` decided it (Goal, OwnGoal or Stuck); None when they did not.
MatchEnd StepsDecision(const Match& match);

struct NotationWriting {
  // How a match decided outside its steps ended (Time or Left); ignored when the steps decided it.
  MatchEnd outside = MatchEnd::Left;
  // Write the result mark when the match is decided.
  bool withResult = true;
};

// The notation of `match`: "ps1-" size "-" starter "-" steps, then "-" result mark and winner when decided.
std::string WriteNotation(const Match& match, const NotationWriting& writing = {});

// A notation read back.
struct NotationReading {
  bool ok = false;
  // What was wrong, naming the first bad step or field; empty when ok.
  std::string error;
  int sizeX = 0;
  int sizeY = 0;
  int starter = 1;
  // Every step as a direction number, oldest first.
  std::vector<int> directions;
  MatchEnd end = MatchEnd::None;
  int winner = 0;
};

// Reads `text` and plays it into `match` (reset to the pitch, playing, the steps taken, a time or leave decision
// applied). On a refusal the match holds the legal steps before the first bad one.
NotationReading ReadNotation(std::string_view text, Match& match);

}  // namespace ps
