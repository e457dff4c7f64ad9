// Reference board for tests and benchmarks: the rules on plain lists, linear scans and list copies.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "board/edge.h"
#include "board/move_result.h"
#include "board/point.h"

namespace ps::oracle {

// Written for obviousness, not speed; the game's board must answer every question the same way.
class LiteralMap {
 public:
  LiteralMap(int sizeX, int sizeY);
  LiteralMap(const LiteralMap&) = delete;
  LiteralMap& operator=(const LiteralMap&) = delete;

  int sizeX;
  int sizeY;
  std::vector<std::vector<std::unique_ptr<Point>>> model;
  std::unique_ptr<Point> winPoint1Storage;
  std::unique_ptr<Point> winPoint2Storage;
  Point* winPoint1 = nullptr;
  Point* winPoint2 = nullptr;
  EdgeList edges;
  std::optional<EdgeList> bktEdges;
  bool bktMap = false;

  void GeneratePoints();
  void GenerateBasicEdges();
  Point* getPoint(int x, int y) const;
  Point* GetNeighbor(Point* p, int num) const;
  bool isValidNeighbor(Point* p, Point* neighbor) const;
  std::vector<Point*> GetAllNeighbors(Point* p) const;
  std::vector<Point*> GetValidNeighbors(Point* p, const EdgeList& localEdges) const;
  std::vector<Point*> GetValidNeighbors(Point* p) const;
  bool isPointVisitedFast(Point* p) const;
  bool isPointVisitedSlow(Point* p) const;
  void UpdatePointVisited(Point* p);
  // Records `e` (borrowed) and marks its ends.
  void AddEdge(Edge& e);
  // Records a new edge owned by this board.
  Edge& AddEdge(Point* p1, Point* p2, int player = 0);
  MoveResult GetMoveResult(Point* point1, Point* point2, int player) const;

 private:
  EdgeArena owned_;
};

}  // namespace ps::oracle
