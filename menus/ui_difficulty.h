// The menu's left-and-right picker for the computer's strength, and the help slides.
#pragma once

#include <vector>

#include "platform/game_object.h"

namespace ps {

// Shows one of three views (easy, medium, hard) and writes the choice into the game settings.
class UI_Difficulty : public Component {
 public:
  // The three views, in the order easy, medium, hard.
  std::vector<GameObject*> difs;
  // The view now shown.
  GameObject* current = nullptr;

  void HideAll();
  // Shows the view of the game settings' difficulty.
  void UpdateDifficulty();
  // The view before or after the current one, wrapping around; stores the new difficulty.
  void ButtonLeft();
  void ButtonRight();
  // The entry at `index` after one wrap in either direction; null when there are no views.
  GameObject* getAtIndex(int index) const;
  // Sets the game settings' difficulty from the position of `current`.
  void SetDifficulty();

 protected:
  void Start() override;

 private:
  void Step(int by);
  int IndexOfCurrent() const;
};

// The help slides: tapped through one by one; after the last the menu returns to its main panel.
class UI_Help : public Component {
 public:
  // The slides in showing order.
  std::vector<GameObject*> Slides;
  int activeSlide = 0;

  // Shows the help at its first slide.
  void ShowHelp();
  void HideSlides();
  // The next slide, or CloseHelp after the last.
  void NextSlide();
  // Hides the help; in the menu, switches to the main panel without animation.
  void CloseHelp();
};

}  // namespace ps
