/*
 * Joins one Match with two computer players: a BackTracker, and an ExpertOpponent used at the
 * Expert level. A human step goes through Step and Apply; when it passes the turn to player 2 in a
 * single-player game, Apply marks the computer as due and the next Frame runs it. PlayComputerTurn
 * runs the computer at once, without that mark, and reports the turn. Reports give steps as
 * direction numbers, taken from the board's recorded edges or from the tracker's best candidate.
 */
#include "apps/engine/engine_match.h"

#include "ai/back_tracker.h"
#include "ai/expert_job.h"
#include "ai/expert_player.h"
#include "ai/expert_worker.h"
#include "backends/files/file_resources.h"
#include "base/log.h"
#include "board/directions.h"
#include "board/edge.h"
#include "board/map.h"
#include "board/move_result.h"
#include "board/point.h"

namespace ps {

namespace {

// Goes from point1 to point2, so an edge with its ends swapped would give the opposite direction.
int StepDirection(const Edge& edge) {
  return DirectionOf(edge.point2->x - edge.point1->x, edge.point2->y - edge.point1->y);
}

}  // namespace

// The returned job owns the worker; threaded is just a second pointer to it. For one thread or
// fewer it is left untouched, so it must be null beforehand: RunComputer takes null to mean there
// is nothing to wait for.
std::unique_ptr<ExpertJob> MakeEngineJob(int threads, ThreadedExpertJob*& threaded) {
  if (threads <= 1) return std::make_unique<InPlaceExpertJob>();
  auto job = std::make_unique<ThreadedExpertJob>(threads);
  threaded = job.get();
  return job;
}

EngineMatch::EngineMatch(int width, int height, GameType mode, double thinkSeconds, int threads)
    : mode_(mode),
      match_(width, height),
      tracker_(std::make_unique<BackTracker>(*this)),
      expert_(std::make_unique<ExpertOpponent>(*this, MakeEngineJob(threads, threadedJob_))) {
  tracker_->useResult = true;
  // Seconds to whole milliseconds, the rest cut off: 1.5 becomes 1500.
  expert_->settings.timeMs = static_cast<std::int64_t>(thinkSeconds * 1000.0);
  // The Expert's learned value from the asset folder, as the game reads it.
  FileResources assets;
  expert_->settings.net = LoadExpertNet(assets);
  match_.Begin();
}

EngineMatch::~EngineMatch() = default;

std::shared_ptr<const ExpertNet> EngineMatch::expertNet() const { return expert_->settings.net; }

void EngineMatch::Frame() {
  if (!computerDue_) return;
  // Cleared before the search, so one mark gives one run and a mark set during the run is kept.
  computerDue_ = false;
  RunComputer();
}

void EngineMatch::RunComputer() {
  // Remembered for LastComputerTurn, which must read the player that really ran even if level is
  // changed afterwards.
  lastLevel_ = level;
  if (level == GameDifficulty::Expert) {
    // The engine waits for its answer: in place, or for the worker searching on several threads.
    expert_->StartBackTrack();
    if (threadedJob_ != nullptr) threadedJob_->Wait();
    expert_->Poll();
  } else {
    tracker_->StartBackTrack();
  }
}

void EngineMatch::NewMatch(int width, int height) {
  match_.Reset(width, height);
  match_.Begin();
}

NotationReading EngineMatch::Load(std::string_view text) {
  // The text is first read into a spare match, so a bad notation leaves the current one as it was.
  Match trial;
  NotationReading reading = ReadNotation(text, trial);
  if (reading.ok) ReadNotation(text, match_);
  computerDue_ = false;
  return reading;
}

bool EngineMatch::HumanMayAct() const {
  // A decided match, a computer turn still due and a running search each block the human, whatever
  // the mode.
  if (Decided() || computerDue_ || thinking_) return false;
  switch (mode_) {
    case GameType::SinglePlayer: return match_.playerToMove() == 1;
    case GameType::Hotseat: return true;
    case GameType::Championship:
    case GameType::Online: return false;
  }
  return false;
}

bool EngineMatch::Apply(Point* next) {
  // Read before the step, which may pass the turn; the log line needs the player who made it.
  const int mover = match_.playerToMove();
  const StepAnswer answer = match_.Step(next);
  if (!answer.recorded()) return false;
  if (answer.winner != 0) {
    Log(DecisionLogLine(answer.winner));
    Log(DecidingStepLogLine(mover, answer.result));
  }
  if (answer.endsTurn() && mode_ == GameType::SinglePlayer && match_.playerToMove() == 2) computerDue_ = true;
  return true;
}

// Answers "Off" for a target outside the board, "Rejected" for a step the rules forbid, and
// "Refused" for a legal one that may not be made now or for any step after the end.
std::string EngineMatch::Step(int dir) {
  if (Decided()) return "Refused";
  const IntPair offset = DirectionOffset(dir);
  Point* from = match_.ball();
  Point* to = match_.board().getPoint(from->x + offset.x, from->y + offset.y);
  if (to == nullptr) return "Off";
  // Ask first: the step itself only answers whether it was made.
  const MoveResult result = match_.board().GetMoveResult(from, to, match_.playerToMove());
  if (HumanMayAct() && Apply(to)) return MoveResultName(result);
  return result == MoveResult::Rejected ? "Rejected" : "Refused";
}

void EngineMatch::UndoOne() { match_.UndoOne(); }

void EngineMatch::UndoFull() { match_.UndoFull(); }

ComputerTurnReport EngineMatch::PlayComputerTurn(GameDifficulty strength) {
  // Marks where the turn begins: with 12 segments recorded before, the new ones start at index 12.
  const std::size_t before = RecordedSegments();
  level = strength;
  RunComputer();
  return LastComputerTurn(before);
}

ComputerTurnReport EngineMatch::LastComputerTurn(std::size_t firstSegment) const {
  ComputerTurnReport report;
  if (lastLevel_ == GameDifficulty::Expert) {
    const ExpertResult& result = expert_->lastResult();
    report.directions = DirectionsSince(firstSegment);
    report.steps = result.nodes;
    report.edges = static_cast<int>(result.turn.size());
    report.score = result.score;
    report.depth = result.depth;
    return report;
  }
  report.steps = tracker_->steps;
  // Without a best candidate there is nothing to read below, so the turn is then taken from the
  // board and edges, score and depth keep their defaults.
  report.fallback = tracker_->usedFallback || !tracker_->BestCandidate;
  if (report.fallback) {
    report.directions = DirectionsSince(firstSegment);
    return report;
  }
  const bktCandidate& best = *tracker_->BestCandidate;
  for (const Edge& edge : best.FirstTurnNode->GetEdgeList()) report.directions.push_back(StepDirection(edge));
  report.edges = best.TotalEdges;
  report.score = best.FullScore;
  return report;
}

std::size_t EngineMatch::RecordedSegments() const { return match_.board().edges.size(); }

std::vector<int> EngineMatch::DirectionsSince(std::size_t firstSegment) const {
  std::vector<int> directions;
  const EdgeList& edges = match_.board().edges;
  // A start at or past the end gives an empty list, as when no segment was added.
  for (std::size_t i = firstSegment; i < edges.size(); ++i) directions.push_back(StepDirection(*edges[i]));
  return directions;
}

}  // namespace ps
