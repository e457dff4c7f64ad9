// The country picker: select buttons bound to a player slot, the screen with one tile per country of the
// catalogue (built when it is first shown, scrolled by dragging and the arrow keys), and the tiles' clicks.
#pragma once

#include <vector>

#include "menus/menu_actions.h"
#include "platform/game_object.h"

namespace ps {

class RectTransform;

// Opens "SelectCountry" to choose for player `Player`.
class UI_BtnSelectCountry : public SelfWiredButton {
 public:
  int Player = 1;
  void OnButtonClick() override;
};

class UI_CountrySelect : public Component {
 public:
  // The container of the tiles; its height follows the number of countries.
  GameObject* CountryGrid = nullptr;
  // The tile: at least two images (the second in hierarchy order shows the flag) and a name label.
  ObjectTemplate CountryPrefab;
  std::vector<GameObject*> uiCountries;

  static constexpr float kRowHeight = 191.4F;
  // A tile's width alone in its row, and beside others when the list is wide enough for more than one column.
  static constexpr float kTileWidth = 900.0F;
  static constexpr float kNarrowTileWidth = 800.0F;
  static constexpr float kColumnGap = 40.0F;

  // Builds one tile per country of the catalogue, in catalogue order, named by the country.
  void GenerateCountryUI();
  // Chooses the country of tile `go` for the menu's CurrentPlayer and goes back one panel.
  void OnSelected(GameObject& go);
  // Goes back one panel without changing anything.
  void BackClick();
  // Scrolls the grid by `units` canvas units (positive shows later tiles), kept within the grid.
  void Scroll(float units);
  // Scrolls so that `tile` (a tile of the grid) is in view; other objects are ignored.
  void ScrollToShow(const GameObject& tile);
  // The columns the tiles are set in: as many as the list's width holds.
  int columns() const { return columns_; }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  float MaxScroll() const;
  // Sets the tiles in rows of as many columns as the list's width holds.
  void PlaceTiles();
  int columns_ = 1;
  float placedFor_ = 0.0F;  // the list's width the tiles were set for
  bool dragging_ = false;
  float lastPointerY_ = 0.0F;
};

// On each tile's button.
class UI_CountryClick : public Component {
 public:
  void OnClick();
};

}  // namespace ps
