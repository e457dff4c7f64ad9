/*
 * Turns menu clicks and text edits into settings for the next match, panel switches and scene
 * loads. The actions reach the managers through their per-engine instances and search for the
 * online entry on each use, so a missing one just skips its step. Self-wired controls look up
 * their control in Awake, then add their callback on enable and remove it on disable. Actions that
 * load the gameplay scene set the game type and privacy first.
 */
#include "menus/menu_actions.h"

#include <utility>

#include "common/navigation.h"
#include "common/online_entry.h"
#include "localization/language_manager.h"
#include "localization/string_keys.h"
#include "match/game_manager.h"
#include "match/play_manager.h"
#include "menus/main_menu_manager.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "sound/sound_manager.h"

namespace ps {

namespace {

// Without a GameManager the type is not stored, and the caller carries on regardless.
void SetGameType(const Engine& engine, GameType type) {
  if (GameManager* settings = GameManager::Instance.of(engine)) settings->gameType = type;
}

void Switch(const Engine& engine, std::string_view panel) {
  if (MainMenuManager* menu = MainMenuManager::Instance.of(engine)) menu->SwitchToPanel(panel, true);
}

// The game type becomes Online even when there is no online entry to receive the privacy choice.
void StartOnline(Engine& engine, bool isPrivate) {
  if (OnlineEntry* online = FindOnlineEntry(engine)) online->SetPrivateGame(isPrivate);
  SetGameType(engine, GameType::Online);
}

}  // namespace

OnlineEntry* FindOnlineEntry(Engine& engine) { return engine.FindObjectOfType<OnlineEntry>(); }

bool OpenMenuOffer(Engine& engine, std::string_view offer) {
  MainMenuManager* menu = MainMenuManager::Instance.of(engine);
  // Both conditions are checked before anything is touched, which is what lets a false result mean
  // nothing changed.
  if (menu == nullptr || (offer != "online" && offer != "championship")) return false;
  UI_MenuScreen* play = menu->FindPanel("PlayMode");
  // Recorded without being shown, so the back action has somewhere to go. From a history of Main
  // alone, "online" ends as Main, PlayMode, Online, OnlinePrivate, and going back opens Online. A
  // panel that is not found is left out.
  if (play != nullptr) menu->SavePanelToHistory(play);
  if (offer == "online") {
    if (UI_MenuScreen* online = menu->FindPanel("Online")) menu->SavePanelToHistory(online);
    StartOnline(engine, true);
    menu->SwitchToPanel(std::string_view{"OnlinePrivate"}, true);
  } else {
    if (GameManager* settings = GameManager::Instance.of(engine)) settings->gameType = GameType::Championship;
    menu->SwitchToPanel(std::string_view{"Championship"}, true);
  }
  return true;
}

// ---- self-wiring ----

void SelfWiredButton::Awake() {
  myButton = GetComponent<Button>();
  // Built once and kept, so each enabling registers the same callback.
  buttonClickAction = [this] { OnButtonClick(); };
}

void SelfWiredButton::OnEnable() {
  // A zero id means nothing is registered, so enabling twice cannot make one click act twice.
  if (myButton != nullptr && listener_ == 0) listener_ = myButton->onClick.AddListener(buttonClickAction);
}

void SelfWiredButton::OnDisable() {
  if (myButton != nullptr && listener_ != 0) myButton->onClick.RemoveListener(listener_);
  // Cleared even without a button, so that the next enabling may register again.
  listener_ = 0;
}

void SelfWiredInput::Awake() {
  myInputField = GetComponent<InputField>();
  endEditAction = [this](const std::string& text) { OnEndEdit(text); };
}

void SelfWiredInput::OnEnable() {
  if (myInputField != nullptr && listener_ == 0) listener_ = myInputField->onEndEdit.AddListener(endEditAction);
}

void SelfWiredInput::OnDisable() {
  if (myInputField != nullptr && listener_ != 0) myInputField->onEndEdit.RemoveListener(listener_);
  listener_ = 0;
}

// Fills the field once, from the value the online entry holds. Without an entry or a stored value,
// the text already in the field stays.
void SelfWiredInput::Start() {
  OnlineEntry* online = FindOnlineEntry(engine());
  if (online == nullptr || myInputField == nullptr) return;
  std::string stored = StoredValue(*online);
  if (!stored.empty()) myInputField->SetTextWithoutNotify(std::move(stored));
}

// ---- the actions ----

void UI_PlayMain::OnClick() { Switch(engine(), "PlayMode"); }

void UI_QuickGame::OnClick() {
  Switch(engine(), "SinglePlayer");
  SetGameType(engine(), GameType::SinglePlayer);
}

void UI_HotSeat::OnClick() {
  Switch(engine(), "Hotseat");
  SetGameType(engine(), GameType::Hotseat);
}

void UI_Championship::OnClick() {
  Switch(engine(), "Championship");
  SetGameType(engine(), GameType::Championship);
}

void UI_BtnLeaderboardsPage::OnClick() { Switch(engine(), "Leaderboards"); }

void UI_Multiplayer::OnClick() {
  SetGameType(engine(), GameType::Online);
  Switch(engine(), "Online");
}

// Checked every frame, with three outcomes: connected enables the button and hides both signs, a
// failed connection shows the problem, and anything else shows the loading image. Without a
// `problem` object a failure counts as still loading, so the player is never left with no sign at
// all.
void UI_Multiplayer::Update() {
  const OnlineEntry* online = FindOnlineEntry(engine());
  const bool connected = online != nullptr && online->IsConnected();
  // A spinner alone would wait forever without a server: the player is told why, and where it was looked for.
  const bool failed = !connected && online != nullptr && online->ConnectionFailed() && problem != nullptr;
  if (loadingImage != nullptr) loadingImage->gameObject().SetActive(!connected && !failed);
  if (button != nullptr) button->interactable = connected;
  // Compared first, so the object is switched only when the state changes and not on every frame.
  if (problem != nullptr && problem->activeSelf() != failed) problem->SetActive(failed);
  if (failed && problemText != nullptr) {
    // Chosen again each frame while the problem shows, so the text follows a change in
    // reachability. A true `failed` already implies that `online` is not null.
    problemText->text = engine().device().GetInternetReachability() == InternetReachability::NotReachable
                            ? LanguageManager::GetS(engine(), keys::kOnlineNoInternet)
                            : LanguageManager::GetS(engine(), keys::kOnlineNoServer) + "\n" + online->ServerAddress();
  }
}

void UI_Multiplayer::Retry() {
  if (OnlineEntry* online = FindOnlineEntry(engine())) online->RetryConnection();
}

void UI_LevelLoader::LoadLevel() {
  // An empty name means no scene was set, and the click does nothing.
  if (!level.empty()) engine().LoadScene(level);
}

void UI_BackToMainMenu::OnClick() {
  if (PlayManager* pm = PlayManager::Instance.of(engine())) pm->BackToMenu();
}

void UI_PlayAgainButton::OnClick() {
  if (PlayManager* pm = PlayManager::Instance.of(engine())) pm->PlayAgain();
}

void UI_BtnFindAMatch::OnButtonClick() {
  // The choice is made before the load, so it is in place when the gameplay scene is requested.
  StartOnline(engine(), false);
  engine().LoadScene(kGameplaySceneName);
}

void UI_BtnPlayPrivateOnline::OnButtonClick() {
  StartOnline(engine(), true);
  engine().LoadScene(kGameplaySceneName);
}

void UI_BtnPlayWithFriend::OnButtonClick() {
  // Makes the same private choice as UI_BtnPlayPrivateOnline but opens a panel instead of loading
  // the game.
  StartOnline(engine(), true);
  Switch(engine(), "OnlinePrivate");
}

void UI_Button::PlayButtonSound() {
  if (SoundManager* sound = SoundManager::Instance.of(engine())) sound->PlayButtonSound();
}

void UI_NicknameInput::OnEndEdit(const std::string& endString) {
  OnlineEntry* online = FindOnlineEntry(engine());
  // Clearing the field does not erase the nickname: an empty edit is ignored and the stored one
  // remains.
  if (online != nullptr && !endString.empty()) online->SetUserNickname(endString);
}

std::string UI_NicknameInput::StoredValue(OnlineEntry& online) const { return online.GetUserNickname(); }

void UI_RoomNameInput::OnEndEdit(const std::string& endString) {
  OnlineEntry* online = FindOnlineEntry(engine());
  // As with the nickname, an empty edit keeps the room name set earlier.
  if (online != nullptr && !endString.empty()) online->SetPrivateRoomName(endString);
}

std::string UI_RoomNameInput::StoredValue(OnlineEntry& online) const { return online.GetPrivateRoomName(); }

}  // namespace ps
