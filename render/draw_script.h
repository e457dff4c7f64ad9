// The board drawing of the game screen: markers, segments, ball and aim line, and the step-animation queue.
#pragma once

#include <deque>

#include "base/geometry.h"
#include "match/match_neighbours.h"
#include "match/match_views.h"
#include "platform/drawing.h"
#include "platform/game_object.h"
#include "render/draw_move.h"

namespace ps {

class Edge;
class Map;
class Match;
class Point;

// Draws the board of the shown match under MapParent: inside the "Points" and "Lines" containers (placed at
// (-sizeX/2, -sizeY/2) in MapParent) the point (x, y) sits at the local position (x, y, 0); the ball's parent
// must share that space. Steps queued by the controller animate one after another.
class DrawScript : public Component, public MatchDrawing {
 public:
  // A segment: a line renderer with two positions in its own space.
  ObjectTemplate linePrefab;
  // A point marker: a sprite with a text child.
  ObjectTemplate circlePrefab;
  // The aim line: like linePrefab.
  ObjectTemplate shootPrefab;
  // The match drawn and its sides' countries (the game screen's controller); borrowed, may be null.
  const ShownMatch* shownMatch = nullptr;
  // The screen's questions; a computer step holds still while one is open. Borrowed, may be null.
  const MatchQuestions* questions = nullptr;
  // The board's root; its origin is the kick-off point. This component's object when not linked.
  GameObject* MapParent = nullptr;
  // The containers of segment lines and point markers; created on first use when not linked.
  GameObject* lines = nullptr;
  GameObject* points = nullptr;
  // The aim line shown now, or null.
  GameObject* shoot = nullptr;
  // The ball.
  GameObject* ball = nullptr;
  // The animation queue, oldest first; the front entry is the one animating.
  std::deque<DrawMove> moveToDraw;
  bool drawingMoves = false;
  bool drawingAIMoves = false;
  // Shared looks: the border, and each player's segments and aim line (their colours are the team colours).
  MaterialHandle lineNone;
  MaterialHandle linePlayer1;
  MaterialHandle linePlayer2;
  // The tint of point markers.
  Color colorVisit{0.5F, 0.5F, 0.5F, 1.0F};

  // Rebuilds the whole drawing from the board: team colours, markers, segments, ball; removes the aim line. The
  // animation queue is finished first: steps taken back are dropped, the running step ends where the board has it.
  void ReDrawAll() override;
  // Puts the two sides' team colours into linePlayer1 and linePlayer2.
  void GetTeamColors();
  // Rebuilds every point marker.
  void drawPoints();
  // Adds the marker of `p` when it is touched.
  void drawPoint(Point* p);
  // Rebuilds every segment line (the search overlay's too while it is active).
  void drawLines();
  // Adds the full line of `e`; null without a board. Valid while the line lives.
  LineRenderer* drawLine(const Edge& e);
  // Replaces the aim line by one from `p1` to `p2`, or just removes it when either is null or they are equal.
  void drawShoot(Point* p1, Point* p2) override;
  // Puts the ball on the shown match's ball point.
  void drawBall();
  // Puts the ball on `p`.
  void DrawBall(Point* p);
  // Destroys every object below `go`, keeping `go`.
  void DestroyAllChildren(GameObject* go);
  // Queues one step animation and makes sure the queue is being worked off.
  void AddMoveToDraw(Edge& e, bool ai) override;
  bool DrawingMoves() const override { return drawingMoves; }
  bool DrawingAIMoves() const override { return drawingAIMoves; }

  // The local position of the containers inside MapParent for the shown match's board.
  Vector3 BoardOrigin() const;

  // The newest turn's segments (the trailing run of one owner's lines) are drawn this much wider, so a player
  // sees at a glance what was just played.
  static constexpr float kLastTurnWidening = 1.6F;
  // Widens the newest turn's segment lines and gives every other line the template's width.
  void EmphasiseLastTurn();

  // The queue never lags more than this behind its newest step: a step queued now has ended by then at the
  // latest, so queued animations play faster when steps come quicker than they animate.
  static constexpr double kMaxLagSeconds = 1.0;

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  // Empties the animation queue and ends the running step animation, leaving the drawing to the redraw.
  void FinishQueue();
  Routine RunQueue();
  Routine AnimateMove(DrawMove move);
  // How much faster than normal the running step animates this frame, `left` seconds of it still to go.
  float CatchUpSpeed(float left) const;
  // A segment line from `from` to `to` in `player`'s look, under the lines container.
  LineRenderer* MakeLine(IntPair from, IntPair to, int player);
  // The material of owner `player`; null for an unknown owner (the template's stays).
  MaterialHandle MaterialFor(int player) const;
  // The container `slot` named `name`, emptied, or made, then placed at the board's origin.
  GameObject& PrepareContainer(GameObject*& slot, const char* name);
  GameObject& Root();
  // The game time by which the newest queued step must have ended.
  double queueDue_ = 0.0;
  // The segment lines' own width, taken from the first line made; 0 before.
  float lineWidth_ = 0.0F;
  // The shown match; null when none.
  const Match* Shown() const { return shownMatch != nullptr ? shownMatch->CurrentMatch() : nullptr; }
};

// The sorting of the board's pieces on the "Default" layer.
inline constexpr int kLineSortingOrder = 0;
inline constexpr int kMarkerTextSortingOrder = 1;

}  // namespace ps
