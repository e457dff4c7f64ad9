#include "backends/web/canvas_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "backends/web/web_bridge.h"
#include "platform/line_breaks.h"

namespace ps {

namespace {

// The alignments run row by row from the upper left, so the column and row follow from the value.
static_assert(static_cast<int>(TextAlignment::UpperRight) == 2 && static_cast<int>(TextAlignment::MiddleLeft) == 3 &&
              static_cast<int>(TextAlignment::LowerRight) == 8);

// 0 for the left column, 0.5 for the centre, 1 for the right: where the text's block sits in the rect's width.
float HorizontalFraction(TextAlignment a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5F; }

// 1 for the upper row, 0.5 for the middle, 0 for the lower: where the text's block sits in the rect's height.
float VerticalFraction(TextAlignment a) { return 1.0F - static_cast<float>(static_cast<int>(a) / 3) * 0.5F; }

}  // namespace

bool IsCircle(const Picture& picture) { return picture.path.empty() && !picture.bytes && picture.name == "Circle"; }

CanvasPainter::CanvasPainter(CanvasPainterParams params) : params_(params) { ps_web_canvas_open(); }

bool CanvasPainter::Paint(const DrawList& list, const WebScreen& screen, Color background) {
  leftOut_ = false;
  const Color bars = params_.barColor;
  ps_web_canvas_begin(static_cast<float>(screen.x), static_cast<float>(screen.y), static_cast<float>(screen.width),
                      static_cast<float>(screen.height), background.r, background.g, background.b, bars.r, bars.g,
                      bars.b);
  for (const DrawItem& item : list) Add(item);
  Flush();
  ps_web_canvas_end();
  return !leftOut_;
}

bool CanvasPainter::Batches(const DrawItem& item, Batch kind) const {
  if (batch_ != kind || !(item.color == batchColor_)) return false;
  if (kind == Batch::Lines) return item.width == batchWidth_;
  const Rect& r = item.rect;
  for (std::size_t i = 0; i + 3 < floats_.size(); i += 4) {
    const bool apart = r.x >= floats_[i] + floats_[i + 2] || floats_[i] >= r.x + r.width ||
                       r.y >= floats_[i + 1] + floats_[i + 3] || floats_[i + 1] >= r.y + r.height;
    if (!apart) return false;
  }
  return true;
}

void CanvasPainter::Flush() {
  const Color& c = batchColor_;
  if (batch_ == Batch::Discs) {
    ps_web_canvas_discs(floats_.data(), static_cast<int>(floats_.size() / 4), c.r, c.g, c.b, c.a);
  } else if (batch_ == Batch::Lines) {
    ps_web_canvas_lines(floats_.data(), counts_.data(), static_cast<int>(counts_.size()), batchWidth_, c.r, c.g, c.b,
                        c.a);
  }
  batch_ = Batch::None;
  floats_.clear();
  counts_.clear();
}

void CanvasPainter::Add(const DrawItem& item) {
  if (item.color.a <= 0.0F) return;
  const bool disc = (item.kind == DrawKind::Sprite || item.kind == DrawKind::UiImage) && item.picture &&
                    IsCircle(*item.picture) && item.rotation == 0.0F &&
                    (item.kind == DrawKind::Sprite || item.fillMethod == FillMethod::None);
  const bool line = item.kind == DrawKind::Line && !item.points.empty() && item.width >= 1.0F && item.color.a >= 1.0F;
  const Batch kind = disc ? Batch::Discs : line ? Batch::Lines : Batch::None;
  if (kind == Batch::None || !Batches(item, kind)) Flush();
  if (kind != Batch::None) {
    if (disc && (item.rect.width <= 0.0F || item.rect.height <= 0.0F)) return;  // the canvas refuses such radii
    batch_ = kind;
    batchColor_ = item.color;
    batchWidth_ = item.width;
    if (disc) {
      floats_.insert(floats_.end(), {item.rect.x, item.rect.y, item.rect.width, item.rect.height});
    } else {
      for (const Vector2& p : item.points) floats_.insert(floats_.end(), {p.x, p.y});
      counts_.push_back(static_cast<int>(item.points.size()));
    }
    return;
  }
  switch (item.kind) {
    case DrawKind::Line:
      for (const Vector2& p : item.points) floats_.insert(floats_.end(), {p.x, p.y});
      ps_web_canvas_line(floats_.data(), static_cast<int>(item.points.size()), item.width, item.color.r, item.color.g,
                         item.color.b, item.color.a);
      floats_.clear();
      return;
    case DrawKind::SceneText: AddText(item, false); return;
    case DrawKind::UiText: AddText(item, true); return;
    case DrawKind::Sprite:
    case DrawKind::UiImage: AddPicture(item); return;
  }
}

void CanvasPainter::AddText(const DrawItem& item, bool wrap) {
  if (item.text.empty() || item.fontSize < 1.0F) return;
  const bool bold = item.font && item.font->name.find("Bold") != std::string::npos;
  const Rect& r = item.rect;
  // The page's layout breaks a wrapped line at spaces and at the marks of the other places the rules allow.
  const std::string text = wrap ? MarkLineBreaks(item.text, LineBreakOpportunities) : item.text;
  ps_web_canvas_text(text.c_str(), bold, item.fontSize, r.x, r.y, r.width, r.height, item.rotation,
                     HorizontalFraction(item.alignment), VerticalFraction(item.alignment), wrap, item.color.r,
                     item.color.g, item.color.b, item.color.a);
}

void CanvasPainter::AddPicture(const DrawItem& item) {
  // A scene sprite without a picture draws nothing; an interface image without one is a plain rectangle.
  if (!item.picture && item.kind == DrawKind::Sprite) return;
  const FillMethod fill = item.kind == DrawKind::UiImage ? item.fillMethod : FillMethod::None;
  const float amount = fill == FillMethod::None ? 1.0F : std::min(item.fillAmount, 1.0F);
  if (amount <= 0.0F) return;
  const Rect& whole = item.rect;
  const Color& c = item.color;
  if (item.picture && IsCircle(*item.picture)) {
    if (whole.width <= 0.0F || whole.height <= 0.0F) return;
    ps_web_canvas_disc(whole.x, whole.y, whole.width, whole.height, item.rotation,
                       fill == FillMethod::Radial360 ? amount : 1.0F, c.r, c.g, c.b, c.a);
    return;
  }
  // The picture's corners as u rightwards and v downwards; a flipped picture runs the other way.
  float u0 = item.flipX ? 1.0F : 0.0F;
  float u1 = 1.0F - u0;
  float v0 = item.flipY ? 1.0F : 0.0F;
  float v1 = 1.0F - v0;
  Rect shown = whole;
  if (fill == FillMethod::Horizontal) {
    shown.width *= amount;
    u1 = Lerp(u0, u1, amount);
  } else if (fill == FillMethod::Vertical) {
    shown.height *= amount;
    v0 = Lerp(v1, v0, amount);
  }
  std::string key;
  const char* path = "";
  const unsigned char* bytes = nullptr;
  int length = 0;
  if (const Picture* p = item.picture.get()) {
    if (!p->path.empty()) {
      key = p->path;
      path = p->path.c_str();
    } else if (p->bytes) {
      // Pictures made in memory are known by their bytes' address for as long as they live.
      key = "memory:" + p->name + "@" + std::to_string(reinterpret_cast<std::uintptr_t>(p->bytes.get()));
      bytes = reinterpret_cast<const unsigned char*>(p->bytes->data());
      length = static_cast<int>(p->bytes->size());
    } else {
      return;
    }
  }
  const bool drawn = ps_web_canvas_picture(
      key.empty() ? nullptr : key.c_str(), path, bytes, length, std::min(u0, u1), std::min(v0, v1), std::max(u0, u1),
      std::max(v0, v1), shown.x, shown.y, shown.width, shown.height, whole.x, whole.y, whole.width, whole.height,
      item.rotation, item.flipX, item.flipY, fill == FillMethod::Radial360 ? amount : 1.0F, c.r, c.g, c.b, c.a);
  if (!drawn) leftOut_ = true;
}

}  // namespace ps
