// The championship panel: the bracket with flags and results, the next match, and the cup's end (the trophy
// after a won final, the way out after a lost match); a new cup once one is over.
#pragma once

#include <vector>

#include "platform/event.h"
#include "platform/game_object.h"

namespace ps {

class Image;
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

  // Shows the cup as it stands (a cup is started first when there is none).
  void Refresh();
  // Starts a new cup and shows it.
  void NewCup();

 protected:
  void OnEnable() override;
  void OnDestroy() override;
  // The branches follow the places wherever the layout puts them.
  void LateUpdate() override;

 private:
  // Makes the branches' lines once the places exist.
  void MakeLinks();
  // The line of `links[c][i]` through the gap between its place and its winner's place.
  void PlaceLink(std::size_t c, std::size_t i);
  ListenerId languageListener_ = 0;
};

}  // namespace ps
