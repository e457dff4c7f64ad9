// The menu's left-and-right picker for the computer's strength, and the help slides.
#pragma once

#include <utility>
#include <vector>

#include "platform/game_object.h"

namespace ps {

class Graphic;

// Shows one of three views (easy, medium, hard) and writes the choice into the game settings. Expert, our
// fourth level, is chosen by a toggle beside the views: meanwhile the view last shown stays, dimmed (the hard
// one when the game starts with Expert stored).
class UI_Difficulty : public Component {
 public:
  // The three views, in the order easy, medium, hard.
  std::vector<GameObject*> difs;
  // The view now shown.
  GameObject* current = nullptr;
  // The Expert toggle's mark, shown while Expert is chosen; may be null.
  GameObject* expertMark = nullptr;
  // The views' alpha, as a share of their own, while Expert is chosen.
  float dimmedAlpha = 0.35F;

  void HideAll();
  // Shows the view of the game settings' difficulty; Expert shows the last view, dimmed, and the mark. Any
  // other value outside the views leaves them all hidden and none current.
  void UpdateDifficulty();
  // The view before or after the current one, wrapping around; stores the new difficulty.
  void ButtonLeft();
  void ButtonRight();
  // The entry at `index` after one wrap in either direction; null when there are no views.
  GameObject* getAtIndex(int index) const;
  // Sets the game settings' difficulty from the position of `current`.
  void SetDifficulty();
  // Chooses Expert; when it is chosen already, chooses the level of the view shown instead.
  void ToggleExpert();
  // Whether the game settings hold Expert.
  bool ExpertChosen() const;

 protected:
  void Start() override;

 private:
  void Step(int by);
  int IndexOfCurrent() const;
  // Dims the views and shows the mark while Expert is chosen; undoes both otherwise.
  void ShowExpertChoice();

  // Every graphic of the views with its own alpha, taken before the first dimming.
  std::vector<std::pair<Graphic*, float>> viewAlphas_;
};

// The help slides: tapped through one by one; after the last the menu returns to its main panel.
class UI_Help : public Component {
 public:
  // The slides in showing order.
  std::vector<GameObject*> Slides;
  int activeSlide = 0;
  // The next button, shown on every slide but the last; may be null.
  GameObject* nextButton = nullptr;

  // Shows the help at its first slide.
  void ShowHelp();
  void HideSlides();
  // The next slide, or CloseHelp after the last.
  void NextSlide();
  // Hides the help; in the menu, switches to the main panel without animation.
  void CloseHelp();

 private:
  void ShowNextButton();
};

}  // namespace ps
