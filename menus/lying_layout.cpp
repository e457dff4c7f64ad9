/*
 * Refits the menu's panels whenever the screen changes size, and keeps the canvas reference
 * matched to the panel on show. LateUpdate drives it: the standing placements are recorded once,
 * put back before each new fold, and then either left alone or rearranged by Fold. Fold works on
 * plain rectangles in column units and writes them back to the transforms at the end. The size it
 * returns for each panel is kept in the same order as the panels, and SetFor turns the matching
 * one into the canvas reference.
 */
#include "menus/lying_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "menus/main_menu_manager.h"
#include "platform/engine.h"
#include "platform/input.h"

namespace ps {

namespace {

Vector2 Times(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

// A piece that fills its parent passes its own pieces on: they are placed in the same column.
bool FillsParent(const RectTransform& rect) {
  return rect.anchorMin == Vector2{0.0F, 0.0F} && rect.anchorMax == Vector2{1.0F, 1.0F} &&
         rect.sizeDelta == Vector2{} && rect.anchoredPosition == Vector2{};
}

// Where `rect` lies in a parent of `column` centred on the origin.
Rect InColumn(const RectTransform& rect, Vector2 column) {
  // With a 1080 by 1920 column, a piece with both anchors and the pivot at (0.5, 1), size 800 by
  // 200 and position (0, -100) has its reference point at (0, 960). Its lower left corner is then
  // (-400, 660), so y grows upwards and zero is the column's middle.
  const Vector2 low = column * -0.5F;
  const Vector2 aMin = low + Times(column, rect.anchorMin);
  const Vector2 aMax = low + Times(column, rect.anchorMax);
  const Vector2 size = (aMax - aMin) + rect.sizeDelta;
  const Vector2 reference{aMin.x + (aMax.x - aMin.x) * rect.pivot.x, aMin.y + (aMax.y - aMin.y) * rect.pivot.y};
  const Vector2 lowerLeft = reference + rect.anchoredPosition - Times(size, rect.pivot);
  return {lowerLeft.x, lowerLeft.y, size.x, size.y};
}

struct Piece {
  RectTransform* rect;
  Rect at;
};

// Gathers the pieces that Fold may move. A filling child has the column's own rectangle, so its
// children can be measured against the same column; a filling child without children is a piece
// itself.
void Collect(GameObject& object, Vector2 column, std::vector<Piece>& pieces) {
  for (GameObject* child : object.children()) {
    auto* rect = child->GetComponent<RectTransform>();
    if (rect == nullptr) continue;
    if (FillsParent(*rect) && !child->children().empty()) {
      Collect(*child, column, pieces);
    } else {
      pieces.push_back({rect, InColumn(*rect, column)});
    }
  }
}

Rect PiecesBounds(const std::vector<Piece>& pieces) {
  // Without this return the starting limits below would give a hugely negative size.
  if (pieces.empty()) return {};
  float x0 = 1e9F, y0 = 1e9F, x1 = -1e9F, y1 = -1e9F;
  for (const Piece& p : pieces) {
    x0 = std::min(x0, p.at.x);
    y0 = std::min(y0, p.at.y);
    x1 = std::max(x1, p.at.x + p.at.width);
    y1 = std::max(y1, p.at.y + p.at.height);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Closes the gaps between the rows of `pieces` (pieces whose heights overlap share a row) to `spacing`, from the top.
void Stack(std::vector<Piece>& pieces, float spacing) {
  // Highest top edge first, so a piece is compared only with the row directly above it.
  std::sort(pieces.begin(), pieces.end(),
            [](const Piece& a, const Piece& b) { return a.at.y + a.at.height > b.at.y + b.at.height; });
  float rowBottom = 0.0F;  // where the current row ends, before and after moving
  float movedBottom = 0.0F;
  float shift = 0.0F;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    Rect& at = pieces[i].at;
    const float top = at.y + at.height;
    if (i == 0) {
      rowBottom = at.y;
    } else if (top <= rowBottom) {  // a new row
      // Rows are told apart by their old heights but spaced by their moved ones. With spacing 40,
      // a first row ending at 300 and a next piece from 100 to 200 give a shift of 300 - 40 - 200
      // = 60, so that piece moves to 160 to 260. The rest of its row takes the same shift, which
      // keeps the row's inner arrangement.
      shift = (movedBottom - spacing) - top;
      rowBottom = at.y;
    } else {
      // A piece reaching lower than its neighbours extends the row, so later pieces beside it
      // still belong to it.
      rowBottom = std::min(rowBottom, at.y);
    }
    at.y += shift;
    movedBottom = i == 0 ? at.y : std::min(movedBottom, at.y);
  }
}

// Places `pieces` moved by `shift`, from the centre of their parent.
void Place(const std::vector<Piece>& pieces, Vector2 shift) {
  for (const Piece& p : pieces) {
    // With both anchors on one point, sizeDelta is the full size, and with a middle pivot
    // anchoredPosition is the centre.
    p.rect->anchorMin = {0.5F, 0.5F};
    p.rect->anchorMax = {0.5F, 0.5F};
    p.rect->pivot = {0.5F, 0.5F};
    p.rect->sizeDelta = p.at.size();
    p.rect->anchoredPosition = p.at.center() + shift;
  }
}

}  // namespace

bool LyingLayout::Folds(Vector2 pixels, float dpi) { return IsWide(ChooseLayout(pixels, dpi)); }

// Descends through the same filling children as Collect, so every transform that Fold can change
// has a saved placement.
void LyingLayout::Record(GameObject& object) {
  for (GameObject* child : object.children()) {
    auto* rect = child->GetComponent<RectTransform>();
    if (rect == nullptr) continue;
    placed_.push_back({rect, rect->anchorMin, rect->anchorMax, rect->pivot, rect->sizeDelta, rect->anchoredPosition});
    if (FillsParent(*rect)) Record(*child);
  }
}

Vector2 LyingLayout::Fold(GameObject& panel, Vector2 screen) {
  std::vector<Piece> pieces;
  Collect(panel, column, pieces);
  std::vector<Piece> upper;
  std::vector<Piece> lower;
  // The halves take copies, so stacking them leaves `pieces` at the standing positions for the
  // single column tried later. A piece centred exactly on the middle goes to the lower half.
  for (const Piece& p : pieces) (p.at.center().y > 0.0F ? upper : lower).push_back(p);
  Stack(upper, gap / 2.0F);
  Stack(lower, gap / 2.0F);
  const Rect left = PiecesBounds(upper);
  const Rect right = PiecesBounds(lower);
  const Vector2 twoColumns{left.width + gap + right.width, std::max(left.height, right.height)};
  // A screen not much wider than tall gets the one column with its gaps closed instead, when that is larger.
  Stack(pieces, gap / 4.0F);
  const Rect one = PiecesBounds(pieces);
  // Pixels per canvas unit at which the arrangement and its margins just fit. On a 1920 by 1080
  // screen with margin 24, a need of 1680 by 900 gives the smaller of 1920 / 1728 and 1080 / 948,
  // about 1.11. A tie below keeps the two columns.
  const auto scale = [this, screen](Vector2 need) {
    return std::min(screen.x / (need.x + 2.0F * margin), screen.y / (need.y + 2.0F * margin));
  };
  if (scale(one.size()) > scale(twoColumns)) {
    Place(pieces, one.center() * -1.0F);
    return one.size();
  }
  // Each half centred in the height, the two side by side about the middle.
  const float x0 = -twoColumns.x / 2.0F;
  // Subtracting each half's own left edge puts it where its column starts. Widths 800 and 600 with
  // gap 80 total 1480: the left column starts at -740, the right one at 140 and ends at 740.
  Place(upper, {x0 - left.x, -left.center().y});
  Place(lower, {x0 + left.width + gap - right.x, -right.center().y});
  return twoColumns;
}

void LyingLayout::Unfold() {
  for (const Placed& p : placed_) {
    p.rect->anchorMin = p.anchorMin;
    p.rect->anchorMax = p.anchorMax;
    p.rect->pivot = p.pivot;
    p.rect->sizeDelta = p.sizeDelta;
    p.rect->anchoredPosition = p.anchoredPosition;
  }
}

void LyingLayout::LateUpdate() {
  auto* canvas = GetComponent<Canvas>();
  if (canvas == nullptr) return;
  const Input& input = engine().input();
  const Vector2 screen = input.screenSize();
  if (!(screen == appliedFor_) && screen.x > 0.0F && screen.y > 0.0F) {
    appliedFor_ = screen;
    // Must happen before the first fold and only once: a later recording would save folded
    // placements as the standing ones.
    if (!recorded_) {
      for (GameObject* panel : panels) Record(*panel);
      standingReference_ = canvas->referenceResolution;
      recorded_ = true;
    }
    // Fold measures from the transforms' present values, so a second fold has to start from the
    // standing placements.
    Unfold();
    folded_ = Folds(screen, input.screenDpi());
    needs_.clear();
    for (GameObject* panel : panels) needs_.push_back(folded_ ? Fold(*panel, screen) : Vector2{});
  }
  if (!folded_) {
    if (recorded_) SetReference(*canvas, standingReference_);
    return;
  }
  // The canvas is scaled for the panel on show: an overlay over the panels, else the panel shown last.
  GameObject* shown = lastShown_ != nullptr && lastShown_->activeInHierarchy() ? lastShown_ : nullptr;
  // While two menu panels are active during a slide, the one shown last stays chosen. An active
  // panel without a UI_MenuScreen replaces whatever was chosen before it.
  const auto consider = [&shown](GameObject* panel) {
    if (panel->activeInHierarchy() && (shown == nullptr || panel->GetComponent<UI_MenuScreen>() == nullptr))
      shown = panel;
  };
  for (GameObject* panel : panels) consider(panel);
  for (const Arranged& a : arranged) consider(a.panel);
  SetFor(shown);
}

void LyingLayout::Show(GameObject* panel) {
  // Remembered even when SetFor can do nothing yet because no placements are recorded; LateUpdate
  // then uses it.
  lastShown_ = panel;
  SetFor(panel);
}

void LyingLayout::SetFor(GameObject* panel) {
  auto* canvas = GetComponent<Canvas>();
  if (canvas == nullptr || !recorded_) return;
  Vector2 need{};
  for (std::size_t i = 0; folded_ && i < panels.size() && i < needs_.size(); ++i) {
    if (panels[i] == panel) need = needs_[i];
  }
  for (const Arranged& a : arranged) {
    if (folded_ && a.panel == panel) {
      SetReference(*canvas, a.reference);
      return;
    }
  }
  // A need of 1680 by 900 with margin 24 gives a reference of 1728 by 948. The need stays zero
  // while standing or for a panel that is not in the list, which selects the standing reference.
  SetReference(*canvas, need.x > 0.0F ? need + Vector2{2.0F * margin, 2.0F * margin} : standingReference_);
}

void LyingLayout::SetReference(Canvas& canvas, Vector2 reference) {
  if (canvas.referenceResolution == reference) return;
  const Vector2 screen = engine().input().screenSize();
  const auto size = [&canvas, screen] {
    const float scale = canvas.ScaleFor(screen);
    return Vector2{screen.x / scale, screen.y / scale};
  };
  const Vector2 before = size();
  canvas.referenceResolution = reference;
  const Vector2 after = size();
  const auto same = [](Vector2 a, Vector2 b) { return std::abs(a.x - b.x) < 0.5F && std::abs(a.y - b.y) < 0.5F; };
  // A panel sized to the whole canvas while it slides in keeps covering it.
  for (GameObject* child : canvas.gameObject().children()) {
    auto* rect = child->GetComponent<RectTransform>();
    // Only fixed-size children are adjusted, since stretched ones follow the canvas through their
    // anchors. The half-unit tolerance absorbs rounding in the division by the scale.
    if (rect != nullptr && rect->anchorMin == rect->anchorMax && same(rect->sizeDelta, before)) rect->sizeDelta = after;
  }
}

// Nothing is folded here; the first LateUpdate with a usable screen size does that.
LyingLayout& AddLyingLayout(GameObject& canvas, std::vector<GameObject*> panels) {
  auto& layout = canvas.AddComponent<LyingLayout>();
  layout.panels = std::move(panels);
  return layout;
}

}  // namespace ps
