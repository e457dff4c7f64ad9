/*
 * Drives two menu parts that each show one object out of a list. In UI_Difficulty the game
 * settings hold the choice and `current` the view on display: UpdateDifficulty goes from settings
 * to view, while the arrows change the view first and then store its position. Both paths finish
 * with ShowExpertChoice, so the mark and the dimming follow the settings. UI_Help walks forward
 * through its slides by index and hands over to MainMenuManager when closed.
 */
#include "menus/ui_difficulty.h"

#include "match/game_manager.h"
#include "menus/main_menu_manager.h"
#include "platform/ui.h"

namespace ps {

namespace {

void Show(GameObject* object, bool shown) {
  if (object != nullptr) object->SetActive(shown);
}

}  // namespace

void UI_Difficulty::Start() {
  // Needed although UpdateDifficulty hides the views too: without a GameManager that method
  // returns before it does so.
  HideAll();
  UpdateDifficulty();
}

void UI_Difficulty::HideAll() {
  for (GameObject* view : difs) Show(view, false);
}

void UI_Difficulty::UpdateDifficulty() {
  const GameManager* settings = GameManager::Instance.of(engine());
  if (settings == nullptr) return;
  // Levels count from 1 and views from 0, so a stored 2 gives index 1.
  const bool expert = settings->gameDifficulty == GameDifficulty::Expert;
  // Expert sits above the strongest view.
  const int index = expert ? static_cast<int>(difs.size()) - 1 : static_cast<int>(settings->gameDifficulty) - 1;
  HideAll();
  // No stale view stays current, so the arrows start afresh.
  current = index >= 0 && index < static_cast<int>(difs.size()) ? difs[static_cast<std::size_t>(index)] : nullptr;
  Show(current, true);
  ShowExpertChoice();
}

GameObject* UI_Difficulty::getAtIndex(int index) const {
  const int count = static_cast<int>(difs.size());
  if (count == 0) return nullptr;
  // With three views, -1 becomes 2 and 3 becomes 0, but 7 becomes 4 and gives null.
  if (index < 0) index += count;
  if (index >= count) index -= count;
  if (index < 0 || index >= count) return nullptr;
  return difs[static_cast<std::size_t>(index)];
}

int UI_Difficulty::IndexOfCurrent() const {
  for (std::size_t i = 0; i < difs.size(); ++i) {
    if (difs[i] == current) return static_cast<int>(i);
  }
  return -1;
}

void UI_Difficulty::Step(int by) {
  // Without a current view (an unknown stored level) the picker starts from the easy view.
  const int from = current != nullptr ? IndexOfCurrent() : (by > 0 ? -1 : static_cast<int>(difs.size()));
  // With three views and none current, a right step goes from -1 to 0 and a left step from 3 to 2.
  GameObject* next = getAtIndex(from + by);
  if (next == nullptr) return;
  Show(next, true);
  // With a single view `next` is `current`, and hiding it would leave nothing on display.
  if (current != next) Show(current, false);
  current = next;
  // Reads `current`, so it must come after the assignment. Storing a view's level also ends
  // Expert, hence the refresh that follows.
  SetDifficulty();
  ShowExpertChoice();
}

void UI_Difficulty::ButtonLeft() { Step(-1); }

void UI_Difficulty::ButtonRight() { Step(1); }

void UI_Difficulty::SetDifficulty() {
  GameManager* settings = GameManager::Instance.of(engine());
  const int index = IndexOfCurrent();
  if (settings == nullptr || index < 0 || index > 2) return;
  settings->SetDifficulty(static_cast<GameDifficulty>(index + 1));
}

void UI_Difficulty::ToggleExpert() {
  GameManager* settings = GameManager::Instance.of(engine());
  if (settings == nullptr) return;
  if (ExpertChosen()) {
    SetDifficulty();
    ShowExpertChoice();
    return;
  }
  settings->SetDifficulty(GameDifficulty::Expert);
  // The view shown stays; with none shown (an unknown stored level) the strongest one appears.
  if (current == nullptr) {
    UpdateDifficulty();
  } else {
    ShowExpertChoice();
  }
}

bool UI_Difficulty::ExpertChosen() const {
  const GameManager* settings = GameManager::Instance.of(engine());
  return settings != nullptr && settings->gameDifficulty == GameDifficulty::Expert;
}

void UI_Difficulty::ShowExpertChoice() {
  const bool expert = ExpertChosen();
  Show(expertMark, expert);
  // Filled while the graphics still have their own alpha; reading them after a dimming would dim
  // them twice.
  if (viewAlphas_.empty()) {
    for (GameObject* view : difs) {
      if (view == nullptr) continue;
      for (Graphic* g : view->GetComponentsInChildren<Graphic>(true)) viewAlphas_.emplace_back(g, g->color.a);
    }
  }
  // Computed from the stored alpha, so repeated calls do not add up: at 0.35 an alpha of 0.8
  // becomes 0.28, and later 0.8 again.
  for (auto& [graphic, alpha] : viewAlphas_) graphic->color.a = expert ? alpha * dimmedAlpha : alpha;
}

void UI_Help::ShowHelp() {
  gameObject().SetActive(true);
  HideSlides();
  activeSlide = 0;
  if (!Slides.empty()) Show(Slides.front(), true);
  ShowNextButton();
}

// With three slides the button shows at indexes 0 and 1 and goes at 2; with no slides it is hidden
// as well.
void UI_Help::ShowNextButton() {
  // On the last slide only the closing button is left: "Next" would lead nowhere.
  if (nextButton != nullptr) nextButton->SetActive(activeSlide + 1 < static_cast<int>(Slides.size()));
}

void UI_Help::HideSlides() {
  for (GameObject* slide : Slides) Show(slide, false);
}

void UI_Help::NextSlide() {
  if (activeSlide + 1 < static_cast<int>(Slides.size())) {
    ++activeSlide;
    HideSlides();
    Show(Slides[static_cast<std::size_t>(activeSlide)], true);
    ShowNextButton();
    return;
  }
  CloseHelp();
}

void UI_Help::CloseHelp() {
  HideSlides();
  gameObject().SetActive(false);
  if (MainMenuManager* menu = MainMenuManager::Instance.of(engine())) menu->SwitchToMainPanel();
}

}  // namespace ps
