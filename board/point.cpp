#include "board/point.h"

namespace ps {

Point::Point(int x_, int y_) : x(x_), y(y_) {}

std::string Point::ToString() const {
  // Appending keeps clear of a false overlap warning that g++ 12 raises for "literal" + string.
  std::string text("(");
  text.append(std::to_string(x)).append(",").append(std::to_string(y)).append(")");
  return text;
}

std::vector<Point*>& Point::AddPointNotNull(std::vector<Point*>& list, Point* point) {
  if (point != nullptr) list.push_back(point);
  return list;
}

}  // namespace ps
