/*
 * Builds triangles for lines and discs with a soft rim, and for textured quads and pies with hard
 * edges. The Append functions add to the caller's mesh and keep what it already holds, so several
 * shapes can share one mesh. Lines and discs are put together from AppendFan and AppendBand, whose
 * colour fades from solid at the core to transparent half a pixel outside the nominal edge.
 * Rotation comes last and touches only the vertices added since the shape began.
 */
#include "backends/sdl/mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ps {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kFeather = 0.5F;  // half the width of the soft rim, in pixels

Vector2 Direction(float radians) { return {std::cos(radians), std::sin(radians)}; }
float Angle(Vector2 v) { return std::atan2(v.y, v.x); }
// A vector without length stays zero instead of turning into NaN.
Vector2 Normalized(Vector2 v) {
  const float m = v.magnitude();
  return m > 0.0F ? v / m : Vector2{};
}
// Keeps red, green and blue, so the rim fades in its own hue; blending towards transparent black
// would darken it.
SDL_Color Transparent(SDL_Color color) { return {color.r, color.g, color.b, 0}; }

// Where `point` of `rect` samples the picture; clamped, since SDL refuses coordinates a rounding error outside.
Vector2 UvAt(Rect rect, UvRect uv, Vector2 point) {
  const float fx = rect.width != 0.0F ? (point.x - rect.x) / rect.width : 0.0F;
  // v runs against y: the edge at rect.y samples v1 and the opposite edge v0.
  const float fy = rect.height != 0.0F ? (point.y - rect.y) / rect.height : 0.0F;
  return {std::clamp(Lerp(uv.u0, uv.u1, fx), 0.0F, 1.0F), std::clamp(Lerp(uv.v1, uv.v0, fy), 0.0F, 1.0F)};
}

// Enough arc steps for chords of about a pixel and a half at `radius`.
int ArcSteps(float sweep, float radius) {
  // Half a turn at radius 30 is an arc of 94.2 pixels and takes 63 steps. A full circle reaches
  // the cap of 96 at a radius of about 23.
  const int steps = static_cast<int>(std::ceil(std::fabs(sweep) * std::max(radius, 1.0F) / 1.5F));
  return std::clamp(steps, 2, 96);
}

// A fan around `center` from `start` through `sweep` radians: solid out to `core`, fading out to `outer`.
void AppendFan(TriangleMesh& mesh, Vector2 center, float start, float sweep, Vector2 core, Vector2 outer,
               SDL_Color solid) {
  const SDL_Color clear = Transparent(solid);
  const int steps = ArcSteps(sweep, std::max(outer.x, outer.y));
  const int c = mesh.Add(center, solid);
  int prevInner = -1;
  int prevOuter = -1;
  // Runs to steps inclusive, so there is one more spoke than steps; a full circle ends on a second
  // pair of vertices at its starting position.
  for (int k = 0; k <= steps; ++k) {
    const Vector2 d = Direction(start + sweep * static_cast<float>(k) / static_cast<float>(steps));
    // With a core of 0 these points fall on the center, and only the fading ring has any area.
    const int inner = mesh.Add({center.x + d.x * core.x, center.y + d.y * core.y}, solid);
    const int rim = mesh.Add({center.x + d.x * outer.x, center.y + d.y * outer.y}, clear);
    if (k > 0) {
      mesh.Triangle(c, prevInner, inner);
      mesh.Triangle(prevInner, prevOuter, rim);
      mesh.Triangle(prevInner, rim, inner);
    }
    prevInner = inner;
    prevOuter = rim;
  }
}

// The straight body of one segment: a solid core with a feathered strip along each side.
void AppendBand(TriangleMesh& mesh, Vector2 a, Vector2 b, Vector2 normal, float core, float outer, SDL_Color solid) {
  const SDL_Color clear = Transparent(solid);
  const float offsets[4] = {outer, core, -core, -outer};
  int column[2][4];
  for (int i = 0; i < 4; ++i) {
    const bool soft = i == 0 || i == 3;
    column[0][i] = mesh.Add(a + normal * offsets[i], soft ? clear : solid);
    column[1][i] = mesh.Add(b + normal * offsets[i], soft ? clear : solid);
  }
  for (int i = 0; i < 3; ++i) {
    mesh.Triangle(column[0][i], column[1][i], column[1][i + 1]);
    mesh.Triangle(column[0][i], column[1][i + 1], column[0][i + 1]);
  }
}

}  // namespace

// Positive angles turn the x axis towards the y axis: around the origin, (1, 0) at 90 degrees
// becomes (0, 1).
void RotateVertices(TriangleMesh& mesh, std::size_t first, Vector2 center, float degrees) {
  if (degrees == 0.0F) return;
  const float c = std::cos(degrees * kPi / 180.0F);
  const float s = std::sin(degrees * kPi / 180.0F);
  for (std::size_t i = first; i < mesh.vertices.size(); ++i) {
    SDL_FPoint& p = mesh.vertices[i].position;
    // Both offsets are read before p is overwritten, since each new coordinate needs both old
    // ones.
    const float x = p.x - center.x;
    const float y = p.y - center.y;
    p = {center.x + x * c - y * s, center.y + x * s + y * c};
  }
}

int TriangleMesh::Add(Vector2 position, SDL_Color color, Vector2 uv) {
  vertices.push_back(SDL_Vertex{{position.x, position.y}, color, {uv.x, uv.y}});
  return static_cast<int>(vertices.size()) - 1;
}

void TriangleMesh::Triangle(int a, int b, int c) {
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
}

void TriangleMesh::Clear() {
  vertices.clear();
  indices.clear();
}

SDL_Color ToSdlColor(Color color) {
  // Rounds instead of cutting off: 0.5 gives 127.5 and becomes 128. The clamp keeps values outside
  // 0 to 1 from wrapping around in eight bits.
  const auto channel = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0F, 1.0F) * 255.0F)); };
  return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

UvRect FullUv(bool flipX, bool flipY) {
  UvRect uv;
  if (flipX) std::swap(uv.u0, uv.u1);
  if (flipY) std::swap(uv.v0, uv.v1);
  return uv;
}

void AppendQuad(TriangleMesh& mesh, Rect rect, UvRect uv, SDL_Color color, float degrees) {
  const std::size_t first = mesh.vertices.size();
  const Vector2 corners[4] = {rect.min(), {rect.x + rect.width, rect.y}, rect.max(), {rect.x, rect.y + rect.height}};
  int ids[4];
  // Sampled from the corners before they are rotated, so the picture turns with the quad.
  for (int i = 0; i < 4; ++i) ids[i] = mesh.Add(corners[i], color, UvAt(rect, uv, corners[i]));
  mesh.Triangle(ids[0], ids[1], ids[2]);
  mesh.Triangle(ids[0], ids[2], ids[3]);
  RotateVertices(mesh, first, rect.center(), degrees);
}

void AppendThickLine(TriangleMesh& mesh, const std::vector<Vector2>& points, float width, SDL_Color color) {
  if (width <= 0.0F || points.empty()) return;
  std::vector<Vector2> p;
  for (const Vector2& q : points) {
    // A segment without length has no direction to take a normal from, so repeated points are
    // dropped. If all coincide, one remains and is drawn as a dot.
    if (p.empty() || (q - p.back()).magnitude() > 1e-4F) p.push_back(q);
  }
  const float half = width / 2.0F;
  // Reaches 0 for lines up to a pixel wide, which then consist of the fade alone.
  const float core = std::max(half - kFeather, 0.0F);
  const float outer = half + kFeather;
  // The fade below scales only alpha: a width of 0.25 turns an alpha of 200 into 50.
  SDL_Color solid = color;
  // A line thinner than a pixel covers part of it: fade it instead of drawing it a pixel wide.
  if (width < 1.0F) solid.a = static_cast<Uint8>(std::lround(static_cast<float>(color.a) * width));
  const Vector2 coreR{core, core};
  const Vector2 outerR{outer, outer};
  if (p.size() == 1) {
    AppendFan(mesh, p[0], 0.0F, 2.0F * kPi, coreR, outerR, solid);
    return;
  }
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const Vector2 d = Normalized(p[i + 1] - p[i]);
    const Vector2 n{-d.y, d.x};
    AppendBand(mesh, p[i], p[i + 1], n, core, outer, solid);
    // The half circle runs from n by way of -d, behind the start; the end cap sweeps the other
    // way, by way of d, ahead of the last point.
    if (i == 0) AppendFan(mesh, p[0], Angle(n), kPi, coreR, outerR, solid);
    if (i + 2 == p.size()) AppendFan(mesh, p[i + 1], Angle(n), -kPi, coreR, outerR, solid);
    if (i == 0) continue;
    // Round join: fill the wedge that opens on the outer side of the turn at p[i].
    const Vector2 din = Normalized(p[i] - p[i - 1]);
    const Vector2 nin{-din.y, din.x};
    const float cross = din.x * d.y - din.y * d.x;
    // Rounding can push the dot product slightly past 1, where acos would return NaN.
    const float turn = std::acos(std::clamp(din.x * d.x + din.y * d.y, -1.0F, 1.0F));
    if (turn < 1e-3F) continue;
    // The wedge goes from the old segment's edge to the new one's. Turning from (1, 0) to (0, -1)
    // gives a cross of -1 and a fan from 90 degrees back to 0; a turn to (0, 1) opens on the other
    // side, from -90 up to 0.
    if (cross < 0.0F) {
      AppendFan(mesh, p[i], Angle(nin), -turn, coreR, outerR, solid);
    } else {
      AppendFan(mesh, p[i], Angle(nin * -1.0F), turn, coreR, outerR, solid);
    }
  }
}

void AppendDisc(TriangleMesh& mesh, Rect rect, SDL_Color color, float degrees, float amount) {
  if (rect.width <= 0.0F || rect.height <= 0.0F || amount <= 0.0F) return;
  const std::size_t first = mesh.vertices.size();
  const Vector2 radius = rect.size() / 2.0F;
  const Vector2 core{std::max(radius.x - kFeather, 0.0F), std::max(radius.y - kFeather, 0.0F)};
  const Vector2 outer{radius.x + kFeather, radius.y + kFeather};
  const float turn = 2.0F * kPi * std::min(amount, 1.0F);
  // Starts where y is greatest and sweeps towards positive x: an amount of 0.25 covers 90 degrees
  // down to 0. Only the curved rim is soft; the straight cuts of a partial disc stay hard.
  AppendFan(mesh, rect.center(), kPi / 2.0F, -turn, core, outer, color);
  RotateVertices(mesh, first, rect.center(), degrees);
}

void AppendPie(TriangleMesh& mesh, Rect rect, UvRect uv, float amount, SDL_Color color, float degrees) {
  if (amount <= 0.0F || rect.width <= 0.0F || rect.height <= 0.0F) return;
  if (amount >= 1.0F) {
    AppendQuad(mesh, rect, uv, color, degrees);
    return;
  }
  const std::size_t first = mesh.vertices.size();
  const Vector2 c = rect.center();
  const float hw = rect.width / 2.0F;
  const float hh = rect.height / 2.0F;
  // Angles clockwise from the top; the point on the rect's edge in that direction.
  const auto edgeAt = [&](float a) {
    const Vector2 d{std::sin(a), std::cos(a)};
    // The ray ends at whichever side it meets first. One almost parallel to a side gets a huge
    // distance, so the other side decides and nothing is divided by zero.
    const float tx = std::fabs(d.x) > 1e-6F ? hw / std::fabs(d.x) : 1e30F;
    const float ty = std::fabs(d.y) > 1e-6F ? hh / std::fabs(d.y) : 1e30F;
    return c + d * std::min(tx, ty);
  };
  const float end = amount * 2.0F * kPi;
  // The angle from the top to the first corner: 45 degrees in a square, about 63.4 in a rect of
  // 200 by 100.
  const float corner = std::atan2(hw, hh);
  std::vector<Vector2> outline{{c.x, c.y + hh}};
  const float cornerAngles[4] = {corner, kPi - corner, kPi + corner, 2.0F * kPi - corner};
  const Vector2 corners[4] = {rect.max(), {rect.x + rect.width, rect.y}, rect.min(), {rect.x, rect.y + rect.height}};
  for (int i = 0; i < 4; ++i) {
    // In a square with an amount of 0.5, end is 180 degrees and the corners at 45 and 135 come
    // before it, so the outline is top middle, two corners, bottom middle. A corner exactly at end
    // is left to edgeAt, which avoids adding it twice.
    if (cornerAngles[i] < end) outline.push_back(corners[i]);
  }
  outline.push_back(edgeAt(end));
  const int center = mesh.Add(c, color, UvAt(rect, uv, c));
  int previous = -1;
  for (const Vector2& q : outline) {
    // Sampled by its place in the whole rect, so a partial pie cuts the picture rather than
    // squeezing it.
    const int id = mesh.Add(q, color, UvAt(rect, uv, q));
    if (previous >= 0) mesh.Triangle(center, previous, id);
    previous = id;
  }
  RotateVertices(mesh, first, c, degrees);
}

}  // namespace ps
