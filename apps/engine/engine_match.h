// One live match of the text engine: the match model and the real computer opponent, wired together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/game_types.h"
#include "match/match.h"
#include "match/match_notation.h"
#include "match/match_views.h"

namespace ps {

class BackTracker;
class ExpertJob;
class ExpertNet;
class ExpertOpponent;
class ThreadedExpertJob;

// A job for the engine's expert searches: in place for one thread or fewer, else a worker on `threads` threads,
// then also set in `threaded` so the caller can wait for it.
std::unique_ptr<ExpertJob> MakeEngineJob(int threads, ThreadedExpertJob*& threaded);

// What the computer's last turn did.
struct ComputerTurnReport {
  std::vector<int> directions;  // the steps played, in order
  std::int64_t steps = 0;       // nodes the search took from its queue (the expert's pass 2^31 in seconds)
  bool fallback = false;        // the search found no candidate and played its fallback turn
  int edges = 0;                // the chosen candidate's TotalEdges
  int score = 0;                // the chosen candidate's FullScore
  int depth = 0;                // expert: turns of the deepest finished iteration; 0 for the other levels
};

// The match runs by the game screen's rules without a screen: the human may step while the mode lets them and
// the computer is not due; in the single-player mode the computer's turn is due once a step hands it the turn.
class EngineMatch : public ComputerSeat {
 public:
  // A live match on a width by height pitch in `mode`; the computer plays the chosen turns, the expert's
  // searched on `threads` threads (one or fewer: in place, on the caller's).
  EngineMatch(int width, int height, GameType mode, double thinkSeconds = 1.0, int threads = 1);
  ~EngineMatch() override;
  EngineMatch(const EngineMatch&) = delete;
  EngineMatch& operator=(const EngineMatch&) = delete;

  // The match; valid while this object lives.
  const Match& match() const { return match_; }
  // The expert's learned value (null when the asset is missing).
  std::shared_ptr<const ExpertNet> expertNet() const;

  // One frame: the computer's turn if it is due.
  void Frame();
  // Plays one whole computer turn at `level` within this call.
  void RunComputer();
  // A fresh live match on a width by height pitch.
  void NewMatch(int width, int height);
  // The match written in `text` (the game's notation); a refused text leaves the current match as it was.
  NotationReading Load(std::string_view text);

  // Makes one human step in direction `dir` (0-7) and names what happened:
  // the board's result, "Rejected", "Off" (no point there) or "Refused" (the match is decided).
  std::string Step(int dir);
  // Takes back the newest step, or the newest run of one player's steps.
  void UndoOne();
  void UndoFull();

  // Sets the level and lets the computer play one whole turn for the player to move.
  ComputerTurnReport PlayComputerTurn(GameDifficulty level);
  // Describes the computer turn that recorded the segments from index `firstSegment` on.
  ComputerTurnReport LastComputerTurn(std::size_t firstSegment) const;

  // Whether the match is decided, and for whom (0 before).
  bool Decided() const { return match_.state() == MatchState::Decided; }
  int Winner() const { return match_.winner(); }
  // The computer's turn is due and has not started yet.
  bool ComputerDue() const { return computerDue_; }
  // The human may step now.
  bool HumanMayAct() const;
  // The computer's strength for its next turn.
  GameDifficulty level = GameDifficulty::Easy;

  // How many segments the board has recorded, border included.
  std::size_t RecordedSegments() const;
  // The direction numbers of the recorded segments from index `firstSegment` on.
  std::vector<int> DirectionsSince(std::size_t firstSegment) const;

  // ---- the computer's seat ----
  Match& SeatMatch() override { return match_; }
  GameDifficulty SeatDifficulty() const override { return level; }
  void SetComputerThinking(bool thinking) override { thinking_ = thinking; }
  bool PlayComputerStep(Point* next) override { return Apply(next); }
  void RedrawBoard() override {}

 private:
  // Records one step, logs a decision and notes whether the computer is due; true if recorded.
  bool Apply(Point* next);

  GameType mode_;
  Match match_;
  std::unique_ptr<BackTracker> tracker_;
  // Set while expert_ is made (so declared before it): its job when it searches on threads, owned by expert_.
  ThreadedExpertJob* threadedJob_ = nullptr;
  std::unique_ptr<ExpertOpponent> expert_;
  GameDifficulty lastLevel_ = GameDifficulty::Easy;
  bool computerDue_ = false;
  bool thinking_ = false;
};

}  // namespace ps
