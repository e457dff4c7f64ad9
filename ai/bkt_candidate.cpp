/*
 * Captures a finished search line on construction, collapsing its branch scores into the tree at
 * once, but asks for the score only on demand.
 */
#include "ai/bkt_candidate.h"

#include <utility>

namespace ps {

bktCandidate::bktCandidate(bktNode* Node_)
    : Edges(Node_->GetEdgeList()), Node(Node_), FirstTurnNode(Node_->CollapseToPreviousTurn()) {
  TotalEdges = static_cast<int>(Edges.size());
}

// TotalEdges is declared before Edges, so the size is read before the vector is moved.
bktCandidate::bktCandidate(bktNode* Node_, bktNode* FirstTurnNode_, std::vector<Edge> Edges_)
    : TotalEdges(static_cast<int>(Edges_.size())),
      Edges(std::move(Edges_)),
      Node(Node_),
      FirstTurnNode(FirstTurnNode_) {}

int bktCandidate::GetFullScore() {
  if (FullScore == 0 && FirstTurnNode != nullptr) FullScore = FirstTurnNode->GetScore();
  return FullScore;
}

}  // namespace ps
