// The menu's panel navigation: full-screen panels found by name or position, the slide between them, the
// history behind the back action, the help slides, and the four country badges kept up to date.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/event.h"
#include "common/navigation.h"
#include "countries/country_manager.h"
#include "platform/engine_local.h"
#include "platform/game_object.h"
#include "platform/tween.h"

namespace ps {

class ConfirmDialog;
class Image;
class RectTransform;
class Text;
class UI_CountrySelect;
class UI_Help;

// The marker of one menu panel; the panel's name is its object's name.
class UI_MenuScreen : public Component {
 public:
  // The panel's own rectangle.
  RectTransform* RT = nullptr;
  // Finds RT on the panel's object.
  void FindRect();

 protected:
  void Awake() override { FindRect(); }
};

// A country badge: a flag and the country's name; the menu manager fills it.
class UI_Country : public Component {
 public:
  Image* flag = nullptr;
  Text* text = nullptr;
};

class MainMenuManager : public Component, public MenuNavigation, public CountryBadges {
 public:
  // The manager of the current engine's menu (set when it wakes); null when there is none.
  static const EngineInstance<MainMenuManager> Instance;

  // The panels visited, oldest first; the last is the one shown.
  std::vector<UI_MenuScreen*> PanelHistory;
  // Every panel; the first is "Main". Their order sets the slide direction.
  std::vector<UI_MenuScreen*> MenuPanels;
  UI_MenuScreen* activePanel = nullptr;
  UI_CountrySelect* countrySelect = nullptr;
  UI_Country* CountrySP = nullptr;
  UI_Country* CountryP1 = nullptr;
  UI_Country* CountryP2 = nullptr;
  UI_Country* CountryMP = nullptr;
  UI_Help* helpMenu = nullptr;
  // The player slot, 1 or 2, the country picker chooses for.
  int CurrentPlayer = 1;
  Ease SlideEaseIn = Ease::OutCubic;
  Ease SlideEaseOut = Ease::OutCubic;
  // A panel opened over "Main" when the menu starts (the cup's panel after a cup match); empty for none.
  std::string startPanel;

  static constexpr float kSlideSeconds = 0.5F;

  // Switches to the first panel named exactly `panelName`; an unknown name does nothing.
  void SwitchToPanel(std::string_view panelName, bool animate);
  void SwitchToPanel(UI_MenuScreen* newPanel, bool animate);
  void SwitchToPanel(int panelIndex) { SwitchToPanel(panelIndex, true); }
  // An out-of-range position does nothing.
  void SwitchToPanel(int panelIndex, bool animate);
  void SwitchToMainPanel() { SwitchToPanel(std::string_view{"Main"}, false); }
  // Goes back one step in the history; with an overlay open (a question, the help, a pop-up), closes that instead.
  void ShowPreviousPanel() override;
  // Hides every panel and opens the help slides at the first one; history and activePanel stay.
  void SwitchToHelp();
  void HideAllPanels();
  void InitAllPanels();
  // Records a switch to `newPanel` in the history (a switch back to the entry before the last is a step back).
  void SavePanelToHistory(UI_MenuScreen* newPanel);
  // The centred layout: anchored at the parent's middle with the parent's size; and the stretched one.
  static void SetRectToCenterParentSize(RectTransform& rect);
  static void SetRectToStretch(RectTransform& rect);
  // Shows the chosen countries' flags and upper-case translated names on the four badges.
  void UpdateFlags() override;
  void UpdateAllThings() { UpdateFlags(); }
  void SetPlayer(int player) { CurrentPlayer = player; }

  // Position of activePanel in MenuPanels; -1 before the first switch and while an overlay is open.
  int ActivePanelIndex() const override;
  // The position of `panel` in MenuPanels; -1 when it is none of them.
  int IndexOf(const UI_MenuScreen* panel) const;
  // The panel named `name`; null when none.
  UI_MenuScreen* FindPanel(std::string_view name) const;
  // The names of the history's entries, oldest first.
  std::vector<std::string> HistoryNames() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  ListenerId languageListener_ = 0;
};

}  // namespace ps
