/*
 * Draws the pitch into a grid of characters and returns it as lines of text. Segments go in first,
 * then the points, then the two goals, which lie one row beyond the pitch at either end. The
 * labels beside the goals are added while the rows still have their full width, and trailing
 * blanks are cut after that. The grid ignores writes outside its bounds, so the drawing code does
 * no range checks of its own.
 */
#include "apps/engine/pitch_text.h"

#include <algorithm>
#include <cstdlib>

#include "board/edge.h"
#include "board/map.h"
#include "board/point.h"

namespace ps {

namespace {

// Points sit every kColumnStep characters and every kRowStep lines; segments fill the gaps.
constexpr int kColumnStep = 6;
// Two lines per row leave one line between points for upright and diagonal segments; six columns
// leave five characters for a level one.
constexpr int kRowStep = 2;

class Canvas {
 public:
  explicit Canvas(const Map& map) : sizeY_(map.sizeY), width_((map.sizeX - 1) * kColumnStep + 1) {
    // The extra rows hold the goals at y = sizeY and y = -1. A 9 by 11 pitch gives (11 + 1) * 2 +
    // 1 = 25 lines of (9 - 1) * 6 + 1 = 49 characters.
    rows_.assign(static_cast<std::size_t>((map.sizeY + 1) * kRowStep + 1),
                 std::string(static_cast<std::size_t>(width_), ' '));
  }

  // Column and line of the point (x, y); the top goal point's row is line 0.
  int Column(int x) const { return x * kColumnStep; }
  int Line(int y) const { return (sizeY_ - y) * kRowStep; }

  void Put(int line, int column, char c) {
    if (line < 0 || column < 0 || line >= static_cast<int>(rows_.size()) || column >= width_) return;
    rows_[static_cast<std::size_t>(line)][static_cast<std::size_t>(column)] = c;
  }
  char At(int line, int column) const {
    if (line < 0 || column < 0 || line >= static_cast<int>(rows_.size()) || column >= width_) return ' ';
    return rows_[static_cast<std::size_t>(line)][static_cast<std::size_t>(column)];
  }
  std::vector<std::string>& Rows() { return rows_; }

 private:
  int sizeY_;
  int width_;
  std::vector<std::string> rows_;
};

char OwnerMark(int player) { return static_cast<char>('0' + player); }

// Expects the two ends to be neighbouring points; their order does not matter, since the left and
// lower coordinates are worked out here.
void DrawSegment(Canvas& canvas, const Edge& edge) {
  const Point& a = *edge.point1;
  const Point& b = *edge.point2;
  const int left = std::min(a.x, b.x);
  const int low = std::min(a.y, b.y);
  const bool border = edge.Player == 0;
  if (a.y == b.y) {
    const int line = canvas.Line(a.y);
    const int column = canvas.Column(left);
    for (int i = 1; i < kColumnStep; ++i) canvas.Put(line, column + i, '-');
    // Overwrites the middle dash, so a segment of player 1 shows as "--1--" and a border stays
    // plain.
    if (!border) canvas.Put(line, column + kColumnStep / 2, OwnerMark(edge.Player));
    return;
  }
  const int line = canvas.Line(low) - 1;
  if (a.x == b.x) {
    canvas.Put(line, canvas.Column(a.x), border ? '|' : OwnerMark(edge.Player));
    return;
  }
  // A rising diagonal is marked left of the centre, a falling one right of it; both cross as X.
  const bool rising = (b.x - a.x) * (b.y - a.y) > 0;
  const int centre = canvas.Column(left) + kColumnStep / 2;
  const char mark = border ? '*' : OwnerMark(edge.Player);
  // The second diagonal between the same four points finds the stroke of the first and turns it
  // into an X. The marks sit on different sides, so both survive: player 1 rising and player 2
  // falling give "1X2".
  const char existing = canvas.At(line, centre);
  const bool crossing = (rising && existing == '\\') || (!rising && existing == '/') || existing == 'X';
  canvas.Put(line, centre, crossing ? 'X' : (rising ? '/' : '\\'));
  canvas.Put(line, rising ? centre - 1 : centre + 1, mark);
}

char PointMark(const Point& point, const Point* ball) {
  // Compares addresses, so the ball must be a point of this same map. It is tested first because
  // the ball hides the touched mark.
  if (&point == ball) return '@';
  return point.visited ? 'o' : '.';
}

}  // namespace

std::vector<std::string> DrawPitchText(const Map& map, const Point* ball) {
  Canvas canvas(map);
  for (const Edge* edge : map.edges) {
    if (edge != nullptr && edge->point1 != nullptr && edge->point2 != nullptr) DrawSegment(canvas, *edge);
  }
  for (int x = 0; x < map.sizeX; ++x) {
    for (int y = 0; y < map.sizeY; ++y) {
      if (const Point* point = map.getPoint(x, y))
        canvas.Put(canvas.Line(y), canvas.Column(x), PointMark(*point, ball));
    }
  }
  const int centre = map.sizeX / 2;
  // A ball that has reached a goal replaces the G there.
  for (const int y : {map.sizeY, -1}) {
    if (const Point* goal = map.getPoint(centre, y)) {
      canvas.Put(canvas.Line(y), canvas.Column(centre), goal == ball ? '@' : 'G');
    }
  }
  std::vector<std::string> lines = std::move(canvas.Rows());
  lines.front() += "   <- player 1 scores here";
  lines.back() += "   <- player 2 scores here";
  // On a row of blanks the search returns npos, and adding one wraps to 0, so the whole row is
  // erased.
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  lines.emplace_back("@ ball, o touched point, . fresh point, G goal; 1 and 2 mark each player's segments");
  return lines;
}

}  // namespace ps
