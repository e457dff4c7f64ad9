#include "screens/replay_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "countries/country_info.h"
#include "countries/country_manager.h"
#include "input/physical_drag_threshold.h"
#include "localization/string_keys.h"
#include "localization/translated_text.h"
#include "match/game_manager.h"
#include "menus/screen_builders.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "render/draw_script.h"
#include "screens/game_services.h"
#include "screens/gameplay_scene.h"
#include "screens/launch_reader.h"
#include "screens/match_names.h"

namespace ps {

namespace {

// The design's size, and the band at its top and bottom the controls take.
constexpr float kDesignWidth = 1080.0F;
constexpr float kDesignHeight = 1920.0F;
constexpr float kControlsBand = 340.0F;

constexpr std::array kSpeeds = {1.0, 2.0, 4.0, 8.0};  // steps a second

std::string SpeedCaption(double speed) { return "x" + std::to_string(static_cast<int>(speed)); }

}  // namespace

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
  if (playersText != nullptr) {
    playersText->text = ArchivedSideName(engine(), match, 1) + "  -  " + ArchivedSideName(engine(), match, 2);
  }
  Changed(true);
  return ok;
}

void ReplayViewer::SeekFraction(float fraction) {
  const float f = std::clamp(fraction, 0.0F, 1.0F);
  Changed(replay_.SeekTo(static_cast<int>(std::lround(f * static_cast<float>(replay_.stepCount())))));
}

void ReplayViewer::TogglePlay() {
  if (replay_.playing()) {
    replay_.Pause();
  } else {
    const int before = replay_.position();
    replay_.Play(speed_);
    Changed(replay_.position() != before);
  }
  Changed(false);
}

void ReplayViewer::NextSpeed() {
  const auto* at = std::find(kSpeeds.begin(), kSpeeds.end(), speed_);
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
  if (replay_.playing() || shownPlaying_) Changed(replay_.Advance(engine().time().deltaTime));
}

void ReplayViewer::Changed(bool moved) {
  if (moved) {
    if (draw != nullptr) draw->ReDrawAll();
    ShowControls();
  }
  if (shownPlaying_ == replay_.playing() && !moved) return;
  shownPlaying_ = replay_.playing();
  if (playButton == nullptr) return;
  if (Text* caption = ButtonCaption(*playButton)) {
    if (auto* translated = caption->GetComponent<TranstatedText>()) {
      translated->key = std::string(shownPlaying_ ? keys::kReplayPause : keys::kReplayPlay);
      translated->UpdateText();
    }
  }
}

void ReplayViewer::ShowControls() {
  if (stepText != nullptr) {
    stepText->text = std::to_string(replay_.position()) + " / " + std::to_string(replay_.stepCount());
  }
  if (sliderThumb != nullptr) {
    const float f = replay_.stepCount() > 0
                        ? static_cast<float>(replay_.position()) / static_cast<float>(replay_.stepCount())
                        : 0.0F;
    sliderThumb->anchorMin = {f, 0.5F};
    sliderThumb->anchorMax = {f, 0.5F};
  }
}

void ReplaySlider::OnPointerPress() {
  dragging_ = true;
  SeekToPointer();
}

void ReplaySlider::Update() {
  if (!dragging_) return;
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
void AddShareControl(GameObject& canvas, PictureHandle face) {
  Button& button = MakeButton(canvas, "ShareButton", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {300, 150}, {362, -190}}, face, "", 40, {});
  Translated(button, keys::kReplayCopy);
  auto& share = button.gameObject().AddComponent<ReplayShare>();
  share.button = &button;
  button.onClick.AddListener([&share] { share.Copy(); });
}

}  // namespace

void ReplayLayout::Awake() { Apply(engine().input().screenSize()); }

void ReplayLayout::LateUpdate() {
  const Vector2 screen = engine().input().screenSize();
  if (!(screen == laidOutFor_)) Apply(screen);
}

void ReplayLayout::Apply(Vector2 screenSize) {
  laidOutFor_ = screenSize;
  if (camera == nullptr || screenSize.x <= 0.0F || screenSize.y <= 0.0F) return;
  // The design shows whole on any shape; the pitch (goals and a margin included) fills what the controls leave.
  const float designHeight = std::min(screenSize.y, screenSize.x * kDesignHeight / kDesignWidth);
  const float designWidth = designHeight * kDesignWidth / kDesignHeight;
  const float pitchHeight = designHeight * (kDesignHeight - 2.0F * kControlsBand) / kDesignHeight;
  const float perUnit = std::min(pitchHeight / (static_cast<float>(sizeY - 1) + 2.6F),
                                 0.96F * designWidth / (static_cast<float>(sizeX - 1) + 0.8F));
  camera->orthographicSize = screenSize.y / (2.0F * perUnit);
}

void BuildReplayScene(Scene& scene) {
  AddGameServices(scene);
  const GameManager* settings = GameManager::Instance.of(scene.engine());
  const int sizeX = settings != nullptr ? std::max(settings->replayMatch.sizeX, 3) : 9;
  const int sizeY = settings != nullptr ? std::max(settings->replayMatch.sizeY, 3) : 11;
  const PitchDrawing pitch = BuildPitchDrawing(scene, sizeX, sizeY);
  auto& layout = pitch.camera->gameObject().AddComponent<ReplayLayout>();
  layout.camera = pitch.camera;
  layout.sizeX = sizeX;
  layout.sizeY = sizeY;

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

  // The step and turn controls across the top, the slider under them, clear of the goal.
  const auto topButton = [&](const char* name, float x, std::string caption, std::function<void()> onClick) {
    return &MakeButton(canvasObject, name, {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {180, 150}, {x, -24}}, face,
                       std::move(caption), 52, std::move(onClick));
  };
  topButton("TurnBackButton", -400, "|<", [v] { v->TurnBack(); });
  topButton("StepBackButton", -200, "<", [v] { v->StepBack(); });
  viewer.playButton = &MakeButton(canvasObject, "PlayButton", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {180, 150}, {0, -24}},
                                  face, "", 40, [v] { v->TogglePlay(); });
  Translated(*viewer.playButton, keys::kReplayPlay);
  topButton("StepForwardButton", 200, ">", [v] { v->StepForward(); });
  topButton("TurnForwardButton", 400, ">|", [v] { v->TurnForward(); });

  Image& track = MakeImage(canvasObject, "ReplaySlider", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {700, 150}, {-162, -190}}, nullptr,
                           {1.0F, 1.0F, 1.0F, 0.18F});
  track.gameObject().AddComponent<ReplaySlider>().viewer = v;
  Image& thumb = MakeImage(track.gameObject(), "ReplaySliderThumb", {{0, 0.5F}, {0, 0.5F}, {0.5F, 0.5F}, {44, 150}, {0, 0}},
                           nullptr, {1.0F, 0.84F, 0.2F, 1.0F});
  thumb.raycastTarget = false;
  viewer.sliderThumb = thumb.gameObject().GetComponent<RectTransform>();
  AddShareControl(canvasObject, face);

  viewer.playersText = &MakeLabel(canvasObject, "ReplayPlayers", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {1000, 64}, {0, 190}}, "", 40);
  viewer.stepText = &MakeLabel(canvasObject, "ReplayStep", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {420, 150}, {0, 28}}, "", 48);
  Button& speed = MakeButton(canvasObject, "SpeedButton", {{0, 0}, {0, 0}, {0, 0}, {260, 150}, {28, 28}}, face, "", 46,
                             [v] { v->NextSpeed(); });
  viewer.speedText = ButtonCaption(speed);
  Translated(MakeButton(canvasObject, "MenuButton", {{1, 0}, {1, 0}, {1, 0}, {300, 150}, {-28, 28}}, face, "", 40,
                        [v] { v->OnBackKey(); }),
             keys::kBackToMenu);
}

}  // namespace ps
