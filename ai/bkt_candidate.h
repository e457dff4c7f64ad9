// One line of play of the computer's search that reached a turn end, with its score.
#pragma once

#include <vector>

#include "ai/bkt_node.h"
#include "board/edge.h"

namespace ps {

class Point;

class bktCandidate {
 public:
  int FullScore = 0;           // 0 means not yet computed
  int TotalEdges = 0;          // number of segments in Edges
  std::vector<Edge> Edges;     // the line's path edges, the opponent's reply included
  std::vector<Point*> Points;  // never filled
  bktNode* Node;               // where the line ended
  bktNode* FirstTurnNode;      // the last node of the turn before Node's turn, or Node itself in turn 0

  // Records the line ending at `Node`; collapses its branch scores into the tree.
  explicit bktCandidate(bktNode* Node);
  // A record whose collapse has already been made and whose path edges are already known.
  bktCandidate(bktNode* Node, bktNode* FirstTurnNode, std::vector<Edge> Edges);

  // The cached score, computed from FirstTurnNode while it is 0.
  int GetFullScore();
};

}  // namespace ps
