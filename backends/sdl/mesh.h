// Triangle meshes for the desktop renderer: quads, thick lines with round joins and caps, discs and pie fills.
//
// Everything is built in the game's screen pixels (y grows upwards); the painter maps the finished vertices
// into the window. Edges that would look jagged get a one-pixel feather: an outer ring of vertices whose
// alpha is 0, so the hardware's colour blend makes the rim smooth.
#pragma once

#include <SDL.h>

#include <vector>

#include "base/geometry.h"

namespace ps {

struct TriangleMesh {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;

  // Adds a vertex and returns its index.
  int Add(Vector2 position, SDL_Color color, Vector2 uv = {});
  // Adds one triangle of existing vertices.
  void Triangle(int a, int b, int c);
  // Whether there is no triangle to draw.
  bool empty() const { return indices.empty(); }
  // Forgets every vertex and triangle, keeping the memory for the next batch.
  void Clear();
};

// A colour of 0..1 floats as 8-bit channels (clamped, rounded).
SDL_Color ToSdlColor(Color color);

// Texture coordinates of a picture's corners: u grows rightwards, v downwards, as textures are stored.
struct UvRect {
  float u0 = 0.0F;
  float v0 = 0.0F;
  float u1 = 1.0F;
  float v1 = 1.0F;
};
// The full picture, mirrored as asked.
UvRect FullUv(bool flipX, bool flipY);

// Turns the vertices from index `first` on by `degrees` anticlockwise about `center`.
void RotateVertices(TriangleMesh& mesh, std::size_t first, Vector2 center, float degrees);

// `rect` textured with `uv` (the picture's top at the rect's top), turned `degrees` anticlockwise about its centre.
void AppendQuad(TriangleMesh& mesh, Rect rect, UvRect uv, SDL_Color color, float degrees = 0.0F);

// A polyline `width` pixels wide with round joins and round caps and feathered edges.
void AppendThickLine(TriangleMesh& mesh, const std::vector<Vector2>& points, float width, SDL_Color color);

// A filled ellipse with a feathered rim, filling `rect` (a circle when the rect is square); an `amount` below 1
// keeps that part of a full turn, clockwise from the top.
void AppendDisc(TriangleMesh& mesh, Rect rect, SDL_Color color, float degrees = 0.0F, float amount = 1.0F);

// The part of `rect` a radial fill of `amount` (0..1 of a full turn) covers, clockwise from the top centre, as a
// fan around the centre; `uv` maps the whole rect as in AppendQuad.
void AppendPie(TriangleMesh& mesh, Rect rect, UvRect uv, float amount, SDL_Color color, float degrees = 0.0F);

}  // namespace ps
