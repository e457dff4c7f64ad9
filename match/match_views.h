// The narrow views of a match that the drawing, the direction input, the computer opponent, the thinking
// timer and the online coordinator are handed; the game screen's controller offers all of them, a tool or a test
// may offer any one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "board/int_pair.h"
#include "common/game_types.h"

namespace ps {

class RandomSource;
class Match;
class Point;
struct CountryInfo;

// The match a board drawing shows, and the countries that colour its sides.
class ShownMatch {
 public:
  virtual ~ShownMatch() = default;
  // The match drawn now; null before the first one.
  virtual const Match* CurrentMatch() const = 0;
  // The country of player 1 or 2; null when that side has none.
  virtual const CountryInfo* SideCountry(int player) const = 0;
};

// Where the direction input sends the human's aim and steps.
class StepReceiver {
 public:
  virtual ~StepReceiver() = default;
  // A local human step by the offset (x, y) from the ball; true if it was recorded.
  virtual bool DirectionalMove(int x, int y) = 0;
  // Shows the aim line by the offset (x, y) while the human may act; (0, 0) clears it.
  virtual void DrawPossibleMove(int x, int y) = 0;
  // Whether a local human step by the offset (x, y) would be recorded now (a tap is taken only then).
  virtual bool CanStep(int x, int y) const = 0;
};

// Where the board is drawn on the screen, for steps given by pointing at a point; offsets are from the ball.
class BoardPointer {
 public:
  virtual ~BoardPointer() = default;
  // The offset of the ball's neighbour drawn nearest to the screen position `pixel`; (0, 0) when the nearest
  // point is not a neighbour (or there is no match).
  virtual IntPair NeighbourUnder(Vector2 pixel) const = 0;
  // Where the point at `offset` from the ball is drawn, in screen pixels.
  virtual Vector2 ScreenOfOffset(IntPair offset) const = 0;
  // Marks the points at these offsets as steps the player may take; empty takes the marks away.
  virtual void MarkSteps(const std::vector<IntPair>& offsets) = 0;
};

// The computer's seat at a match: what it reads and how it plays its steps.
class ComputerSeat {
 public:
  virtual ~ComputerSeat() = default;
  // The match it plays in; the search works on its board and leaves it as it found it.
  virtual Match& SeatMatch() = 0;
  // Its strength for the next search.
  virtual GameDifficulty SeatDifficulty() const = 0;
  // Marks the computer's search as running or done (the human may not act meanwhile).
  virtual void SetComputerThinking(bool thinking) = 0;
  // Plays one step of the computer's turn to `next`; true if it was recorded.
  virtual bool PlayComputerStep(Point* next) = 0;
  // Redraws the whole board, if anything draws it.
  virtual void RedrawBoard() = 0;
  // The random source of the computer's choices; null: the process's own source.
  virtual RandomSource* SeatRandom() { return nullptr; }
};

// Whether the computer still has its turn to start or finish (the thinking timer stays up until it has not).
class ComputerProgress {
 public:
  virtual ~ComputerProgress() = default;
  // True while the computer's turn is due or its search runs.
  virtual bool ComputerBusy() const = 0;
};

// What the online coordinator does to the screen's match: make the waiting match live, decide it by a forfeit,
// and dress the two sides.
class OnlineSeat {
 public:
  virtual ~OnlineSeat() = default;
  // The waiting match becomes live; other states stay.
  virtual void BeginMatch() = 0;
  // Decides a live match for `winner` (the other side's clock ran out, or it left); nothing otherwise.
  virtual void Forfeit(int winner) = 0;
  // Gives player 1 and 2 their countries and shown names (an empty name shows none), then redraws the board. The
  // names go by reference: a view passed by value through this interface arrived damaged in the browser build.
  virtual void SetSides(CountryInfo* country1, CountryInfo* country2, const std::string& name1,
                        const std::string& name2) = 0;
};

}  // namespace ps
