// One step of the computer's look-ahead: the ball on a point after a step, linked to the step before.
#pragma once

#include <optional>
#include <vector>

#include "board/edge.h"

namespace ps {

class Point;

// Path queries walk back through `prev` to the root and build a fresh list on every call;
// the edges they return are new objects owned by the returned list.
class bktNode {
 public:
  bktNode* prev;                   // null only at the root
  Point* now;                      // the ball's point after this step
  int Player;                      // who made the step; at the root, the player to move
  int depth;                       // steps from the root
  int score = 0;                   // this step's own score
  std::optional<int> BranchScore;  // highest value pushed up from the following turn
  int bscore = 0;                  // plain copy of BranchScore
  bool stop = false;               // not expanded
  bool best = false;               // a collapse reached this turn end with a value at least as high as before
  int turn;                        // turns counted from the root's turn 0
  bool endTurn = false;            // this step ends its player's turn

  bktNode(bktNode* prev, Point* now, int Player, int turn, int depth);
  // The same with depth 0.
  bktNode(bktNode* prev, Point* now, int Player, int turn);

  // The path, root first and this node last.
  std::vector<bktNode*> GetNodeList();
  // One edge per consecutive pair of path nodes, owned by the later node's player; empty at the root.
  std::vector<Edge> GetEdgeList() const;
  // GetEdgeList without the step into this node.
  std::vector<Edge> GetEdgeListNoCurrent() const;
  // The step into this node with owner 0; empty at the root.
  std::optional<Edge> GetCurrentEdge() const;
  // The path nodes of turn `turn`, root first.
  std::vector<bktNode*> GetTurnNodeList(int turn);
  // The leading run of GetEdgeList whose owner is the first edge's owner.
  std::vector<Edge> GetFirstTurnEdges() const;
  // Whether `node` (by identity) is on the path.
  bool HasNode(const bktNode* node) const;

  // The player of a child of this node.
  int GetNextPlayer() const;
  // The turn of a child of this node.
  int GetNextTurn() const;
  // The predecessor of the first path node of turn `turn` that has one; this node when there is none.
  bktNode* GetRootOfTurn(int turn);
  // GetRootOfTurn(1): the last node of turn 0 on the path.
  bktNode* GetEndOfFirstTurn();

  // Sum of the path's scores minus this node's BranchScore when present.
  int GetScore() const;
  // Sum of the scores of the path nodes of turn `turn`, minus this node's BranchScore when present.
  int GetTurnScore(int turn) const;
  // Copies BranchScore into bscore when present.
  void UpdateBScore();
  // Pushes branch scores up to the last node of the previous turn and returns it (null if the walk is cut).
  bktNode* CollapseToPreviousTurn();
};

}  // namespace ps
