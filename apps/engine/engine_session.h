// The text engine's line protocol: one command per line in, exactly one reply line out (show and help excepted).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "apps/engine/engine_match.h"
#include "apps/engine/engine_options.h"

namespace ps {

class EngineSession {
 public:
  // A live two-player match on the options' pitch.
  explicit EngineSession(const EngineOptions& options);

  // Runs one frame, then answers one command line on `out`; false once the session should end (quit).
  bool Handle(const std::string& line, std::ostream& out);

  // The match the session drives; valid while the session lives.
  EngineMatch& match() { return match_; }

 private:
  using Words = std::vector<std::string>;

  void New(const Words& words, std::ostream& out);
  void Move(const Words& words, std::ostream& out);
  void Ai(const Words& words, std::ostream& out);
  void Load(const Words& words, std::ostream& out);
  void Analyse(const Words& words, std::ostream& out);
  void State(std::ostream& out) const;
  void Show(std::ostream& out) const;

  EngineOptions options_;
  EngineMatch match_;
  // How the loaded match was decided outside its steps, so save writes it back the same.
  MatchEnd loadedEnd_ = MatchEnd::Left;
};

// Answers the commands of `in` on `out` until quit or the end of the input; returns the exit code.
int RunEngine(std::istream& in, std::ostream& out, const EngineOptions& options);

// The reply of `ai` to a computer turn: the steps, the positions searched and the chosen line's figures.
std::string ComputerTurnLine(const ComputerTurnReport& report);

struct TurnAnalysis;
struct PlayerSummary;
// The line of `analyse` for the turn numbered `number` (from 1).
std::string AnalysedTurnLine(int number, const TurnAnalysis& turn);
// The closing line of `analyse` for `player`.
std::string AnalysisSummaryLine(int player, const PlayerSummary& summary);

// The command list printed by help, one command per line.
std::vector<std::string> EngineCommandHelp();

}  // namespace ps
