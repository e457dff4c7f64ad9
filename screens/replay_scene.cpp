/*
 * Builds the replay screen and runs it: ReplayViewer moves through the match, ReplaySlider turns a
 * press into a seek, ReplayShare copies the match, and ReplayLayout fits pitch and controls to the
 * screen. BuildReplayScene creates the objects and joins them by pointers; the match comes from
 * GameManager's replayMatch, read there for the board's size and again by the viewer and the share
 * control. After a move, Changed redraws the pitch and the step controls. The layout works in
 * canvas units from the lower left and ends by setting the camera so that the board fills the
 * space kept for it.
 */
#include "screens/replay_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/log.h"
#include "countries/country_info.h"
#include "countries/country_manager.h"
#include "input/physical_drag_threshold.h"
#include "localization/string_keys.h"
#include "localization/translated_text.h"
#include "match/game_manager.h"
#include "menus/screen_builders.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "render/draw_script.h"
#include "screens/game_services.h"
#include "screens/gameplay_scene.h"
#include "screens/launch_reader.h"
#include "screens/match_names.h"
#include "screens/replay_analysis.h"

namespace ps {

namespace {

constexpr std::array kSpeeds = {1.0, 2.0, 4.0, 8.0};  // steps a second

std::string SpeedCaption(double speed) { return "x" + std::to_string(static_cast<int>(speed)); }

}  // namespace

// A refused notation is logged and reported by the result, while names, countries and drawing are
// still brought up to date. The countries are cleared first, so that without a CountryManager none
// is left from an earlier match.
bool ReplayViewer::Show(const ArchivedMatch& match) {
  std::string error;
  const bool ok = replay_.Load(match.notation, &error);
  if (!ok) Log("Replay refused: " + error);
  country1_ = nullptr;
  country2_ = nullptr;
  if (CountryManager* countries = CountryManager::Instance.of(engine())) {
    country1_ = countries->GetCountryByName(match.country1);
    country2_ = countries->GetCountryByName(match.country2);
  }
  names_[0] = ArchivedSideName(engine(), match, 1);
  names_[1] = ArchivedSideName(engine(), match, 2);
  if (playersText != nullptr) playersText->text = names_[0] + "  -  " + names_[1];
  Changed(true);
  return ok;
}

void ReplayViewer::SeekFraction(float fraction) {
  // Clamped because a drag goes on outside the track. With 7 steps a fraction of 0.4 is 2.8 and
  // goes to step 3.
  const float f = std::clamp(fraction, 0.0F, 1.0F);
  Changed(replay_.SeekTo(static_cast<int>(std::lround(f * static_cast<float>(replay_.stepCount())))));
}

void ReplayViewer::TogglePlay() {
  if (replay_.playing()) {
    replay_.Pause();
  } else {
    // Play may itself move the position, which calls for a full redraw; comparing before and after
    // finds that out. The Changed(false) below then covers a start or a pause that altered nothing
    // but the button.
    const int before = replay_.position();
    replay_.Play(speed_);
    Changed(replay_.position() != before);
  }
  Changed(false);
}

void ReplayViewer::NextSpeed() {
  const auto* at = std::find(kSpeeds.begin(), kSpeeds.end(), speed_);
  // After the last speed, or for one not in the table, the choice starts over at 1. Playback under
  // way is started again below so that it takes the new speed.
  speed_ = at == kSpeeds.end() || at + 1 == kSpeeds.end() ? kSpeeds.front() : *(at + 1);
  if (replay_.playing()) replay_.Play(speed_);
  if (speedText != nullptr) speedText->text = SpeedCaption(speed_);
}

void ReplayViewer::OnBackKey() { engine().LoadScene(kMainMenuSceneName); }

void ReplayViewer::Start() {
  if (speedText != nullptr) speedText->text = SpeedCaption(speed_);
  const GameManager* settings = GameManager::Instance.of(engine());
  Show(settings != nullptr ? settings->replayMatch : ArchivedMatch{});
}

void ReplayViewer::Update() {
  const Input& input = engine().input();
  if (input.keyPressed(Key::Right)) StepForward();
  if (input.keyPressed(Key::Left)) StepBack();
  if (input.keyPressed(Key::Up)) TurnForward();
  if (input.keyPressed(Key::Down)) TurnBack();
  if (input.keyPressed(Key::Space)) TogglePlay();
  // shownPlaying_ is tested as well, so when playback has stopped elsewhere, Changed still gets a
  // call that sets the caption back.
  if (replay_.playing() || shownPlaying_) Changed(replay_.Advance(engine().time().deltaTime));
}

void ReplayViewer::Changed(bool moved) {
  if (moved) {
    if (draw != nullptr) draw->ReDrawAll();
    ShowControls();
  }
  if (shownPlaying_ == replay_.playing() && !moved) return;
  shownPlaying_ = replay_.playing();
  ShowCaptionKey(playButton, shownPlaying_ ? keys::kReplayPause : keys::kReplayPlay);
}

void ReplayViewer::ShowControls() {
  if (stepText != nullptr) {
    stepText->text = std::to_string(replay_.position()) + " / " + std::to_string(replay_.stepCount());
  }
  if (sliderThumb != nullptr) {
    const float f = replay_.stepCount() > 0
                        ? static_cast<float>(replay_.position()) / static_cast<float>(replay_.stepCount())
                        : 0.0F;
    // Both anchors get the same share across, so the thumb stays at the right place whatever width
    // the layout gives the track.
    sliderThumb->anchorMin = {f, 0.0F};
    sliderThumb->anchorMax = {f, 1.0F};
  }
}

void ReplaySlider::OnPointerPress() {
  dragging_ = true;
  SeekToPointer();
}

void ReplaySlider::Update() {
  if (!dragging_) return;
  // Seeks before looking at the button, so the place where the pointer is let go still counts. The
  // pointer need not stay over the track.
  SeekToPointer();
  if (!engine().input().pointerHeld()) dragging_ = false;
}

void ReplaySlider::SeekToPointer() {
  const auto* rect = GetComponent<RectTransform>();
  if (viewer == nullptr || rect == nullptr) return;
  const Rect r = rect->PixelRect(engine().input().screenSize());
  if (r.width <= 0.0F) return;
  viewer->SeekFraction((engine().input().pointerPosition().x - r.x) / r.width);
}

std::string ReplayShare::SharedText() const {
  const GameManager* settings = GameManager::Instance.of(engine());
  const std::string notation = settings != nullptr ? settings->replayMatch.notation : std::string();
  const std::string page = engine().device().PageAddress();
  return page.empty() ? notation : ReplayLink(page, notation);
}

void ReplayShare::Copy() {
  if (!engine().device().SetClipboardText(SharedText())) return;
  copiedLeft_ = copiedSeconds;
  Caption(keys::kReplayCopied);
}

void ReplayShare::Start() {
  Caption(engine().device().PageAddress().empty() ? keys::kReplayCopy : keys::kReplayCopyLink);
}

void ReplayShare::Update() {
  if (copiedLeft_ <= 0.0F) return;
  copiedLeft_ -= engine().time().unscaledDeltaTime;
  if (copiedLeft_ <= 0.0F) Start();
}

void ReplayShare::Caption(std::string_view key) {
  Text* caption = button != nullptr ? ButtonCaption(*button) : nullptr;
  auto* translated = caption != nullptr ? caption->GetComponent<TranstatedText>() : nullptr;
  if (translated == nullptr) return;
  translated->key = std::string(key);
  translated->UpdateText();
}

namespace {

// Copy beside the slider: the match as a link or as text.
Button& AddShareControl(GameObject& canvas, PictureHandle face) {
  Button& button =
      MakeButton(canvas, "ShareButton", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {300, 150}, {362, -190}}, face, "", 40, {});
  Translated(button, keys::kReplayCopy);
  auto& share = button.gameObject().AddComponent<ReplayShare>();
  share.button = &button;
  button.onClick.AddListener([&share] { share.Copy(); });
  return button;
}

}  // namespace

void ReplayLayout::Awake() { Apply(engine().input().screenSize()); }

void ReplayLayout::LateUpdate() {
  const Vector2 screen = engine().input().screenSize();
  if (!(screen == laidOutFor_)) Apply(screen);
}

namespace {

constexpr float kEdge = 24.0F;  // canvas units from the screen's edge
constexpr float kGap = 16.0F;   // between controls
constexpr float kButtonHeight = 150.0F;
constexpr float kTextLine = 56.0F;      // one line of the summary
constexpr float kGraphLeast = 200.0F;   // the graph's height where there is room for it
constexpr float kGraphTight = 130.0F;   // and where the buttons take the pitch's corners
constexpr float kColumnLeast = 980.0F;  // the column beside the pitch on a lying screen: a row of buttons
constexpr float kShareLeast = 0.86F;    // of the short side, a little over what the pitch must take
constexpr float kShareMost = 0.96F;
// The grass beyond the outermost points: across, and along (the goals included), in board units.
constexpr float kGrassSide = 0.7F;
constexpr float kGrassEnd = 1.7F;

struct Box {
  float x = 0.0F;
  float y = 0.0F;
  float w = 0.0F;
  float h = 0.0F;
};

// With anchors and pivot at the parent's lower left corner, a box's x, y, w and h go in unchanged,
// replacing whatever anchors the control was built with.
void Place(RectTransform* rect, Box b) {
  if (rect == nullptr) return;
  rect->anchorMin = {0.0F, 0.0F};
  rect->anchorMax = {0.0F, 0.0F};
  rect->pivot = {0.0F, 0.0F};
  rect->anchoredPosition = {b.x, b.y};
  rect->sizeDelta = {b.w, b.h};
}

// Rows of `items` at their widths, centred within `width` from `x`, the first row's top at `top`; the height used.
float FlowRows(const std::vector<RectTransform*>& items, float x, float width, float top, bool place) {
  // Widths of 160, 160, 240, 160 and 160 need 944 with their gaps and make one row in a width of
  // 1032. In a width of 600 the first three take 592, the other two go to a second row, and the
  // height used is 150 + 16 + 150 = 316. With `place` false the same sums are done and nothing
  // moves.
  float used = 0.0F;
  std::size_t i = 0;
  while (i < items.size()) {
    std::size_t end = i;
    float rowWidth = 0.0F;
    while (end < items.size()) {
      const float w = items[end]->sizeDelta.x;
      // The first item of a row is taken however wide it is; without that test the outer loop
      // would not get past an item wider than the width. It is narrowed when placed.
      if (end > i && rowWidth + kGap + w > width) break;
      rowWidth += (end > i ? kGap : 0.0F) + w;
      ++end;
    }
    float at = x + std::max(0.0F, (width - rowWidth) / 2.0F);
    const float y = top - used - kButtonHeight;
    for (; i < end; ++i) {
      const float w = std::min(items[i]->sizeDelta.x, width);
      if (place) Place(items[i], {at, y, w, kButtonHeight});
      at += w + kGap;
    }
    used += kButtonHeight + kGap;
  }
  return used > 0.0F ? used - kGap : 0.0F;
}

// `items` side by side in `area`, against its left or right end, narrowed evenly when they do not fit its width.
void PlaceInCorner(const std::vector<RectTransform*>& items, Box area, bool toRight) {
  if (items.empty()) return;
  const float gaps = kGap * static_cast<float>(items.size() - 1);
  float widths = 0.0F;
  for (const RectTransform* r : items) widths += r->sizeDelta.x;
  // The widths alone shrink, the gaps stay. Two buttons of 160 in an area 250 wide get (250 - 16)
  // / 320 of their width, 117 each, and 117 + 16 + 117 fills the area.
  const float shrink = widths + gaps > area.w ? std::max(0.0F, area.w - gaps) / widths : 1.0F;
  const float h = std::min(kButtonHeight, area.h);
  const float y = area.y + (area.h - h) / 2.0F;
  float at = toRight ? area.x + area.w - (widths * shrink + gaps) : area.x;
  for (RectTransform* r : items) {
    const float w = r->sizeDelta.x * shrink;
    Place(r, {at, y, w, h});
    at += w + kGap;
  }
}

}  // namespace

void ReplayLayout::Apply(Vector2 screenSize) {
  // Recorded before the early return, so LateUpdate does not try the same unusable size again.
  laidOutFor_ = screenSize;
  if (camera == nullptr || screenSize.x <= 0.0F || screenSize.y <= 0.0F) return;
  // Each shape starts from the widths the controls were built with.
  for (auto* list : {&topRow, &bottomRow}) {
    for (RectTransform* r : *list) {
      // Place overwrites sizeDelta.x, and FlowRows and PlaceInCorner may have narrowed it.
      // try_emplace stores the width at the first sight of a control and afterwards yields that
      // same one, so narrowing does not add up from one layout to the next.
      const auto [at, fresh] = builtWidths_.try_emplace(r, r->sizeDelta.x);
      if (!fresh) r->sizeDelta.x = at->second;
    }
  }
  if (stepText != nullptr)
    stepText->sizeDelta.x = builtWidths_.try_emplace(stepText, stepText->sizeDelta.x).first->second;
  // Controls are measured in canvas units and the camera in pixels; dividing by the scale here and
  // multiplying by it at the end joins the two.
  const float scale = canvas != nullptr ? canvas->ScaleFor(screenSize) : 1.0F;
  const float wide = screenSize.x / scale;
  const float high = screenSize.y / scale;
  // A board of 9 by 11 points spans 8 by 10 units, so with its grass it takes 9.4 by 13.4.
  const float grassW = static_cast<float>(sizeX - 1) + 2.0F * kGrassSide;
  const float grassH = static_cast<float>(sizeY - 1) + 2.0F * kGrassEnd;
  const float textH = 2.0F * kTextLine;
  Box pitch;
  float unit = 0.0F;  // canvas units per board unit
  // The block under (or beside) the pitch, top to bottom: graph, summary, the bottom row's buttons.
  const auto lay = [&](float x, float width, float top, float bottom, bool withTopRow) {
    if (withTopRow) top -= FlowRows(topRow, x, width, top, true) + kGap;
    std::vector<RectTransform*> row = bottomRow;
    // The step counter goes in second, behind the first button, or first when the row is empty;
    // the row is a copy, so bottomRow keeps its order.
    if (stepText != nullptr)
      row.insert(row.begin() + std::min<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(row.size())), stepText);
    // The inner call measures, the outer one places. FlowRows works downwards from a top edge, so
    // the height has to be known before the rows can stand on `bottom`.
    const float rows = FlowRows(row, x, width, bottom + FlowRows(row, x, width, 0.0F, false), true);
    const float textTop = bottom + rows + kGap + textH;
    // The names line and the two summary lines share this space, which works because ShowSummary
    // shows either the one or the others.
    Place(players, {x, textTop - textH, width, textH});
    Place(summary1, {x, textTop - kTextLine, width, kTextLine});
    Place(summary2, {x, textTop - textH, width, kTextLine});
    Place(graph, {x, textTop + kGap, width, std::max(0.0F, top - textTop - kGap)});
  };
  if (wide > high) {
    // Lying: the pitch at the left, as tall as leaves a column for the rest.
    const float least = kShareLeast * high / grassH;
    // The pitch gets the smaller of what the height and the width beside the column allow, but not
    // less than `least`, even at the column's expense. For 9 by 11 in 1920 by 1080 canvas units
    // these are 77.0, 92.3 and 69.3, so 77.0 is taken. At a width of 1600 the column would leave
    // 58.3, and 69.3 wins.
    unit = std::max(least, std::min((high - 2.0F * kEdge) / grassH, (wide - 3.0F * kEdge - kColumnLeast) / grassW));
    pitch = {kEdge, (high - grassH * unit) / 2.0F, grassW * unit, grassH * unit};
    const float x = pitch.x + pitch.w + kEdge;
    lay(x, wide - x - kEdge, high - kEdge, kEdge, true);
  } else {
    const float topH = FlowRows(topRow, kEdge, wide - 2.0F * kEdge, 0.0F, false);
    std::vector<RectTransform*> row = bottomRow;
    if (stepText != nullptr) row.push_back(stepText);
    const float bottomH = FlowRows(row, kEdge, wide - 2.0F * kEdge, 0.0F, false);
    const float around = 2.0F * kEdge + topH + bottomH + 4.0F * kGap + kGraphLeast + textH;
    unit = std::min(kShareMost * wide / grassW, (high - around) / grassH);
    // The pitch must keep 0.86 of the width or the buttons move into its corners. For 9 by 11 with
    // the controls as built, 1080 by 2400 canvas units give min(110.3, 112.7) and a pitch 1037
    // wide, enough against 929. At 1080 by 1920 the height leaves 76.9, a pitch of 723, and the
    // other branch is taken.
    if (unit * grassW >= kShareLeast * wide) {
      // Standing with room: step buttons above, the rest below; what is left over grows the graph.
      const float top = high - kEdge - topH - kGap;
      pitch = {(wide - grassW * unit) / 2.0F, top - grassH * unit, grassW * unit, grassH * unit};
      FlowRows(topRow, kEdge, wide - 2.0F * kEdge, high - kEdge, true);
      lay(kEdge, wide - 2.0F * kEdge, pitch.y - kGap, kEdge, false);
    } else {
      // Nearly square: the buttons go into the pitch's corners beside the goals, the graph and summary below.
      unit =
          std::max(kShareLeast * wide / grassW,
                   std::min(kShareMost * wide / grassW, (high - kEdge - 2.0F * kGap - kGraphTight - textH) / grassH));
      pitch = {(wide - grassW * unit) / 2.0F, high - grassH * unit, grassW * unit, grassH * unit};
      // Measured in board units from the grass's left edge: 3.7 on a board 9 points wide. A corner
      // starts 0.15 in and is 3.25 wide, so it ends at 3.4, short of the post; 0.1 from the end
      // and 1.3 high, it stays within the 1.7 of grass there.
      const float post = kGrassSide + static_cast<float>(sizeX - 1) / 2.0F - 1.0F;  // the goal's left post
      const float cornerW = (post - 0.45F) * unit;
      const float bandH = (kGrassEnd - 0.4F) * unit;
      const Box topLeft{pitch.x + 0.15F * unit, pitch.y + pitch.h - 0.1F * unit - bandH, cornerW, bandH};
      const Box topRight{pitch.x + pitch.w - 0.15F * unit - cornerW, topLeft.y, cornerW, bandH};
      const Box bottomLeft{topLeft.x, pitch.y + 0.1F * unit, cornerW, bandH};
      const Box bottomRight{topRight.x, bottomLeft.y, cornerW, bandH};
      // Copies the items from `first` up to but not including `last`, or fewer when the list is
      // shorter, so a missing control leaves a corner emptier instead of reading past the end.
      const auto pick = [](const std::vector<RectTransform*>& from, std::size_t first, std::size_t last) {
        std::vector<RectTransform*> picked;
        for (std::size_t i = first; i < std::min(last, from.size()); ++i) picked.push_back(from[i]);
        return picked;
      };
      // The picks go by position and so depend on the order in which BuildReplayScene fills the
      // lists: the two back buttons upper left, the two forward ones upper right, Play with the
      // speed button lower left, and copy, analyse and menu lower right.
      PlaceInCorner(pick(topRow, 0, 2), topLeft, false);
      PlaceInCorner(pick(topRow, 3, 5), topRight, true);
      std::vector<RectTransform*> left = pick(topRow, 2, 3);
      for (RectTransform* r : pick(bottomRow, 0, 1)) left.push_back(r);
      PlaceInCorner(left, bottomLeft, false);
      PlaceInCorner(pick(bottomRow, 1, bottomRow.size()), bottomRight, true);
      const float width = wide - 2.0F * kEdge;
      const float stepW = stepText != nullptr ? stepText->sizeDelta.x : 0.0F;
      const float textTop = kEdge + textH;
      Place(stepText, {kEdge + width - stepW, kEdge, stepW, textH});
      Place(players, {kEdge, kEdge, width - stepW - kGap, textH});
      Place(summary1, {kEdge, textTop - kTextLine, width - stepW - kGap, kTextLine});
      Place(summary2, {kEdge, kEdge, width - stepW - kGap, kTextLine});
      Place(graph, {kEdge, textTop + kGap, width, std::max(0.0F, pitch.y - kGap - textTop - kGap)});
    }
  }
  // The camera shows the board so that its grass fills `pitch`.
  const float perUnit = unit * scale;  // pixels per board unit
  // orthographicSize is half the height seen, in board units: 2000 pixels at 100 pixels per unit
  // show 20 units and give 10.
  camera->orthographicSize = screenSize.y / (2.0F * perUnit);
  // The board's middle as seen from an origin on point (sizeX / 2, sizeY / 2). It is 0 for an odd
  // size, and for 8 points 3.5 - 4 = -0.5.
  const Vector2 centre{(static_cast<float>(sizeX - 1) / 2.0F - static_cast<float>(sizeX / 2)),
                       (static_cast<float>(sizeY - 1) / 2.0F - static_cast<float>(sizeY / 2))};
  const Vector2 pixel{(pitch.x + pitch.w / 2.0F) * scale, (pitch.y + pitch.h / 2.0F) * scale};
  Vector3& eye = camera->transform().localPosition;
  // The camera moves opposite to where the pitch should appear: for a pitch centred 300 pixels
  // left of the middle, at 100 pixels per unit, it goes 3 units to the right. z is left alone.
  eye.x = centre.x - (pixel.x - screenSize.x / 2.0F) / perUnit;
  eye.y = centre.y - (pixel.y - screenSize.y / 2.0F) / perUnit;
}

namespace {

// The faint chalk of the Expert's better turn, beside the played one.
constexpr Color kBetterChalk{1.0F, 0.93F, 0.55F, 0.5F};
constexpr float kBetterWidth = 0.11F;
constexpr int kBetterOrder = 6;
constexpr Color kGraphInk{1.0F, 1.0F, 1.0F, 0.9F};
constexpr Color kGraphFaint{1.0F, 1.0F, 1.0F, 0.3F};
constexpr Color kProgressInk{1.0F, 0.84F, 0.2F, 0.85F};

// The Analyse button with its progress bar, the plot inside the slider's track, the summary lines and the better
// turn's line on the pitch, joined to the analysis view.
void BuildAnalysis(GameObject& canvasObject, GameObject& controller, Image& track, GameObject& ballSpace,
                   const PictureHandle& face, ReplayLayout& layout) {
  auto& view = controller.AddComponent<ReplayAnalysisView>();
  // Found on the same object, so the viewer must have been added, and its `draw` set, before this
  // is called; both are read here once.
  view.viewer = controller.GetComponent<ReplayViewer>();
  ReplayAnalysisView* a = &view;
  Button& analyse = MakeButton(canvasObject, "AnalyseButton", {{1, 0}, {1, 0}, {1, 0}, {260, 150}, {-340, 28}}, face,
                               "", 40, [a] { a->Toggle(); });
  Translated(analyse, keys::kReplayAnalyse);
  view.analyseButton = &analyse;
  Image& progress = MakeImage(analyse.gameObject(), "AnalyseProgress", {{0, 0}, {1, 0}, {0.5F, 0}, {-24, 14}, {0, 10}},
                              nullptr, kProgressInk);
  progress.raycastTarget = false;
  progress.fillMethod = FillMethod::Horizontal;
  progress.fillAmount = 0.0F;
  progress.SetEnabled(false);
  view.progressBar = &progress;

  GameObject& plot = track.gameObject();
  view.graph = plot.GetComponent<RectTransform>();
  view.draw = view.viewer != nullptr ? view.viewer->draw : nullptr;
  view.side1Band =
      &MakeImage(plot, "GraphSide1", {{0, 0.5F}, {1, 1}, {0.5F, 0.5F}, {0, 0}, {0, 0}}, nullptr, Color::Clear());
  view.side2Band =
      &MakeImage(plot, "GraphSide2", {{0, 0}, {1, 0.5F}, {0.5F, 0.5F}, {0, 0}, {0, 0}}, nullptr, Color::Clear());
  view.side1Band->raycastTarget = false;
  view.side2Band->raycastTarget = false;
  view.evenLine = &MakeStroke(plot, "GraphEven", {}, 3.0F, kGraphFaint);
  view.hoverLine = &MakeStroke(plot, "GraphPointer", {}, 3.0F, kGraphFaint);
  view.curve = &MakeStroke(plot, "GraphCurve", {}, 6.0F, kGraphInk);
  view.marks = &MakeRect(plot, "GraphMarks", FillParent());

  view.summary1 = &MakeLabel(canvasObject, "ReplaySummary1", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {1000, 56}, {0, 300}},
                             "", 40, TextAlignment::MiddleLeft);
  view.summary2 = &MakeLabel(canvasObject, "ReplaySummary2", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {1000, 56}, {0, 244}},
                             "", 40, TextAlignment::MiddleLeft);

  auto& better = ballSpace.CreateChild("BetterTurn").AddComponent<LineRenderer>();
  // Local coordinates under the ball space let ShowBetterTurn hand over board points as they are.
  better.useWorldSpace = false;
  better.width = kBetterWidth;
  better.color = kBetterChalk;
  better.sortingOrder = kBetterOrder;
  better.gameObject().SetActive(false);
  view.betterLine = &better;

  // Added after the speed and copy buttons and before the menu button; Apply picks by that order.
  layout.bottomRow.push_back(analyse.gameObject().GetComponent<RectTransform>());
  layout.summary1 = view.summary1->gameObject().GetComponent<RectTransform>();
  layout.summary2 = view.summary2->gameObject().GetComponent<RectTransform>();
}

}  // namespace

void BuildReplayScene(Scene& scene) {
  AddGameServices(scene);
  const GameManager* settings = GameManager::Instance.of(scene.engine());
  // A record with a smaller size still gives a board of 3 by 3 at least; without a GameManager the
  // size is 9 by 11.
  const int sizeX = settings != nullptr ? std::max(settings->replayMatch.sizeX, 3) : 9;
  const int sizeY = settings != nullptr ? std::max(settings->replayMatch.sizeY, 3) : 11;
  const PitchDrawing pitch = BuildPitchDrawing(scene, sizeX, sizeY);

  GameObject& controller = scene.CreateObject("ReplayController");
  auto& viewer = controller.AddComponent<ReplayViewer>();
  viewer.draw = pitch.draw;
  pitch.draw->shownMatch = &viewer;

  GameObject& canvasObject = scene.CreateObject("Canvas");
  auto& canvas = canvasObject.AddComponent<Canvas>();
  canvas.referenceResolution = {1080.0F, 1920.0F};
  canvas.matchWidthOrHeight = 0.5F;
  canvas.fitReference = true;
  canvas.turnReference = true;  // a lying screen keeps the controls as large as a standing one
  GameObject& events = scene.CreateObject("EventSystem");
  events.AddComponent<EventSystem>();
  events.AddComponent<PhysicalDragThreshold>();
  const PictureHandle face = scene.engine().resources().LoadPicture("Pictures/button");
  ReplayViewer* v = &viewer;
  // Made before the controls so it lays them out as they wake; the lists are filled below.
  auto& layout = pitch.camera->gameObject().AddComponent<ReplayLayout>();
  layout.camera = pitch.camera;
  layout.canvas = &canvas;
  layout.sizeX = sizeX;
  layout.sizeY = sizeY;
  const auto rectOf = [](Component& c) { return c.gameObject().GetComponent<RectTransform>(); };

  // The step and turn controls; the layout places them.
  const auto topButton = [&](const char* name, float width, std::string caption, std::function<void()> onClick) {
    // Position and anchors given here last until the layout places the button; the width is the
    // one each layout starts from.
    Button& b = MakeButton(canvasObject, name, {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {width, 150}, {0, -24}}, face,
                           std::move(caption), 52, std::move(onClick));
    layout.topRow.push_back(rectOf(b));
    return &b;
  };
  topButton("TurnBackButton", 160, "|<", [v] { v->TurnBack(); });
  topButton("StepBackButton", 160, "<", [v] { v->StepBack(); });
  viewer.playButton = topButton("PlayButton", 240, "", [v] { v->TogglePlay(); });
  if (Text* caption = ButtonCaption(*viewer.playButton)) caption->fontSize = 40;
  Translated(*viewer.playButton, keys::kReplayPlay);
  topButton("StepForwardButton", 160, ">", [v] { v->StepForward(); });
  topButton("TurnForwardButton", 160, ">|", [v] { v->TurnForward(); });

  // The slider over the whole match; the graph of the analysis is drawn in its track.
  Image& track = MakeImage(canvasObject, "ReplaySlider", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {940, 150}, {0, -190}},
                           nullptr, {1.0F, 1.0F, 1.0F, 0.12F});
  track.gameObject().AddComponent<ReplaySlider>().viewer = v;
  layout.graph = rectOf(track);

  viewer.playersText =
      &MakeLabel(canvasObject, "ReplayPlayers", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {1000, 64}, {0, 190}}, "", 40);
  layout.players = rectOf(*viewer.playersText);
  viewer.stepText =
      &MakeLabel(canvasObject, "ReplayStep", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {220, 150}, {0, 28}}, "", 44);
  layout.stepText = rectOf(*viewer.stepText);
  Button& speed = MakeButton(canvasObject, "SpeedButton", {{0, 0}, {0, 0}, {0, 0}, {160, 150}, {28, 28}}, face, "", 46,
                             [v] { v->NextSpeed(); });
  viewer.speedText = ButtonCaption(speed);
  layout.bottomRow.push_back(rectOf(speed));
  layout.bottomRow.push_back(rectOf(AddShareControl(canvasObject, face)));
  BuildAnalysis(canvasObject, controller, track, *pitch.ballSpace, face, layout);
  Button& menu = MakeButton(canvasObject, "MenuButton", {{1, 0}, {1, 0}, {1, 0}, {280, 150}, {-28, 28}}, face, "", 40,
                            [v] { v->OnBackKey(); });
  Translated(menu, keys::kBackToMenu);
  layout.bottomRow.push_back(rectOf(menu));
  // The thumb marks the shown step over the graph's whole height.
  Image& thumb = MakeImage(track.gameObject(), "ReplaySliderThumb", {{0, 0}, {0, 1}, {0.5F, 0.5F}, {10, 0}, {0, 0}},
                           nullptr, {1.0F, 0.84F, 0.2F, 1.0F});
  thumb.raycastTarget = false;
  viewer.sliderThumb = thumb.gameObject().GetComponent<RectTransform>();
  // The lists are complete only now. LateUpdate acts on a changed size alone and would not notice
  // controls added since the last layout.
  layout.Apply(scene.engine().input().screenSize());
}

}  // namespace ps
