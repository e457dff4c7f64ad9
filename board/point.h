// One grid point of the pitch; points are single objects owned by the board and compared by address.
#pragma once

#include <string>
#include <vector>

namespace ps {

class Point {
 public:
  bool visited = false;  // touched by a recorded segment, or the kick-off point
  int score = 0;         // diagnostic number for the point's marker; nothing changes it
  int x;
  int y;

  // A fresh point: not visited, score 0.
  Point(int x, int y);
  virtual ~Point() = default;
  Point(const Point&) = default;
  Point& operator=(const Point&) = default;

  // "(x,y)" in plain decimal without blanks, e.g. "(4,-1)".
  virtual std::string ToString() const;

  // Appends `point` unless it is null; returns `list` for chaining.
  static std::vector<Point*>& AddPointNotNull(std::vector<Point*>& list, Point* point);
};

}  // namespace ps
