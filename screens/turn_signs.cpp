#include "screens/turn_signs.h"

#include <algorithm>

#include "base/utf8.h"
#include "localization/language_manager.h"
#include "localization/string_keys.h"
#include "match/match_neighbours.h"
#include "match/play_manager.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/layout.h"
#include "platform/ui.h"

namespace ps {

namespace {

constexpr float kArrowWidth = 0.11F;
constexpr float kLineHeight = 0.42F;
constexpr int kSignOrder = -14;  // over the pitch's markings, under the segments
constexpr Color kLineColor{0.97F, 0.98F, 0.95F, 1.0F};

}  // namespace

float TurnSigns::EstimatedWidth(const std::string& text, float lineHeight) {
  float width = 0.0F;
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t code = 0;
    const std::size_t length = Utf8SequenceAt(text, at, code);
    // East Asian characters are about square; the rest about half as wide as high.
    width += (length != 0 && code >= 0x2E80 ? 1.0F : 0.55F) * lineHeight;
    at += std::max<std::size_t>(length, 1);
  }
  return width;
}

void TurnSigns::Start() {
  for (int side = 1; side <= 2; ++side) {
    auto& arrow = gameObject().CreateChild("AttackArrow" + std::to_string(side)).AddComponent<LineRenderer>();
    arrow.useWorldSpace = false;
    arrow.width = kArrowWidth;
    arrow.material = side == 1 ? ink1 : ink2;
    arrow.sortingOrder = kSignOrder;
    arrows[static_cast<std::size_t>(side - 1)] = &arrow;
    auto& line = gameObject().CreateChild("TurnLine" + std::to_string(side)).AddComponent<TextMesh>();
    line.lineHeight = kLineHeight;
    line.color = kLineColor;
    line.sortingOrder = kSignOrder;
    lines[static_cast<std::size_t>(side - 1)] = &line;
  }
  Place(compact_);
}

void TurnSigns::Place(bool compact) {
  compact_ = compact;
  const float cx = static_cast<float>(sizeX / 2);
  const float top = static_cast<float>(sizeY - 1);
  // How far beyond the goal line the arrow's tail and tip and the turn line sit.
  const float tailOut = compact ? 0.68F : 1.45F;
  const float tipOut = compact ? 0.12F : 0.3F;
  const float lineOut = compact ? 0.42F : 0.85F;
  for (int side = 1; side <= 2; ++side) {
    LineRenderer* arrow = arrows[static_cast<std::size_t>(side - 1)];
    TextMesh* line = lines[static_cast<std::size_t>(side - 1)];
    if (arrow == nullptr || line == nullptr) continue;
    // Player 1 keeps the bottom goal and attacks upwards; player 2 the other way round.
    const float goalLine = side == 1 ? 0.0F : top;
    const float out = side == 1 ? -1.0F : 1.0F;  // from the goal line away from the pitch
    // Between the grass's edge and the goal's post; nearer the post where the corner buttons reach the bands.
    const float x = (cx - 1.0F - 0.7F) / 2.0F + (compact ? 0.2F : 0.0F);
    const float tail = goalLine + out * tailOut;
    const float tip = goalLine + out * tipOut;
    const float head = tip + out * 0.32F;
    arrow->SetPositions({{x, tail, 0}, {x, tip, 0}, {x - 0.28F, head, 0}, {x, tip, 0}, {x + 0.28F, head, 0}});
    // Across the goal from the arrow, as far from the post as the arrow is.
    line->transform().localPosition = {static_cast<float>(sizeX - 1) - x, goalLine + out * lineOut, 0.0F};
  }
}

std::string TurnSigns::LineFor(int side) const {
  if (game == nullptr || game->gameEnded() || game->GetWinPlayer() != 0 || game->PlayerNum != side) return {};
  switch (game->gameType) {
    case GameType::SinglePlayer:
    case GameType::Championship:
      return LanguageManager::GetS(engine(), side == 2 ? keys::kGameThinking : keys::kGameYourTurn);
    case GameType::Hotseat:
      // Each player sits at their own end.
      return LanguageManager::GetS(engine(), keys::kGameYourTurn);
    case GameType::Online: {
      if (game->multiplayer != nullptr && game->multiplayer->MyPlayerNumber() == side) {
        return LanguageManager::GetS(engine(), keys::kGameYourTurn);
      }
      const Text* name = side == 1 ? name1 : name2;
      return name != nullptr && !name->text.empty() ? name->text
                                                    : LanguageManager::GetS(engine(), keys::kGameOpponentTurn);
    }
  }
  return {};
}

bool TurnSigns::FacesTopPlayer(int side) const {
  if (side != 2 || game == nullptr || game->gameType != GameType::Hotseat) return false;
  // Round a phone or tablet lying between them, the players sit at its two ends; before a desktop screen, side by side.
  const Input& input = engine().input();
  return ChooseLayout(input.screenSize(), input.screenDpi()) != LayoutClass::Desktop;
}

void TurnSigns::Update() {
  // The room between the goal's post and the grass's edge.
  const float room = (static_cast<float>(sizeX / 2) - 1.0F + 0.7F) * 0.95F;
  for (int side = 1; side <= 2; ++side) {
    TextMesh* line = lines[static_cast<std::size_t>(side - 1)];
    if (line == nullptr) continue;
    line->transform().localRotation = FacesTopPlayer(side) ? 180.0F : 0.0F;
    const std::string text = LineFor(side);
    if (text == line->text) continue;
    line->text = text;
    // A long translation is drawn smaller to keep to its corner.
    const float width = EstimatedWidth(text, kLineHeight);
    line->lineHeight = width > room ? kLineHeight * room / width : kLineHeight;
  }
}

}  // namespace ps
