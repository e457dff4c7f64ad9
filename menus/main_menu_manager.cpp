/*
 * Moves the menu between its panels and remembers the way back. The ways of naming a panel all end
 * in the SwitchToPanel that takes a pointer, which updates the history and activePanel, activates
 * the panel, lets the lying layout rescale the canvas, and only then measures and slides. The
 * slide's completion callbacks restore the stretched layout and hide the panel left behind, so
 * they depend on activePanel being current. The country badges are refreshed after a completed
 * switch and whenever the language changes.
 */
#include "menus/main_menu_manager.h"

#include <algorithm>

#include "localization/language_manager.h"
#include "menus/confirm_dialog.h"
#include "menus/lying_layout.h"
#include "menus/overlay.h"
#include "menus/ui_difficulty.h"
#include "platform/engine.h"
#include "platform/single_instance.h"
#include "platform/ui.h"

namespace ps {

const EngineInstance<MainMenuManager> MainMenuManager::Instance;

void UI_MenuScreen::FindRect() { RT = GetComponent<RectTransform>(); }

void MainMenuManager::Awake() {
  // The menu scene has one manager; it goes with its scene.
  ClaimInstance(Instance, *this, SurviveLoads::No);
}

void MainMenuManager::OnEnable() {
  // The id guards against a second listener when the component is enabled again, since disabling
  // it does not remove the first.
  if (languageListener_ == 0) {
    languageListener_ = LanguageManager::onLanguageChanged.of(engine()).AddListener([this] { UpdateFlags(); });
  }
}

void MainMenuManager::OnDestroy() {
  // The callback holds `this`, so it must not outlive the manager.
  if (languageListener_ != 0) LanguageManager::onLanguageChanged.of(engine()).RemoveListener(languageListener_);
  languageListener_ = 0;
}

void MainMenuManager::Start() {
  // The rectangles are looked up first, and everything is hidden before "Main" is shown. A switch
  // without animation does not hide the panel it leaves, which is why a start panel needs the
  // second hiding below. The history is then "Main" followed by the start panel, so going back
  // leads to "Main".
  InitAllPanels();
  HideAllPanels();
  SwitchToMainPanel();
  // Opened over "Main" in the history, but shown alone.
  if (UI_MenuScreen* first = FindPanel(startPanel)) {
    HideAllPanels();
    SwitchToPanel(first, false);
  }
}

int MainMenuManager::IndexOf(const UI_MenuScreen* panel) const {
  if (panel == nullptr) return -1;
  const auto it = std::find(MenuPanels.begin(), MenuPanels.end(), panel);
  return it == MenuPanels.end() ? -1 : static_cast<int>(it - MenuPanels.begin());
}

UI_MenuScreen* MainMenuManager::FindPanel(std::string_view name) const {
  for (UI_MenuScreen* panel : MenuPanels) {
    if (panel != nullptr && panel->gameObject().name() == name) return panel;
  }
  return nullptr;
}

std::vector<std::string> MainMenuManager::HistoryNames() const {
  std::vector<std::string> names;
  for (const UI_MenuScreen* panel : PanelHistory) names.push_back(panel->gameObject().name());
  return names;
}

int MainMenuManager::ActivePanelIndex() const {
  // The back key closes an open question, the help or a pop-up rather than quitting from under them.
  if (OverlayOpen(const_cast<MainMenuManager*>(this)->engine())) return -1;
  return IndexOf(activePanel);
}

void MainMenuManager::SwitchToPanel(std::string_view panelName, bool animate) {
  if (UI_MenuScreen* panel = FindPanel(panelName)) SwitchToPanel(panel, animate);
}

void MainMenuManager::SwitchToPanel(int panelIndex, bool animate) {
  if (panelIndex < 0 || panelIndex >= static_cast<int>(MenuPanels.size())) return;
  SwitchToPanel(MenuPanels[static_cast<std::size_t>(panelIndex)], animate);
}

// Returning to the first panel starts the history again with that panel alone. With Main, A, B
// recorded, a switch to A drops B, while a switch to C appends it. A switch to B again changes
// nothing.
void MainMenuManager::SavePanelToHistory(UI_MenuScreen* newPanel) {
  if (!MenuPanels.empty() && newPanel == MenuPanels.front()) PanelHistory.clear();
  const std::size_t n = PanelHistory.size();
  const UI_MenuScreen* last = n >= 2 ? PanelHistory[n - 1] : nullptr;
  const UI_MenuScreen* beforeLast = n >= 3 ? PanelHistory[n - 2] : nullptr;
  if (last == newPanel) return;
  if (beforeLast == newPanel) {
    PanelHistory.pop_back();
    return;
  }
  PanelHistory.push_back(newPanel);
}

void MainMenuManager::SetRectToCenterParentSize(RectTransform& rect) {
  // With the anchors on one point the panel has a size of its own, so changing anchoredPosition
  // slides it whole. The pivot is left as it is.
  const RectTransform* parent = rect.parentRect();
  rect.anchorMin = {0.5F, 0.5F};
  rect.anchorMax = {0.5F, 0.5F};
  rect.sizeDelta = parent != nullptr ? parent->rectSize() : rect.rectSize();
  rect.anchoredPosition = {};
}

// Zero offsets between full-span anchors make the panel follow its parent's size from now on.
void MainMenuManager::SetRectToStretch(RectTransform& rect) {
  rect.anchorMin = {0.0F, 0.0F};
  rect.anchorMax = {1.0F, 1.0F};
  rect.anchoredPosition = {};
  rect.sizeDelta = {};
}

void MainMenuManager::SwitchToPanel(UI_MenuScreen* newPanel, bool animate) {
  if (newPanel == nullptr) return;
  if (newPanel->RT == nullptr) newPanel->FindRect();
  SavePanelToHistory(newPanel);
  UI_MenuScreen* old = activePanel;
  const int a = IndexOf(old);
  const int b = IndexOf(newPanel);
  // Set before any slide starts, because the old panel's completion callback compares against it.
  activePanel = newPanel;
  newPanel->gameObject().SetActive(true);
  // A lying screen scales the canvas for the panel on show: sized after that.
  if (GameObject* canvas = newPanel->gameObject().parent()) {
    if (auto* layout = canvas->GetComponent<LyingLayout>()) layout->Show(&newPanel->gameObject());
  }
  if (old != nullptr && old->RT == nullptr) old->FindRect();
  // The old panel is measured again too, because the canvas may just have been rescaled for the
  // new one.
  if (old != nullptr && old->RT != nullptr) SetRectToCenterParentSize(*old->RT);
  if (newPanel->RT == nullptr) return;
  SetRectToCenterParentSize(*newPanel->RT);
  const float w = newPanel->RT->sizeDelta.x;
  // Moving to a later panel slides left. From position 0 to 2 with a width of 1080, the old panel
  // goes to -2160 while the new one comes in from 2160; going back mirrors both. Without an old
  // panel its index is -1, so a listed panel enters from the right.
  const float direction = a < b ? 1.0F : -1.0F;
  Tweens& tweens = engine().tweens();
  // Reopening the panel already shown skips this part, so it is not sent off the screen by its own
  // switch.
  if (old != nullptr && old != newPanel && animate && old->RT != nullptr) {
    RectTransform* rect = old->RT;
    old->gameObject().SetActive(true);
    rect->anchoredPosition = {};
    tweens.To<Vector2>(
        [rect] { return rect->anchoredPosition; }, [rect](Vector2 v) { rect->anchoredPosition = v; },
        Vector2{-2.0F * w * direction, 0.0F}, kSlideSeconds,
        {.ease = SlideEaseOut, .id = TweenId(rect), .link = &old->gameObject(), .onComplete = [this, old] {
           SetRectToStretch(*old->RT);
           // The player may have come back to this panel during the slide, in which case it must
           // stay active.
           if (activePanel != old) old->gameObject().SetActive(false);
         }});
  }
  // Without animation the panel keeps the centred layout at its parent's present size, as the
  // stretching is done only when a slide ends.
  if (animate) {
    RectTransform* rect = newPanel->RT;
    SetRectToCenterParentSize(*rect);
    rect->anchoredPosition = {2.0F * w * direction, 0.0F};
    tweens.To<Vector2>(
        [rect] { return rect->anchoredPosition; }, [rect](Vector2 v) { rect->anchoredPosition = v; }, Vector2{},
        kSlideSeconds,
        {.ease = SlideEaseIn, .id = TweenId(rect), .link = &newPanel->gameObject(), .onComplete = [newPanel] {
           SetRectToStretch(*newPanel->RT);
           // Shown afresh, so what its contents do when shown runs again.
           newPanel->gameObject().SetActive(false);
           newPanel->gameObject().SetActive(true);
         }});
  }
  UpdateFlags();
}

void MainMenuManager::ShowPreviousPanel() {
  // An overlay that takes the back action ends it here, leaving the history untouched.
  if (BackKeyToOverlay(engine())) return;
  if (PanelHistory.size() < 2) return;
  // The current panel is removed first, so the last entry is the target. From Main, A, B this
  // leaves Main, A, and the switch to A finds itself last and adds nothing.
  PanelHistory.pop_back();
  SwitchToPanel(PanelHistory.back(), true);
}

void MainMenuManager::SwitchToHelp() {
  // Hiding also covers the help menu, so it has to come before the help is shown.
  HideAllPanels();
  if (helpMenu != nullptr) helpMenu->ShowHelp();
}

void MainMenuManager::HideAllPanels() {
  for (UI_MenuScreen* panel : MenuPanels) {
    if (panel != nullptr) panel->gameObject().SetActive(false);
  }
  if (helpMenu != nullptr) helpMenu->gameObject().SetActive(false);
}

void MainMenuManager::InitAllPanels() {
  for (UI_MenuScreen* panel : MenuPanels) {
    if (panel != nullptr) panel->FindRect();
  }
}

void MainMenuManager::UpdateFlags() {
  const CountryManager* countries = CountryManager::Instance.of(engine());
  if (countries == nullptr) return;
  const Engine& game = engine();
  // A missing badge or country leaves that badge as it was. The country's name serves as a
  // translation key, and the translated text is what gets upper-cased.
  const auto fill = [&game](UI_Country* badge, const CountryInfo* country) {
    if (badge == nullptr || country == nullptr) return;
    if (badge->flag != nullptr) badge->flag->sprite = country->sprite;
    if (badge->text != nullptr) {
      badge->text->text = LanguageManager::ToUpperS(game, LanguageManager::GetS(game, country->name));
    }
  };
  // The first selected country fills three badges; only CountryP2 shows the second.
  fill(CountrySP, countries->selectedCountry1);
  fill(CountryP1, countries->selectedCountry1);
  fill(CountryMP, countries->selectedCountry1);
  fill(CountryP2, countries->selectedCountry2);
}

}  // namespace ps
