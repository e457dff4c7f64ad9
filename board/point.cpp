#include "board/point.h"

namespace ps {

Point::Point(int x_, int y_) : x(x_), y(y_) {}

std::string Point::ToString() const { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

std::vector<Point*>& Point::AddPointNotNull(std::vector<Point*>& list, Point* point) {
  if (point != nullptr) list.push_back(point);
  return list;
}

}  // namespace ps
