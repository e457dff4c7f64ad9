/*
 * Turns the live scene and interface into one flat list of pixel-space draw items in painting
 * order. CollectDrawList appends the scene first and the interface after it, so an item's place in
 * the list decides what covers what. Scene renderers are mapped through the main camera and sorted
 * by layer and order, while interface graphics take their place from their RectTransform and keep
 * the order of the interface walk. Both collectors only append to the list they are given. Items
 * carry values and handles, plus a raw pointer to the object they were made from.
 */
#include "platform/draw_list.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/engine_internal.h"
#include "platform/resources.h"

namespace ps {

namespace {

// A local size of 2 x 1 under a scale of (-1.5, 1) at 100 pixels per unit gives a 300 x 100 pixel
// rect around the projected position.
DrawItem SpriteItem(const SpriteRenderer& r, const Camera& camera, Vector2 screen) {
  const Transform& t = r.transform();
  const float ppu = camera.PixelsPerUnit(screen);
  const Vector3 scale = t.lossyScale();
  const Vector2 local = r.localSize();
  const Vector2 size{std::fabs(local.x * scale.x) * ppu, std::fabs(local.y * scale.y) * ppu};
  const Vector2 center = camera.WorldToScreenPoint(t.position(), screen);
  DrawItem item;
  item.kind = DrawKind::Sprite;
  item.color = r.color;
  item.picture = r.sprite;
  item.rect = {center.x - size.x / 2.0F, center.y - size.y / 2.0F, size.x, size.y};
  item.rotation = t.rotation();
  // The size above uses absolute values, so the sign of the scale comes back here as a flip. A
  // renderer that is already flipped and also has a negative scale ends up unflipped.
  item.flipX = r.flipX != (scale.x < 0.0F);
  item.flipY = r.flipY != (scale.y < 0.0F);
  return item;
}

DrawItem LineItem(const LineRenderer& r, const Camera& camera, Vector2 screen) {
  DrawItem item;
  item.kind = DrawKind::Line;
  item.color = r.material ? r.material->color * r.color : r.color;
  for (const Vector3& p : r.WorldPositions()) item.points.push_back(camera.WorldToScreenPoint(p, screen));
  // A loop of three points becomes four, the first one repeated. Two points stay as they are,
  // because closing them would only retrace the same segment.
  if (r.loop && item.points.size() > 2) item.points.push_back(item.points.front());
  item.width = r.width * camera.PixelsPerUnit(screen);
  return item;
}

DrawItem SceneTextItem(const TextMesh& r, const Camera& camera, Vector2 screen) {
  const Transform& t = r.transform();
  const Vector2 center = camera.WorldToScreenPoint(t.position(), screen);
  DrawItem item;
  item.kind = DrawKind::SceneText;
  item.color = r.color;
  item.rect = {center.x, center.y, 0.0F, 0.0F};
  item.rotation = t.rotation();
  item.text = r.text;
  item.font = r.font;
  // A line height of 0.5 under a vertical scale of 2 at 100 pixels per unit gives 100 pixels. The
  // absolute value keeps the size positive under a negative scale.
  item.fontSize = r.lineHeight * std::fabs(t.lossyScale().y) * camera.PixelsPerUnit(screen);
  item.alignment = r.anchor;
  return item;
}

void CollectScene(Engine& engine, Vector2 screen, DrawList& list) {
  Camera* camera = engine.mainCamera();
  if (camera == nullptr) return;
  // Marks where this call's items begin, so that sorting leaves whatever was in the list before
  // untouched.
  const std::size_t first = list.size();
  for (Renderer* r : detail::LiveComponents<Renderer>(engine)) {
    DrawItem item;
    if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(r)) {
      item = SpriteItem(*sprite, *camera, screen);
    } else if (const auto* line = dynamic_cast<const LineRenderer*>(r)) {
      item = LineItem(*line, *camera, screen);
    } else if (const auto* text = dynamic_cast<const TextMesh*>(r)) {
      item = SceneTextItem(*text, *camera, screen);
    } else {
      continue;
    }
    item.object = &r->gameObject();
    item.sortingLayer = engine.SortingLayerIndex(r->sortingLayerName);
    item.sortingOrder = r->sortingOrder;
    list.push_back(std::move(item));
  }
  // Sorting indices keeps the heavy items in place.
  std::vector<std::size_t> order(list.size() - first);
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = first + i;
  // The sort must be stable: items equal in layer and order keep the sequence in which the
  // renderers were collected. Layer outranks order, so layer 1 with order 0 comes after layer 0
  // with order 9.
  std::stable_sort(order.begin(), order.end(), [&list](std::size_t a, std::size_t b) {
    if (list[a].sortingLayer != list[b].sortingLayer) return list[a].sortingLayer < list[b].sortingLayer;
    return list[a].sortingOrder < list[b].sortingOrder;
  });
  DrawList sorted;
  sorted.reserve(order.size());
  for (std::size_t i : order) sorted.push_back(std::move(list[i]));
  // Drops the moved-from items before the sorted ones take their place.
  list.resize(first);
  for (DrawItem& item : sorted) list.push_back(std::move(item));
}

// The colour a control's look takes while the control refuses presses.
Color Tinted(const GameObject& object, Color color) {
  const auto* control = object.GetComponent<Selectable>();
  return control != nullptr && !control->interactable ? color * control->disabledTint : color;
}

// The largest rect of `picture`'s shape centred in `rect`; `rect` itself when the picture's size is unknown.
Rect FitAspect(const Rect& rect, const Picture* picture) {
  if (picture == nullptr || picture->width <= 0 || picture->height <= 0 || rect.width <= 0.0F || rect.height <= 0.0F) {
    return rect;
  }
  const float aspect = static_cast<float>(picture->width) / static_cast<float>(picture->height);
  // A square picture in a 200 x 100 rect has aspect 1, so the width becomes 100, the height 100,
  // and the result is shifted right by 50 to stay centred.
  const float width = std::min(rect.width, rect.height * aspect);
  const float height = width / aspect;
  return {rect.x + (rect.width - width) / 2.0F, rect.y + (rect.height - height) / 2.0F, width, height};
}

void CollectInterface(Engine& engine, Vector2 screen, DrawList& list) {
  for (GameObject* o : detail::InterfaceDrawOrder(engine)) {
    const auto* rt = o->GetComponent<RectTransform>();
    if (rt == nullptr) continue;
    const Rect rect = rt->PixelRect(screen);
    // The rect is already in pixels, but font sizes, line points and line widths are not, so those
    // are multiplied by this scale.
    const float scale = rt->canvasScale(screen);
    for (const Graphic* g : o->GetComponents<Graphic>()) {
      if (!g->isActiveAndEnabled()) continue;
      DrawItem item;
      item.object = o;
      item.rect = rect;
      item.rotation = o->transform().rotation();
      if (const auto* image = dynamic_cast<const Image*>(g)) {
        item.kind = DrawKind::UiImage;
        item.color = Tinted(*o, image->color);
        item.picture = image->sprite;
        item.fillMethod = image->fillMethod;
        item.fillAmount = std::clamp(image->fillAmount, 0.0F, 1.0F);
        if (image->preserveAspect) item.rect = FitAspect(rect, image->sprite.get());
      } else if (const auto* text = dynamic_cast<const Text*>(g)) {
        item.kind = DrawKind::UiText;
        // Labels keep their own colour; only images go through Tinted.
        item.color = text->color;
        item.text = text->text;
        item.font = text->font;
        item.fontSize = static_cast<float>(text->fontSize) * scale;
        item.alignment = text->alignment;
      } else if (const auto* line = dynamic_cast<const UILine*>(g)) {
        item.kind = DrawKind::Line;
        item.color = line->color;
        // Points are offsets from the rect's centre: at scale 2 the point (10, 0) lands 20 pixels
        // to the side of it.
        for (const Vector2 p : line->points) item.points.push_back(rect.center() + p * scale);
        item.width = line->width * scale;
      } else {
        continue;
      }
      list.push_back(std::move(item));
    }
  }
  // Open drop-down lists draw above everything else.
  for (Dropdown* d : detail::LiveComponents<Dropdown>(engine)) {
    if (!d->IsExpanded() || !d->isActiveAndEnabled()) continue;
    const float scale = d->GetComponent<RectTransform>()->canvasScale(screen);
    for (int i = 0; i < static_cast<int>(d->options.size()); ++i) {
      DrawItem back;
      back.kind = DrawKind::UiImage;
      back.object = &d->gameObject();
      back.rect = d->OptionPixelRect(i, screen);
      back.color = i == d->value() ? Color{0.85F, 0.85F, 0.85F, 1.0F} : Color::White();
      back.picture = d->options[static_cast<std::size_t>(i)].image;
      // Pushed as a copy, because the label below starts from the same object and rect.
      list.push_back(back);
      DrawItem label = back;
      label.kind = DrawKind::UiText;
      label.picture = nullptr;
      label.color = Color::Black();
      label.text = d->options[static_cast<std::size_t>(i)].text;
      label.fontSize = (d->captionText != nullptr ? static_cast<float>(d->captionText->fontSize) : 14.0F) * scale;
      label.alignment = TextAlignment::MiddleLeft;
      // The entries' texts keep a margin from the list's edges.
      const float margin = back.rect.height * 0.3F;
      // A row 200 wide and 30 high has a margin of 9, which leaves the text 182 pixels. The width
      // stops at 0 for rows narrower than both margins.
      label.rect.x += margin;
      label.rect.width = std::max(0.0F, label.rect.width - 2.0F * margin);
      list.push_back(std::move(label));
    }
  }
}

}  // namespace

DrawList CollectDrawList(Engine& engine, Vector2 screenSize) {
  DrawList list;
  CollectScene(engine, screenSize, list);
  CollectInterface(engine, screenSize, list);
  return list;
}

std::vector<const DrawItem*> FindDrawItems(const DrawList& list, std::string_view name) {
  std::vector<const DrawItem*> found;
  for (const DrawItem& item : list) {
    // One object can match several times: an open list with three entries adds six items under its
    // name, a background and a label for each entry.
    if (item.object != nullptr && item.object->name() == name) found.push_back(&item);
  }
  return found;
}

}  // namespace ps
