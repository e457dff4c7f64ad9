// Things drawn in the scene: sprites, lines, scene texts, and the camera that maps scene units to pixels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace ps {

// A look shared by many renderers: changing its colour recolours all of them at once.
struct Material {
  std::string name{};
  Color color = Color::White();
};
using MaterialHandle = std::shared_ptr<Material>;

// Makes a material.
inline MaterialHandle MakeMaterial(std::string name, Color color) {
  return std::make_shared<Material>(Material{std::move(name), color});
}

// Base of the scene's drawn components: sorted by layer (Engine::sortingLayers), then order, then creation order.
class Renderer : public Component {
 public:
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
};

class SpriteRenderer : public Renderer {
 public:
  PictureHandle sprite;
  Color color = Color::White();
  Vector2 size;  // scene units; zero: the picture's pixels / pixelsPerUnit (1 x 1 without one)
  float pixelsPerUnit = 100.0F;
  bool flipX = false;
  bool flipY = false;

  // The drawn size in the object's local units.
  Vector2 localSize() const;
  // The world-space box around the drawn sprite (position, rotation and scale applied).
  Bounds bounds() const;
};

// A polyline through positions set by index.
class LineRenderer : public Renderer {
 public:
  MaterialHandle material;  // its colour multiplies `color`
  Color color = Color::White();
  float width = 0.1F;         // scene units
  bool useWorldSpace = true;  // false: positions are in the object's local space
  bool loop = false;          // joins the last position back to the first

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Resizes the list; new positions are (0, 0, 0).
  void SetPositionCount(int count);
  // Sets position `index`; ignored outside 0..positionCount()-1.
  void SetPosition(int index, Vector3 position);
  // Position `index`; (0, 0, 0) outside the list.
  Vector3 GetPosition(int index) const;
  // Replaces every position.
  void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
  // The positions in world space.
  std::vector<Vector3> WorldPositions() const;

 private:
  std::vector<Vector3> positions_;
};

// Text drawn in the scene (not in the interface).
class TextMesh : public Renderer {
 public:
  std::string text;
  FontHandle font;
  float lineHeight = 0.5F;  // scene units of one line
  Color color = Color::White();
  TextAlignment anchor = TextAlignment::MiddleCenter;
};

// An orthographic camera: the screen's height shows 2 x orthographicSize scene units around its position.
class Camera : public Component {
 public:
  float orthographicSize = 5.0F;
  Color backgroundColor = Color::Black();

  // Pixels per scene unit on a screen of `screenSize`.
  float PixelsPerUnit(Vector2 screenSize) const;
  // A world point in screen pixels.
  Vector2 WorldToScreenPoint(Vector3 world, Vector2 screenSize) const;
  // A screen point in world space (z = 0).
  Vector3 ScreenToWorldPoint(Vector2 pixel, Vector2 screenSize) const;
};

}  // namespace ps
