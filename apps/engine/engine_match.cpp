#include "apps/engine/engine_match.h"

#include "ai/back_tracker.h"
#include "board/directions.h"
#include "board/edge.h"
#include "board/map.h"
#include "board/move_result.h"
#include "board/point.h"

namespace ps {

namespace {

int StepDirection(const Edge& edge) {
  return DirectionOf(edge.point2->x - edge.point1->x, edge.point2->y - edge.point1->y);
}

}  // namespace

EngineMatch::EngineMatch(int width, int height, GameType mode)
    : controller_(MatchSettings{width, height, mode, GameDifficulty::Easy}),
      tracker_(std::make_unique<BackTracker>(controller_)) {
  tracker_->useResult = true;
  controller_.backTracker = tracker_.get();
  controller_.StartMatch();
}

EngineMatch::~EngineMatch() { controller_.backTracker = nullptr; }

void EngineMatch::Frame() {
  controller_.StartAiChecker();
  controller_.StartControlableChecker();
}

void EngineMatch::NewMatch(int width, int height) {
  controller_.sizeX = width;
  controller_.sizeY = height;
  controller_.StartMatch();
}

std::string EngineMatch::Step(int dir) {
  if (controller_.gameEnded) return "Refused";
  const IntPair offset = DirectionOffset(dir);
  const Match& model = controller_.match;
  Point* from = model.ball();
  Point* to = model.board().getPoint(from->x + offset.x, from->y + offset.y);
  if (to == nullptr) return "Off";
  // Ask first: the step itself only answers whether it was made.
  const MoveResult result = model.board().GetMoveResult(from, to, model.playerToMove());
  if (controller_.DirectionalMove(offset.x, offset.y)) return MoveResultName(result);
  return result == MoveResult::Rejected ? "Rejected" : "Refused";
}

ComputerTurnReport EngineMatch::PlayComputerTurn(GameDifficulty level) {
  const std::size_t before = RecordedSegments();
  controller_.gameDifficulty = level;
  tracker_->StartBackTrack();
  return LastComputerTurn(before);
}

ComputerTurnReport EngineMatch::LastComputerTurn(std::size_t firstSegment) const {
  ComputerTurnReport report;
  report.steps = tracker_->steps;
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

std::size_t EngineMatch::RecordedSegments() const { return controller_.match.board().edges.size(); }

std::vector<int> EngineMatch::DirectionsSince(std::size_t firstSegment) const {
  std::vector<int> directions;
  const EdgeList& edges = controller_.match.board().edges;
  for (std::size_t i = firstSegment; i < edges.size(); ++i) directions.push_back(StepDirection(*edges[i]));
  return directions;
}

}  // namespace ps
