/*
 * Turns an advert card's data into a full-screen canvas and plugs that into the engine's advert
 * service. UseOwnAdverts hands the source two callbacks, one telling whether a match is running
 * and one presenting a card by instantiating a template that BuildCard fills. The two scene
 * functions add what drives adverts: a timer at start-up, and in the menu a component whose
 * condition holds cards back during consent or rating. The callbacks keep a raw engine pointer, so
 * the engine must outlive them.
 */
#include "screens/advert_cards.h"

#include <memory>
#include <string>

#include "ads/ad_timer.h"
#include "ads/own_adverts.h"
#include "consent/gdpr_consent_panel.h"
#include "localization/language_manager.h"
#include "match/play_manager.h"
#include "menus/screen_builders.h"
#include "platform/drawing.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "social/social_system.h"

namespace ps {

namespace {

constexpr Color kStartupBackground{0.07F, 0.25F, 0.12F, 1.0F};
constexpr int kCardSortingOrder = 50;

// The cards' texts in the game's current language, English where a text is missing.
StringTable CardTexts(Engine& engine) {
  StringTable english;
  StringTable current;
  Resources& resources = engine.resources();
  if (auto text = LoadTableText(resources, kAdvertTexts)) ReadTableInto(english, *text, kAdvertTexts);
  const LanguageManager* language = LanguageManager::Instance.of(engine);
  // The tag is appended as it stands, so it has to carry its own separator: "_de" gives
  // "Adverts/values_de". Without a language manager or a tag, the English table alone is used.
  if (language != nullptr && !language->currentLang.langTag.empty()) {
    const std::string name = std::string(kAdvertTexts) + language->currentLang.langTag;
    if (auto text = LoadTableText(resources, name)) ReadTableInto(current, *text, name);
  }
  // merge moves over only the keys that `current` lacks, so a translation wins and English fills
  // the gaps.
  current.merge(english);
  return current;
}

void BuildCard(GameObject& root, Engine& engine, const AdvertCard& card) {
  const StringTable texts = CardTexts(engine);
  // An unknown key gives an empty label instead of stopping the card from being built.
  const auto text = [&texts](const std::string& key) {
    const auto found = texts.find(key);
    return found != texts.end() ? found->second : std::string();
  };
  Resources& resources = engine.resources();
  const PictureHandle face = resources.LoadPicture("Pictures/button");

  auto& canvas = root.AddComponent<Canvas>();
  canvas.referenceResolution = {1080.0F, 1920.0F};
  canvas.matchWidthOrHeight = 0.5F;
  canvas.sortingOrder = kCardSortingOrder;
  Image& backdrop = MakeImage(root, "Backdrop", FillParent(), nullptr, {0.03F, 0.1F, 0.05F, 0.96F});
  // The backdrop takes the taps that miss the buttons, so they do not reach the screen beneath.
  backdrop.raycastTarget = true;
  GameObject& page = backdrop.gameObject();
  Image& picture = MakeImage(page, "CardPicture", {.size = {640, 640}, .position = {0, 380}},
                             resources.LoadPicture(card.picture));
  picture.preserveAspect = true;
  MakeLabel(page, "CardTitle", {.size = {960, 130}, .position = {0, -40}}, text(card.titleKey), 70);
  MakeLabel(page, "CardText", {.size = {920, 300}, .position = {0, -250}}, text(card.textKey), 44);
  // The buttons are descendants of the root, so the pointer they capture lives as long as they do,
  // and destroying the root removes the whole card.
  GameObject* shown = &root;
  MakeButton(page, "CardClose", {{1, 1}, {1, 1}, {1, 1}, {110, 110}, {-30, -30}}, face, "X", 54,
             [shown] { shown->Destroy(); });
  if (card.action == "rate") {
    MakeButton(page, "CardAction", {.size = {640, 120}, .position = {0, -520}}, face, text("rate_action"), 48,
               [shown] {
                 // The card closes even when there is no social system; the steps after this use
                 // only that system, not the card.
                 shown->Destroy();
                 QuorvelSocial::SocialSystem* social = QuorvelSocial::SocialSystem::Instance;
                 if (social == nullptr) return;
                 // Once the rate panel was answered, the card leads straight to the game's page.
                 if (social->engine().settings().GetInt(QuorvelSocial::kRatedKey, 0) == 1) {
                   social->engine().device().OpenURL(social->GetShareLink());
                 } else {
                   social->RatePopUp();
                 }
               });
  }
  MakeButton(page, "CardDismiss", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {520, 110}, {0, 120}}, face, text("close"), 44,
             [shown] { shown->Destroy(); });
}

void PresentCard(Engine& engine, const AdvertCard& card) {
  Engine* owner = &engine;
  // The card is copied into the setup function, so the caller's card need not outlive this call.
  engine.Instantiate(ObjectTemplate("AdvertCard", [owner, card](GameObject& root) { BuildCard(root, *owner, card); }));
}

}  // namespace

void UseOwnAdverts(Engine& engine) {
  // A source registered earlier wins, so a host with its own must set it before RegisterGameScenes
  // runs.
  if (engine.services().Find<AdvertSource>() != nullptr) return;
  OwnAdvertsParams params;
  if (auto text = engine.resources().LoadText(kAdvertCatalogue)) params.catalogue = ParseAdvertCatalogue(*text);
  Engine* owner = &engine;
  // The manager is looked up at each call, because it belongs to the match screen; no manager
  // counts as no match.
  params.matchInPlay = [owner] {
    const PlayManager* pm = PlayManager::Instance.of(*owner);
    return pm != nullptr && !pm->gameEnded;
  };
  params.present = [owner](const AdvertCard& card) { PresentCard(*owner, card); };
  engine.services().Own<AdvertSource>(std::make_unique<OwnAdverts>(engine, std::move(params)));
}

void BuildStartupScene(Scene& scene) {
  scene.CreateObject("Main Camera").AddComponent<Camera>().backgroundColor = kStartupBackground;
  GameObject& timer = scene.CreateObject("AdTimer");
  timer.SetTag(std::string(kAdManagerTag));
  timer.AddComponent<AdTimer>();
}

void AddMenuAdverts(Scene& scene) {
  auto& show = scene.CreateObject("AdsShow").AddComponent<AdsShow>();
  show.showWhenLoaded = true;
  Engine* owner = &scene.engine();
  // A missing consent panel or social system does not block a card. An existing panel blocks it
  // until answered, and again whenever its pop-up is open.
  show.mayShowNow = [owner] {
    const auto* consent = GDPR::GDPRConsentPanel::Instance.of(*owner);
    if (consent != nullptr && (!consent->answered() || (consent->popUp != nullptr && consent->popUp->activeSelf()))) {
      return false;
    }
    const auto* social = QuorvelSocial::SocialSystem::Instance.of(*owner);
    return social == nullptr || !social->RateInProgress;
  };
}

}  // namespace ps
