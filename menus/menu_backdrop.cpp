#include "menus/menu_backdrop.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "board/int_pair.h"
#include "menus/screen_builders.h"

namespace ps {

namespace {

constexpr Color kFaintChalk{1.0F, 1.0F, 1.0F, 0.14F};
constexpr Color kDot{1.0F, 1.0F, 1.0F, 0.2F};
constexpr Color kRedInk{0.95F, 0.3F, 0.25F, 0.55F};
constexpr Color kBlueInk{0.3F, 0.65F, 1.0F, 0.55F};
constexpr float kTurn = 6.2831853F;

}  // namespace

MenuBackdrop& AddMenuBackdrop(GameObject& canvas, PictureHandle ball) {
  GameObject& object = MakeRect(canvas, "MenuBackdrop", FillParent());
  object.SetAsFirstSibling();
  auto& backdrop = object.AddComponent<MenuBackdrop>();
  backdrop.ball = std::move(ball);
  return backdrop;
}

void MenuBackdrop::LateUpdate() {
  const auto* rect = GetComponent<RectTransform>();
  if (rect == nullptr) return;
  const Vector2 size = rect->rectSize();
  if (size.x > 0.0F && size.y > 0.0F && !(size == drawnFor_)) Draw(size);
  // The played steps would show through the other panels' see-through tiles: they belong to the main panel.
  const GameObject* main = gameObject().parent() != nullptr ? gameObject().parent()->FindChild("Main") : nullptr;
  if (play_ != nullptr) play_->SetActive(main == nullptr || main->activeSelf());
}

void MenuBackdrop::Draw(Vector2 size) {
  drawnFor_ = size;
  if (picture_ != nullptr) picture_->Destroy();
  picture_ = &MakeRect(gameObject(), "BackdropPicture", FillParent());
  GameObject& at = *picture_;
  // The grid's points, whole cells from the centre, inside the border.
  const int cols = std::max(1, static_cast<int>((size.x / 2.0F - kMargin) / kCell));
  const int rows = std::max(2, static_cast<int>((size.y / 2.0F - kMargin) / kCell));
  const float w = static_cast<float>(cols) * kCell;
  const float h = static_cast<float>(rows) * kCell;
  for (int x = -cols; x <= cols; ++x) {
    for (int y = -rows; y <= rows; ++y) {
      MakeStroke(at, "BackdropLine", {{static_cast<float>(x) * kCell, static_cast<float>(y) * kCell}}, 9.0F, kDot);
    }
  }
  // The border with a goal at each end, the halfway line and the centre circle.
  const float post = kCell;
  for (const float end : {h, -h}) {
    const float back = end + (end > 0.0F ? kCell * 0.6F : -kCell * 0.6F);
    MakeStroke(at, "BackdropLine", {{-post, end}, {-w, end}, {-w, 0.0F}}, 6.0F, kFaintChalk);
    MakeStroke(at, "BackdropLine", {{post, end}, {w, end}, {w, 0.0F}}, 6.0F, kFaintChalk);
    MakeStroke(at, "BackdropLine", {{-post, end}, {-post, back}, {post, back}, {post, end}}, 6.0F, kFaintChalk);
  }
  MakeStroke(at, "BackdropLine", {{-w, -h}, {-w, h}}, 6.0F, kFaintChalk);
  MakeStroke(at, "BackdropLine", {{w, -h}, {w, h}}, 6.0F, kFaintChalk);
  MakeStroke(at, "BackdropLine", {{-w, 0.0F}, {w, 0.0F}}, 4.0F, kFaintChalk);
  std::vector<Vector2> ring;
  constexpr int kRingPoints = 64;
  for (int i = 0; i <= kRingPoints; ++i) {
    const float a = kTurn * static_cast<float>(i) / kRingPoints;
    ring.push_back({1.5F * kCell * std::cos(a), 1.5F * kCell * std::sin(a)});
  }
  MakeStroke(at, "BackdropLine", std::move(ring), 4.0F, kFaintChalk);
  // A few turns of a match in the lower half, the ball where the last one stopped.
  struct Step {
    IntPair to;
    Color ink;
  };
  const IntPair start{-1, -3};
  const std::vector<Step> steps = {{{-2, -4}, kRedInk}, {{-3, -4}, kBlueInk}, {{-2, -5}, kBlueInk}, {{-1, -6}, kRedInk},
                                   {{0, -5}, kRedInk},  {{1, -6}, kBlueInk},  {{2, -5}, kBlueInk}};
  const auto point = [](IntPair p) { return Vector2{static_cast<float>(p.x), static_cast<float>(p.y)} * kCell; };
  play_ = &MakeRect(at, "BackdropPlay", FillParent());
  // A screen too low for them (a wide window) shows no steps: they would run into the border.
  if (rows < 7 || cols < 3) return;
  Vector2 from = point(start);
  for (const Step& step : steps) {
    const Vector2 to = point(step.to);
    MakeStroke(*play_, "BackdropStep", {from, to}, 12.0F, step.ink);
    MakeStroke(*play_, "BackdropStep", {from}, 20.0F, kDot);
    from = to;
  }
  Image& ballImage =
      MakeImage(*play_, "BackdropBall", {.size = {72, 72}, .position = from}, ball, {1.0F, 1.0F, 1.0F, 0.6F});
  ballImage.raycastTarget = false;
}

}  // namespace ps
