/*
 * Turns the shown match's board into scene objects, either all at once or step by step. A full
 * redraw first ends the animation queue, then empties and refills the containers of markers and
 * lines and places the ball. A queued step is copied into moveToDraw with a due time, and one
 * running routine takes the steps in order, growing a line, moving the ball along it and marking
 * the end point. Both ways build lines through MakeLine and share the lines container, lineWidth_
 * and the player materials.
 */
#include "render/draw_script.h"

#include <algorithm>
#include <memory>
#include <string>

#include "board/edge.h"
#include "board/map.h"
#include "board/point.h"
#include "countries/country_manager.h"
#include "match/match.h"
#include "match/match_sounds.h"
#include "platform/engine.h"

namespace ps {

namespace {

Vector3 At(IntPair c) { return {static_cast<float>(c.x), static_cast<float>(c.y), 0.0F}; }
IntPair CellOf(const Point& p) { return {p.x, p.y}; }

}  // namespace

void DrawScript::Awake() {
  // Materials already linked are kept. Each look needs its own handle, because EmphasiseLastTurn
  // tells the owners of lines apart by comparing handles.
  if (!lineNone) lineNone = MakeMaterial("lineNone", Color::White());
  if (!linePlayer1) linePlayer1 = MakeMaterial("linePlayer1", kPlayer1FallbackColor);
  if (!linePlayer2) linePlayer2 = MakeMaterial("linePlayer2", kPlayer2FallbackColor);
}

void DrawScript::OnDisable() {
  // The queue's routines stop with the component; nothing is animating any more.
  moveToDraw.clear();
  // A routine stopped midway never reaches the resets at the end of RunQueue. Left true, this flag
  // would make every later RunQueue return at once and the queue would stall.
  drawingMoves = false;
  drawingAIMoves = false;
}

void DrawScript::FinishQueue() {
  // A redraw shows the board as it stands: a step taken back must not be animated on, and a step still on the
  // board is drawn whole by the redraw, so no queued or running animation may add to it.
  if (drawingMoves) StopAllRoutines();
  moveToDraw.clear();
  drawingMoves = false;
  drawingAIMoves = false;
}

GameObject& DrawScript::Root() { return MapParent != nullptr ? *MapParent : gameObject(); }

Vector3 DrawScript::BoardOrigin() const {
  const Match* match = Shown();
  if (match == nullptr) return {};
  const Map& map = match->board();
  // The halves are whole numbers, so points stay on whole units: a sizeX of 9 gives -4, which puts
  // column 4 at x = 0.
  return {static_cast<float>(-(map.sizeX / 2)), static_cast<float>(-(map.sizeY / 2)), 0.0F};
}

void DrawScript::ReDrawAll() {
  FinishQueue();
  GetTeamColors();
  drawPoints();
  drawLines();
  drawBall();
  if (shoot != nullptr) {
    shoot->Destroy();
    shoot = nullptr;
  }
}

void DrawScript::GetTeamColors() {
  Color c1 = kPlayer1FallbackColor;
  Color c2 = kPlayer2FallbackColor;
  CountryManager::GetTeamColors(shownMatch != nullptr ? shownMatch->SideCountry(1) : nullptr,
                                shownMatch != nullptr ? shownMatch->SideCountry(2) : nullptr, c1, c2);
  // The colour goes into the shared material, so lines already drawn with it change too.
  if (linePlayer1) linePlayer1->color = c1;
  if (linePlayer2) linePlayer2->color = c2;
}

// `slot` refers to the member itself, so a new container is remembered there. An existing one
// loses its children, which is why drawPoint and MakeLine call this only while the slot is null.
GameObject& DrawScript::PrepareContainer(GameObject*& slot, const char* name) {
  if (slot != nullptr) {
    DestroyAllChildren(slot);
  } else {
    slot = &engine().CreateObject(name, &Root());
  }
  slot->SetParent(&Root());
  slot->transform().localPosition = BoardOrigin();
  return *slot;
}

void DrawScript::drawPoints() {
  const Match* match = Shown();
  if (match == nullptr) return;
  PrepareContainer(points, "Points");
  for (const auto& column : match->board().model) {
    for (Point* p : column) drawPoint(p);
  }
}

void DrawScript::drawPoint(Point* p) {
  const Match* match = Shown();
  if (match == nullptr || p == nullptr || !match->board().isPointVisitedFast(p)) return;
  if (points == nullptr) PrepareContainer(points, "Points");
  GameObject& marker = engine().Instantiate(circlePrefab, {.parent = points, .position = At(CellOf(*p))});
  if (auto* sprite = marker.GetComponentInChildren<SpriteRenderer>(true)) sprite->color = colorVisit;
  if (auto* label = marker.GetComponentInChildren<TextMesh>(true)) {
    label->text = std::to_string(p->score);
    label->sortingLayerName = "Default";
    label->sortingOrder = kMarkerTextSortingOrder;
  }
}

void DrawScript::drawLines() {
  const Match* match = Shown();
  if (match == nullptr) return;
  PrepareContainer(lines, "Lines");
  const Map& map = match->board();
  const EdgeList copy = map.edges;
  for (const Edge* e : copy) {
    if (e != nullptr) drawLine(*e);
  }
  // The overlay's edges follow the board's own, so EmphasiseLastTurn sees them as the newest
  // lines.
  if (map.bktMap && map.bktEdges) {
    for (const Edge* e : *map.bktEdges) {
      if (e != nullptr) drawLine(*e);
    }
  }
  EmphasiseLastTurn();
}

void DrawScript::EmphasiseLastTurn() {
  if (lines == nullptr || lineWidth_ <= 0.0F) return;
  const std::vector<GameObject*> all = lines->children();
  // Turns alternate between the players, so the newest turn is the run of lines of the last line's owner.
  const MaterialHandle* owner = nullptr;
  bool inRun = true;
  // Walks from the newest line back; once inRun is false it stays false. With owners 0, 1, 1, 2, 2
  // in drawing order only the last two lines are widened, and a border line at the end means none
  // is.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    auto* line = (*it)->GetComponent<LineRenderer>();
    if (line == nullptr) continue;
    const bool player = line->material != nullptr && (line->material == linePlayer1 || line->material == linePlayer2);
    if (inRun && owner == nullptr && player) owner = &line->material;
    inRun = inRun && player && owner != nullptr && line->material == *owner;
    // Both widths come from lineWidth_, not from the line's present width, so repeated calls do
    // not widen a line further.
    line->width = inRun ? lineWidth_ * kLastTurnWidening : lineWidth_;
  }
}

MaterialHandle DrawScript::MaterialFor(int player) const {
  switch (player) {
    case 0: return lineNone;
    case 1: return linePlayer1;
    case 2: return linePlayer2;
    default: return nullptr;
  }
}

LineRenderer* DrawScript::MakeLine(IntPair from, IntPair to, int player) {
  if (lines == nullptr) PrepareContainer(lines, "Lines");
  GameObject& object = engine().Instantiate(linePrefab, {.parent = lines, .position = At(from)});
  object.transform().localScale = {1.0F, 1.0F, 1.0F};
  auto* line = object.GetComponentInChildren<LineRenderer>(true);
  if (line == nullptr) return nullptr;
  // Remembered before any widening, while the line still has its template's width.
  if (lineWidth_ <= 0.0F) lineWidth_ = line->width;
  if (line->positionCount() < 2) line->SetPositionCount(2);
  line->SetPosition(0, {});
  // The object sits at `from`, so the end is relative: (3, 4) to (4, 5) gives (1, 1, 0).
  // AnimateMove moves only this position.
  line->SetPosition(1, At(to) - At(from));
  line->sortingLayerName = "Default";
  line->sortingOrder = kLineSortingOrder;
  if (MaterialHandle material = MaterialFor(player)) line->material = std::move(material);
  return line;
}

LineRenderer* DrawScript::drawLine(const Edge& e) {
  if (e.point1 == nullptr || e.point2 == nullptr) return nullptr;
  return MakeLine(CellOf(*e.point1), CellOf(*e.point2), e.Player);
}

void DrawScript::drawShoot(Point* p1, Point* p2) {
  if (shoot != nullptr) {
    shoot->Destroy();
    shoot = nullptr;
  }
  if (p1 == nullptr || p2 == nullptr || p1 == p2) return;
  // The aim line hangs under the root, not in a container, so the containers' offset has to be
  // added here.
  const Vector3 start = At(CellOf(*p1)) + (points != nullptr ? points->transform().localPosition : BoardOrigin());
  GameObject& aim = engine().Instantiate(shootPrefab, {.parent = &Root(), .position = start});
  shoot = &aim;
  aim.transform().localScale = {1.0F, 1.0F, 1.0F};
  auto* line = aim.GetComponentInChildren<LineRenderer>(true);
  if (line == nullptr) return;
  if (line->positionCount() < 2) line->SetPositionCount(2);
  line->SetPosition(1, At(CellOf(*p2)) - At(CellOf(*p1)));
  line->sortingLayerName = "Default";
  line->sortingOrder = kLineSortingOrder;
  const Match* match = Shown();
  const int mover = match != nullptr ? match->playerToMove() : 0;
  // No one owns an aimed step yet, so it takes the look of the player to move.
  line->material = mover == 2 ? linePlayer2 : mover == 1 ? linePlayer1 : lineNone;
}

void DrawScript::drawBall() {
  if (const Match* match = Shown()) DrawBall(match->ball());
}

void DrawScript::DrawBall(Point* p) {
  if (ball == nullptr || p == nullptr) return;
  ball->transform().localPosition = At(CellOf(*p));
}

void DrawScript::DestroyAllChildren(GameObject* go) {
  if (go == nullptr) return;
  for (GameObject* child : go->children()) child->Destroy();
}

void DrawScript::AddMoveToDraw(Edge& e, bool ai) {
  if (e.point1 == nullptr || e.point2 == nullptr) return;
  const DrawMove move{&e, ai, CellOf(*e.point1), CellOf(*e.point2), e.Player};
  const double now = engine().time().time;
  const double start = moveToDraw.empty() ? now : std::max(queueDue_, now);
  // Three normal steps queued at time 10 are due at 10.5, 11.0 and again 11.0, since the limit
  // cuts off 11.5; CatchUpSpeed makes up the difference.
  queueDue_ = std::min(start + move.Duration(), now + kMaxLagSeconds);
  moveToDraw.push_back(move);
  // Started for each step; RunQueue returns at once when another run is already working.
  if (isActiveAndEnabled()) StartRoutine(RunQueue());
}

Routine DrawScript::RunQueue() {
  if (drawingMoves) co_return;
  drawingMoves = true;
  while (!moveToDraw.empty()) {
    // The entry stays in front while it animates, so AddMoveToDraw still finds the queue busy and
    // CatchUpSpeed can skip index 0.
    const DrawMove move = moveToDraw.front();
    drawingAIMoves = move.AI;
    co_await AnimateMove(move);
    if (!moveToDraw.empty()) moveToDraw.pop_front();
  }
  drawingMoves = false;
  drawingAIMoves = false;
}

Routine DrawScript::AnimateMove(DrawMove move) {
  const float duration = move.Duration();
  if (!move.AI) PlayMatchSound(engine(), MatchSound::Kick);
  float t = 0.0F;
  const Vector3 ballFrom = At(move.from);
  const Vector3 ballTo = At(move.to);
  const Vector3 lineEnd = ballTo - ballFrom;
  LineRenderer* line = MakeLine(move.from, move.to, move.player);
  EmphasiseLastTurn();
  // The line belongs to the lines container, which a redraw may empty meanwhile.
  const auto lineAlive = std::make_shared<bool>(line != nullptr);
  // The callback holds its own share of the flag, so it may run after this routine has ended.
  if (line != nullptr) line->AtDestroy([lineAlive] { *lineAlive = false; });
  while (t <= duration) {
    if (move.AI && questions != nullptr && questions->QuestionOpen()) {
      // The due time moves along with the wait, so the pause is not made up by faster play
      // afterwards.
      queueDue_ += engine().time().deltaTime;
      co_await NextFrame{};
      continue;
    }
    t += engine().time().deltaTime * CatchUpSpeed(duration - t);
    // Capped at 1, so the pass that takes t beyond the duration still draws the line and ball
    // exactly at the end.
    const float f = std::min(t / duration, 1.0F);
    if (*lineAlive) line->SetPosition(1, Lerp(Vector3{}, lineEnd, f));
    if (ball != nullptr) ball->transform().localPosition = Lerp(ballFrom, ballTo, f);
    co_await NextFrame{};
  }
  if (!move.AI) PlayMatchSound(engine(), MatchSound::Bounce);
  // The point is looked up by its coordinates on the board shown now, which may have replaced the
  // one the step came from.
  if (const Match* match = Shown()) drawPoint(match->board().getPoint(move.to.x, move.to.y));
}

float DrawScript::CatchUpSpeed(float left) const {
  double queued = std::max(0.0F, left);
  // With 0.5 s left, two more normal steps waiting and 1 s until the due time, 1.5 s must fit into
  // 1 s, so the speed is 1.5.
  for (std::size_t i = 1; i < moveToDraw.size(); ++i) queued += moveToDraw[i].Duration();
  const double until = queueDue_ - engine().time().time;
  // Within a frame of the due time the rest is played at once.
  const double frame = std::max<double>(engine().time().deltaTime, 1e-3);
  // The added 1 carries t past the step's end in this frame. The floor on `frame` avoids dividing
  // by zero when no time has passed.
  if (until <= frame) return queued > 0.0 ? static_cast<float>(queued / frame) + 1.0F : 1.0F;
  // Never below 1: spare time does not slow a step down.
  return static_cast<float>(std::max(1.0, queued / until));
}

}  // namespace ps
