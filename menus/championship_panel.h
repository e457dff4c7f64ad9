// The championship panel: the bracket with flags and results, the next match, and the cup's end (the trophy
// after a won final, the way out after a lost match); a new cup once one is over.
#pragma once

#include <vector>

#include "base/event.h"
#include "base/geometry.h"
#include "platform/game_object.h"

namespace ps {

class Image;
class RectTransform;
class Text;
class UILine;

class UI_ChampionshipBracket : public Component {
 public:
  // One place of the bracket: the team's flag and name.
  struct Slot {
    Image* flag = nullptr;
    Text* name = nullptr;
  };
  // The places of each column: 8 quarter-finalists, 4 semi-finalists, 2 finalists, the champion.
  std::vector<std::vector<Slot>> columns;
  Text* nextMatch = nullptr;     // "Quarter-final (Easy): ITALY - SPAIN"
  Text* outcome = nullptr;       // the cup won or lost
  GameObject* trophy = nullptr;  // shown after a won final
  GameObject* startButton = nullptr;
  GameObject* newCupButton = nullptr;

  // The tree's branches: for each place of columns 0 to 2, the line from it to the place its winner moves on to.
  std::vector<std::vector<UILine*>> links;

  // Seconds the newest round's winners take to move on from their places to the next column's.
  static constexpr float kMoveOnSeconds = 0.8F;

  // Shows the cup as it stands (a cup is started first when there is none).
  void Refresh();
  // Whether the newest winners are still on their way.
  bool MovingOn() const { return movingOn_; }
  // Starts a new cup and shows it.
  void NewCup();
  // Ends the winners' move at once with every piece where it lies now: the layout has just put them at rest in
  // their places for a turned screen.
  void DropMove();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  // The branches follow the places wherever the layout puts them.
  void LateUpdate() override;

 private:
  // Makes the branches' lines once the places exist.
  void MakeLinks();
  // The line of `links[c][i]` through the gap between its place and its winner's place.
  void PlaceLink(std::size_t c, std::size_t i);
  // Slides the newest round's winners from the places they won in to the places they reached.
  Routine MoveOn();
  // Ends the move at once, every piece at rest.
  void SettleMove();
  // A moving piece: its rectangle, where it rests, and where it sets off from.
  struct Piece {
    RectTransform* rect = nullptr;
    Vector2 rest;
    Vector2 from;
  };
  std::vector<Piece> moving_;
  bool movingOn_ = false;
  ListenerId languageListener_ = 0;
};

}  // namespace ps
