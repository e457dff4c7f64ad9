/*
 * Lets a player pick a country from a scrolling grid of tiles. A select button stores its player
 * number in the menu and opens the list; a click on a tile passes the tile's name and that number
 * to the country manager, then goes back a panel. The tiles are built on showing the list while
 * there are none yet, and are set out again when the list's width changes. Scrolling moves the
 * grid inside its parent rectangle, in canvas units.
 */
#include "menus/country_select.h"

#include <algorithm>
#include <cmath>

#include "countries/country_manager.h"
#include "localization/language_manager.h"
#include "menus/main_menu_manager.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"

namespace ps {

void UI_BtnSelectCountry::OnButtonClick() {
  MainMenuManager* menu = MainMenuManager::Instance.of(engine());
  if (menu == nullptr) return;
  menu->CurrentPlayer = Player;
  menu->SwitchToPanel(std::string_view{"SelectCountry"}, true);
}

void UI_CountrySelect::OnEnable() {
  // GenerateCountryUI leaves the list empty when the manager, grid or prefab is missing, so the
  // next showing tries again.
  if (uiCountries.empty()) GenerateCountryUI();
  // Each tile is named in the language chosen since the list was last shown.
  for (GameObject* tile : uiCountries) {
    if (auto* label = tile->GetComponentInChildren<Text>(true))
      label->text = LanguageManager::GetS(engine(), tile->name());
  }
}

void UI_CountrySelect::GenerateCountryUI() {
  uiCountries.clear();
  CountryManager* countries = CountryManager::Instance.of(engine());
  if (countries == nullptr || CountryGrid == nullptr || !CountryPrefab) return;
  for (const CountryInfo& country : countries->Countries) {
    GameObject& tile = engine().Instantiate(CountryPrefab, {.parent = CountryGrid});
    // The untranslated name stays on the object: OnEnable looks up the label by it and OnSelected
    // hands it to the country manager.
    tile.SetName(country.name);
    tile.transform().localScale = {1.0F, 1.0F, 1.0F};
    if (auto* label = tile.GetComponentInChildren<Text>(true))
      label->text = LanguageManager::GetS(engine(), country.name);
    const std::vector<Image*> images = tile.GetComponentsInChildren<Image>(true);
    if (images.size() > 1) images[1]->sprite = country.sprite;
    uiCountries.push_back(&tile);
  }
  PlaceTiles();
}

void UI_CountrySelect::PlaceTiles() {
  auto* grid = CountryGrid != nullptr ? CountryGrid->GetComponent<RectTransform>() : nullptr;
  const auto* view = grid != nullptr ? grid->parentRect() : nullptr;
  if (view == nullptr) return;
  placedFor_ = view->rectSize().x;
  // One gap is added to the width because n columns need only n - 1 gaps: 1640 units give 1680 /
  // 840 = 2 columns, 1600 give 1. A narrower list still gets one column.
  columns_ = std::max(1, static_cast<int>((placedFor_ + kColumnGap) / (kNarrowTileWidth + kColumnGap)));
  const float width = columns_ == 1 ? kTileWidth : kNarrowTileWidth;
  // Rows from the top of the grid down, each row centred.
  for (std::size_t i = 0; i < uiCountries.size(); ++i) {
    auto* rect = uiCountries[i]->GetComponent<RectTransform>();
    if (rect == nullptr) continue;
    const auto column = static_cast<float>(i % static_cast<std::size_t>(columns_));
    const auto row = static_cast<float>(i / static_cast<std::size_t>(columns_));
    rect->sizeDelta.x = width;
    // Offsets are taken around the row's middle: two columns sit at -420 and 420, a single one at
    // 0.
    rect->anchoredPosition = {(column - static_cast<float>(columns_ - 1) / 2.0F) * (width + kColumnGap),
                              -kRowHeight * row};
  }
  const std::size_t rows =
      (uiCountries.size() + static_cast<std::size_t>(columns_) - 1) / static_cast<std::size_t>(columns_);
  grid->sizeDelta.y = static_cast<float>(rows) * kRowHeight;
  // A scroll of nothing still clamps, which pulls the grid back when its old offset is too far for
  // the new layout.
  Scroll(0.0F);
}

void UI_CountrySelect::OnSelected(GameObject& go) {
  MainMenuManager* menu = MainMenuManager::Instance.of(engine());
  if (CountryManager* countries = CountryManager::Instance.of(engine())) {
    countries->SetSelectedCountry(go.name(), menu != nullptr ? menu->CurrentPlayer : 1);
  }
  if (menu != nullptr) menu->ShowPreviousPanel();
}

void UI_CountrySelect::BackClick() {
  if (MainMenuManager* menu = MainMenuManager::Instance.of(engine())) menu->ShowPreviousPanel();
}

float UI_CountrySelect::MaxScroll() const {
  if (CountryGrid == nullptr) return 0.0F;
  const auto* grid = CountryGrid->GetComponent<RectTransform>();
  const auto* view = grid != nullptr ? grid->parentRect() : nullptr;
  if (grid == nullptr || view == nullptr) return 0.0F;
  // A grid shorter than its view gives 0, so Scroll's clamp never gets an upper bound below its
  // lower one.
  return std::max(0.0F, grid->sizeDelta.y - view->rectSize().y);
}

void UI_CountrySelect::Scroll(float units) {
  if (CountryGrid == nullptr) return;
  auto* grid = CountryGrid->GetComponent<RectTransform>();
  if (grid == nullptr) return;
  grid->anchoredPosition.y = std::clamp(grid->anchoredPosition.y + units, 0.0F, MaxScroll());
}

void UI_CountrySelect::ScrollToShow(const GameObject& tile) {
  const auto it = std::find(uiCountries.begin(), uiCountries.end(), &tile);
  if (it == uiCountries.end() || CountryGrid == nullptr) return;
  const auto* grid = CountryGrid->GetComponent<RectTransform>();
  const auto* view = grid != nullptr ? grid->parentRect() : nullptr;
  if (view == nullptr) return;
  // Integer division gives the row: tile 5 in 2 columns is in row 2, with its top at 382.8. In a
  // view 500 high at offset 0 its bottom, 574.2, is cut off, so the list moves on by 74.2.
  const float top = kRowHeight * static_cast<float>((it - uiCountries.begin()) / columns_);
  const float shown = grid->anchoredPosition.y;
  const float height = view->rectSize().y;
  if (top < shown) {
    Scroll(top - shown);
  } else if (top + kRowHeight > shown + height) {
    Scroll(top + kRowHeight - (shown + height));
  }
}

void UI_CountrySelect::Update() {
  const Input& in = engine().input();
  // A wheel's line moves the list by half a tile.
  if (in.scrollLines() != 0.0F) Scroll(in.scrollLines() * kRowHeight / 2.0F);
  if (CountryGrid == nullptr) return;
  const auto* grid = CountryGrid->GetComponent<RectTransform>();
  const auto* view = grid != nullptr ? grid->parentRect() : nullptr;
  if (view == nullptr) return;
  // The screen turned or the window changed size: the list may hold another number of columns.
  if (std::abs(view->rectSize().x - placedFor_) > 0.5F) PlaceTiles();
  // The pointer moves in pixels but Scroll takes canvas units: at scale 0.5, a drag of 30 pixels
  // moves the list by 60 units.
  const float scale = view->canvasScale(in.screenSize());
  // Only the press has to fall inside the list; once begun, a drag goes on outside it until the
  // release.
  if (in.pointerDown() && view->PixelRect().Contains(in.pointerPosition())) {
    dragging_ = true;
    lastPointerY_ = in.pointerPosition().y;
  }
  if (dragging_ && in.pointerHeld()) {
    // Dragging up shows later tiles, as on a phone.
    Scroll((in.pointerPosition().y - lastPointerY_) / (scale > 0.0F ? scale : 1.0F));
    lastPointerY_ = in.pointerPosition().y;
  }
  if (!in.pointerHeld()) dragging_ = false;
}

void UI_CountryClick::OnClick() {
  MainMenuManager* menu = MainMenuManager::Instance.of(engine());
  if (menu != nullptr && menu->countrySelect != nullptr) menu->countrySelect->OnSelected(gameObject());
}

}  // namespace ps
