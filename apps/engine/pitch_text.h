// The pitch drawn in plain text: points, segments marked by owner, the ball and both goals.
#pragma once

#include <string>
#include <vector>

namespace ps {

class Map;
class Point;

// The lines of the drawing, top goal first, then a legend line; `ball` may be null.
std::vector<std::string> DrawPitchText(const Map& map, const Point* ball);

}  // namespace ps
