// Try-out of the desktop backend: sdl_demo [--screenshot FILE --frames N] [--size WxH] [--fullscreen] ...
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/sdl/sdl_app.h"
#include "base/log.h"
#include "platform/audio.h"
#include "platform/drawing.h"
#include "platform/engine.h"
#include "platform/resources.h"
#include "platform/ui.h"

namespace {

using namespace ps;

// A drag draws a line from where the press began; letting go kicks.
class DragLine : public Component {
 public:
  // Must be set before the first Update, which uses it without a check. An empty kick is allowed
  // and means no sound.
  LineRenderer* line = nullptr;
  ClipHandle kick;

 protected:
  // The source is made once and reused for every kick; Update gives it the clip just before
  // playing.
  void Start() override { sound_ = engine().audio().CreateSource(); }
  void Update() override {
    const Input& in = engine().input();
    Camera* camera = engine().mainCamera();
    if (camera == nullptr) return;
    const Vector3 at = camera->ScreenToWorldPoint(in.pointerPosition(), in.screenSize());
    // Recorded before the line is updated below, so in the frame of the press the line starts and
    // ends at the pointer instead of reaching back to the previous drag.
    if (in.pointerDown()) start_ = at;
    line->SetEnabled(in.pointerHeld());
    if (in.pointerHeld()) line->SetPositions({start_, at});
    if (in.pointerUp() && kick) {
      sound_->SetClip(kick);
      sound_->Play();
    }
    if (in.backPressed()) engine().device().Quit();
  }

 private:
  Vector3 start_;
  std::unique_ptr<AudioSource> sound_;
};

// Fills its image round the clock once every two seconds.
class Clock : public Component {
 protected:
  // The fill is the fractional part of half the time: at 5.0 s, t is 2.5 and the fill 0.5. The
  // subtraction is done in double, so the fraction keeps its precision as the time grows. Needs an
  // Image on the same object.
  void Update() override {
    const double t = engine().time().time / 2.0;
    GetComponent<Image>()->fillAmount = static_cast<float>(t - static_cast<double>(static_cast<long>(t)));
  }
};

// Builds a fixed position by hand: grid, border, three moves, ball, flag, score, the aiming line
// and a canvas with a label and a timer. No game rules run here; DragLine and Clock are the parts
// that react at run time.
void BuildPitch(Scene& scene) {
  Engine& engine = scene.engine();
  GameObject& eye = scene.CreateObject("Camera");
  eye.transform().localPosition = {0, 0, -10};
  Camera& camera = eye.AddComponent<Camera>();
  camera.orthographicSize = 7.5F;
  camera.backgroundColor = {0.15F, 0.45F, 0.2F, 1.0F};

  // One picture shared by the points, the ball and the timer. It gets a name here and no pixels,
  // so the name is what identifies it.
  auto circle = std::make_shared<Picture>();
  circle->name = kCirclePictureName;
  const MaterialHandle border = MakeMaterial("border", {1, 1, 1, 1});
  const MaterialHandle home = MakeMaterial("player 1", {0.9F, 0.1F, 0.1F, 1});
  const MaterialHandle away = MakeMaterial("player 2", {0.1F, 0.3F, 0.95F, 1});
  const auto segment = [&](Vector3 a, Vector3 b, const MaterialHandle& material) {
    GameObject& o = scene.CreateObject("Segment");
    LineRenderer& line = o.AddComponent<LineRenderer>();
    line.SetPositions({a, b});
    line.width = 0.12F;
    line.material = material;
  };
  // 9 columns by 11 rows make 99 points, one unit apart and centred on the origin.
  for (int x = -4; x <= 4; ++x) {
    for (int y = -5; y <= 5; ++y) {
      GameObject& point = scene.CreateObject("Point");
      point.transform().localPosition = {static_cast<float>(x), static_cast<float>(y), 0};
      SpriteRenderer& dot = point.AddComponent<SpriteRenderer>();
      dot.sprite = circle;
      dot.size = {0.18F, 0.18F};
      dot.color = {0.8F, 0.8F, 0.8F, 1};
    }
  }
  // The border passes through the outermost points of the grid, so its corners must follow the
  // loop limits above.
  segment({-4, -5, 0}, {4, -5, 0}, border);
  segment({4, -5, 0}, {4, 5, 0}, border);
  segment({4, 5, 0}, {-4, 5, 0}, border);
  segment({-4, 5, 0}, {-4, -5, 0}, border);
  // Each move begins where the one before ended, with the colours alternating. The last ends at
  // (0, 3), where the ball is placed, so the two must be changed together.
  segment({0, 0, 0}, {1, 1, 0}, home);
  segment({1, 1, 0}, {1, 2, 0}, away);
  segment({1, 2, 0}, {0, 3, 0}, home);
  GameObject& ball = scene.CreateObject("Ball");
  ball.transform().localPosition = {0, 3, 0};
  SpriteRenderer& ballSprite = ball.AddComponent<SpriteRenderer>();
  ballSprite.sprite = circle;
  ballSprite.size = {0.5F, 0.5F};
  ballSprite.sortingOrder = 2;

  GameObject& flag = scene.CreateObject("Flag");
  flag.transform().localPosition = {-3.0F, 6.5F, 0};
  SpriteRenderer& flagSprite = flag.AddComponent<SpriteRenderer>();
  flagSprite.sprite = engine.resources().LoadPicture("Flags/de");
  flagSprite.size = {1.2F, 0.9F};

  GameObject& score = scene.CreateObject("Score");
  score.transform().localPosition = {0.8F, 6.5F, 0};
  TextMesh& scoreText = score.AddComponent<TextMesh>();
  scoreText.text = "Deutschland 2 : 1 日本";
  scoreText.lineHeight = 0.45F;

  GameObject& aim = scene.CreateObject("Aim");
  LineRenderer& aimLine = aim.AddComponent<LineRenderer>();
  aimLine.width = 0.1F;
  aimLine.color = {1, 1, 0, 0.8F};
  // One above the ball's order of 2, to put the aiming line over it.
  aimLine.sortingOrder = 3;
  DragLine& drag = aim.AddComponent<DragLine>();
  // A plain pointer without ownership; the line and the component using it sit on the same object.
  drag.line = &aimLine;
  drag.kick = engine.resources().LoadClip("Sounds/ball kick");

  GameObject& canvas = scene.CreateObject("Canvas");
  Canvas& c = canvas.AddComponent<Canvas>();
  c.referenceResolution = {540, 960};
  GameObject& label = canvas.CreateChild("Label");
  Text& text = label.AddComponent<Text>();
  text.text = "Drag to kick — Ziehen — 드래그 — 拖动 — Тяни";
  text.fontSize = 22;
  text.alignment = TextAlignment::MiddleCenter;
  RectTransform& labelRect = *label.GetComponent<RectTransform>();
  labelRect.anchorMin = {0, 0};
  labelRect.anchorMax = {1, 0};
  labelRect.pivot = {0.5F, 0};
  // The anchors span the full width, so the -40 is a difference from the canvas width, while 60 is
  // a height of its own.
  labelRect.sizeDelta = {-40, 60};
  labelRect.anchoredPosition = {0, 10};
  GameObject& timer = canvas.CreateChild("Timer");
  Image& ring = timer.AddComponent<Image>();
  ring.sprite = circle;
  ring.color = {1, 0.8F, 0.2F, 0.9F};
  ring.fillMethod = FillMethod::Radial360;
  // Added to the object that holds the ring, because Clock looks for its Image there.
  timer.AddComponent<Clock>();
  RectTransform& timerRect = *timer.GetComponent<RectTransform>();
  // Anchor and pivot are both the top right corner, so the negative offsets below move the timer
  // inwards.
  timerRect.anchorMin = timerRect.anchorMax = {1, 1};
  timerRect.pivot = {1, 1};
  timerRect.sizeDelta = {60, 60};
  timerRect.anchoredPosition = {-16, -16};
}

}  // namespace

int main(int argc, char** argv) {
  ps::SdlAppParams params;
  params.title = "Paper Soccer - backend demo";
  std::vector<std::string_view> args(argv + 1, argv + argc);
  // Collects the arguments that the backend does not know. This program has no options of its own,
  // so anything left here is refused.
  std::vector<std::string> rest;
  std::string error;
  if (!ps::ParseSdlAppArguments(args, params, rest, error) || !rest.empty()) {
    // An empty error text is taken to mean that parsing worked and the leftover list is what
    // stopped the start, so its first entry is named.
    ps::Log(error.empty() ? "Unknown argument: " + rest.front() : error);
    return 2;
  }
  std::unique_ptr<ps::SdlApp> app = ps::SdlApp::Create(params);
  if (!app) return 1;
  // Scenes are loaded by index, so the pitch has to be added before scene 0 is asked for.
  app->engine().AddScene("Pitch", BuildPitch);
  app->engine().LoadScene(0);
  return app->Run();
}
