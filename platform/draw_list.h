// The flat list of everything visible, back to front, that drawing backends paint and tests inspect.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "platform/drawing.h"
#include "platform/ui.h"

namespace ps {

class Engine;
class GameObject;

enum class DrawKind {
  Sprite,     // a scene sprite: `picture` in `rect`, turned by `rotation`
  Line,       // a scene or interface line through `points`, `width` pixels wide
  SceneText,  // a scene text at `rect`'s centre
  UiImage,    // an interface image in `rect`, filled by `fillMethod`/`fillAmount`
  UiText,     // an interface label inside `rect`
};

struct DrawItem {
  DrawKind kind = DrawKind::Sprite;
  const GameObject* object = nullptr;  // valid until the end of the next frame; do not store
  Color color{};                       // final colour (tints and materials applied)
  PictureHandle picture{};             // sprites and images; may be null
  Rect rect{};                         // pixels, before rotation
  float rotation = 0.0F;               // degrees anticlockwise about the rect's centre
  bool flipX = false;
  bool flipY = false;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1.0F;
  std::vector<Vector2> points{};  // lines, in pixels
  float width = 0.0F;             // lines, in pixels
  std::string text{};
  FontHandle font{};
  float fontSize = 0.0F;  // pixels
  TextAlignment alignment = TextAlignment::MiddleCenter;
  int sortingLayer = 0;  // scene items
  int sortingOrder = 0;
  // Same object, look and place: a frame whose list equals the last one shows nothing new.
  friend bool operator==(const DrawItem&, const DrawItem&) = default;
};
using DrawList = std::vector<DrawItem>;

// Everything visible on a screen of `screenSize`: scene items (sprites, lines, texts) sorted by layer, order and
// creation through the main camera (none without a camera), then the canvases' images and labels in canvas order.
DrawList CollectDrawList(Engine& engine, Vector2 screenSize);

// The items drawn for objects named `name`; pointers valid while `list` lives.
std::vector<const DrawItem*> FindDrawItems(const DrawList& list, std::string_view name);

}  // namespace ps
