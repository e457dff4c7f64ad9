/*
 * Builds the rating panel, the share notice and the consent pop-up into a scene, and makes the
 * menu buttons that reach such services. AddSocialServices puts SocialSystem, ShareSystem and
 * MoreApps on one object and the consent parts on another; the panels, the notice and both pop-ups
 * start inactive. The rate, share and more-games buttons look SocialSystem up when pressed, so
 * they may be made before or after it, and do nothing while there is none. Within a build the
 * order matters: the canvas comes before the lying arrangement, and the document link before the
 * pop-ups that read it. Captions are set as translation keys, from one table for the social texts
 * and another for the consent texts.
 */
#include "screens/social_services.h"

#include <string>
#include <string_view>
#include <utility>

#include "consent/gdpr_consent_panel.h"
#include "consent/gdpr_localization.h"
#include "menus/lying_arrangement.h"
#include "menus/overlay.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "screens/game_links.h"
#include "social/language_manager_social.h"
#include "social/social_system.h"

namespace ps {

namespace {

using GDPR::GDPRConsentPanel;
using GDPR::Localization::GDPRTranslatedText;
using GDPR::Localization::TextFormatting;
using QuorvelSocial::SocialSystem;

constexpr Color kDim{0.0F, 0.0F, 0.0F, 0.6F};
// The pop-ups' boxes are opaque: the menu's labels would show through the panels' usual tint.
constexpr Color kBoxColor{kPanelColor.r, kPanelColor.g, kPanelColor.b, 1.0F};
// The consent canvas has the higher order, so its pop-up lies over the rating panel when both are
// open.
constexpr int kPanelSortingOrder = 40;
constexpr int kConsentSortingOrder = 60;

// Every consent entry of the suffix table: the pop-up ships a table and a picture for each.
const std::vector<DeviceLanguage> kConsentLanguages = {
    DeviceLanguage::English,
    DeviceLanguage::Romanian,
    DeviceLanguage::German,
    DeviceLanguage::French,
    DeviceLanguage::Spanish,
    DeviceLanguage::Portuguese,
    DeviceLanguage::Turkish,
    DeviceLanguage::Russian,
    DeviceLanguage::Chinese,
    DeviceLanguage::ChineseTraditional,
    DeviceLanguage::ChineseSimplified,
    DeviceLanguage::Japanese,
    DeviceLanguage::Korean,
    DeviceLanguage::Italian,
    DeviceLanguage::Dutch,
    DeviceLanguage::Unknown,
    DeviceLanguage::Arabic,
    DeviceLanguage::Norwegian,
};

// Must run before ArrangeForLying on the same object, which fetches this canvas with GetComponent.
Canvas& AddCanvas(GameObject& object, int sortingOrder) {
  auto& canvas = object.AddComponent<Canvas>();
  canvas.referenceResolution = {1080.0F, 1920.0F};
  canvas.matchWidthOrHeight = 0.5F;
  canvas.fitReference = true;  // every shape shows the whole design, the background fills the rest
  canvas.sortingOrder = sortingOrder;
  return canvas;
}

// A full-screen dimmed layer (which also keeps presses off what lies below) with a box in its middle.
GameObject& MakeDimmedBox(GameObject& parent, std::string name, Vector2 boxSize, GameObject*& box) {
  Image& dim = MakeImage(parent, std::move(name), FillParent(), nullptr, kDim);
  dim.raycastTarget = true;
  // The box is a child of the dimmed layer, so switching the returned layer on or off takes the
  // box and its contents along. Callers put their pieces in `box` and show or hide the returned
  // object.
  box = &MakeImage(dim.gameObject(), "Box", {.size = boxSize}, nullptr, kBoxColor).gameObject();
  return dim.gameObject();
}

// Stores the key rather than a text, so the caption can follow the language; the label itself is
// built empty.
QuorvelSocial::TranslatedTextSocial& SocialText(Text& label, std::string_view key) {
  auto& translated = label.gameObject().AddComponent<QuorvelSocial::TranslatedTextSocial>();
  translated.key = std::string(key);
  return translated;
}

// The consent counterpart of SocialText, with a letter-case format for each label.
GDPRTranslatedText& ConsentText(Text& label, std::string_view key, TextFormatting format) {
  auto& translated = label.gameObject().AddComponent<GDPRTranslatedText>();
  translated.key = std::string(key);
  translated.format = format;
  return translated;
}

// Relies on MakeButton giving the button a caption label, since the key is attached to that label.
Button& SocialButton(GameObject& parent, std::string name, const RectPlacement& placement, PictureHandle face,
                     std::string_view key, std::function<void()> onClick, int fontSize = 44) {
  Button& button = MakeButton(parent, std::move(name), placement, std::move(face), "", fontSize, std::move(onClick));
  SocialText(*ButtonCaption(button), key);
  return button;
}

// Anchors and pivot are at the parent's top centre, so y is minus the distance from the parent's
// top to the piece's top, and x is the offset from the middle. Top({760, 135}, {0, -490}) covers
// 490 to 625 below the top.
RectPlacement Top(Vector2 size, Vector2 position) { return {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, size, position}; }

// The canvases of the pop-ups on a lying screen: their wide layouts with a little room around.
constexpr Vector2 kRateLyingReference{1760.0F, 870.0F};
// The 1700 by 900 landscape box leaves 30 on each side here. Changing that box means changing this
// too.
constexpr Vector2 kConsentLyingReference{1760.0F, 960.0F};

// Scales `root`'s canvas for a lying screen and gives the pieces added to it their lying places.
LyingArrangement& ArrangeForLying(GameObject& root, Vector2 lyingReference) {
  // The canvas must already be on `root`, or the arrangement is left without one to scale.
  auto& arrangement = root.AddComponent<LyingArrangement>();
  arrangement.canvas = root.GetComponent<Canvas>();
  arrangement.lyingReference = lyingReference;
  return arrangement;
}

// Each piece is built at its standing place and then registered with its lying one, so a piece
// added here without a lying.Add call has no lying place of its own.
void BuildRatePanel(GameObject& root, SocialSystem& social, Resources& resources, PictureHandle face) {
  GameObject* box = nullptr;
  GameObject& panel = MakeDimmedBox(root, "RatePanel", {900, 1100}, box);
  // Lying, the box is wide and low: the answers in two rows of two under the stars.
  LyingArrangement& lying = ArrangeForLying(root, kRateLyingReference);
  // Only the size changes; the box stays in the middle of the screen.
  lying.Add(*box, {.size = {1700, 790}});
  Text& title = MakeLabel(*box, "RateTitle", Top({820, 110}, {0, -40}), "", 62);
  SocialText(title, "rate_title");
  lying.Add(title.gameObject(), Top({1600, 110}, {0, -30}));
  Text& message = MakeLabel(*box, "RateMessage", Top({820, 160}, {0, -160}), "", 42);
  SocialText(message, "rate_message");
  lying.Add(message.gameObject(), Top({1600, 120}, {0, -140}));

  // The stars are the happy answer: pressed, they light up together.
  GameObject& row = MakeRect(*box, "Stars", Top({700, 130}, {0, -340}));
  lying.Add(row, Top({700, 140}, {0, -280}));
  // Fully transparent, but a press target: the whole row, gaps between the stars included, acts as
  // one button.
  row.AddComponent<Image>().color = {1, 1, 1, 0};
  row.GetComponent<Image>()->raycastTarget = true;
  row.AddComponent<Button>();
  row.AddComponent<Quorvel_Rate::RateButtonWrapper>();
  auto& stars = row.AddComponent<Quorvel_Rate::StarScript>();
  const PictureHandle star = resources.LoadPicture("Social/star");
  for (int i = 0; i < 5; ++i) {
    // Centres run from -280 to 280 in steps of 140, so the 120-wide stars have gaps of 20 and end
    // at 340 from the middle, inside the row's 350. They are stored from left to right in
    // StarScript, starting in its normal colour.
    Image& image = MakeImage(row, "Star" + std::to_string(i + 1),
                             {.size = {120, 120}, .position = {-280.0F + 140.0F * i, 0}}, star, stars.normalColor);
    image.preserveAspect = true;
    stars.stars.push_back(&image);
  }

  // The press handlers outlive this function, so they copy this pointer and the method pointer.
  // The helper itself may capture by reference because it is called only here.
  SocialSystem* target = &social;
  const auto answer = [&](std::string name, float y, Vector2 lyingAt, std::string_view key,
                          void (SocialSystem::*act)()) {
    Button& button =
        SocialButton(*box, std::move(name), Top({760, 135}, {0, y}), face, key, [target, act] { (target->*act)(); });
    lying.Add(button.gameObject(), Top({760, 135}, lyingAt));
  };
  // Standing, the four 135-high answers start at 490, 635, 780 and 930, leaving gaps of 10, 10 and
  // 15, and the last ends at 1065 of the box's 1100. Lying, the columns at -400 and 400 leave 40
  // between the 760-wide buttons, and the lower row ends at 750 of 790.
  answer("RatePositive", -490, {-400, -450}, "rate_positive", &SocialSystem::PositiveFeedback);
  answer("RateNeutral", -635, {400, -450}, "rate_neutral", &SocialSystem::NeutralFeedback);
  answer("RateNegative", -780, {-400, -615}, "rate_negative", &SocialSystem::NegativeFeedback);
  answer("RateLater", -930, {400, -615}, "rate_later", &SocialSystem::CloseRatePanel);
  // The back key means "later", as the panel's last answer does.
  panel.AddComponent<UI_Overlay>().close = [target] { target->CloseRatePanel(); };
  panel.SetActive(false);
  // SocialSystem gets the dimmed layer, not the root it sits on itself, so hiding the panel leaves
  // SocialSystem and its neighbours active.
  social.rateCanvasAndroid = &panel;
}

// The notice that sharing copied the text (where sharing means the clipboard).
GameObject& BuildShareNotice(GameObject& root) {
  // Anchored to the bottom centre of the screen, covering 260 to 380 above its lower edge.
  Image& plate =
      MakeImage(root, "ShareNotice", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {860, 120}, {0, 260}}, nullptr, kPanelColor);
  SocialText(MakeLabel(plate.gameObject(), "ShareNoticeText", FillParent(), "", 40), "share_copied");
  plate.gameObject().SetActive(false);
  return plate.gameObject();
}

// Where the pieces of one pop-up layout go.
struct PopUpLayout {
  // The box's size only; it is centred on the screen. The placements below are relative to the
  // box.
  Vector2 box;
  RectPlacement picture;
  RectPlacement title;
  RectPlacement message;
  RectPlacement address;
  RectPlacement policy;
  RectPlacement accept;
  RectPlacement decline;
};

// Builds one complete pop-up, hidden, with its own buttons and handlers. `root` must already carry
// a PrivacyOpen with its link set, because the link is read here, once: setting it later does not
// bring the policy button back.
GameObject& BuildPopUp(GameObject& root, GDPRConsentPanel& panel, std::string name, const PopUpLayout& layout,
                       PictureHandle face) {
  GameObject* box = nullptr;
  GameObject& popUp = MakeDimmedBox(root, std::move(name), layout.box, box);
  Image& picture = MakeImage(*box, "ConsentPicture", layout.picture, nullptr);
  picture.preserveAspect = true;
  picture.gameObject().AddComponent<GDPR::Localization::GDPRTranslatedImage>().file = kConsentPicture;
  ConsentText(MakeLabel(*box, "ConsentTitle", layout.title, "", 58), "consent_title", TextFormatting::UpperCase);
  ConsentText(MakeLabel(*box, "ConsentMessage", layout.message, "", 38), "consent_message", TextFormatting::Unchanged);
  GDPRConsentPanel* target = &panel;
  // The address shown opens itself; the policy button opens the full document.
  Text& address = MakeLabel(*box, "ConsentAddress", layout.address, "", 34);
  // The label must be a press target for the button added to it to receive presses.
  address.raycastTarget = true;
  address.gameObject().AddComponent<Button>().onClick.AddListener([target] { target->OpenPrivacyPolicy(); });
  // Appended, not assigned: each layout adds its own address label, so the panel ends up with
  // both.
  panel.policyDisplay.push_back(&address);
  PrivacyOpen* document = root.GetComponent<PrivacyOpen>();
  GameObject* shown = &popUp;
  const auto button = [&](std::string buttonName, const RectPlacement& where, std::string_view key,
                          TextFormatting format, std::function<void()> onClick) {
    // `face` is copied, not moved, because this helper runs three times with it.
    Button& made = MakeButton(*box, std::move(buttonName), where, face, "", 42, std::move(onClick));
    ConsentText(*ButtonCaption(made), key, format);
  };
  button("ConsentPolicy", layout.policy, "consent_policy", TextFormatting::TitleCase,
         [document] { document->OpenPP(); });
  // No policy button while the document is unset; the answers sharing its row close up to the middle.
  box->FindChild("ConsentPolicy")->SetActive(!document->documentLink.empty());
  // The choice goes to the panel, then this pop-up closes itself. `shown` is this layout's own
  // layer; the other layout is not touched.
  button("ConsentAccept", layout.accept, "consent_accept", TextFormatting::SentenceCase, [target, shown] {
    target->ChangeConsent(true);
    shown->SetActive(false);
  });
  button("ConsentDecline", layout.decline, "consent_decline", TextFormatting::SentenceCase, [target, shown] {
    target->ChangeConsent(false);
    shown->SetActive(false);
  });
  // Applies only where all three buttons stand in one row, as in the landscape layout. In the
  // portrait one they are stacked at different heights, so the answers stay where they are.
  if (document->documentLink.empty() && layout.accept.position.y == layout.policy.position.y &&
      layout.decline.position.y == layout.policy.position.y) {
    // Moves the midpoint of the two answers to the box's middle. In the landscape layout accept is
    // at 0 and decline at 540, so the shift is -270 and they end at -270 and 270, with 40 between
    // them.
    const float shift = -(layout.accept.position.x + layout.decline.position.x) / 2.0F;
    for (const char* answer : {"ConsentAccept", "ConsentDecline"}) {
      // Found by name, so these names must match the ones given to the buttons above.
      box->FindChild(answer)->GetComponent<RectTransform>()->anchoredPosition.x += shift;
    }
  }
  // It waits for an answer: the back key leaves it open.
  popUp.AddComponent<UI_Overlay>();
  popUp.SetActive(false);
  return popUp;
}

void BuildConsentPanel(Scene& scene, const GameLinks& links, PictureHandle face) {
  auto& localizer = scene.CreateObject("GDPRLocalization").AddComponent<GDPR::Localization::GDPRLocalization>();
  localizer.useDeviceLanguage = true;
  localizer.supportedLanguages = kConsentLanguages;
  localizer.fileLocation = kConsentTableBase;

  GameObject& root = scene.CreateObject("GDPRConsentPanel");
  AddCanvas(root, kConsentSortingOrder);
  auto& panel = root.AddComponent<GDPRConsentPanel>();
  panel.policyLink = links.privacyPolicy;
  // Must come before the BuildPopUp calls, which fetch this component and read its link.
  root.AddComponent<PrivacyOpen>().documentLink = links.privacyDocument;
  // Stacked from the top: the message covers 440 to 960, the address 970 to 1030, and the three
  // buttons follow from 1045 to 1480 of the box's 1500.
  const PopUpLayout portrait{
      {940, 1500},
      Top({260, 260}, {0, -50}),
      Top({860, 100}, {0, -330}),
      Top({860, 520}, {0, -440}),
      Top({860, 60}, {0, -970}),
      Top({760, 135}, {0, -1045}),
      Top({760, 135}, {0, -1195}),
      Top({760, 135}, {0, -1345}),
  };
  // The picture takes 60 to 360 from the left edge. The texts, centred 170 right of the middle and
  // 1200 wide, run from 420 to 1620 of 1700, clear of it. The buttons share one row 60 above the
  // bottom, 40 apart.
  const PopUpLayout landscape{
      {1700, 900},
      {{0, 1}, {0, 1}, {0, 1}, {300, 300}, {60, -60}},
      Top({1200, 100}, {170, -50}),
      Top({1200, 400}, {170, -160}),
      Top({1200, 60}, {170, -570}),
      {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {500, 135}, {-540, 60}},
      {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {500, 135}, {0, 60}},
      {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {500, 135}, {540, 60}},
  };
  // The wide layout is the one a lying screen shows: its canvas is scaled for it then.
  ArrangeForLying(root, kConsentLyingReference);
  // Both layouts are built up front as separate pop-ups. Nothing is added to the lying arrangement
  // here: it only scales the canvas, where the rating panel has its pieces moved.
  panel.popUpPortrait = &BuildPopUp(root, panel, "PopUpPortrait", portrait, face);
  panel.popUpLandscape = &BuildPopUp(root, panel, "PopUpLandscape", landscape, face);
}

}  // namespace

// Call once for a scene that should offer these services; `links` supplies the package name,
// addresses and titles, which are copied into the components or passed on from here.
void AddSocialServices(Scene& scene, const GameLinks& links) {
  Resources& resources = scene.engine().resources();
  const PictureHandle face = resources.LoadPicture("Pictures/button");

  auto& localizer = scene.CreateObject("LanguageManagerSocial").AddComponent<QuorvelSocial::LanguageManagerSocial>();
  localizer.useDeviceLanguage = true;

  GameObject& root = scene.CreateObject("SocialSystem");
  AddCanvas(root, kPanelSortingOrder);
  auto& social = root.AddComponent<SocialSystem>();
  social.AndroidPackageName = links.packageName;
  social.SetShareLinkBase(links.storeLink);
  social.MailSubject = links.gameTitle;
  social.Email = links.supportEmail;
  BuildRatePanel(root, social, resources, face);
  // ShareSystem and MoreApps must stay on SocialSystem's object: the share and more-games buttons
  // find them with GetComponent on it.
  root.AddComponent<QuorvelSocial::ShareSystem>().notice = &BuildShareNotice(root);
  auto& more = root.AddComponent<MoreApps>();
  more.developerPage = links.developerPage;

  BuildConsentPanel(scene, links, face);
}

// The handler keeps a reference to the engine, which must outlive the button, and asks for the
// SocialSystem at each press rather than holding a pointer to one.
Button& AddRateButton(GameObject& parent, const RectPlacement& placement, PictureHandle face) {
  return SocialButton(
      parent, "RateButton", placement, std::move(face), "menu_rate",
      [&engine = parent.engine()] {
        if (SocialSystem* social = SocialSystem::Instance.of(engine)) social->RatePopUp();
      },
      36);
}

// A press needs both a SocialSystem and a ShareSystem beside it; without either it does nothing.
Button& AddShareButton(GameObject& parent, const RectPlacement& placement, PictureHandle face) {
  return SocialButton(
      parent, "ShareButton", placement, std::move(face), "menu_share",
      [&engine = parent.engine()] {
        SocialSystem* social = SocialSystem::Instance.of(engine);
        if (social == nullptr) return;
        if (auto* share = social->GetComponent<QuorvelSocial::ShareSystem>()) share->ShareGame();
      },
      36);
}

Button& AddMoreGamesButton(GameObject& parent, const RectPlacement& placement, PictureHandle face) {
  return SocialButton(
      parent, "MoreGamesButton", placement, std::move(face), "menu_more_games",
      [&engine = parent.engine()] {
        SocialSystem* social = SocialSystem::Instance.of(engine);
        if (social == nullptr) return;
        if (auto* more = social->GetComponent<MoreApps>()) more->OnClick();
      },
      36);
}

// The button is made without a handler because the GDPRButton it calls is added to the button's
// own object afterwards. Sharing that object, the two live equally long. Unlike the buttons above,
// it takes its caption from the consent table and does not go through SocialSystem.
Button& AddPrivacyButton(GameObject& parent, const RectPlacement& placement, PictureHandle face) {
  Button& button = MakeButton(parent, "PrivacyButton", placement, std::move(face), "", 36, {});
  auto& opener = button.gameObject().AddComponent<GDPR::GDPRButton>();
  GDPR::GDPRButton* handler = &opener;
  button.onClick.AddListener([handler] { handler->OpenGDPR(); });
  ConsentText(*ButtonCaption(button), "consent_privacy_button", TextFormatting::Unchanged);
  return button;
}

void WaitForConsentOn(GameObject& object) { object.AddComponent<GDPR::WaitForConsent>(); }

}  // namespace ps
