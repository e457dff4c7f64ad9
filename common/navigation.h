// The scenes the back key moves between, and the menu and back-key interfaces it finds in a loaded scene.
#pragma once

#include <string_view>

namespace ps {

// The scene whose back key leaves the match for the menu, and the menu it returns to.
inline constexpr std::string_view kGameplaySceneName = "Gameplay";
inline constexpr std::string_view kMainMenuSceneName = "MainMenu";
// The first scene of a run: it starts the advert source and opens the menu.
inline constexpr std::string_view kStartupSceneName = "Startup";
// The replay of a past match, opened from the menu's list of matches and from the game screen's end panel.
inline constexpr std::string_view kReplaySceneName = "Replay";

// The menu's panel navigation, as the back key needs it; a component implementing it in a loaded scene
// is found when the back key is released.
class MenuNavigation {
 public:
  virtual ~MenuNavigation() = default;
  // Position of the shown panel in the menu's panel list (0 is the main panel); -1 before the first switch.
  virtual int ActivePanelIndex() const = 0;
  // Goes back one panel in the history.
  virtual void ShowPreviousPanel() = 0;
};

// What a screen other than the menu does with the back key (the game screen leaves the match for the
// menu, as its back-to-menu button does); found like MenuNavigation.
class BackKeyHandler {
 public:
  virtual ~BackKeyHandler() = default;
  // Called once per release of the back key.
  virtual void OnBackKey() = 0;
};

// What the menu does when the back key would quit the game: it asks first; found like MenuNavigation.
class QuitConfirmation {
 public:
  virtual ~QuitConfirmation() = default;
  // Called instead of quitting; true when it took the key (the question opened or closed), false to quit now.
  virtual bool AskBeforeQuitting() = 0;
};

}  // namespace ps
