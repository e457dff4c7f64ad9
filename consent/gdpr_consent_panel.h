// The privacy-consent pop-up: shown on the first start, the stored answer applied silently on later starts, the
// objects that wait for an answer, and the privacy controls that open it again or open the policy.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/event.h"
#include "platform/engine_local.h"
#include "platform/game_object.h"

namespace ps {

class Text;

namespace GDPR {

inline constexpr std::string_view kConsentKey = "gdprconsent";
inline constexpr std::string_view kFirstTimeKey = "gdprfirst";

// A long-lived component under the first-instance rule; the screen setup gives it its two pop-up layouts.
class GDPRConsentPanel : public Component {
 public:
  static const EngineInstance<GDPRConsentPanel> Instance;

  GameObject* popUpLandscape = nullptr;
  GameObject* popUpPortrait = nullptr;
  GameObject* popUp = nullptr;       // the one of the two chosen at start
  std::vector<Text*> policyDisplay;  // hidden while policyLink is empty (unset)
  // Objects hidden until the player has answered. Objects of a scene join through WaitForConsent, which
  // also takes them off the list when they go.
  std::vector<GameObject*> enableAfterConsent;
  std::string policyLink = "https://example.org/privacy";
  bool personalized = false;
  static constexpr std::string_view prefStorageKey = kConsentKey;
  static constexpr std::string_view prefFirstTimeKey = kFirstTimeKey;
  Event<> OnConsentChange;

  int AsInt() const { return personalized ? 1 : 0; }
  bool AsBool() const { return personalized; }
  // Whether an answer was applied since the game started.
  bool answered() const { return answered_; }

  void OpenPopUp();
  // Applies an answer: stores it, tells the listeners and shows the waiting objects.
  void ChangeConsent(bool value);
  void ChangeItemsState(bool state);
  void OpenPrivacyPolicy();

 protected:
  void Awake() override;
  void Start() override;

 private:
  friend class WaitForConsent;
  void Forget(GameObject* object);
  bool answered_ = false;
};

// The handler of a privacy control: opens the pop-up again.
class GDPRButton : public Component {
 public:
  void OpenGDPR();
};

// Keeps its object hidden until the player has answered the pop-up (at once when an answer was applied before).
class WaitForConsent : public Component {
 protected:
  void Awake() override;
};

}  // namespace GDPR

// The handler of a privacy-policy control: opens the policy document.
class PrivacyOpen : public Component {
 public:
  std::string documentLink = "https://example.org/privacy-policy";  // empty: unset, nothing is opened

  void OpenPP();
};

}  // namespace ps
