/*
 * Works out the geometry of scene drawing: how large a sprite is, where a line's points lie in the
 * world, and how world units and pixels convert through an orthographic camera. Nothing is cached,
 * so each call reflects the current fields and Transform.
 */
#include "platform/drawing.h"

#include <algorithm>

#include "platform/resources.h"

namespace ps {

// ---- SpriteRenderer ----

Vector2 SpriteRenderer::localSize() const {
  // One nonzero side is enough for `size` to win. Otherwise a 200 x 100 picture at 100 pixels per
  // unit gives 2 x 1.
  if (size.x != 0.0F || size.y != 0.0F) return size;
  if (sprite && sprite->width > 0 && sprite->height > 0 && pixelsPerUnit > 0.0F) {
    return {static_cast<float>(sprite->width) / pixelsPerUnit, static_cast<float>(sprite->height) / pixelsPerUnit};
  }
  return {1.0F, 1.0F};
}

Bounds SpriteRenderer::bounds() const {
  const Vector2 half = localSize() / 2.0F;
  const Transform& t = transform();
  // The limits start inverted so that the first corner replaces both. Taking all four corners
  // covers rotation: a unit square turned by 45 degrees gets a box about 1.41 wide.
  Vector3 lo{1e30F, 1e30F, 0.0F};
  Vector3 hi{-1e30F, -1e30F, 0.0F};
  for (const Vector3 corner : {Vector3{-half.x, -half.y, 0}, Vector3{half.x, -half.y, 0}, Vector3{-half.x, half.y, 0},
                               Vector3{half.x, half.y, 0}}) {
    const Vector3 w = t.TransformPoint(corner);
    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), w.z};
    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), w.z};
  }
  return {(lo + hi) / 2.0F, {(hi.x - lo.x) / 2.0F, (hi.y - lo.y) / 2.0F, 0.0F}};
}

// ---- LineRenderer ----

void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<std::size_t>(std::max(count, 0))); }

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index < 0 || index >= positionCount()) return;
  positions_[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return {};
  return positions_[static_cast<std::size_t>(index)];
}

std::vector<Vector3> LineRenderer::WorldPositions() const {
  if (useWorldSpace) return positions_;
  std::vector<Vector3> world;
  world.reserve(positions_.size());
  for (const Vector3& p : positions_) world.push_back(transform().TransformPoint(p));
  return world;
}

// ---- Camera ----

float Camera::PixelsPerUnit(Vector2 screenSize) const {
  // A screen 1000 pixels high with orthographicSize 5 gives 1000 / 10 = 100.
  return orthographicSize > 0.0F ? screenSize.y / (2.0F * orthographicSize) : 1.0F;
}

Vector2 Camera::WorldToScreenPoint(Vector3 world, Vector2 screenSize) const {
  const Vector3 eye = transform().position();
  const float ppu = PixelsPerUnit(screenSize);
  // The camera's position maps to the middle of the screen; its rotation and scale play no part.
  return {(world.x - eye.x) * ppu + screenSize.x / 2.0F, (world.y - eye.y) * ppu + screenSize.y / 2.0F};
}

Vector3 Camera::ScreenToWorldPoint(Vector2 pixel, Vector2 screenSize) const {
  const Vector3 eye = transform().position();
  const float ppu = PixelsPerUnit(screenSize);
  return {(pixel.x - screenSize.x / 2.0F) / ppu + eye.x, (pixel.y - screenSize.y / 2.0F) / ppu + eye.y, 0.0F};
}

}  // namespace ps
