// Rating, feedback and sharing: the rate panel and its three answers, the feedback e-mail, sharing the game, the
// developer page, and the two answers of the game's own review question.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "platform/engine_local.h"
#include "platform/game_object.h"
#include "platform/routine.h"

namespace ps {

class Button;
class Image;

namespace QuorvelSocial {

// Stored-settings key of the rate panel's answer: 1 once any answer was given.
inline constexpr std::string_view kRatedKey = "Rated";

// A long-lived component under the first-instance rule; the screen setup sets the addresses and the panel.
class SocialSystem : public Component {
 public:
  static const EngineInstance<SocialSystem> Instance;

  std::string AndroidPackageName = "org.example.game";  // appended to the store link once, at start
  std::string MailSubject = "Game Title";
  std::string Email = "support@example.org";
  std::string SubjectNormalRate = "Normal rate";
  std::string SubjectNegativeRate = "Negative rate";
  GameObject* rateCanvasAndroid = nullptr;  // the rate panel; a child of this object, so it lives as long
  bool RateInProgress = false;              // from opening the panel until 1 s after it closed

  // The game's page, without the package name until the component starts; a setting of the scene, empty while
  // the game has no page (then nothing is opened or shared).
  void SetShareLinkBase(std::string link) { shareLinkAndroid_ = std::move(link); }

  // Opens the panel unless it was answered before.
  void RatePopUp();
  void OpenRatePanel();
  // Hides the panel without storing anything; RateInProgress goes off a second later.
  void CloseRatePanel();
  // Each answer stores "Rated" = 1 first, then acts and closes the panel.
  void PositiveFeedback();
  void NeutralFeedback();
  void NegativeFeedback();
  // Opens the mail program on "mailto:<email>?subject=<escaped "MailSubject (platform) - subject">".
  void SendEmail(std::string_view email, std::string_view subject);
  // The subject escaping of the feedback address (blanks as %20, reserved and non-ASCII bytes as %xx).
  static std::string MyEscapeURL(std::string_view url);
  // The game's page with the package name.
  const std::string& GetShareLink() const { return shareLinkAndroid_; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  Routine DelayedState(float seconds);
  void StoreRated();
  std::string shareLinkAndroid_ = "https://example.org/apps/details?id=";
};

// Shares the game's page (or any text) through the device; where that only fills the clipboard, `notice` shows
// for a moment to say so.
class ShareSystem : public Component {
 public:
  GameObject* notice = nullptr;
  float noticeSeconds = 2.5F;

  void ShareGame();
  void ShareText(std::string_view subject, std::string_view body);
  void ShareAndroid(std::string_view subject, std::string_view body);

 private:
  Routine ShowNotice();
  RoutineHandle noticeRoutine_;
};

}  // namespace QuorvelSocial

namespace Quorvel_Rate {

// A button that counts as the happy answer of the rate panel.
class RateButtonWrapper : public Component {
 public:
  Button* btn = nullptr;

 protected:
  void Start() override;
};

// The row of stars lights up together while pressed.
class StarScript : public Component {
 public:
  std::vector<Image*> stars;
  Color pressedColor{1.0F, 0.82F, 0.2F, 1.0F};
  Color normalColor{1.0F, 1.0F, 1.0F, 0.6F};

  void OnMouseOverStart();
  void OnMouseOverEnd();

 protected:
  void Update() override;

 private:
  bool lit_ = false;
};

}  // namespace Quorvel_Rate

// Opens the developer's page with the game's other titles.
class MoreApps : public Component {
 public:
  std::string developerPage = "https://example.org/apps/developer?id=";

  void OnClick();
};

// The two answers of the game's review question; neither hides the question itself.
class UI_ButtonRateAsk : public Component {
 public:
  std::string gamePage;  // the game's page, opened by Yes; empty: unset, nothing is opened

  // Opens the game's page and stores "RatedApp" = 1: the question is not asked again.
  void Yes();
  // Stores "RatedApp" = 0: the question may come back at a later milestone.
  void No();
};

}  // namespace ps
