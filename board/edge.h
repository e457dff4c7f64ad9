// A drawn segment between two neighbouring points, and the plain ordered edge lists the board keeps.
#pragma once

#include <deque>
#include <vector>

namespace ps {

class Edge;
class Point;

// An ordered list of borrowed edges, oldest first; the lists never own the edges they hold.
using EdgeList = std::vector<Edge*>;

class Edge {
 public:
  Point* point1;   // where the step started
  Point* point2;   // where the step arrived
  int Player = 0;  // 0 for the pitch border, else the player who made the step

  // A segment with owner 0; callers that record a step set Player afterwards.
  Edge(Point* point1, Point* point2);

  // True when both join the same two points in either direction; false if either is null.
  static bool Equivalent(const Edge* edge1, const Edge* edge2);
  // True when some element is equivalent to `newEdge`; null elements are skipped.
  static bool HasEdge(const EdgeList& edges, const Edge* newEdge);
  // HasEdge for the segment Point1-Point2.
  static bool HasEdge(const EdgeList& edges, Point* Point1, Point* Point2);
  // Appends `newEdge` (borrowed) unless an end is null or the segment is present; returns `edges`.
  static EdgeList& AddEdge(EdgeList& edges, Edge* newEdge);
  // AddEdge of a fresh owner-0 segment; the fresh edge is placed in `owner` only when it is added.
  static EdgeList& AddEdge(EdgeList& edges, Point* Point1, Point* Point2, std::deque<Edge>& owner);
  // Removes the last element equivalent to `newEdge`, if any; returns `edges`.
  static EdgeList& RemoveEdge(EdgeList& edges, const Edge* newEdge);

  // Index of the last element equivalent to `edge`, or -1.
  static int FindLastEquivalent(const EdgeList& edges, const Edge* edge);
};

// Stable storage for edges that a board or a search owns; elements never move once placed.
using EdgeArena = std::deque<Edge>;

}  // namespace ps
