#include "screens/gameplay_scene.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "ai/back_tracker.h"
#include "ai/expert_job.h"
#include "ai/expert_player.h"
#include "countries/country_manager.h"
#include "input/direction_input.h"
#include "input/physical_drag_threshold.h"
#include "localization/string_keys.h"
#include "localization/translated_text.h"
#include "match/game_manager.h"
#include "match/match_archiver.h"
#include "match/pitch_colors.h"
#include "match/play_manager.h"
#include "menus/confirm_dialog.h"
#include "menus/overlay.h"
#include "menus/screen_builders.h"
#include "menus/ui_effects.h"
#include "menus/ui_timer.h"
#include "menus/ui_turn_timer.h"
#include "online/online_standing.h"
#include "online/tarvix_multiplayer.h"
#include "online/ui_disconnected.h"
#include "platform/drawing.h"
#include "platform/engine.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "render/draw_script.h"
#include "render/rect_highlight.h"
#include "render/step_pointer.h"
#include "screens/game_links.h"
#include "screens/game_services.h"
#include "screens/match_celebration.h"
#include "screens/replay_scene.h"
#include "screens/turn_signs.h"
#include "social/social_system.h"

namespace ps {

namespace {

// Scene look.
constexpr Color kBackground{0.07F, 0.25F, 0.12F, 1.0F};
constexpr Color kFaintChalk{1.0F, 1.0F, 1.0F, 0.22F};
constexpr Color kGridDot{1.0F, 1.0F, 1.0F, 0.33F};
constexpr Color kMarker{0.95F, 0.97F, 0.93F, 1.0F};
constexpr Color kHighlight{1.0F, 0.84F, 0.2F, 1.0F};
// The suggested turn stands out from both teams' segments and the chalk: a bright gold, nearly opaque.
constexpr Color kHintChalk{1.0F, 0.86F, 0.16F, 0.92F};
constexpr Color kStepMarkChalk{1.0F, 1.0F, 1.0F, 0.55F};
constexpr float kLineWidth = 0.13F;
constexpr float kFlagWidth = 1.6F;
constexpr float kFlagHeight = 1.2F;
constexpr float kFlagMargin = 0.12F;    // the turn frame around a flag
constexpr float kPitchShare = 0.85F;    // the least part of the screen's short side the pitch takes
constexpr float kCompactScale = 0.75F;  // the flags and scores where they share the bands beyond the goals

// Sorting orders on the "Default" layer, back to front; segments are 0 and marker texts 1.
constexpr int kGrassOrder = -20;
constexpr int kStripeOrder = -19;
constexpr int kDecorOrder = -15;
constexpr int kMarkerOrder = 2;
constexpr int kHintOrder = 6;
constexpr int kFrameOrder = 4;
constexpr int kFlagOrder = 5;
constexpr int kBallOrder = 10;

PictureHandle Load(Scene& scene, const char* name) { return scene.engine().resources().LoadPicture(name); }

// Made here instead of loaded, so it needs no resource; one handle is shared by the grid dots and
// the marker template.
PictureHandle CirclePicture() { return std::make_shared<const Picture>(Picture{"Circle", "", nullptr, 0, 0}); }

SpriteRenderer& AddSprite(GameObject& parent, std::string name, PictureHandle picture, Vector3 at, Vector2 size,
                          Color color, int order) {
  GameObject& object = parent.CreateChild(std::move(name));
  object.transform().localPosition = at;
  auto& sprite = object.AddComponent<SpriteRenderer>();
  sprite.sprite = std::move(picture);
  sprite.size = size;
  sprite.color = color;
  sprite.sortingOrder = order;
  return sprite;
}

LineRenderer& AddLine(GameObject& parent, std::string name, std::vector<Vector3> positions, float width, Color color,
                      int order, bool loop = false) {
  auto& line = parent.CreateChild(std::move(name)).AddComponent<LineRenderer>();
  // The points are relative to the parent, so a line under "Pitch" or "BallSpace" can use plain
  // board coordinates.
  line.useWorldSpace = false;
  line.SetPositions(std::move(positions));
  line.width = width;
  line.color = color;
  line.sortingOrder = order;
  line.loop = loop;
  return line;
}

ObjectTemplate LineTemplate(std::string name, float width, Color color) {
  // The width and colour are captured by value because the setup runs later, when a copy is
  // instantiated. The sorting order stays at its default, which puts segments below the markers.
  return ObjectTemplate(std::move(name), [width, color](GameObject& root) {
    auto& line = root.AddComponent<LineRenderer>();
    line.useWorldSpace = false;
    // Room for one segment; its end points are left to whoever instantiates the template.
    line.SetPositionCount(2);
    line.width = width;
    line.color = color;
  });
}

// A round dot of `diameter` board units in `color`, above the segments.
ObjectTemplate DotTemplate(const char* name, const PictureHandle& circle, float diameter, Color color) {
  return ObjectTemplate(name, [circle, diameter, color](GameObject& root) {
    auto& dot = root.AddComponent<SpriteRenderer>();
    dot.sprite = circle;
    dot.size = {diameter, diameter};
    dot.color = color;
    dot.sortingOrder = kHintOrder;
  });
}

ObjectTemplate MarkerTemplate(PictureHandle circle) {
  return ObjectTemplate("Marker", [circle = std::move(circle)](GameObject& root) {
    auto& dot = root.AddComponent<SpriteRenderer>();
    dot.sprite = circle;
    dot.size = {0.26F, 0.26F};
    dot.sortingOrder = kMarkerOrder;
    // The point's diagnostic number rides along unseen.
    auto& label = root.CreateChild("Score").AddComponent<TextMesh>();
    label.lineHeight = 0.2F;
    // A clear colour hides the number while the text object stays in place to be read.
    label.color = Color::Clear();
  });
}

// The grass, its stripes, the goal mouths, the halfway line, the centre circle and a faint dot on every point.
void BuildPitch(GameObject& decor, int sizeX, int sizeY, const PictureHandle& square, const PictureHandle& circle) {
  const float width = static_cast<float>(sizeX - 1);
  const float height = static_cast<float>(sizeY - 1);
  const Vector3 centre{width / 2.0F, height / 2.0F, 0.0F};
  AddSprite(decor, "Grass", square, centre, {width + 1.4F, height + 3.4F}, kGrassEdge, kGrassOrder);
  for (int row = 0; row < sizeY - 1; ++row) {
    AddSprite(decor, "Stripe" + std::to_string(row), square, {centre.x, static_cast<float>(row) + 0.5F, 0.0F},
              {width, 1.0F}, row % 2 == 0 ? kGrassLight : kGrassDark, kStripeOrder);
  }
  const float cx = static_cast<float>(sizeX / 2);
  for (const float goalLine : {height, 0.0F}) {
    const float back = goalLine == 0.0F ? -1.0F : height + 1.0F;
    AddSprite(decor, "Net", square, {cx, (goalLine + back) / 2.0F, 0.0F}, {2.0F, 1.0F}, kNet, kStripeOrder);
    AddLine(decor, "GoalFrame",
            {{cx - 1.0F, goalLine, 0}, {cx - 1.0F, back, 0}, {cx + 1.0F, back, 0}, {cx + 1.0F, goalLine, 0}}, 0.07F,
            kChalk, kDecorOrder);
  }
  AddLine(decor, "Halfway", {{0.0F, centre.y, 0}, {width, centre.y, 0}}, 0.05F, kFaintChalk, kDecorOrder);
  std::vector<Vector3> ring;
  constexpr int kRingPoints = 48;
  for (int i = 0; i < kRingPoints; ++i) {
    const float a = 6.2831853F * static_cast<float>(i) / kRingPoints;
    ring.push_back({centre.x + 1.5F * std::cos(a), centre.y + 1.5F * std::sin(a), 0.0F});
  }
  AddLine(decor, "CentreCircle", std::move(ring), 0.05F, kFaintChalk, kDecorOrder, true);
  for (int x = 0; x < sizeX; ++x) {
    for (int y = 0; y < sizeY; ++y) {
      AddSprite(decor, "GridDot", circle, {static_cast<float>(x), static_cast<float>(y), 0.0F}, {0.1F, 0.1F}, kGridDot,
                kDecorOrder);
    }
  }
}

// A side's flag inside its holder, with the turn frame behind it.
SpriteRenderer& BuildFlag(GameObject& root, int side, const PictureHandle& frame) {
  const std::string n = std::to_string(side);
  GameObject& holder = root.CreateChild("Flag" + n + "Holder");
  SpriteRenderer& plate = AddSprite(holder, "Flag" + n + "Frame", frame, {}, {1.0F, 0.75F}, kHighlight, kFrameOrder);
  SpriteRenderer& flag =
      AddSprite(holder, "Flag" + n, nullptr, {}, {kFlagWidth, kFlagHeight}, Color::White(), kFlagOrder);
  auto& highlight = plate.gameObject().AddComponent<RectHighlight>();
  highlight.Highlighted = &flag;
  highlight.Size = kFlagMargin;
  return flag;
}

TextMesh& BuildScore(GameObject& root, int side) {
  auto& score = root.CreateChild("Score" + std::to_string(side)).AddComponent<TextMesh>();
  score.text = "0";
  score.lineHeight = 1.2F;
  score.color = kChalk;
  score.sortingOrder = kFlagOrder;
  return score;
}

// A centred box on a dimmed full-screen panel; the panel starts hidden.
GameObject& BuildPanel(GameObject& canvas, std::string name, Vector2 boxSize) {
  Image& dim = MakeImage(canvas, std::move(name), FillParent(), nullptr, {0.0F, 0.0F, 0.0F, 0.55F});
  GameObject& panel = dim.gameObject();
  // The callers fetch this child by name and dereference the result, so the name here and in their
  // FindChild calls must change together.
  MakeImage(panel, "Box", {.size = boxSize}, nullptr, kPanelColor);
  panel.SetActive(false);
  return panel;
}

// Gold rays turning behind the end panel's flag of the winner.
void AddWinnerRays(GameObject& box, Image& winFlag) {
  GameObject& raysObject = MakeRect(box, "WinRays", FillParent());
  raysObject.SetSiblingIndex(winFlag.gameObject().siblingIndex());
  auto& rays = raysObject.AddComponent<WinnerRays>();
  rays.flag = winFlag.GetComponent<RectTransform>();
  for (int i = 0; i < WinnerRays::kRays; ++i) {
    auto& ray = MakeRect(raysObject, "WinRay", FillParent()).AddComponent<UILine>();
    ray.width = 16.0F;
    ray.color = {1.0F, 0.84F, 0.2F, 0.55F};
    rays.rays.push_back(&ray);
  }
  rays.TurnTo(0.0F);
}

// Opens the replay screen on the match the screen just stored.
void WatchAgain(PlayManager& pm) {
  const auto* archiver = pm.GetComponent<MatchArchiver>();
  GameManager* settings = GameManager::Instance.of(pm.engine());
  if (archiver == nullptr || settings == nullptr || archiver->lastRecord().notation.empty()) return;
  settings->replayMatch = archiver->lastRecord();
  pm.engine().LoadScene(kReplaySceneName);
}

void BuildInterface(Scene& scene, PlayManager& pm, ComputerPlayer& computer, UI_Timer*& timer,
                    GameplayBackKey& backKey) {
  GameObject& canvasObject = scene.CreateObject("Canvas");
  auto& canvas = canvasObject.AddComponent<Canvas>();
  auto& questions = canvasObject.AddComponent<GameplayQuestions>();
  pm.questions = &questions;
  canvas.referenceResolution = {1080.0F, 1920.0F};
  canvas.matchWidthOrHeight = 0.5F;
  canvas.fitReference = true;   // every shape shows the whole design, the background fills the rest
  canvas.turnReference = true;  // the controls sit in the corners: a lying screen keeps them as large as a standing one
  const PictureHandle face = Load(scene, "Pictures/button");

  GameObject& events = scene.CreateObject("EventSystem");
  events.AddComponent<EventSystem>();
  events.AddComponent<PhysicalDragThreshold>();

  PlayManager* controller = &pm;
  GameplayBackKey* leave = &backKey;
  Translated(MakeButton(canvasObject, "MenuButton", {{1, 0}, {1, 0}, {1, 0}, {300, 150}, {-28, 28}}, face, "", 40,
                        [leave] { leave->Leave(); }),
             keys::kBackToMenu);
  Button& undo = MakeButton(canvasObject, "UndoButton", {{0, 0}, {0, 0}, {0, 0}, {260, 150}, {28, 28}}, face, "", 40,
                            [controller] { controller->UndoFull(); });
  Translated(undo, keys::kGameUndo);
  pm.widgets.undoButton = &undo.gameObject();
  ComputerPlayer* advisor = &computer;
  // In the top corner across from the thinking timer, clear of the pitch, the flags and the bottom buttons.
  Button& hint = MakeButton(canvasObject, "HintButton", {{0, 1}, {0, 1}, {0, 1}, {220, 150}, {28, -32}}, face, "", 40,
                            [advisor] { advisor->RequestHint(); });
  Translated(hint, keys::kGameHint);
  computer.hintButton = &hint.gameObject();
  Image& hintSweep = MakeImage(hint.gameObject(), "HintProgress", {{1, 1}, {1, 1}, {1, 1}, {40, 40}, {-6, -6}},
                               CirclePicture(), kHintChalk);
  hintSweep.raycastTarget = false;
  hintSweep.SetEnabled(false);
  hintSweep.gameObject().AddComponent<BusySweep>().busy = [advisor] { return advisor->HintPending(); };

  Image& timerImage = MakeImage(canvasObject, "ThinkingTimer", {{1, 1}, {1, 1}, {1, 1}, {150, 150}, {-32, -32}},
                                Load(scene, "Pictures/timer"));
  timerImage.raycastTarget = false;
  timerImage.SetEnabled(false);
  timer = &timerImage.gameObject().AddComponent<UI_Timer>();
  timer->timerImage = &timerImage;
  timer->game = &pm;
  // The hand that goes round while the computer thinks.
  Image& timerSweep = MakeImage(timerImage.gameObject(), "ThinkingProgress", {.size = {96, 96}, .position = {0, -8}},
                                CirclePicture(), {0.85F, 0.15F, 0.12F, 0.55F});
  timerSweep.raycastTarget = false;
  timerSweep.SetEnabled(false);
  const PlayManager* thinking = &pm;
  timerSweep.gameObject().AddComponent<BusySweep>().busy = [thinking, &timerImage] {
    return timerImage.enabled() && thinking->ComputerBusy();
  };

  pm.widgets.Player1Name =
      &MakeLabel(canvasObject, "Player1Name", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {700, 64}, {0, 150}}, "", 40);
  pm.widgets.Player2Name =
      &MakeLabel(canvasObject, "Player2Name", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {700, 64}, {0, -150}}, "", 40);
  const auto turnTimer = [&](int side, Vector2 anchor, Vector2 at) {
    const std::string n = std::to_string(side);
    // A round clock face whose slice of the player's colour shrinks as the turn's time runs.
    Image& base = MakeImage(canvasObject, "TurnTimer" + n, {anchor, anchor, anchor, {90, 90}, at}, CirclePicture(),
                            {0.0F, 0.0F, 0.0F, 0.4F});
    Image& fill = MakeImage(base.gameObject(), "TurnTimer" + n + "Fill", FillParent(), CirclePicture());
    fill.fillMethod = FillMethod::Radial360;
    auto& clock = base.gameObject().AddComponent<UI_TurnTimer>();
    clock.timerImage = &base;
    clock.timerImageFill = &fill;
    return &clock;
  };
  pm.widgets.TurnTimer1 = turnTimer(1, {0.5F, 0}, {-420, 150});
  pm.widgets.TurnTimer2 = turnTimer(2, {0.5F, 1}, {-420, -150});

  GameObject& end = BuildPanel(canvasObject, "EndGamePanel", {860, 990});
  end.AddComponent<UI_EndGame>();
  GameObject& box = *end.FindChild("Box");
  pm.widgets.winFlag = &MakeImage(box, "WinFlag", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {320, 240}, {0, -60}}, nullptr);
  pm.widgets.winFlag->preserveAspect = true;
  AddWinnerRays(box, *pm.widgets.winFlag);
  // The winner line is composed by the controller; its empty key keeps the table from overwriting it.
  pm.widgets.winText =
      &Translate(MakeLabel(box, "WinText", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {800, 96}, {0, -305}}, "", 64), "");
  // Bound now: the panel stays hidden until the first match ends, so the label would not have started yet.
  pm.widgets.winText->Initialise();
  // A rated online match's change of rating, under the winner line.
  auto& ratingChange = pm.gameObject().AddComponent<UI_RatingChange>();
  ratingChange.line =
      &MakeLabel(box, "RatingChangeText", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {800, 46}, {0, -402}}, "", 36);
  ratingChange.panel = &end;
  Translated(MakeButton(box, "WatchAgainButton", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {620, 150}, {0, 390}}, face, "", 46,
                        [controller] { WatchAgain(*controller); }),
             keys::kWatchAgain);
  Translated(MakeButton(box, "PlayAgainButton", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {620, 150}, {0, 220}}, face, "", 46,
                        [controller] { controller->PlayAgain(); }),
             keys::kPlayAgain);
  Translated(MakeButton(box, "BackToMenuButton", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {620, 150}, {0, 50}}, face, "", 46,
                        [controller] { controller->BackToMenu(); }),
             keys::kBackToMenu);
  pm.widgets.EndGamePanel = &end;

  // What an online player waits for: connecting, an opponent, or the other player's readiness; and the private
  // room's name, to pass on to a friend. The coordinator writes both lines while the panel is shown.
  // Both panels cover the screen's own menu button, so each has its own way back.
  const auto backButton = [&](GameObject& panelBox, std::string name) {
    Translated(MakeButton(panelBox, std::move(name), {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {520, 150}, {0, 40}}, face, "",
                          42, [leave] { leave->Leave(); }),
               keys::kBackToMenu);
  };
  GameObject& waiting = BuildPanel(canvasObject, "WaitForOtherPlayer", {820, 500});
  GameObject& waitingBox = *waiting.FindChild("Box");
  Text& waitingStatus =
      MakeLabel(waitingBox, "WaitingText", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {780, 150}, {0, -40}}, "", 48);
  Text& waitingRoom =
      MakeLabel(waitingBox, "WaitingRoomName", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {780, 110}, {0, 200}}, "", 40);
  backButton(waitingBox, "WaitingBackButton");
  pm.widgets.WaitForOtherPlayer = &waiting;
  GameObject& disconnected = BuildPanel(canvasObject, "DisconnectedPanel", {820, 500});
  GameObject& disconnectedBox = *disconnected.FindChild("Box");
  Translate(
      MakeLabel(disconnectedBox, "DisconnectedText", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {780, 150}, {0, -40}}, "", 48),
      keys::kOnlineDisconnected);
  Translate(
      MakeLabel(disconnectedBox, "ReconnectingText", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {780, 110}, {0, 200}}, "", 40),
      keys::kOnlineConnecting);
  backButton(disconnectedBox, "DisconnectedBackButton");
  disconnected.AddComponent<UI_Disconnected>();
  pm.widgets.DisconnectedPanel = &disconnected;

  GameObject& controllerObject = pm.gameObject();
  auto& online = controllerObject.AddComponent<TarvixMultiplayer>();
  online.playManager = &pm;
  online.waitingStatus = &waitingStatus;
  online.waitingRoom = &waitingRoom;
  UI_TurnTimer* clock1 = pm.widgets.TurnTimer1;
  UI_TurnTimer* clock2 = pm.widgets.TurnTimer2;
  online.fillTurnTimer = [clock1, clock2](int number, float amount) { (number == 1 ? clock1 : clock2)->Fill(amount); };
  pm.multiplayer = &online;

  GameObject& review = BuildPanel(canvasObject, "AskForReviewPanel", {860, 640});
  GameObject& reviewBox = *review.FindChild("Box");
  Translate(MakeLabel(reviewBox, "ReviewQuestion", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {780, 240}, {0, -40}}, "", 54),
            keys::kReviewQuestion);
  GameObject* reviewPanel = &review;
  // The answers: Yes opens the game's page and asks no more, No lets a later milestone ask again; both close.
  auto& answers = review.AddComponent<UI_ButtonRateAsk>();
  answers.gamePage = LoadGameLinks(scene.engine().resources()).GamePage();
  UI_ButtonRateAsk* rateAsk = &answers;
  Translated(
      MakeButton(reviewBox, "ReviewYesButton", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {520, 150}, {0, 210}}, face, "", 46,
                 [rateAsk, reviewPanel] {
                   rateAsk->Yes();
                   reviewPanel->SetActive(false);
                 }),
      keys::kReviewRate);
  Translated(
      MakeButton(reviewBox, "ReviewCloseButton", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {520, 150}, {0, 50}}, face, "", 46,
                 [rateAsk, reviewPanel] {
                   rateAsk->No();
                   reviewPanel->SetActive(false);
                 }),
      keys::kReviewLater);
  pm.widgets.askForReviewPanel = &review;
  backKey.reviewPanel = &review;
  backKey.leaveDialog = &BuildConfirmDialog(canvasObject, {.name = "LeaveDialog",
                                                           .questionKey = keys::kGameLeaveQuestion,
                                                           .yesKey = keys::kGameLeave,
                                                           .noKey = keys::kGameStay});

  GameObject& help = MakeRect(canvasObject, "Help", FillParent());
  pm.widgets.uiHelp = &help.AddComponent<HelpPanel>();
  help.SetActive(false);
}

// The attack arrows and the turn lines, on the pitch in its own space.
TurnSigns& AddTurnSigns(GameObject& decor, PlayManager& pm, const DrawScript& draw) {
  auto& signs = decor.AddComponent<TurnSigns>();
  signs.game = &pm;
  signs.sizeX = pm.sizeX;
  signs.sizeY = pm.sizeY;
  signs.ink1 = draw.linePlayer1;
  signs.ink2 = draw.linePlayer2;
  signs.name1 = pm.widgets.Player1Name;
  signs.name2 = pm.widgets.Player2Name;
  return signs;
}

}  // namespace

// Shifts board points so that the middle one lands on the world's origin. With 9 by 11 points, (0,
// 0) becomes (-4, -5) and (4, 5) becomes (0, 0). The halves are integer divisions, so points stay
// on whole units; GameplayLayout::Apply halves the sizes in the same way and must keep matching.
Vector3 BoardToWorld(int sizeX, int sizeY, int x, int y) {
  return {static_cast<float>(x - sizeX / 2), static_cast<float>(y - sizeY / 2), 0.0F};
}

// ---- ComputerPlayer, GameplayBackKey ----

ComputerPlayer::ComputerPlayer() = default;
// Defined in this file, where the types held by the unique_ptr members are complete, as deleting
// them requires.
ComputerPlayer::~ComputerPlayer() = default;

void ComputerPlayer::Awake() {
  auto* pm = GetComponent<PlayManager>();
  if (pm == nullptr) return;
  tracker_ = std::make_unique<BackTracker>(*pm);
  tracker_->useResult = useResult;
  // A worker thread where the engine offers one; elsewhere the search runs inside a frame, with a shorter budget.
  ExpertJobMaker* maker = engine().services().Find<ExpertJobMaker>();
  const auto makeJob = [maker]() -> std::unique_ptr<ExpertJob> {
    if (maker != nullptr) return maker->MakeJob();
    return std::make_unique<InPlaceExpertJob>();
  };
  ExpertSettings settings;
  const double seconds = maker != nullptr ? thinkSeconds : std::min(thinkSeconds, kInPlaceThinkSeconds);
  settings.timeMs = static_cast<std::int64_t>(seconds * 1000.0);
  settings.net = LoadExpertNet(engine().resources());
  expert_ = std::make_unique<ExpertOpponent>(*pm, makeJob(), settings);
  hint_ = std::make_unique<ExpertHint>(makeJob(), settings);
  pm->backTracker = this;
}

// Starts the search for the seat about to move. An old hint is dropped first, as it belongs to an
// earlier request. The expert plays only at Expert strength and with `useResult` set; the tracker
// takes the other cases, so Expert strength without `useResult` also ends up there.
void ComputerPlayer::StartBackTrack() {
  auto* pm = GetComponent<PlayManager>();
  if (pm == nullptr) return;
  ShowHint(false);
  if (hint_) hint_->Clear();
  if (pm->SeatDifficulty() == GameDifficulty::Expert && expert_ && useResult) {
    expert_->StartBackTrack();
  } else if (tracker_) {
    tracker_->StartBackTrack();
  }
}

bool ComputerPlayer::HintPending() const { return hint_ != nullptr && hint_->Pending(); }

// Starts a hint search for the current position. The request is ignored while the human may not
// act, and in modes other than single player and hotseat, so online matches get no hints.
void ComputerPlayer::RequestHint() {
  const auto* pm = GetComponent<PlayManager>();
  if (pm == nullptr || !hint_ || !pm->canControl) return;
  if (pm->gameType != GameType::SinglePlayer && pm->gameType != GameType::Hotseat) return;
  // The previous line disappears at once; Update shows a line again when the search has one.
  ShowHint(false);
  hint_->Request(pm->match);
}

void ComputerPlayer::Update() {
  const auto* pm = GetComponent<PlayManager>();
  // The search may go on behind an open question; its turn is played once the question is answered.
  if (expert_ && (pm == nullptr || !pm->QuestionOpen())) expert_->Poll();
  if (!hint_) return;
  const bool offered = pm != nullptr && !pm->gameEnded() &&
                       (pm->gameType == GameType::SinglePlayer || pm->gameType == GameType::Hotseat);
  if (hintButton != nullptr && hintButton->activeSelf() != offered) hintButton->SetActive(offered);
  if (hint_->Poll() && hintLine != nullptr) {
    std::vector<Vector3> points;
    for (const IntPair p : hint_->Line()) points.push_back({static_cast<float>(p.x), static_cast<float>(p.y), 0.0F});
    ShowHintMarks(points);
    hintLine->SetPositions(std::move(points));
  }
  // The line stays while the position it was found for does.
  ShowHint(!hint_->Line().empty());
}

void ComputerPlayer::ShowHint(bool shown) {
  if (hintLine != nullptr && hintLine->gameObject().activeSelf() != shown) hintLine->gameObject().SetActive(shown);
  if (hintMarks != nullptr && hintMarks->activeSelf() != shown) hintMarks->SetActive(shown);
}

void ComputerPlayer::ShowHintMarks(const std::vector<Vector3>& points) {
  if (hintMarks == nullptr) return;
  for (GameObject* child : hintMarks->children()) child->Destroy();
  // Every point after the ball: each bounce of the turn is seen, and the last one ends it.
  for (std::size_t i = 1; i < points.size(); ++i) {
    engine().Instantiate(hintMarkPrefab, {.parent = hintMarks, .position = points[i]});
  }
}

bool GameplayQuestions::QuestionOpen() const { return GetComponentInChildren<ConfirmDialog>(false) != nullptr; }

// Stops both searches before the objects they work for disappear. The manager's pointer is cleared
// only while it still names this component, so a replacement set in the meantime is kept.
void ComputerPlayer::OnDestroy() {
  if (expert_) expert_->Cancel();
  if (hint_) hint_->Clear();
  if (auto* pm = GetComponent<PlayManager>(); pm != nullptr && pm->backTracker == this) pm->backTracker = nullptr;
}

void GameplayBackKey::OnBackKey() {
  if (reviewPanel != nullptr && reviewPanel->activeInHierarchy()) {
    reviewPanel->SetActive(false);
    return;
  }
  // An open question or advert card closes first.
  if (BackKeyToOverlay(engine())) return;
  Leave();
}

void GameplayBackKey::Leave() {
  if (leaveDialog != nullptr && leaveDialog->IsOpen()) return;
  auto* pm = GetComponent<PlayManager>();
  if (pm == nullptr) return;
  // A press of Escape must not throw a match away: a live match asks first.
  if (!pm->gameEnded() && leaveDialog != nullptr) {
    leaveDialog->Ask([pm] { pm->BackToMenu(); });
    return;
  }
  pm->BackToMenu();
}

// ---- GameplayLayout ----

void GameplayLayout::Awake() { Apply(engine().input().screenSize()); }

// Lays the screen out again only when its size differs from the last one used, such as after a
// window resize or a rotation.
void GameplayLayout::LateUpdate() {
  const Vector2 screen = engine().input().screenSize();
  if (!(screen == laidOutFor_)) Apply(screen);
}

void GameplayLayout::Apply(Vector2 screenSize) {
  laidOutFor_ = screenSize;
  const float aspect = screenSize.y > 0.0F ? screenSize.x / screenSize.y : 1.0F;
  const float left = static_cast<float>(-(sizeX / 2));
  const float right = left + static_cast<float>(sizeX - 1);
  const float bottom = static_cast<float>(-(sizeY / 2));
  const float top = bottom + static_cast<float>(sizeY - 1);
  // Landscape when the sides fit beside the pitch with less zoom than above and below it.
  const float portraitHalfH = top + 3.8F;
  const float portraitHalfW = right + 0.9F;
  const float landscapeHalfH = top + 1.9F;
  const float landscapeHalfW = right + 4.6F;
  float portraitSize = std::max(portraitHalfH, portraitHalfW / aspect);
  const float landscapeSize = std::max(landscapeHalfH, landscapeHalfW / aspect);
  landscape_ = landscapeSize < portraitSize;
  // A screen too wide to stand the pitch with the flags above and below it, too narrow to set them beside it
  // (a tablet): the flags go beside the goals so the pitch keeps its share of the width.
  const float compactHalfH = top + 1.9F;
  const float compactSize = std::max(compactHalfH, portraitHalfW / aspect);
  const bool compact =
      !landscape_ && compactSize < portraitSize && (right + 0.7F) / (portraitSize * aspect) < kPitchShare;
  if (compact) portraitSize = compactSize;
  if (camera != nullptr) camera->orthographicSize = landscape_ ? landscapeSize : portraitSize;
  const auto place = [](GameObject* o, Vector3 at) {
    if (o != nullptr) o->transform().localPosition = at;
  };
  const auto placeText = [](TextMesh* t, Vector3 at) {
    if (t != nullptr) t->transform().localPosition = at;
  };
  if (landscape_) {
    const float x = right + 3.1F;
    place(flagHolder1, {-x, bottom + 2.2F, 0});
    placeText(score1, {-x, bottom + 4.0F, 0});
    place(flagHolder2, {x, top - 2.2F, 0});
    placeText(score2, {x, top - 4.0F, 0});
  } else if (compact) {
    // Between the goal and the corner buttons, a little smaller, beyond the arrows and turn lines that keep close
    // to the goal lines.
    place(flagHolder1, {-2.1F, bottom - 1.42F, 0});
    placeText(score1, {1.8F, bottom - 1.42F, 0});
    place(flagHolder2, {-2.1F, top + 1.42F, 0});
    placeText(score2, {1.8F, top + 1.42F, 0});
  } else {
    place(flagHolder1, {-1.3F, bottom - 2.7F, 0});
    placeText(score1, {1.3F, bottom - 2.7F, 0});
    place(flagHolder2, {-1.3F, top + 2.7F, 0});
    placeText(score2, {1.3F, top + 2.7F, 0});
  }
  const float scale = compact ? kCompactScale : 1.0F;
  for (GameObject* holder : {flagHolder1, flagHolder2}) {
    if (holder != nullptr) holder->transform().localScale = {scale, scale, 1.0F};
  }
  for (TextMesh* score : {score1, score2}) {
    if (score != nullptr) score->transform().localScale = {scale, scale, 1.0F};
  }
  if (signs != nullptr) signs->Place(compact);
  PlaceName(name1, flagHolder1, screenSize, false);
  PlaceName(name2, flagHolder2, screenSize, true);
}

void GameplayLayout::PlaceName(Text* name, const GameObject* flagHolder, Vector2 screenSize, bool top) const {
  if (name == nullptr || flagHolder == nullptr || camera == nullptr || camera->orthographicSize <= 0.0F) return;
  auto* rect = name->GetComponent<RectTransform>();
  const float scale = rect != nullptr ? rect->canvasScale(screenSize) : 0.0F;
  if (scale <= 0.0F) return;
  const Vector2 flag = camera->WorldToScreenPoint(flagHolder->transform().position(), screenSize) / scale;
  const float unit = screenSize.y / (2.0F * camera->orthographicSize) / scale;  // canvas units per board unit
  const float halfWidth = (kFlagWidth / 2.0F + kFlagMargin) * unit;
  const float halfHeight = (kFlagHeight / 2.0F + kFlagMargin) * unit;
  constexpr float kGap = 20.0F;
  constexpr float kLineHeight = 64.0F;
  rect->anchorMin = {0.0F, 0.0F};
  rect->anchorMax = {0.0F, 0.0F};
  if (landscape_) {
    // On the flag's outer side, away from the score, as wide as the band between the screen's edge and the pitch;
    // two lines, so a long name wraps instead of shrinking past reading.
    const float band = 2.0F * std::min(flag.x, screenSize.x / scale - flag.x) - 2.0F * kGap;
    rect->pivot = {0.5F, top ? 0.0F : 1.0F};
    rect->anchoredPosition = {flag.x, top ? flag.y + halfHeight + kGap : flag.y - halfHeight - kGap};
    rect->sizeDelta = {std::max(band, 0.0F), 2.0F * kLineHeight};
    name->alignment = top ? TextAlignment::LowerCenter : TextAlignment::UpperCenter;
  } else {
    // Left of the flag, ending a gap before it; two lines, as above.
    const float right = flag.x - halfWidth - kGap;
    rect->pivot = {1.0F, 0.5F};
    rect->anchoredPosition = {right, flag.y};
    rect->sizeDelta = {std::max(right - kGap, 0.0F), 2.0F * kLineHeight};
    name->alignment = TextAlignment::MiddleRight;
  }
}

// ---- the screen ----

PitchDrawing BuildPitchDrawing(Scene& scene, int sizeX, int sizeY) {
  const PictureHandle square = Load(scene, "Pictures/square");
  const PictureHandle circle = CirclePicture();
  GameObject& cameraObject = scene.CreateObject("Main Camera");
  auto& camera = cameraObject.AddComponent<Camera>();
  camera.backgroundColor = kBackground;

  GameObject& board = scene.CreateObject("Board");
  const Vector3 origin = BoardToWorld(sizeX, sizeY, 0, 0);
  GameObject& decor = board.CreateChild("Pitch");
  decor.transform().localPosition = origin;
  BuildPitch(decor, sizeX, sizeY, square, circle);
  GameObject& ballSpace = board.CreateChild("BallSpace");
  ballSpace.transform().localPosition = origin;
  SpriteRenderer& ball =
      AddSprite(ballSpace, "Ball", Load(scene, "Pictures/ball"), {}, {0.62F, 0.62F}, Color::White(), kBallOrder);

  auto& draw = board.AddComponent<DrawScript>();
  draw.MapParent = &board;
  draw.ball = &ball.gameObject();
  draw.linePrefab = LineTemplate("Line", kLineWidth, Color::White());
  draw.shootPrefab = LineTemplate("Shoot", kLineWidth, {1.0F, 1.0F, 1.0F, 0.7F});
  draw.circlePrefab = MarkerTemplate(circle);
  draw.lineNone = MakeMaterial("lineNone", kBorderChalk);
  // Made here rather than when the drawing wakes, so the pitch's signs share them from the start.
  draw.linePlayer1 = MakeMaterial("linePlayer1", kPlayer1FallbackColor);
  draw.linePlayer2 = MakeMaterial("linePlayer2", kPlayer2FallbackColor);
  draw.colorVisit = kMarker;
  return {&camera, &board, &decor, &ballSpace, &draw};
}

void BuildGameplayScene(Scene& scene, const GameplaySceneParams& params) {
  AddGameServices(scene);
  const int sizeX = std::max(params.sizeX, 3);
  const int sizeY = std::max(params.sizeY, 3);
  const PictureHandle square = Load(scene, "Pictures/square");
  const PictureHandle circle = CirclePicture();
  const PitchDrawing pitch = BuildPitchDrawing(scene, sizeX, sizeY);
  Camera& camera = *pitch.camera;
  GameObject& cameraObject = camera.gameObject();
  GameObject& board = *pitch.board;
  GameObject& decor = *pitch.decor;
  GameObject& ballSpace = *pitch.ballSpace;
  DrawScript& draw = *pitch.draw;

  GameObject& controllerObject = scene.CreateObject("GameController");
  auto& pm = controllerObject.AddComponent<PlayManager>(
      MatchSettings{sizeX, sizeY, GameType::SinglePlayer, GameDifficulty::Easy});
  auto& computer = controllerObject.AddComponent<ComputerPlayer>();
  computer.useResult = params.useResult;
  computer.thinkSeconds = params.thinkSeconds;
  auto& directions = controllerObject.AddComponent<DirectionInput>();
  directions.gameController = &pm;
  auto& backKey = controllerObject.AddComponent<GameplayBackKey>();
  controllerObject.AddComponent<MatchArchiver>();

  computer.hintLine = &AddLine(ballSpace, "HintLine", {}, kLineWidth, kHintChalk, kHintOrder);
  computer.hintLine->gameObject().SetActive(false);
  computer.hintMarks = &ballSpace.CreateChild("HintMarks");
  computer.hintMarks->SetActive(false);
  computer.hintMarkPrefab = DotTemplate("HintMark", circle, 0.3F, kHintChalk);

  draw.shownMatch = &pm;
  pm.drawScript = &draw;
  auto& pointer = board.AddComponent<StepPointer>();
  pointer.drawing = &draw;
  pointer.camera = &camera;
  pointer.markPrefab = DotTemplate("StepMark", circle, 0.42F, kStepMarkChalk);
  directions.board = &pointer;
  pm.boardPointer = &pointer;

  const PictureHandle frame = Load(scene, "Pictures/frame");
  pm.widgets.flag1 = &BuildFlag(board, 1, frame);
  pm.widgets.flag2 = &BuildFlag(board, 2, frame);
  pm.widgets.Score1 = &BuildScore(board, 1);
  pm.widgets.Score2 = &BuildScore(board, 2);

  UI_Timer* timer = nullptr;
  BuildInterface(scene, pm, computer, timer, backKey);
  pm.widgets.TimerUI = timer;
  draw.questions = pm.questions;

  auto& layout = cameraObject.AddComponent<GameplayLayout>();
  layout.camera = &camera;
  layout.flagHolder1 = pm.widgets.flag1->gameObject().parent();
  layout.flagHolder2 = pm.widgets.flag2->gameObject().parent();
  layout.score1 = pm.widgets.Score1;
  layout.score2 = pm.widgets.Score2;
  layout.name1 = pm.widgets.Player1Name;
  layout.name2 = pm.widgets.Player2Name;
  layout.sizeX = sizeX;
  layout.sizeY = sizeY;

  layout.signs = &AddTurnSigns(decor, pm, draw);
  layout.Apply(scene.engine().input().screenSize());
  auto& celebration = decor.AddComponent<GoalCelebration>();
  celebration.game = &pm;
  celebration.sizeX = sizeX;
  celebration.sizeY = sizeY;
  celebration.square = square;
}

}  // namespace ps
