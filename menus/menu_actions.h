// The menu's actions, one small component per kind: each sets what the next match needs and moves to another
// panel or loads the game screen. Self-wired ones hold their own control and keep exactly one listener on it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/event.h"
#include "platform/game_object.h"

namespace ps {

class Button;
class Image;
class InputField;
class Text;
class OnlineEntry;

// The online connection, when one is live in the loaded scenes; null otherwise.
OnlineEntry* FindOnlineEntry(Engine& engine);

// Opens what an offer names in `engine`'s menu, as the menu's own buttons would, with the panels passed on the
// way in the history: "online" the private room's panel (past Play and Online), "championship" the cup's panel
// (past Play). False, changing nothing, for another name or without a menu.
bool OpenMenuOffer(Engine& engine, std::string_view offer);

// Holds the button on its own object and a callback it adds while enabled and removes while disabled.
class SelfWiredButton : public Component {
 public:
  Button* myButton = nullptr;
  // The listener now registered; 0 while none.
  ListenerId registeredListener() const { return listener_; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // What the click does.
  virtual void OnButtonClick() = 0;

 private:
  std::function<void()> buttonClickAction;
  ListenerId listener_ = 0;
};

// Bound to their buttons by the screen's setup.
class UI_PlayMain : public Component {
 public:
  void OnClick();
};
class UI_QuickGame : public Component {
 public:
  void OnClick();
};
class UI_HotSeat : public Component {
 public:
  void OnClick();
};
class UI_Championship : public Component {
 public:
  void OnClick();
};
class UI_BtnLeaderboardsPage : public Component {
 public:
  void OnClick();
};

// The online entry: usable only while connected; its loading image shows until then.
class UI_Multiplayer : public Component {
 public:
  Image* loadingImage = nullptr;
  Button* button = nullptr;
  // Shown instead of the loading image while the room server cannot be reached, with `problemText` saying
  // why and where it was looked for; both may be null.
  GameObject* problem = nullptr;
  Text* problemText = nullptr;
  void OnClick();
  // An attempt to connect now (the problem's retry button).
  void Retry();

 protected:
  void Update() override;
};

class UI_LevelLoader : public Component {
 public:
  // The scene to load.
  std::string level;
  void LoadLevel();
};

// On the game screen's end panel.
class UI_BackToMainMenu : public Component {
 public:
  void OnClick();
};
class UI_PlayAgainButton : public Component {
 public:
  void OnClick();
};

class UI_BtnFindAMatch : public SelfWiredButton {
 public:
  void OnButtonClick() override;
};
class UI_BtnPlayPrivateOnline : public SelfWiredButton {
 public:
  void OnButtonClick() override;
};
class UI_BtnPlayWithFriend : public SelfWiredButton {
 public:
  void OnButtonClick() override;
};
// Gives its button the click sound.
class UI_Button : public SelfWiredButton {
 public:
  void PlayButtonSound();
  void OnButtonClick() override { PlayButtonSound(); }
};

// Holds the text field on its own object and an end-of-edit callback, registered like SelfWiredButton's.
class SelfWiredInput : public Component {
 public:
  InputField* myInputField = nullptr;
  virtual void OnEndEdit(const std::string& endString) = 0;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  // The stored value the field shows when it first runs; empty keeps the setup's text.
  virtual std::string StoredValue(OnlineEntry& online) const = 0;

 private:
  std::function<void(const std::string&)> endEditAction;
  ListenerId listener_ = 0;
};

class UI_NicknameInput : public SelfWiredInput {
 public:
  void OnEndEdit(const std::string& endString) override;

 protected:
  std::string StoredValue(OnlineEntry& online) const override;
};
class UI_RoomNameInput : public SelfWiredInput {
 public:
  void OnEndEdit(const std::string& endString) override;

 protected:
  std::string StoredValue(OnlineEntry& online) const override;
};

}  // namespace ps
