/*
 * Celebrates a finished match with a flashing net and a fan of rays at the goal the ball ended in,
 * and with a ring of rays turning around a flag. GoalCelebration builds its renderers hidden in
 * Start; Update then polls the match, switches them when the answer changes and animates from the
 * time since that change. WinnerRays reads no match state: it follows the flag's rectangle and
 * rebuilds its lines from one angle.
 */
#include "screens/match_celebration.h"

#include <cmath>
#include <string>

#include "board/point.h"
#include "match/match_neighbours.h"
#include "match/play_manager.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace ps {

namespace {

constexpr Color kGold{1.0F, 0.84F, 0.2F, 1.0F};
constexpr float kTurn = 6.2831853F;
constexpr int kCelebrationOrder = 8;  // over the segments, under the ball

}  // namespace

void GoalCelebration::Start() {
  const float cx = static_cast<float>(sizeX / 2);
  const float top = static_cast<float>(sizeY - 1);
  for (int goal = 1; goal <= 2; ++goal) {
    GameObject& object = gameObject().CreateChild("GoalFlash" + std::to_string(goal));
    // The net is one unit high, so a centre half a unit outside puts its edge on the goal line.
    object.transform().localPosition = {cx, goal == 1 ? top + 0.5F : -0.5F, 0.0F};
    auto& net = object.AddComponent<SpriteRenderer>();
    net.sprite = square;
    net.size = {2.0F, 1.0F};
    net.color = Color::Clear();
    net.sortingOrder = kCelebrationOrder;
    net.SetEnabled(false);
    nets_[goal - 1] = &net;
  }
  for (int i = 0; i < kRays; ++i) {
    auto& ray = gameObject().CreateChild("GoalRay").AddComponent<LineRenderer>();
    ray.useWorldSpace = false;
    ray.SetPositionCount(2);
    ray.width = 0.09F;
    ray.color = kGold;
    ray.sortingOrder = kCelebrationOrder;
    ray.SetEnabled(false);
    rays_.push_back(&ray);
  }
}

// Goes by the ball's row, not the winner's number: row sizeY or above gives 1, a negative row 2,
// and a win with the ball still on the pitch 0.
int GoalCelebration::GoalReached() const {
  if (game == nullptr || game->GetWinPlayer() == 0 || game->currentLocation == nullptr) return 0;
  // Holds the celebration back until the moves have been drawn.
  if (game->drawScript != nullptr && game->drawScript->DrawingMoves()) return 0;
  const int y = game->currentLocation->y;
  return y >= sizeY ? 1 : y < 0 ? 2 : 0;
}

void GoalCelebration::Show(int goal) {
  celebrated_ = goal;
  since_ = 0.0F;
  for (int g = 1; g <= 2; ++g) nets_[g - 1]->SetEnabled(g == goal);
  for (LineRenderer* ray : rays_) ray->SetEnabled(goal != 0);
}

void GoalCelebration::Update() {
  const int goal = GoalReached();
  // Only on a change, since Show resets the clock and the rays would otherwise never grow.
  if (goal != celebrated_) Show(goal);
  if (celebrated_ == 0) return;
  since_ += engine().time().deltaTime;
  // The net flashes; the rays spread out from the goal's mouth into the pitch and keep breathing.
  const float flash = 0.5F + 0.5F * std::cos(kTurn * since_ / kFlashSeconds);
  // Alpha swings between 0.25 and 0.8, starting at the brightest.
  nets_[celebrated_ - 1]->color = {kGold.r, kGold.g, kGold.b, 0.25F + 0.55F * flash};
  const float cx = static_cast<float>(sizeX / 2);
  const float line = celebrated_ == 1 ? static_cast<float>(sizeY - 1) : 0.0F;
  const float inwards = celebrated_ == 1 ? -1.0F : 1.0F;
  const float grow = std::min(since_ / 0.4F, 1.0F);
  for (int i = 0; i < kRays; ++i) {
    // A fan over the half turn that opens into the pitch.
    const float a = kTurn / 2.0F * (static_cast<float>(i) + 0.5F) / kRays;
    const Vector3 dir{std::cos(a), inwards * std::sin(a), 0.0F};
    const float breathe = 0.15F * std::sin(kTurn * since_ + static_cast<float>(i));
    const float near = 0.6F;
    // Fully grown, the tip moves between 1.55 and 1.85 units from the mouth.
    const float far = near + (1.1F + breathe) * grow;
    LineRenderer* ray = rays_[static_cast<std::size_t>(i)];
    const Vector3 mouth{cx, line, 0.0F};
    ray->SetPosition(0, mouth + dir * near);
    ray->SetPosition(1, mouth + dir * far);
  }
}

void WinnerRays::Awake() { TurnTo(angle_); }

void WinnerRays::TurnTo(float degrees) {
  // Wrapping keeps the angle small, so float precision holds however long it turns; 370 becomes
  // 10.
  angle_ = std::fmod(degrees, 360.0F);
  for (std::size_t i = 0; i < rays.size(); ++i) {
    const float a = (angle_ / 360.0F + static_cast<float>(i) / static_cast<float>(rays.size())) * kTurn;
    const Vector2 dir{std::cos(a), std::sin(a)};
    rays[i]->points = {dir * inner, dir * outer};
  }
}

void WinnerRays::Update() {
  if (auto* rect = GetComponent<RectTransform>(); rect != nullptr && flag != nullptr) {
    rect->anchorMin = flag->anchorMin;
    rect->anchorMax = flag->anchorMax;
    rect->pivot = flag->pivot;
    rect->sizeDelta = flag->sizeDelta;
    rect->anchoredPosition = flag->anchoredPosition;
  }
  TurnTo(angle_ + kDegreesPerSecond * engine().time().deltaTime);
}

}  // namespace ps
