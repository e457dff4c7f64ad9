#include "screens/advert_cards.h"

#include <memory>
#include <string>
#include <utility>

#include "ads/ad_timer.h"
#include "ads/own_adverts.h"
#include "common/navigation.h"
#include "consent/gdpr_consent_panel.h"
#include "localization/language_manager.h"
#include "match/play_manager.h"
#include "menus/main_menu_manager.h"
#include "menus/menu_actions.h"
#include "menus/overlay.h"
#include "menus/screen_builders.h"
#include "platform/device.h"
#include "platform/drawing.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/layout.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "social/social_system.h"

namespace ps {

namespace {

constexpr Color kStartupBackground{0.07F, 0.25F, 0.12F, 1.0F};
constexpr int kCardSortingOrder = 50;
constexpr Color kCardColor{0.03F, 0.1F, 0.05F, 1.0F};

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

// Runs an offer of a card shown on the game screen once the menu it leads to has started.
class OfferAfterMenuOpens : public Component {
 public:
  std::string offer;

 protected:
  void Update() override {
    const MainMenuManager* menu = MainMenuManager::Instance.of(engine());
    if (menu == nullptr || menu->activePanel == nullptr) return;
    OpenMenuOffer(engine(), offer);
    gameObject().Destroy();
  }
};

// What a card's button does: "rate" asks for a rating, "online" and "championship" open that way to a match.
void RunOffer(Engine& engine, const std::string& action) {
  if (action == "rate") {
    QuorvelSocial::SocialSystem* social = QuorvelSocial::SocialSystem::Instance.of(engine);
    if (social == nullptr) return;
    // Once the rate panel was answered, the card leads straight to the game's page.
    if (engine.settings().GetInt(QuorvelSocial::kRatedKey, 0) == 1) {
      engine.device().OpenURL(social->GetShareLink());
    } else {
      social->RatePopUp();
    }
    return;
  }
  if (OpenMenuOffer(engine, action)) return;
  // On the game screen (the match is over): back to the menu, which then opens the offer.
  PlayManager* pm = PlayManager::Instance.of(engine);
  if (pm == nullptr || !pm->gameEnded()) return;
  GameObject& carrier = engine.CreateObject("AdvertOffer");
  engine.DontDestroyOnLoad(carrier);
  carrier.AddComponent<OfferAfterMenuOpens>().offer = action;
  pm->BackToMenu();
}

// Where a card's pieces lie: standing, the picture above the words; lying, the picture left of them.
struct CardPlaces {
  Vector2 reference;
  Vector2 page;
  Vector2 picture;  // centre; the picture is square
  float pictureSide;
  float wordsX;  // the centre of the title, text and buttons
};
constexpr CardPlaces kStandingCard{{1080.0F, 1920.0F}, {1000.0F, 1500.0F}, {0.0F, 350.0F}, 600.0F, 0.0F};
constexpr CardPlaces kLyingCard{{1560.0F, 1040.0F}, {1500.0F, 960.0F}, {-470.0F, 60.0F}, 500.0F, 260.0F};

// Lays the card out again whenever the screen changes between standing and lying.
class CardLayout : public Component {
 public:
  void LateUpdate() override {
    const Input& input = engine().input();
    const bool lying = IsWide(ChooseLayout(input.screenSize(), input.screenDpi()));
    if (applied_ && lying == lying_) return;
    applied_ = true;
    lying_ = lying;
    const CardPlaces& at = lying ? kLyingCard : kStandingCard;
    if (auto* canvas = GetComponent<Canvas>()) canvas->referenceResolution = at.reference;
    const auto rect = [this](std::string_view name) -> RectTransform* {
      for (RectTransform* piece : gameObject().GetComponentsInChildren<RectTransform>(true)) {
        if (piece->gameObject().name() == name) return piece;
      }
      return nullptr;
    };
    if (auto* page = rect("CardPage")) page->sizeDelta = at.page;
    if (auto* picture = rect("CardPicture")) {
      picture->anchoredPosition = at.picture;
      picture->sizeDelta = {at.pictureSide, at.pictureSide};
    }
    // The words keep their heights from the standing card, moved up beside the picture when lying.
    const float rise = lying ? 340.0F : 0.0F;
    for (const auto& [name, y] : {std::pair{"CardTitle", -40.0F}, {"CardText", -240.0F}, {"CardAction", -480.0F}}) {
      if (auto* piece = rect(name)) piece->anchoredPosition = {at.wordsX, y + rise};
    }
    if (auto* dismiss = rect("CardDismiss")) dismiss->anchoredPosition = {at.wordsX, 50.0F};
  }

 private:
  bool applied_ = false;
  bool lying_ = false;
};

void BuildCard(GameObject& root, Engine& engine, const AdvertCard& card) {
  const StringTable texts = CardTexts(engine);
  const auto text = [&texts](const std::string& key) {
    const auto found = texts.find(key);
    return found != texts.end() ? found->second : std::string();
  };
  Resources& resources = engine.resources();
  const PictureHandle face = resources.LoadPicture("Pictures/button");

  auto& canvas = root.AddComponent<Canvas>();
  canvas.referenceResolution = {1080.0F, 1920.0F};
  canvas.matchWidthOrHeight = 0.5F;
  canvas.fitReference = true;  // every shape shows the whole design, the background fills the rest
  canvas.sortingOrder = kCardSortingOrder;
  GameObject* shown = &root;
  const auto close = [shown] { shown->Destroy(); };
  root.AddComponent<UI_Overlay>().close = close;
  // A press beside the card closes it; the card itself takes its presses without closing.
  Image& backdrop = MakeImage(root, "Backdrop", FillParent(), nullptr, {0.0F, 0.0F, 0.0F, 0.7F});
  backdrop.raycastTarget = true;
  backdrop.gameObject().AddComponent<Button>().onClick.AddListener(close);
  Image& pageFace = MakeImage(backdrop.gameObject(), "CardPage", {.size = {1000, 1500}}, nullptr, kCardColor);
  pageFace.raycastTarget = true;
  GameObject& page = pageFace.gameObject();
  page.AddComponent<Selectable>();
  Image& picture =
      MakeImage(page, "CardPicture", {.size = {600, 600}, .position = {0, 350}}, resources.LoadPicture(card.picture));
  picture.preserveAspect = true;
  picture.raycastTarget = false;
  MakeLabel(page, "CardTitle", {.size = {920, 130}, .position = {0, -40}}, text(card.titleKey), 66);
  MakeLabel(page, "CardText", {.size = {880, 280}, .position = {0, -240}}, text(card.textKey), 42);
  MakeButton(page, "CardClose", {{1, 1}, {1, 1}, {1, 1}, {135, 135}, {-20, -20}}, face, "X", 54, close);
  if (!card.action.empty()) {
    Engine* owner = &engine;
    const std::string action = card.action;
    MakeButton(page, "CardAction", {.size = {700, 135}, .position = {0, -480}}, face, text(card.action + "_action"), 46,
               [shown, owner, action] {
                 shown->Destroy();
                 RunOffer(*owner, action);
               });
  }
  MakeButton(page, "CardDismiss", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {520, 135}, {0, 50}}, face, text("close"), 44,
             close);
  root.AddComponent<CardLayout>();
}

// Whether the screen is at rest: no question, pop-up or card open, no panel of the menu but its first one.
bool ScreenAtRest(Engine& engine) {
  const auto* consent = GDPR::GDPRConsentPanel::Instance.of(engine);
  if (consent != nullptr && !consent->answered()) return false;
  const auto* social = QuorvelSocial::SocialSystem::Instance.of(engine);
  if (social != nullptr && social->RateInProgress) return false;
  if (OverlayOpen(engine)) return false;
  if (const MainMenuManager* menu = MainMenuManager::Instance.of(engine)) return menu->ActivePanelIndex() == 0;
  const PlayManager* pm = PlayManager::Instance.of(engine);
  const GameObject* review = pm != nullptr ? pm->widgets.askForReviewPanel : nullptr;
  return review == nullptr || !review->activeInHierarchy();
}

// The natural breaks of a run: a match's end panel coming up, and the menu opened by leaving a match.
class AdvertBreaks : public Component {
 protected:
  void Awake() override {
    show_ = &gameObject().AddComponent<AdsShow>();
    Engine* owner = &engine();
    show_->mayShowNow = [owner] { return ScreenAtRest(*owner); };
    listener_ = engine().sceneLoaded().AddListener([this](Scene& scene) {
      menuBreak_ = scene.name() == kMainMenuSceneName && lastScene_ == kGameplaySceneName;
      lastScene_ = scene.name();
      endPanelShown_ = false;
    });
  }

  void OnDestroy() override { engine().sceneLoaded().RemoveListener(listener_); }

  void Update() override {
    if (menuBreak_) {
      // Once the menu has started; taken or not, the break is over.
      const MainMenuManager* menu = MainMenuManager::Instance.of(engine());
      if (menu == nullptr || menu->activePanel == nullptr) return;
      menuBreak_ = false;
      show_->ShowAtBreak();
      return;
    }
    const PlayManager* pm = PlayManager::Instance.of(engine());
    const GameObject* endPanel = pm != nullptr ? pm->widgets.EndGamePanel : nullptr;
    const bool endShown = endPanel != nullptr && endPanel->activeInHierarchy();
    if (endShown && !endPanelShown_) show_->ShowAtBreak();
    endPanelShown_ = endShown;
  }

 private:
  AdsShow* show_ = nullptr;
  ListenerId listener_ = 0;
  std::string lastScene_;
  bool menuBreak_ = false;
  bool endPanelShown_ = false;
};

}  // namespace

void PresentCard(Engine& engine, const AdvertCard& card) {
  Engine* owner = &engine;
  // The card is copied into the setup function, so the caller's card need not outlive this call.
  engine.Instantiate(ObjectTemplate("AdvertCard", [owner, card](GameObject& root) { BuildCard(root, *owner, card); }));
}

void UseOwnAdverts(Engine& engine) {
  if (engine.services().Find<AdvertSource>() != nullptr) return;
  OwnAdvertsParams params;
  if (auto text = engine.resources().LoadText(kAdvertCatalogue)) params.catalogue = ParseAdvertCatalogue(*text);
  Engine* owner = &engine;
  params.matchInPlay = [owner] {
    const PlayManager* pm = PlayManager::Instance.of(*owner);
    return pm != nullptr && !pm->gameEnded();
  };
  params.present = [owner](const AdvertCard& card) { PresentCard(*owner, card); };
  engine.services().Own<AdvertSource>(std::make_unique<OwnAdverts>(engine, std::move(params)));
}

void BuildStartupScene(Scene& scene) {
  scene.CreateObject("Main Camera").AddComponent<Camera>().backgroundColor = kStartupBackground;
  GameObject& timer = scene.CreateObject("AdTimer");
  timer.SetTag(std::string(kAdManagerTag));
  timer.AddComponent<AdTimer>();
  timer.AddComponent<AdvertBreaks>();
}

}  // namespace ps
