/*
 * Compares drawn segments without regard to direction and keeps duplicates out of the lists it is
 * asked to extend. The membership tests, both adding functions and removal rest on Equivalent,
 * which compares point addresses, not coordinates, and ignores Player. The lists are changed in
 * place and returned.
 */
#include "board/edge.h"

namespace ps {

Edge::Edge(Point* point1_, Point* point2_) : point1(point1_), point2(point2_) {}

bool Edge::Equivalent(const Edge* edge1, const Edge* edge2) {
  if (edge1 == nullptr || edge2 == nullptr) return false;
  return (edge2->point1 == edge1->point1 && edge1->point2 == edge2->point2) ||
         (edge2->point1 == edge1->point2 && edge1->point1 == edge2->point2);
}

bool Edge::HasEdge(const EdgeList& edges, const Edge* newEdge) {
  if (newEdge == nullptr) return false;
  for (const Edge* e : edges) {
    if (e != nullptr && Equivalent(e, newEdge)) return true;
  }
  return false;
}

bool Edge::HasEdge(const EdgeList& edges, Point* Point1, Point* Point2) {
  const Edge probe(Point1, Point2);
  return HasEdge(edges, &probe);
}

EdgeList& Edge::AddEdge(EdgeList& edges, Edge* newEdge) {
  if (newEdge == nullptr || newEdge->point1 == nullptr || newEdge->point2 == nullptr) return edges;
  if (!HasEdge(edges, newEdge)) edges.push_back(newEdge);
  return edges;
}

EdgeList& Edge::AddEdge(EdgeList& edges, Point* Point1, Point* Point2, std::deque<Edge>& owner) {
  if (Point1 == nullptr || Point2 == nullptr || HasEdge(edges, Point1, Point2)) return edges;
  // A deque keeps its elements in place when it grows at the end, so the borrowed pointer stays
  // valid.
  edges.push_back(&owner.emplace_back(Point1, Point2));
  return edges;
}

int Edge::FindLastEquivalent(const EdgeList& edges, const Edge* edge) {
  // Runs on after a match, so with equal segments at 1 and 4 it gives 4.
  int found = -1;
  for (int i = 0; i < static_cast<int>(edges.size()); ++i) {
    if (Equivalent(edges[static_cast<std::size_t>(i)], edge)) found = i;
  }
  return found;
}

EdgeList& Edge::RemoveEdge(EdgeList& edges, const Edge* newEdge) {
  const int found = FindLastEquivalent(edges, newEdge);
  if (found >= 0) edges.erase(edges.begin() + found);
  return edges;
}

}  // namespace ps
