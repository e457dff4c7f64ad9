#include "backends/sdl/painter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "base/log.h"

namespace ps {

namespace {

HorizontalAlignment Horizontal(TextAlignment a) {
  switch (a) {
    case TextAlignment::UpperLeft:
    case TextAlignment::MiddleLeft:
    case TextAlignment::LowerLeft: return HorizontalAlignment::Left;
    case TextAlignment::UpperRight:
    case TextAlignment::MiddleRight:
    case TextAlignment::LowerRight: return HorizontalAlignment::Right;
    default: return HorizontalAlignment::Center;
  }
}

// A left alignment turned into the right one of its row; the others as they are.
TextAlignment RightForLeft(TextAlignment a) {
  switch (a) {
    case TextAlignment::UpperLeft: return TextAlignment::UpperRight;
    case TextAlignment::MiddleLeft: return TextAlignment::MiddleRight;
    case TextAlignment::LowerLeft: return TextAlignment::LowerRight;
    default: return a;
  }
}

// 1 for the upper row, 0.5 for the middle, 0 for the lower: where the text's box sits in the rect's height.
float VerticalFraction(TextAlignment a) {
  switch (a) {
    case TextAlignment::UpperLeft:
    case TextAlignment::UpperCenter:
    case TextAlignment::UpperRight: return 1.0F;
    case TextAlignment::LowerLeft:
    case TextAlignment::LowerCenter:
    case TextAlignment::LowerRight: return 0.0F;
    default: return 0.5F;
  }
}

float HorizontalFraction(HorizontalAlignment a) {
  return a == HorizontalAlignment::Left ? 0.0F : a == HorizontalAlignment::Center ? 0.5F : 1.0F;
}

// The part of `rect` (and of the picture) a horizontal or vertical fill of `amount` shows.
void CropForFill(Rect& rect, UvRect& uv, FillMethod method, float amount) {
  if (method == FillMethod::Horizontal) {
    rect.width *= amount;
    uv.u1 = Lerp(uv.u0, uv.u1, amount);
  } else if (method == FillMethod::Vertical) {
    rect.height *= amount;
    uv.v0 = Lerp(uv.v1, uv.v0, amount);
  }
}

}  // namespace

DrawListPainter::DrawListPainter(SDL_Renderer& renderer, Resources& resources, PainterParams params)
    : renderer_(renderer),
      params_(params),
      text_(renderer, resources, params.text),
      pictures_(renderer, params.pictures) {
  SDL_RendererInfo info{};
  software_ = SDL_GetRendererInfo(&renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

float DrawListPainter::QuadAngle(float degrees) const {
  // The software renderer copies quads with upright edges as plain rectangles, so a picture turned by a
  // quarter turn would come out unturned; a hundredth of a degree more sends it down the exact path.
  if (software_ && degrees != 0.0F && std::fmod(degrees, 90.0F) == 0.0F) return degrees + 0.01F;
  return degrees;
}

void DrawListPainter::Paint(const DrawList& list, const ScreenLayout& layout, Color background) {
  layout_ = layout;
  SDL_RenderSetClipRect(&renderer_, nullptr);
  const SDL_Color bars = ToSdlColor(params_.barColor);
  SDL_SetRenderDrawColor(&renderer_, bars.r, bars.g, bars.b, 255);
  SDL_RenderClear(&renderer_);
  Draw(list, {layout.x, layout.y, layout.width, layout.height}, background, nullptr);
  last_ = list;
  lastLayout_ = layout;
  lastBackground_ = background;
  haveLast_ = true;
}

bool DrawListPainter::PaintChanges(const DrawList& list, const ScreenLayout& layout, Color background) {
  const bool sameScreen = haveLast_ && layout.x == lastLayout_.x && layout.y == lastLayout_.y &&
                          layout.width == lastLayout_.width && layout.height == lastLayout_.height &&
                          background == lastBackground_;
  if (!software_ || !sameScreen) {
    Paint(list, layout, background);
    return false;
  }
  // What differs: the items between the common start and the common end of the two lists, old and new.
  std::size_t head = 0;
  while (head < list.size() && head < last_.size() && list[head] == last_[head]) ++head;
  std::size_t tail = 0;
  while (tail < list.size() - head && tail < last_.size() - head &&
         list[list.size() - 1 - tail] == last_[last_.size() - 1 - tail]) {
    ++tail;
  }
  bool any = false;
  float left = 0.0F;
  float bottom = 0.0F;
  float right = 0.0F;
  float top = 0.0F;
  const auto grow = [&](const Rect& r) {
    if (r.width <= 0.0F || r.height <= 0.0F) return;
    left = any ? std::min(left, r.x) : r.x;
    bottom = any ? std::min(bottom, r.y) : r.y;
    right = any ? std::max(right, r.x + r.width) : r.x + r.width;
    top = any ? std::max(top, r.y + r.height) : r.y + r.height;
    any = true;
  };
  layout_ = layout;
  // Between them, walk both: an item equal in both costs nothing, one added or removed (or changed) its area.
  std::size_t i = head;
  std::size_t j = head;
  const std::size_t oldEnd = last_.size() - tail;
  const std::size_t newEnd = list.size() - tail;
  while (i < oldEnd || j < newEnd) {
    if (i < oldEnd && j < newEnd && last_[i] == list[j]) {
      ++i;
      ++j;
    } else if (i + 1 < oldEnd && j < newEnd && last_[i + 1] == list[j]) {
      grow(Bounds(last_[i++]));
    } else if (j + 1 < newEnd && i < oldEnd && list[j + 1] == last_[i]) {
      grow(Bounds(list[j++]));
    } else {
      if (i < oldEnd) grow(Bounds(last_[i++]));
      if (j < newEnd) grow(Bounds(list[j++]));
    }
  }
  if (any) {
    const Rect damage{left, bottom, right - left, top - bottom};
    // Game pixels (y up) to drawable pixels (y down), whole pixels outwards, inside the game's screen.
    const Vector2 topLeft = layout.ToDrawable({damage.x, damage.y + damage.height});
    const Vector2 bottomRight = layout.ToDrawable({damage.x + damage.width, damage.y});
    const int x0 = std::max(layout.x, static_cast<int>(std::floor(topLeft.x)));
    const int y0 = std::max(layout.y, static_cast<int>(std::floor(topLeft.y)));
    const int x1 = std::min(layout.x + layout.width, static_cast<int>(std::ceil(bottomRight.x)));
    const int y1 = std::min(layout.y + layout.height, static_cast<int>(std::ceil(bottomRight.y)));
    if (x1 > x0 && y1 > y0) Draw(list, {x0, y0, x1 - x0, y1 - y0}, background, &damage);
  }
  last_ = list;
  return true;
}

void DrawListPainter::Draw(const DrawList& list, const SDL_Rect& clip, Color background, const Rect* only) {
  const SDL_Color back = ToSdlColor(background);
  SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(&renderer_, back.r, back.g, back.b, back.a);
  SDL_RenderFillRect(&renderer_, &clip);
  SDL_SetRenderDrawBlendMode(&renderer_, SDL_BLENDMODE_BLEND);
  SDL_RenderSetClipRect(&renderer_, &clip);
  for (const DrawItem& item : list) {
    if (only != nullptr) {
      const Rect b = Bounds(item);
      if (b.x > only->x + only->width || b.x + b.width < only->x || b.y > only->y + only->height ||
          b.y + b.height < only->y) {
        continue;
      }
    }
    Add(item);
  }
  Flush();
  SDL_RenderSetClipRect(&renderer_, nullptr);
}

Rect DrawListPainter::Bounds(const DrawItem& item) {
  constexpr float kRim = 2.0F;  // feathered edges and rounding
  Rect r = item.rect;
  if (item.kind == DrawKind::Line) {
    if (item.points.empty()) return {};
    float x0 = item.points.front().x;
    float y0 = item.points.front().y;
    float x1 = x0;
    float y1 = y0;
    for (const Vector2& p : item.points) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
    const float half = item.width / 2.0F;
    r = {x0 - half, y0 - half, x1 - x0 + item.width, y1 - y0 + item.width};
  } else if (item.kind == DrawKind::SceneText || item.kind == DrawKind::UiText) {
    Rect at;
    if (batchTexture_ != nullptr) Flush();  // placing may make text textures, which the cache may trade for others
    if (PlaceText(item, item.kind == DrawKind::UiText, at) == nullptr) return {};
    r = at;
  }
  if (item.rotation != 0.0F) {
    // Any turn stays inside the circle through the corners.
    const Vector2 c = r.center();
    const float radius = std::sqrt(r.width * r.width + r.height * r.height) / 2.0F;
    r = {c.x - radius, c.y - radius, 2.0F * radius, 2.0F * radius};
  }
  return {r.x - kRim, r.y - kRim, r.width + 2.0F * kRim, r.height + 2.0F * kRim};
}

void DrawListPainter::Add(const DrawItem& item) {
  const SDL_Color color = ToSdlColor(item.color);
  if (color.a == 0) return;
  switch (item.kind) {
    case DrawKind::Line:
      Use(nullptr);
      AppendThickLine(batch_, item.points, item.width, color);
      return;
    case DrawKind::SceneText: AddText(item, false); return;
    case DrawKind::UiText: AddText(item, true); return;
    case DrawKind::Sprite:
    case DrawKind::UiImage: break;
  }
  // A scene sprite without a picture draws nothing; an interface image without one is a plain rectangle.
  if (!item.picture && item.kind == DrawKind::Sprite) return;
  const FillMethod fill = item.kind == DrawKind::UiImage ? item.fillMethod : FillMethod::None;
  const float amount = fill == FillMethod::None ? 1.0F : item.fillAmount;
  if (amount <= 0.0F) return;
  if (item.picture && IsCirclePicture(*item.picture)) {
    Use(nullptr);
    AppendDisc(batch_, item.rect, color, item.rotation, fill == FillMethod::Radial360 ? amount : 1.0F);
    return;
  }
  SDL_Texture* texture = nullptr;
  if (item.picture) {
    texture = pictures_.Get(item.picture);
    if (texture == nullptr) return;
  }
  Use(texture);
  UvRect uv = FullUv(item.flipX, item.flipY);
  if (fill == FillMethod::Radial360) {
    AppendPie(batch_, item.rect, uv, amount, color, QuadAngle(item.rotation));
    return;
  }
  Rect rect = item.rect;
  CropForFill(rect, uv, fill, amount);
  // A cropped image still turns about the centre of its whole rect.
  const std::size_t first = batch_.vertices.size();
  AppendQuad(batch_, rect, uv, color);
  RotateVertices(batch_, first, item.rect.center(), QuadAngle(item.rotation));
}

Rect AlignedTextBox(const Rect& rect, TextAlignment alignment, Vector2 size) {
  return {rect.x + (rect.width - size.x) * HorizontalFraction(Horizontal(alignment)),
          rect.y + (rect.height - size.y) * VerticalFraction(alignment), size.x, size.y};
}

const TextTexture* DrawListPainter::PlaceText(const DrawItem& item, bool wrap, Rect& at) {
  const int size = static_cast<int>(std::lround(item.fontSize));
  const HorizontalAlignment horizontal = Horizontal(item.alignment);
  const int wrapWidth = wrap ? static_cast<int>(std::floor(item.rect.width)) : 0;
  const TextTexture* text = text_.Render(item.text, item.font, size, wrapWidth, horizontal);
  if (text == nullptr) return nullptr;
  if (wrap) text = ShrinkToFit(item, text, size, wrapWidth, horizontal);
  if (text == nullptr) return nullptr;
  const float w = static_cast<float>(text->width);
  const float h = static_cast<float>(text->height);
  // A left-aligned text written right to left starts at the rect's right edge, as its lines do in the texture.
  const Rect box = AlignedTextBox(item.rect, text->rightToLeft ? RightForLeft(item.alignment) : item.alignment, {w, h});
  float x = box.x;
  float y = box.y;
  if (item.rotation == 0.0F) {
    // Whole pixels keep unturned glyphs sharp.
    x = std::round(x);
    y = std::round(y);
  }
  at = {x, y, w, h};
  return text;
}

void DrawListPainter::AddText(const DrawItem& item, bool wrap) {
  // The text cache may drop the texture of the batch being collected when it makes a new one.
  if (batchTexture_ != nullptr) Flush();
  Rect at;
  const TextTexture* text = PlaceText(item, wrap, at);
  if (text == nullptr) return;
  Use(text->texture.get());
  const std::size_t first = batch_.vertices.size();
  AppendQuad(batch_, at, FullUv(false, false), ToSdlColor(item.color));
  RotateVertices(batch_, first, item.rect.center(), QuadAngle(item.rotation));
}

const TextTexture* DrawListPainter::ShrinkToFit(const DrawItem& item, const TextTexture* text, int size, int wrapWidth,
                                                HorizontalAlignment horizontal) {
  // A label whose words do not fit its rectangle (long translations) is drawn smaller instead of spilling out.
  constexpr int kSmallestSize = 8;
  for (int attempt = 0; attempt < 3 && text != nullptr && size > kSmallestSize; ++attempt) {
    const float scale = std::min(item.rect.width / static_cast<float>(text->width),
                                 item.rect.height / static_cast<float>(text->height));
    if (scale >= 1.0F) break;
    size = std::max(kSmallestSize, std::min(size - 1, static_cast<int>(std::floor(static_cast<float>(size) * scale))));
    text = text_.Render(item.text, item.font, size, wrapWidth, horizontal);
  }
  return text;
}

void DrawListPainter::Use(SDL_Texture* texture) {
  if (texture != batchTexture_) Flush();
  batchTexture_ = texture;
}

void DrawListPainter::Flush() {
  if (!batch_.empty()) {
    for (SDL_Vertex& v : batch_.vertices) {
      const Vector2 p = layout_.ToDrawable({v.position.x, v.position.y});
      v.position = {p.x, p.y};
    }
    const int drawn =
        SDL_RenderGeometry(&renderer_, batchTexture_, batch_.vertices.data(), static_cast<int>(batch_.vertices.size()),
                           batch_.indices.data(), static_cast<int>(batch_.indices.size()));
    if (drawn != 0 && !std::exchange(failureLogged_, true)) Log(std::string("Drawing failed: ") + SDL_GetError());
  }
  batch_.Clear();
  batchTexture_ = nullptr;
}

}  // namespace ps
