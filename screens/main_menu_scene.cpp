#include "screens/main_menu_scene.h"

#include <string>
#include <vector>

#include "localization/language_dropdown.h"
#include "localization/string_keys.h"
#include "match/game_manager.h"
#include "screens/advert_cards.h"
#include "screens/game_links.h"
#include "screens/game_services.h"
#include "menus/confirm_dialog.h"
#include "screens/social_services.h"
#include "menus/screen_builders.h"
#include "menus/settings_notice.h"
#include "platform/drawing.h"
#include "platform/engine.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "sound/ui_sound_toggle.h"

namespace ps {

namespace {

constexpr Color kMenuBackground{0.07F, 0.25F, 0.12F, 1.0F};

struct ModeEntry {
  const char* name;
  std::string_view key;
  GameType mode;
  GameDifficulty difficulty;
};

}  // namespace

void StartMatchFromMenu(Scene& scene, GameType mode, GameDifficulty difficulty) {
  if (GameManager* settings = GameManager::Instance) {
    settings->gameType = mode;
    if (mode == GameType::SinglePlayer) settings->SetDifficulty(difficulty);
  }
  scene.engine().LoadScene(kGameplaySceneName);
}

void BuildMainMenuScene(Scene& scene) {
  AddGameServices(scene);
  // ---- rating, sharing and consent (long-lived, before anything that waits for consent) ----
  AddSocialServices(scene, LoadGameLinks(scene.engine().resources()));
  // ---- end ----
  scene.CreateObject("Main Camera").AddComponent<Camera>().backgroundColor = kMenuBackground;

  GameObject& canvasObject = scene.CreateObject("Canvas");
  auto& canvas = canvasObject.AddComponent<Canvas>();
  canvas.referenceResolution = {1080.0F, 1920.0F};
  canvas.matchWidthOrHeight = 0.5F;
  scene.CreateObject("EventSystem").AddComponent<EventSystem>();

  MakeLabel(canvasObject, "Title", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {1000, 200}, {0, -150}}, "Paper Soccer", 110);
  Resources& resources = scene.engine().resources();
  const PictureHandle face = resources.LoadPicture("Pictures/button");
  Translate(MakeLabel(canvasObject, "VsComputer", {.size = {900, 90}, .position = {0, 420}}, "", 56), keys::kModeSinglePlayer);
  const std::vector<ModeEntry> entries = {
      {"EasyButton", keys::kDifficultyEasy, GameType::SinglePlayer, GameDifficulty::Easy},
      {"MediumButton", keys::kDifficultyMedium, GameType::SinglePlayer, GameDifficulty::Medium},
      {"HardButton", keys::kDifficultyHard, GameType::SinglePlayer, GameDifficulty::Hard},
      {"TwoPlayersButton", keys::kMenuTwoPlayers, GameType::Hotseat, GameDifficulty::Easy},
  };
  Scene* target = &scene;
  float y = 290.0F;
  for (const ModeEntry& e : entries) {
    const GameType mode = e.mode;
    const GameDifficulty difficulty = e.difficulty;
    // The two-players entry stands apart from the computer's levels.
    if (mode == GameType::Hotseat) y -= 60.0F;
    Translated(MakeButton(canvasObject, e.name, {.size = {760, 130}, .position = {0, y}}, face, "", 52,
                          [target, mode, difficulty] { StartMatchFromMenu(*target, mode, difficulty); }),
               e.key);
    y -= 165.0F;
  }

  // The picker sits high so that its open list of languages fits below it.
  Image& pickerFace = MakeImage(canvasObject, "LanguagePicker", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {560, 72}, {-60, -360}},
                                face, kButtonColor);
  auto& picker = pickerFace.gameObject().AddComponent<Dropdown>();
  picker.captionText = &MakeLabel(pickerFace.gameObject(), "LanguageCaption", FillParent(), "", 40,
                                  TextAlignment::MiddleCenter, kButtonTextColor);
  picker.captionText->raycastTarget = false;
  pickerFace.gameObject().AddComponent<UILanguageDropdown>();

  Image& muteFace = MakeImage(canvasObject, "MuteToggle", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {88, 88}, {300, -352}},
                              resources.LoadPicture("Pictures/sound_on"), kTextColor);
  muteFace.gameObject().AddComponent<Button>();
  auto& toggle = muteFace.gameObject().AddComponent<UI_SoundToggle>();
  toggle.image = &muteFace;
  toggle.soundOn = muteFace.sprite;
  toggle.soundOff = resources.LoadPicture("Pictures/sound_off");

  AddSettingsNotice(canvasObject);

  // ---- rating, sharing, privacy and adverts: a row of controls at the bottom (to move onto the new menu) ----
  const auto bottomRow = [](float x) { return RectPlacement{{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {250, 100}, {x, 110}}; };
  AddRateButton(canvasObject, bottomRow(-399), face);
  AddShareButton(canvasObject, bottomRow(-133), face);
  AddPrivacyButton(canvasObject, bottomRow(133), face);
  AddMoreGamesButton(canvasObject, bottomRow(399), face);
  AddMenuAdverts(scene);
  // ---- end ----

  // The back key on the main panel asks before the game quits.
  Engine* engine = &scene.engine();
  ConfirmDialog& quit = BuildConfirmDialog(canvasObject, {.name = "QuitDialog",
                                                          .question = keys::kMenuQuitQuestion,
                                                          .confirm = keys::kMenuQuit,
                                                          .cancel = keys::kMenuStay,
                                                          .onConfirm = [engine] {
                                                            if (GameManager* settings = GameManager::Instance.of(*engine)) settings->QuitApp();
                                                          }});
  canvasObject.AddComponent<QuitQuestion>().dialog = &quit;
}

}  // namespace ps
