/*
 * Walks the player through the rate panel, opens the pages and mails that follow from an answer,
 * and shares text through the device. The three feedback methods have one shape: StoreRated, then
 * a page or mail, then CloseRatePanel, whose routine clears RateInProgress afterwards. ShareGame
 * and the rate button look up the live SocialSystem through Instance when they are used, and give
 * up when there is none. The panel and the separate review question keep their answers under
 * different settings keys, so answering one does not silence the other.
 */
#include "social/social_system.h"

#include <cstdio>
#include <utility>

#include "base/log.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/settings.h"
#include "platform/single_instance.h"
#include "platform/ui.h"

namespace ps {

namespace {
// Key shared with the match screen, which reads it before asking.
constexpr std::string_view kRatedAppKey = "RatedApp";
}  // namespace

namespace QuorvelSocial {

const EngineInstance<SocialSystem> SocialSystem::Instance;

void SocialSystem::Awake() { ClaimInstance(Instance, *this); }

void SocialSystem::Start() {
  // A component that does not hold the instance leaves its link without the package name.
  if (Instance.of(engine()) != this) return;
  // An unset page stays unset: the package name alone is no address.
  if (!shareLinkAndroid_.empty()) shareLinkAndroid_ += AndroidPackageName;
}

void SocialSystem::RatePopUp() {
  // A missing key reads as 0, so the panel opens for a player who has never answered.
  // OpenRatePanel itself makes no such check.
  if (engine().settings().GetInt(kRatedKey, 0) != 1) OpenRatePanel();
}

void SocialSystem::OpenRatePanel() {
  RateInProgress = true;
  if (rateCanvasAndroid != nullptr) rateCanvasAndroid->SetActive(true);
}

void SocialSystem::CloseRatePanel() {
  if (rateCanvasAndroid != nullptr) rateCanvasAndroid->SetActive(false);
  StartRoutine(DelayedState(1.0F));
}

Routine SocialSystem::DelayedState(float seconds) {
  co_await WaitSeconds{seconds};
  RateInProgress = false;
}

void SocialSystem::StoreRated() {
  StoredSettings& settings = engine().settings();
  settings.SetInt(kRatedKey, 1);
  // Flushed here because the callers go on to open a page or a mail program, which may put the
  // game in the background.
  settings.Save();
}

void SocialSystem::PositiveFeedback() {
  StoreRated();
  if (!shareLinkAndroid_.empty()) engine().device().OpenURL(shareLinkAndroid_);
  CloseRatePanel();
}

void SocialSystem::NeutralFeedback() {
  StoreRated();
  SendEmail(Email, SubjectNormalRate);
  CloseRatePanel();
}

void SocialSystem::NegativeFeedback() {
  StoreRated();
  SendEmail(Email, SubjectNegativeRate);
  CloseRatePanel();
}

void SocialSystem::SendEmail(std::string_view email, std::string_view subject) {
  DeviceServices& device = engine().device();
  // With the default fields, a platform name of "Android" and "Normal rate", the text is "Game
  // Title (Android) - Normal rate" and its escaped form
  // "Game%20Title%20(Android)%20-%20Normal%20rate". The address is inserted unescaped.
  const std::string text = MailSubject + " (" + device.PlatformName() + ") - " + std::string(subject);
  device.OpenURL("mailto:" + std::string(email) + "?subject=" + MyEscapeURL(text));
}

std::string SocialSystem::MyEscapeURL(std::string_view url) {
  static constexpr std::string_view kReserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
  std::string escaped;
  for (const char c : url) {
    // Plain char may be signed; without the cast a byte such as 0xC3 would be negative and print
    // as more than two hex digits. As it is, the UTF-8 bytes C3 A9 become "%c3%a9".
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x20) {
      escaped += '+';
    } else if (byte < 0x20 || byte > 0x7E || kReserved.find(c) != std::string_view::npos) {
      // Room for the percent sign, two digits and the terminating null.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02x", byte);
      escaped += hex;
    } else {
      escaped += c;
    }
  }
  // Blanks end up as %20; a plus of the text was already %2b.
  std::string out;
  // For example "A+B c" is "A%2bB+c" after the first pass and "A%2bB%20c" after this one.
  for (const char c : escaped) {
    if (c == '+') {
      out += "%20";
    } else {
      out += c;
    }
  }
  return out;
}

void ShareSystem::ShareGame() {
  SocialSystem* social = SocialSystem::Instance.of(engine());
  if (social == nullptr) {
    Log("Sharing: no social system is live");
    return;
  }
  ShareAndroid(engine().device().ProductName(), social->GetShareLink());
}

void ShareSystem::ShareText(std::string_view subject, std::string_view body) { ShareAndroid(subject, body); }

void ShareSystem::ShareAndroid(std::string_view subject, std::string_view body) {
  DeviceServices& device = engine().device();
  device.ShareText(subject, body);
  if (!device.ShareCopiesToClipboard() || notice == nullptr) return;
  // A second share while the notice shows keeps it up for the full time again.
  StopRoutine(noticeRoutine_);
  // With 2.5 s of notice, a second share at 2 s hides it at 4.5 s; the first routine, left
  // running, would have hidden it at 2.5 s.
  noticeRoutine_ = StartRoutine(ShowNotice());
}

Routine ShareSystem::ShowNotice() {
  notice->SetActive(true);
  co_await WaitSecondsRealtime{noticeSeconds};
  notice->SetActive(false);
}

}  // namespace QuorvelSocial

namespace Quorvel_Rate {

void RateButtonWrapper::Start() {
  btn = GetComponent<Button>();
  if (btn == nullptr) return;
  // The instance is looked up at click time, so the social system need not exist yet when this
  // button starts.
  btn->onClick.AddListener([this] {
    if (QuorvelSocial::SocialSystem* social = QuorvelSocial::SocialSystem::Instance.of(engine())) {
      social->PositiveFeedback();
    }
  });
}

void StarScript::OnMouseOverStart() {
  lit_ = true;
  for (Image* star : stars) star->color = pressedColor;
}

void StarScript::OnMouseOverEnd() {
  lit_ = false;
  for (Image* star : stars) star->color = normalColor;
}

void StarScript::Update() {
  const Input& input = engine().input();
  if (!lit_ && input.pointerDown()) {
    const auto* rect = GetComponent<RectTransform>();
    if (rect != nullptr && rect->PixelRect().Contains(input.pointerPosition())) OnMouseOverStart();
  } else if (lit_ && !input.pointerHeld()) {
    OnMouseOverEnd();
  }
}

}  // namespace Quorvel_Rate

void MoreApps::OnClick() { engine().device().OpenURL(developerPage); }

void UI_ButtonRateAsk::Yes() {
  if (!gamePage.empty()) engine().device().OpenURL(gamePage);
  StoredSettings& settings = engine().settings();
  // Stored even when no page is set and nothing was opened.
  settings.SetInt(kRatedAppKey, 1);
  settings.Save();
}

void UI_ButtonRateAsk::No() {
  StoredSettings& settings = engine().settings();
  settings.SetInt(kRatedAppKey, 0);
  settings.Save();
}

}  // namespace ps
