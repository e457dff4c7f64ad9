// The Expert's analysis on the replay screen: the Analyse control and its progress, the graph of the win chance
// over the match drawn in the slider's track with the marked turns, the better turn drawn faintly on the pitch,
// and the summary per player.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ai/match_analysis.h"
#include "base/geometry.h"
#include "platform/drawing.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace ps {

class DrawScript;
class ReplayViewer;

// Where there is no worker thread the analysis searches inside a frame, one position a frame at most this long.
inline constexpr double kInPlaceAnalysisSeconds = 0.1;
// The colours of the marks on the graph.
inline constexpr Color kBlunderInk{0.93F, 0.26F, 0.21F, 1.0F};
inline constexpr Color kMistakeInk{1.0F, 0.62F, 0.15F, 1.0F};

// Runs the analysis of the shown match on a job polled each frame (a worker where the engine offers one) and shows
// it. Keys: Enter starts or stops it, Tab goes to the end of the next marked turn.
class ReplayAnalysisView : public Component {
 public:
  ReplayViewer* viewer = nullptr;    // borrowed
  Button* analyseButton = nullptr;   // captioned Analyse, or Stop while it runs
  Image* progressBar = nullptr;      // filled with the share of positions searched
  RectTransform* graph = nullptr;    // the slider's track: the plot spans it
  UILine* curve = nullptr;           // player 1's chance at every turn's start
  UILine* evenLine = nullptr;        // the even chance across the middle
  UILine* hoverLine = nullptr;       // the turn under the pointer
  GameObject* marks = nullptr;       // a dot per blunder and mistake, under the graph
  Image* side1Band = nullptr;        // the graph's upper half, player 1's, in their team's colour
  Image* side2Band = nullptr;        // and the lower half, player 2's
  const DrawScript* draw = nullptr;  // the pitch's drawing, for the team colours
  Text* summary1 = nullptr;          // per player: the name, then the figures once known
  Text* summary2 = nullptr;
  LineRenderer* betterLine = nullptr;  // the Expert's turn for the marked turn shown, faint on the pitch
  AnalysisParams params;

  // Starts the analysis of the shown match, or stops a running one.
  void Toggle();
  const MatchAnalysis* analysis() const { return analysis_.get(); }
  // Shows the end of the next marked turn after the shown position (round to the first).
  void NextMarked();
  // The graph's x for the match's step `steps` as a share of its width, 0 to 1.
  float StepShare(int steps) const;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // Rebuilds the curve, the marks and the summary from what is known.
  void DrawGraph();
  void ShowSummary();
  void ShowCaption();
  // The better turn of the marked turn the shown position lies in, or hidden.
  void ShowBetterTurn();
  void FollowPointer();

  std::unique_ptr<MatchAnalysis> analysis_;
  std::size_t drawnTurns_ = static_cast<std::size_t>(-1);
  Vector2 drawnSize_{};
  int shownPosition_ = -1;
  bool shownRunning_ = false;
};

// Shows the translation of `key` on the caption of `button` (made by MakeButton); nothing for null.
void ShowCaptionKey(Button* button, std::string_view key);

// The text of one player's summary: the name, then the accuracy and the counts of blunders "??", mistakes "?"
// and inaccuracies "?!" when the analysis judged a turn of theirs.
std::string SummaryLine(const std::string& name, const std::string& accuracyWord, const PlayerSummary& summary);

}  // namespace ps
