/*
 * Starts and stops the analysis of the replayed match and keeps its graph, marks, summary and
 * better turn in step with it. Toggle creates the analysis; Update polls it and compares the
 * number of judged turns, the graph's size and the replay's position with the values last drawn,
 * redrawing what has changed. The replay itself stays with the viewer, which is read for steps and
 * position and is moved through SeekTo.
 */
#include "screens/replay_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ai/expert_player.h"
#include "board/directions.h"
#include "localization/language_manager.h"
#include "localization/string_keys.h"
#include "localization/translated_text.h"
#include "menus/screen_builders.h"
#include "platform/engine.h"
#include "platform/service_registry.h"
#include "render/draw_script.h"
#include "screens/replay_scene.h"

namespace ps {

namespace {

constexpr float kMarkSize = 30.0F;  // canvas units
constexpr float kCurvePad = 0.08F;  // of the graph's height, above and below the curve
constexpr float kSideTint = 0.16F;  // the opacity of a side's half of the graph

}  // namespace

std::string SummaryLine(const std::string& name, const std::string& accuracyWord, const PlayerSummary& summary) {
  if (summary.turns == 0) return name;
  char figures[96];
  std::snprintf(figures, sizeof figures, "  %.0f%%   ?? %d   ? %d   ?! %d", summary.accuracy, summary.blunders,
                summary.mistakes, summary.inaccuracies);
  return name + "  " + accuracyWord + figures;
}

void ReplayAnalysisView::Start() {
  ShowCaption();
  ShowSummary();
  DrawGraph();
  ShowBetterTurn();
}

void ReplayAnalysisView::OnDestroy() {
  if (analysis_) analysis_->Cancel();
}

void ReplayAnalysisView::Toggle() {
  if (analysis_ && analysis_->Running()) {
    analysis_->Cancel();
  } else if (viewer != nullptr && viewer->replay().reading().ok) {
    // A worker thread where the engine offers one; elsewhere one position inside a frame, briefly.
    ExpertJobMaker* maker = engine().services().Find<ExpertJobMaker>();
    analysis_ =
        std::make_unique<MatchAnalysis>(maker != nullptr ? maker->MakeJob() : std::make_unique<InPlaceExpertJob>());
    // The shortened thinking time goes into a copy, so params keeps the time it was given. The net
    // alone is written back, which spares a second load when the analysis is started again.
    AnalysisParams asked = params;
    if (maker == nullptr) asked.thinkSeconds = std::min(asked.thinkSeconds, kInPlaceAnalysisSeconds);
    if (!asked.net) asked.net = LoadExpertNet(engine().resources());
    params.net = asked.net;
    analysis_->Start(viewer->replay().reading(), asked);
    // No count of turns equals this value, so the next Update redraws and clears the earlier
    // analysis's curve and marks even before a turn is judged.
    drawnTurns_ = static_cast<std::size_t>(-1);
  }
  ShowCaption();
}

// A turn is stood for by the position after its last step. With marked turns ending at 6, 14 and
// 20, position 14 leads to 20, since the end must lie beyond the shown position, and 20 wraps
// round to 6. Without a marked turn nothing moves.
void ReplayAnalysisView::NextMarked() {
  if (!analysis_ || viewer == nullptr) return;
  const int at = viewer->replay().position();
  int first = -1;
  int next = -1;
  for (const TurnAnalysis& t : analysis_->turns()) {
    if (t.mark == TurnMark::None) continue;
    const int end = t.firstStep + static_cast<int>(t.played.size());
    if (first < 0) first = end;
    if (end > at && next < 0) next = end;
  }
  if (next < 0) next = first;
  if (next >= 0) viewer->SeekTo(next);
}

float ReplayAnalysisView::StepShare(int steps) const {
  const int count = viewer != nullptr ? viewer->replay().stepCount() : 0;
  return count > 0 ? static_cast<float>(steps) / static_cast<float>(count) : 0.0F;
}

void ReplayAnalysisView::Update() {
  const Input& input = engine().input();
  if (input.keyPressed(Key::Enter)) Toggle();
  if (input.keyPressed(Key::Tab)) NextMarked();
  if (analysis_ && analysis_->Running() && analysis_->Poll()) {
    ShowSummary();
  }
  // Asked again after Poll, so a run that ends there changes the button and the bar in the same
  // frame.
  const bool running = analysis_ && analysis_->Running();
  if (running != shownRunning_) ShowCaption();
  if (progressBar != nullptr) {
    progressBar->SetEnabled(running);
    progressBar->fillAmount = analysis_ ? static_cast<float>(analysis_->Progress()) : 0.0F;
  }
  const std::size_t known = analysis_ ? analysis_->turns().size() : 0;
  const Vector2 size = graph != nullptr ? graph->rectSize() : Vector2{};
  // The points are computed in the graph's own units, so a changed size needs a redraw as much as
  // a newly judged turn does; the better turn depends on turns and position alone.
  const bool more = known != drawnTurns_;
  if (more || !(size == drawnSize_)) {
    DrawGraph();
    ShowSummary();
  }
  if (more || (viewer != nullptr && viewer->replay().position() != shownPosition_)) ShowBetterTurn();
  FollowPointer();
}

void ShowCaptionKey(Button* button, std::string_view key) {
  Text* caption = button != nullptr ? ButtonCaption(*button) : nullptr;
  auto* translated = caption != nullptr ? caption->GetComponent<TranstatedText>() : nullptr;
  if (translated == nullptr) return;
  translated->key = std::string(key);
  translated->UpdateText();
}

void ReplayAnalysisView::ShowCaption() {
  shownRunning_ = analysis_ && analysis_->Running();
  ShowCaptionKey(analyseButton, shownRunning_ ? keys::kReplayStop : keys::kReplayAnalyse);
}

void ReplayAnalysisView::ShowSummary() {
  if (viewer == nullptr) return;
  const std::string accuracy = LanguageManager::Instance.of(engine()) != nullptr
                                   ? LanguageManager::GetS(engine(), keys::kReplayAccuracy)
                                   : std::string("Accuracy");
  // The summary takes the names line's place once a turn is judged.
  const bool judged = analysis_ && !analysis_->turns().empty();
  if (viewer->playersText != nullptr) viewer->playersText->gameObject().SetActive(!judged);
  Text* lines[2] = {summary1, summary2};
  for (int player = 1; player <= 2; ++player) {
    Text* line = lines[player - 1];
    if (line == nullptr) continue;
    line->gameObject().SetActive(judged);
    const PlayerSummary summary = analysis_ ? analysis_->Summary(player) : PlayerSummary{};
    line->text = SummaryLine(viewer->SideName(player), accuracy, summary);
  }
}

void ReplayAnalysisView::DrawGraph() {
  if (graph == nullptr) return;
  drawnTurns_ = analysis_ ? analysis_->turns().size() : 0;
  drawnSize_ = graph->rectSize();
  const float w = drawnSize_.x;
  const float h = drawnSize_.y;
  // Turns a share of the width and a chance into a point measured from the graph's centre. With
  // the pad of 0.08 a chance of 0.5 lies at height 0, 1 at 0.42 h and 0 at -0.42 h, so the curve
  // keeps off the edges.
  const auto at = [&](float share, double chance) {
    const float y = kCurvePad + static_cast<float>(chance) * (1.0F - 2.0F * kCurvePad);
    return Vector2{(share - 0.5F) * w, (y - 0.5F) * h};
  };
  if (evenLine != nullptr) evenLine->points = {at(0.0F, 0.5), at(1.0F, 0.5)};
  // Each half of the graph is a side's: tinted faintly in its team's colour.
  const auto tint = [](Image* band, const MaterialHandle& kit) {
    if (band != nullptr && kit) band->color = {kit->color.r, kit->color.g, kit->color.b, kSideTint};
  };
  if (draw != nullptr) {
    tint(side1Band, draw->linePlayer1);
    tint(side2Band, draw->linePlayer2);
  }
  if (marks != nullptr) {
    for (GameObject* child : marks->children()) child->Destroy();
  }
  std::vector<Vector2> points;
  if (analysis_) {
    const std::vector<double> chances = analysis_->Player1Chances();
    const std::vector<TurnAnalysis>& turns = analysis_->turns();
    for (std::size_t i = 0; i < chances.size(); ++i) {
      // A chance belongs to the start of its turn; one beyond the last turn belongs to that turn's
      // end. With turns starting at 0 and 4, the second of 3 steps, three chances fall on steps 0,
      // 4 and 7.
      const int steps = i < turns.size() ? turns[i].firstStep
                        : i > 0 && i - 1 < turns.size()
                            ? turns[i - 1].firstStep + static_cast<int>(turns[i - 1].played.size())
                            : 0;
      points.push_back(at(StepShare(steps), chances[i]));
    }
    for (std::size_t i = 0; marks != nullptr && i < turns.size() && i + 1 < points.size(); ++i) {
      const TurnMark mark = turns[i].mark;
      // Two marks get a dot, placed on the point after the turn, where its effect on the chance
      // shows; NextMarked stops at every mark but None.
      if (mark != TurnMark::Blunder && mark != TurnMark::Mistake) continue;
      const Vector2 p = points[i + 1];
      Image& dot = MakeImage(*marks, std::string(TurnMarkName(mark)) + "Mark" + std::to_string(i),
                             {{0.5F, 0.5F}, {0.5F, 0.5F}, {0.5F, 0.5F}, {kMarkSize, kMarkSize}, p}, nullptr,
                             mark == TurnMark::Blunder ? kBlunderInk : kMistakeInk);
      dot.raycastTarget = false;
    }
  }
  if (curve != nullptr) {
    curve->points = points;
    curve->SetEnabled(points.size() >= 2);
  }
}

void ReplayAnalysisView::ShowBetterTurn() {
  if (viewer == nullptr) return;
  const MatchReplay& replay = viewer->replay();
  shownPosition_ = replay.position();
  const TurnAnalysis* shown = nullptr;
  if (analysis_) {
    for (const TurnAnalysis& t : analysis_->turns()) {
      // A turn covers the positions after its steps: one with firstStep 4 and 3 steps is matched
      // at 5, 6 and 7. Position 4 still shows the turn before.
      if (t.firstStep < shownPosition_ && shownPosition_ <= t.firstStep + static_cast<int>(t.played.size())) shown = &t;
    }
  }
  const bool drawn = shown != nullptr && !shown->better.empty();
  if (betterLine == nullptr) return;
  betterLine->gameObject().SetActive(drawn);
  if (!drawn) return;
  // From the ball where the turn began: the kick-off point, then every step before the turn.
  const NotationReading& reading = replay.reading();
  // Integer halves give the middle point, (4, 5) on a board of 9 by 11. The better turn is stored
  // as directions, so its start has to be walked out from here.
  IntPair ball{reading.sizeX / 2, reading.sizeY / 2};
  for (int i = 0; i < shown->firstStep; ++i) {
    const IntPair o = DirectionOffset(reading.directions[static_cast<std::size_t>(i)]);
    ball = {ball.x + o.x, ball.y + o.y};
  }
  std::vector<Vector3> points{{static_cast<float>(ball.x), static_cast<float>(ball.y), 0.0F}};
  for (const int dir : shown->better) {
    const IntPair o = DirectionOffset(dir);
    ball = {ball.x + o.x, ball.y + o.y};
    points.push_back({static_cast<float>(ball.x), static_cast<float>(ball.y), 0.0F});
  }
  betterLine->SetPositions(std::move(points));
}

void ReplayAnalysisView::FollowPointer() {
  if (hoverLine == nullptr || graph == nullptr) return;
  const Vector2 screen = engine().input().screenSize();
  const Rect r = graph->PixelRect(screen);
  const Vector2 p = engine().input().pointerPosition();
  const bool over = r.width > 0.0F && r.Contains(p);
  hoverLine->SetEnabled(over);
  if (!over) return;
  // The turn under the pointer: the slider shows that step when pressed there.
  const float share = (p.x - r.x) / r.width;
  const int count = viewer != nullptr ? viewer->replay().stepCount() : 0;
  // Rounds to the nearest step as SeekFraction does, so the line stands where a press would lead:
  // at 120 steps a share of 0.254 becomes step 30 and is drawn at 0.25.
  const float snapped = count > 0 ? StepShare(static_cast<int>(std::lround(share * static_cast<float>(count)))) : share;
  const Vector2 size = graph->rectSize();
  const float x = (snapped - 0.5F) * size.x;
  hoverLine->points = {{x, -0.5F * size.y}, {x, 0.5F * size.y}};
}

}  // namespace ps
