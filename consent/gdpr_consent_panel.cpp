/*
 * Applies the player's consent answer, keeps it in the settings and holds back a list of objects
 * until an answer is applied in this run. Start opens the pop-up while the first-time flag reads
 * 1, which is also the value of an unset key; otherwise it sends the stored answer through
 * ChangeConsent, so listeners hear it just like a fresh one. WaitForConsent registers with the
 * live panel, so the panel must have claimed its instance before that object wakes; with no live
 * panel the object is left as it is.
 */
#include "consent/gdpr_consent_panel.h"

#include <algorithm>

#include "base/log.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/settings.h"
#include "platform/single_instance.h"
#include "platform/ui.h"

namespace ps {
namespace GDPR {

const EngineInstance<GDPRConsentPanel> GDPRConsentPanel::Instance;

void GDPRConsentPanel::Awake() { ClaimInstance(Instance, *this); }

void GDPRConsentPanel::Start() {
  // A panel that is not the live one must not hide objects or apply an answer a second time.
  if (Instance.of(engine()) != this) return;
  const Vector2 screen = engine().input().screenSize();
  // Chosen once, from the size at start; a square screen such as 800 x 800 gets the portrait
  // layout.
  popUp = screen.x > screen.y ? popUpLandscape : popUpPortrait;
  ChangeItemsState(false);
  for (Text* label : policyDisplay) {
    label->text = policyLink;
    // An unset address is not shown as an empty link.
    label->gameObject().SetActive(!policyLink.empty());
  }
  const StoredSettings& settings = engine().settings();
  personalized = settings.GetInt(prefStorageKey, 0) == 1;
  if (settings.GetInt(prefFirstTimeKey, 1) == 1) {
    OpenPopUp();
    return;
  }
  ChangeConsent(personalized);
}

void GDPRConsentPanel::OpenPopUp() {
  if (popUp != nullptr) popUp->SetActive(true);
}

void GDPRConsentPanel::ChangeConsent(bool value) {
  personalized = value;
  StoredSettings& settings = engine().settings();
  settings.SetInt(prefFirstTimeKey, 0);
  settings.SetInt(prefStorageKey, value ? 1 : 0);
  settings.Save();
  // Set before the listeners run, so an object that one of them creates finds the answer applied
  // and starts visible.
  answered_ = true;
  OnConsentChange.Invoke();
  ChangeItemsState(true);
}

void GDPRConsentPanel::ChangeItemsState(bool state) {
  for (GameObject* object : enableAfterConsent) object->SetActive(state);
}

void GDPRConsentPanel::OpenPrivacyPolicy() {
  if (!policyLink.empty()) engine().device().OpenURL(policyLink);
}

void GDPRConsentPanel::Forget(GameObject* object) {
  enableAfterConsent.erase(std::remove(enableAfterConsent.begin(), enableAfterConsent.end(), object),
                           enableAfterConsent.end());
}

void GDPRButton::OpenGDPR() {
  if (GDPRConsentPanel* panel = GDPRConsentPanel::Instance.of(engine())) {
    panel->OpenPopUp();
  } else {
    Log("Privacy: no consent panel is live");
  }
}

void WaitForConsent::Awake() {
  GDPRConsentPanel* panel = GDPRConsentPanel::Instance.of(engine());
  if (panel == nullptr) return;
  GameObject* object = &gameObject();
  panel->enableAfterConsent.push_back(object);
  Engine* owner = &engine();
  // The pointer is compared with the live instance before it is used, since the panel may be gone
  // by the time this object is destroyed.
  AtDestroy([owner, panel, object] {
    if (GDPRConsentPanel::Instance.of(*owner) == panel) panel->Forget(object);
  });
  object->SetActive(panel->answered());
}

}  // namespace GDPR

void PrivacyOpen::OpenPP() {
  if (!documentLink.empty()) engine().device().OpenURL(documentLink);
}

}  // namespace ps
