#include "screens/main_menu_scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "board/int_pair.h"
#include "localization/language_dropdown.h"
#include "localization/language_manager.h"
#include "localization/string_keys.h"
#include "localization/translated_text.h"
#include "match/game_manager.h"
#include "menus/championship_panel.h"
#include "menus/confirm_dialog.h"
#include "menus/country_select.h"
#include "menus/help_board.h"
#include "menus/lying_arrangement.h"
#include "menus/lying_layout.h"
#include "menus/main_menu_manager.h"
#include "menus/menu_actions.h"
#include "menus/menu_backdrop.h"
#include "menus/menu_keyboard.h"
#include "menus/overlay.h"
#include "menus/screen_builders.h"
#include "menus/settings_notice.h"
#include "menus/ui_difficulty.h"
#include "menus/ui_effects.h"
#include "online/online_standing.h"
#include "platform/device.h"
#include "platform/drawing.h"
#include "platform/engine.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "screens/game_links.h"
#include "screens/game_services.h"
#include "screens/launch_reader.h"
#include "screens/match_list.h"
#include "screens/social_services.h"
#include "sound/ui_sound_toggle.h"
#include "stats/stats_manager.h"

namespace ps {

namespace {

constexpr Color kMenuBackground{0.07F, 0.25F, 0.12F, 1.0F};
constexpr Color kBadgeColor{1.0F, 1.0F, 1.0F, 0.12F};
constexpr Color kPlayer1Ink{0.95F, 0.3F, 0.25F, 1.0F};
constexpr Color kPlayer2Ink{0.3F, 0.65F, 1.0F, 1.0F};
constexpr Color kGoalColor{1.0F, 0.84F, 0.2F, 1.0F};

// What every panel's builder needs.
struct MenuBuild {
  Scene& scene;
  GameObject& canvas;
  MainMenuManager& manager;
  PictureHandle face;
  bool canShare = false;  // the game's page is set, so Share has something to share
};

// The pivot is the top centre as well, so y is the distance of the rectangle's upper edge from the
// parent's, negative downwards: TopAt(-60, -40, ...) hangs 40 units below the top and 60 left of
// the middle.
RectPlacement TopAt(float x, float y, Vector2 size) { return {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, size, {x, y}}; }
RectPlacement Top(float y, Vector2 size) { return TopAt(0, y, size); }
RectPlacement At(float x, float y, Vector2 size) { return {.size = size, .position = {x, y}}; }

// A button whose click runs `onClick`, captioned with `key`.
Button& KeyButton(const MenuBuild& b, GameObject& parent, std::string name, const RectPlacement& at,
                  std::string_view key, std::function<void()> onClick, int fontSize = 52) {
  Button& button = MakeButton(parent, std::move(name), at, b.face, "", fontSize, std::move(onClick));
  Translated(button, key);
  button.gameObject().AddComponent<UI_Button>();
  return button;
}

// A full-screen panel with its marker; every panel but "Main" has a title and a back button.
GameObject& Panel(const MenuBuild& b, const char* name, std::string_view titleKey) {
  GameObject& panel = MakeRect(b.canvas, name, FillParent());
  b.manager.MenuPanels.push_back(&panel.AddComponent<UI_MenuScreen>());
  // Hidden panels wake when first shown, after the long-lived services and the launch's choices.
  if (!titleKey.empty()) panel.SetActive(false);
  if (!titleKey.empty()) {
    Translate(MakeLabel(panel, std::string(name) + "Title", Top(-110, {1000, 130}), "", 78), titleKey);
    MainMenuManager* manager = &b.manager;
    KeyButton(
        b, panel, std::string(name) + "Back", {{0, 0}, {0, 0}, {0, 0}, {300, 135}, {40, 40}}, keys::kMenuBack,
        [manager] { manager->ShowPreviousPanel(); }, 44);
  }
  return panel;
}

// A badge: flag and upper-case name, pressed to choose the country of `player`.
UI_Country& Badge(GameObject& parent, std::string name, const RectPlacement& at, int player) {
  Image& plate = MakeImage(parent, name, at, nullptr, kBadgeColor);
  plate.gameObject().AddComponent<Button>();
  plate.gameObject().AddComponent<UI_BtnSelectCountry>().Player = player;
  plate.gameObject().AddComponent<UI_Button>();
  auto& badge = plate.gameObject().AddComponent<UI_Country>();
  badge.flag =
      &MakeImage(plate.gameObject(), name + "Flag", {{0, 0.5F}, {0, 0.5F}, {0, 0.5F}, {200, 134}, {30, 0}}, nullptr);
  badge.flag->preserveAspect = true;
  badge.flag->raycastTarget = false;
  badge.flag->gameObject().AddComponent<UI_Glow>();
  badge.text = &MakeLabel(plate.gameObject(), name + "Name", {{0, 0}, {1, 1}, {0.5F, 0.5F}, {-280, 0}, {125, 0}}, "",
                          48, TextAlignment::MiddleLeft);
  return badge;
}

// A start button that loads the game screen.
void StartButton(const MenuBuild& b, GameObject& panel, std::string name, float y) {
  Button& button = MakeButton(panel, std::move(name), At(0, y, {700, 150}), b.face, "", 60, {});
  Translated(button, keys::kMenuStart);
  auto& loader = button.gameObject().AddComponent<UI_LevelLoader>();
  loader.level = std::string(kGameplaySceneName);
  // `loader` is a reference, so capturing it by reference binds to the component itself and stays
  // good after this function returns. A local pointer captured that way would dangle, which is why
  // the pointers in this file are captured by value.
  button.onClick.AddListener([&loader] { loader.LoadLevel(); });
  button.gameObject().AddComponent<UI_Button>();
}

// ---- the panels ----

void BuildMain(const MenuBuild& b) {
  GameObject& main = Panel(b, "Main", {});
  MakeLabel(main, "Title", Top(-230, {1000, 200}), "Paper Soccer", 120);
  Resources& resources = b.scene.engine().resources();
  MainMenuManager* manager = &b.manager;
  Button& play = KeyButton(b, main, "PlayButton", At(0, 260, {760, 150}), keys::kMenuPlay, {}, 64);
  auto& playMain = play.gameObject().AddComponent<UI_PlayMain>();
  play.onClick.AddListener([&playMain] { playMain.OnClick(); });
  Button& stats = KeyButton(b, main, "StatisticsButton", At(0, 80, {760, 140}), keys::kMenuStatistics, {});
  auto& leaderboards = stats.gameObject().AddComponent<UI_BtnLeaderboardsPage>();
  stats.onClick.AddListener([&leaderboards] { leaderboards.OnClick(); });
  KeyButton(b, main, "HelpButton", At(-195, -80, {370, 140}), keys::kMenuHelp, [manager] { manager->SwitchToHelp(); });
  KeyButton(b, main, "MatchesButton", At(195, -80, {370, 140}), keys::kMenuMatches,
            [manager] { manager->SwitchToPanel(std::string_view{"Matches"}, true); });

  // Rating, sharing, other games and privacy in one row.
  GameObject& social = MakeRect(main, "SocialRow", At(0, -270, {1040, 140}));
  // Without a page to share there is no Share button, and the others close up.
  const int buttons = b.canShare ? 4 : 3;
  int placed = 0;
  const auto socialSlot = [buttons, &placed] {
    const float x = (static_cast<float>(placed++) - static_cast<float>(buttons - 1) / 2.0F) * 260.0F;
    return RectPlacement{{0.5F, 0.5F}, {0.5F, 0.5F}, {0.5F, 0.5F}, {250, 135}, {x, 0}};
  };
  AddRateButton(social, socialSlot(), b.face);
  if (b.canShare) AddShareButton(social, socialSlot(), b.face);
  AddMoreGamesButton(social, socialSlot(), b.face);
  AddPrivacyButton(social, socialSlot(), b.face);

  // Phones and browsers leave a game by their own means; a desktop window gets a quit button.
  const std::string platform = b.scene.engine().device().PlatformName();
  if (platform != "Web" && platform != "Android" && platform != "iOS") {
    Button& quit =
        KeyButton(b, main, "QuitButton", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {500, 135}, {0, 60}}, keys::kMenuQuit, {});
    GameObject* canvas = &b.canvas;
    quit.onClick.AddListener([canvas] {
      QuitQuestion* question = canvas->GetComponent<QuitQuestion>();
      if (question != nullptr && question->dialog != nullptr && !question->dialog->IsOpen())
        question->AskBeforeQuitting();
    });
  }

  // The picker sits high so that its open list of languages fits below it.
  Image& pickerFace = MakeImage(main, "LanguagePicker", TopAt(-70, -30, {540, 135}), b.face, kButtonColor);
  auto& picker = pickerFace.gameObject().AddComponent<Dropdown>();
  picker.captionText = &MakeLabel(pickerFace.gameObject(), "LanguageCaption", FillParent(), "", 40,
                                  TextAlignment::MiddleCenter, kButtonTextColor);
  picker.captionText->raycastTarget = false;
  pickerFace.gameObject().AddComponent<UILanguageDropdown>();

  Image& muteFace = MakeImage(main, "MuteToggle", TopAt(340, -30, {135, 135}),
                              resources.LoadPicture("Pictures/sound_on"), kTextColor);
  muteFace.gameObject().AddComponent<Button>();
  auto& toggle = muteFace.gameObject().AddComponent<UI_SoundToggle>();
  toggle.image = &muteFace;
  toggle.soundOn = muteFace.sprite;
  toggle.soundOff = resources.LoadPicture("Pictures/sound_off");
}

// Paste, across from Back, opens a match shared as text or a link; a notice over the menu says why one was
// refused, until closed.
void AddPasteControl(const MenuBuild& b, GameObject& panel, MatchList& list) {
  MatchList* target = &list;
  KeyButton(
      b, panel, "MatchesPaste", {{1, 0}, {1, 0}, {1, 0}, {300, 135}, {-40, 40}}, keys::kMatchesPaste,
      [target] { target->Paste(); }, 44);
  constexpr Color kDim{0.0F, 0.0F, 0.0F, 0.6F};
  GameObject& notice = MakeImage(b.canvas, "MatchesRefused", FillParent(), nullptr, kDim).gameObject();
  GameObject& box = MakeImage(notice, "MatchesRefusedBox", At(0, 0, {1000, 520}), nullptr, kPanelColor).gameObject();
  list.refusedText = &MakeLabel(box, "MatchesRefusedText", {{0, 1}, {1, 1}, {0.5F, 1}, {-60, 320}, {0, -20}}, "", 36);
  Translated(MakeButton(box, "MatchesRefusedClose", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {360, 135}, {0, 30}}, b.face, "",
                        44, [target] { target->ShowRefused({}); }),
             keys::kMenuNoticeClose);
  list.refusedNotice = &notice;
  notice.SetActive(false);
}

// The past matches, newest first; a row opens its replay.
void BuildMatches(const MenuBuild& b) {
  GameObject& panel = Panel(b, "Matches", keys::kMenuMatches);
  auto& list = panel.AddComponent<MatchList>();
  constexpr int kRows = 6;
  MatchList* opener = &list;
  for (int i = 0; i < kRows; ++i) {
    const std::string n = "MatchRow" + std::to_string(i);
    Button& row = MakeButton(panel, n, At(0, 460 - 170.0F * static_cast<float>(i), {960, 150}), b.face, "", 40,
                             [opener, i] { opener->Open(i); });
    row.gameObject().AddComponent<UI_Button>();
    MatchListRow entry;
    entry.button = &row;
    const auto flag = [&](const char* name, Vector2 anchor, float x) {
      Image& image = MakeImage(row.gameObject(), n + name, {anchor, anchor, anchor, {120, 80}, {x, 0}}, nullptr);
      image.preserveAspect = true;
      image.raycastTarget = false;
      return &image;
    };
    entry.flag1 = flag("Flag1", {0, 0.5F}, 20);
    entry.flag2 = flag("Flag2", {1, 0.5F}, -20);
    entry.result =
        &MakeLabel(row.gameObject(), n + "Result", {{0.5F, 0.5F}, {0.5F, 0.5F}, {0.5F, 0.5F}, {680, 70}, {0, 26}}, "",
                   42, TextAlignment::MiddleCenter, kButtonTextColor);
    entry.date =
        &MakeLabel(row.gameObject(), n + "Date", {{0.5F, 0.5F}, {0.5F, 0.5F}, {0.5F, 0.5F}, {680, 56}, {0, -38}}, "",
                   38, TextAlignment::MiddleCenter, kButtonTextColor);
    list.rows.push_back(entry);
  }
  Text& none = MakeLabel(panel, "MatchesNone", At(0, 200, {900, 120}), "", 48);
  Translate(none, keys::kMatchesNone);
  list.emptyNote = &none.gameObject();
  AddPasteControl(b, panel, list);
}

// What the online entry says while the room server cannot be reached, with a retry; hidden until then.
void OnlineProblem(const MenuBuild& b, GameObject& panel, std::string name, float y, UI_Multiplayer& entry) {
  GameObject& block = MakeRect(panel, name, At(0, y, {900, 250}));
  entry.problem = &block;
  entry.problemText = &MakeLabel(block, name + "Text", {{0.5F, 1}, {0.5F, 1}, {0.5F, 1}, {900, 120}, {0, 0}}, "", 36);
  UI_Multiplayer* target = &entry;
  KeyButton(
      b, block, name + "Retry", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {420, 135}, {0, 0}}, keys::kOnlineTryAgain,
      [target] { target->Retry(); }, 40);
  block.SetActive(false);
}

void BuildPlayMode(const MenuBuild& b) {
  GameObject& panel = Panel(b, "PlayMode", keys::kMenuPlay);
  Button& quick = KeyButton(b, panel, "QuickGameButton", At(0, 330, {800, 150}), keys::kMenuQuickGame, {});
  auto& quickGame = quick.gameObject().AddComponent<UI_QuickGame>();
  quick.onClick.AddListener([&quickGame] { quickGame.OnClick(); });
  Button& two = KeyButton(b, panel, "TwoPlayersButton", At(0, 140, {800, 150}), keys::kMenuTwoPlayers, {});
  auto& hotSeat = two.gameObject().AddComponent<UI_HotSeat>();
  two.onClick.AddListener([&hotSeat] { hotSeat.OnClick(); });
  Button& cup = KeyButton(b, panel, "ChampionshipButton", At(0, -50, {800, 150}), keys::kMenuChampionship, {});
  auto& championship = cup.gameObject().AddComponent<UI_Championship>();
  cup.onClick.AddListener([&championship] { championship.OnClick(); });
  Button& online = KeyButton(b, panel, "OnlineButton", At(0, -240, {800, 150}), keys::kMenuOnline, {});
  // The room server sees the player's nickname: online play waits for the privacy answer.
  WaitForConsentOn(online.gameObject());
  auto& multiplayer = online.gameObject().AddComponent<UI_Multiplayer>();
  online.onClick.AddListener([&multiplayer] { multiplayer.OnClick(); });
  multiplayer.button = &online;
  // Spins at the button's end until the game is connected.
  Image& loading =
      MakeImage(online.gameObject(), "OnlineLoading", {{1, 0.5F}, {1, 0.5F}, {1, 0.5F}, {90, 90}, {-30, 0}},
                b.scene.engine().resources().LoadPicture("Pictures/timer"), kButtonTextColor);
  loading.raycastTarget = false;
  loading.gameObject().AddComponent<UI_Rotator>();
  multiplayer.loadingImage = &loading;
  OnlineProblem(b, panel, "OnlineProblem", -480, multiplayer);
}

void BuildSinglePlayer(const MenuBuild& b) {
  GameObject& panel = Panel(b, "SinglePlayer", keys::kModeSinglePlayer);
  // Placed to fit below the title on a wide screen too.
  b.manager.CountrySP = &Badge(panel, "CountrySP", At(0, 190, {900, 190}), 1);
  Translate(MakeLabel(panel, "DifficultyTitle", At(0, 10, {900, 90}), "", 50), keys::kDifficultyTitle);
  // The picker of the three levels, and the Expert toggle beside it.
  Image& frame = MakeImage(panel, "DifficultyPicker", At(-180, -120, {580, 150}), nullptr, kBadgeColor);
  auto& picker = frame.gameObject().AddComponent<UI_Difficulty>();
  const std::array<std::pair<const char*, std::string_view>, 3> views = {{{"DifficultyEasy", keys::kDifficultyEasy},
                                                                          {"DifficultyMedium", keys::kDifficultyMedium},
                                                                          {"DifficultyHard", keys::kDifficultyHard}}};
  for (const auto& [name, key] : views) {
    Text& label = MakeLabel(frame.gameObject(), name, FillParent(), "", 54);
    Translate(label, key).CAPS = true;
    picker.difs.push_back(&label.gameObject());
  }
  UI_Difficulty* target = &picker;
  MakeButton(frame.gameObject(), "DifficultyLeft", {{0, 0.5F}, {0, 0.5F}, {0, 0.5F}, {135, 135}, {8, 0}}, b.face, "<",
             64, [target] { target->ButtonLeft(); });
  MakeButton(frame.gameObject(), "DifficultyRight", {{1, 0.5F}, {1, 0.5F}, {1, 0.5F}, {135, 135}, {-8, 0}}, b.face, ">",
             64, [target] { target->ButtonRight(); });
  Button& expert = KeyButton(
      b, panel, "DifficultyExpert", At(300, -120, {340, 150}), keys::kDifficultyExpert,
      [target] { target->ToggleExpert(); }, 40);
  // A box at the toggle's left, filled while Expert is chosen; the caption beside it.
  Image& box =
      MakeImage(expert.gameObject(), "DifficultyExpertBox", {{0, 0.5F}, {0, 0.5F}, {0, 0.5F}, {52, 52}, {24, 0}},
                nullptr, {kButtonTextColor.r, kButtonTextColor.g, kButtonTextColor.b, 0.25F});
  box.raycastTarget = false;
  Image& mark = MakeImage(box.gameObject(), "DifficultyExpertMark", At(0, 0, {32, 32}), nullptr, kButtonTextColor);
  mark.raycastTarget = false;
  picker.expertMark = &mark.gameObject();
  auto* caption = ButtonCaption(expert)->GetComponent<RectTransform>();
  caption->sizeDelta = {-100, -8};
  caption->anchoredPosition = {38, 0};
  StartButton(b, panel, "StartSinglePlayer", -360);
}

void BuildHotseat(const MenuBuild& b) {
  GameObject& panel = Panel(b, "Hotseat", keys::kModeHotseat);
  Translate(MakeLabel(panel, "Player1Label", At(0, 470, {900, 80}), "", 44, TextAlignment::MiddleCenter, kPlayer1Ink),
            keys::kCountryPlayer1);
  b.manager.CountryP1 = &Badge(panel, "CountryP1", At(0, 340, {900, 190}), 1);
  Translate(MakeLabel(panel, "Player2Label", At(0, 150, {900, 80}), "", 44, TextAlignment::MiddleCenter, kPlayer2Ink),
            keys::kCountryPlayer2);
  b.manager.CountryP2 = &Badge(panel, "CountryP2", At(0, 20, {900, 190}), 2);
  StartButton(b, panel, "StartHotseat", -250);
}

// The canvas a lying screen shows the cup's panel and the country list on: low, so their pieces keep their size.
constexpr Vector2 kCupLyingReference{1700.0F, 1000.0F};
constexpr Vector2 kCountriesLyingReference{1000.0F, 1100.0F};

// Where place `i` of bracket column `c` (of `places`) sits in the bracket: standing, the tree runs left to right in
// eight rows; lying, it runs from both sides to the champion in the middle in four rows.
Vector2 BracketPlace(int c, int i, int places, bool lying) {
  if (!lying) {
    constexpr float kColumnWidth = 255.0F;
    constexpr float kHeight = 880.0F;
    const float y = kHeight / 2.0F - (static_cast<float>(i) + 0.5F) * kHeight / static_cast<float>(places) - 20.0F;
    return {(static_cast<float>(c) - 1.5F) * kColumnWidth, y};
  }
  constexpr float kColumnPitch = 230.0F;
  constexpr float kHeight = 456.0F;
  const int perSide = std::max(1, places / 2);
  const float side = places == 1 ? 0.0F : i < perSide ? -1.0F : 1.0F;
  const int row = places == 1 ? 0 : i % perSide;
  const float y = kHeight / 2.0F - (static_cast<float>(row) + 0.5F) * kHeight / static_cast<float>(perSide) - 20.0F;
  return {side * static_cast<float>(3 - c) * kColumnPitch, y};
}

void BuildChampionship(const MenuBuild& b) {
  GameObject& panel = Panel(b, "Championship", keys::kModeChampionship);
  auto& arrangement = panel.AddComponent<LyingArrangement>();
  arrangement.Add(*panel.FindChild("ChampionshipTitle"), Top(-15, {1000, 130}));
  GameObject& bracketObject = MakeRect(panel, "Bracket", At(0, 170, {1040, 1000}));
  arrangement.Add(bracketObject, At(0, 40, {1650, 600}));
  auto& bracket = bracketObject.AddComponent<UI_ChampionshipBracket>();
  // Four columns: the eight teams, the semi-finalists, the finalists, the champion.
  constexpr std::array<int, 4> kPlaces = {8, 4, 2, 1};
  constexpr std::array<std::string_view, 3> kHeads = {keys::kCupQuarterFinal, keys::kCupSemiFinal, keys::kCupFinal};
  constexpr Vector2 kHeadSize{295, 60};
  // Lying, each round is headed on both sides, just above its first place so that long heads stand clear of their
  // neighbours; the right side's heads show only then.
  constexpr std::array<float, 3> kLyingHeadY = {248.0F, 182.0F, 66.0F};
  std::vector<GameObject*> rightHeads;
  for (int c = 0; c < 4; ++c) {
    const int places = kPlaces[static_cast<std::size_t>(c)];
    const float x = BracketPlace(c, 0, places, false).x;
    if (c < 3) {
      const float lyingX = BracketPlace(c, 0, places, true).x;
      Text& head = MakeLabel(bracketObject, "BracketHead" + std::to_string(c), At(x, 470, kHeadSize), "", 34);
      Translate(head, kHeads[static_cast<std::size_t>(c)]);
      const float lyingY = kLyingHeadY[static_cast<std::size_t>(c)];
      arrangement.Add(head.gameObject(), At(lyingX, lyingY, kHeadSize));
      Text& mirrored =
          MakeLabel(bracketObject, "BracketHead" + std::to_string(c + 3), At(-lyingX, lyingY, kHeadSize), "", 34);
      Translate(mirrored, kHeads[static_cast<std::size_t>(c)]);
      rightHeads.push_back(&mirrored.gameObject());
    }
    std::vector<UI_ChampionshipBracket::Slot> column;
    for (int i = 0; i < places; ++i) {
      const Vector2 at = BracketPlace(c, i, places, false);
      const Vector2 lying = BracketPlace(c, i, places, true);
      const std::string name = "Bracket" + std::to_string(c) + "_" + std::to_string(i);
      UI_ChampionshipBracket::Slot slot;
      slot.flag = &MakeImage(bracketObject, name + "Flag", At(at.x, at.y + 20, {100, 64}), nullptr);
      slot.flag->preserveAspect = true;
      slot.flag->raycastTarget = false;
      arrangement.Add(slot.flag->gameObject(), At(lying.x, lying.y + 20, {100, 64}));
      slot.name = &MakeLabel(bracketObject, name + "Name", At(at.x, at.y - 38, {249, 50}), "?", 40);
      arrangement.Add(slot.name->gameObject(), At(lying.x, lying.y - 38, {220, 50}));
      column.push_back(slot);
    }
    bracket.columns.push_back(std::move(column));
  }
  bracket.nextMatch = &MakeLabel(panel, "CupNextMatch", At(0, -380, {1000, 80}), "", 40);
  bracket.outcome =
      &MakeLabel(panel, "CupOutcome", At(0, -380, {1000, 80}), "", 48, TextAlignment::MiddleCenter, kGoalColor);
  arrangement.Add(bracket.nextMatch->gameObject(), At(0, -290, {1400, 80}));
  arrangement.Add(bracket.outcome->gameObject(), At(0, -290, {1400, 80}));
  // Above the champion's place.
  Image& trophy = MakeImage(bracketObject, "CupTrophy", At(BracketPlace(3, 0, 1, false).x, 200, {200, 200}),
                            b.scene.engine().resources().LoadPicture("Pictures/cup"), kGoalColor);
  arrangement.Add(trophy.gameObject(), At(0, 130, {170, 170}));
  trophy.preserveAspect = true;
  trophy.raycastTarget = false;
  auto& flash = trophy.gameObject().AddComponent<UI_Glow_Cup>();
  flash.minAlpha = 0.55F;
  flash.startDelay = 0.5F;
  bracket.trophy = &trophy.gameObject();
  StartButton(b, panel, "StartChampionship", -560);
  bracket.startButton = panel.FindChild("StartChampionship");
  arrangement.Add(*bracket.startButton, At(0, -415, {700, 150}));
  UI_ChampionshipBracket* target = &bracket;
  bracket.newCupButton =
      &KeyButton(
           b, panel, "NewCupButton", At(0, -560, {700, 150}), keys::kCupNew, [target] { target->NewCup(); }, 56)
           .gameObject();
  arrangement.Add(*bracket.newCupButton, At(0, -415, {700, 150}));
  arrangement.arranged = [rightHeads, target](bool lying) {
    for (GameObject* head : rightHeads) head->SetActive(lying);
    // Turned while the winners moved on: they are in their new places already.
    target->DropMove();
  };
  arrangement.Apply();
}

// A one-line text field with its placeholder.
InputField& Field(const MenuBuild& b, GameObject& panel, std::string name, float y, std::string_view placeholderKey) {
  Image& face = MakeImage(panel, name, At(0, y, {860, 135}), b.face, kButtonColor);
  auto& field = face.gameObject().AddComponent<InputField>();
  field.characterLimit = kMaxLaunchNameLength;  // the same limit as a room or name given at launch
  field.textComponent =
      &MakeLabel(face.gameObject(), name + "Text", FillParent(), "", 48, TextAlignment::MiddleCenter, kButtonTextColor);
  field.placeholder = &MakeLabel(face.gameObject(), name + "Placeholder", FillParent(), "", 44,
                                 TextAlignment::MiddleCenter, {0.3F, 0.4F, 0.33F, 1.0F});
  Translate(*field.placeholder, placeholderKey);
  return field;
}

void BuildOnline(const MenuBuild& b) {
  GameObject& panel = Panel(b, "Online", keys::kModeOnline);
  b.manager.CountryMP = &Badge(panel, "CountryMP", At(0, 470, {900, 190}), 1);
  Field(b, panel, "NicknameInput", 260, keys::kOnlineNickname).gameObject().AddComponent<UI_NicknameInput>();
  Button& find = KeyButton(b, panel, "FindMatchButton", At(0, 80, {800, 150}), keys::kMenuRandomOpponent, {});
  find.gameObject().AddComponent<UI_BtnFindAMatch>();
  Button& friends = KeyButton(b, panel, "PlayWithFriendButton", At(0, -110, {800, 150}), keys::kMenuPrivateRoom, {});
  friends.gameObject().AddComponent<UI_BtnPlayWithFriend>();
  // The connection indicator: spins with its line until the game is connected; meanwhile nothing starts.
  Image& status = MakeImage(panel, "OnlineStatus", At(0, -300, {900, 100}), nullptr, Color::Clear());
  status.raycastTarget = false;
  Image& spinner =
      MakeImage(status.gameObject(), "OnlineStatusSpinner", {{0, 0.5F}, {0, 0.5F}, {0, 0.5F}, {80, 80}, {20, 0}},
                b.scene.engine().resources().LoadPicture("Pictures/timer"));
  spinner.raycastTarget = false;
  spinner.gameObject().AddComponent<UI_Rotator>();
  Translate(
      MakeLabel(status.gameObject(), "OnlineStatusText", {{0, 0}, {1, 1}, {0.5F, 0.5F}, {-140, 0}, {50, 0}}, "", 40),
      keys::kOnlineConnecting);
  auto& findGate = find.gameObject().AddComponent<UI_Multiplayer>();
  findGate.button = &find;
  findGate.loadingImage = &status;
  OnlineProblem(b, panel, "OnlineStatusProblem", -360, findGate);
  friends.gameObject().AddComponent<UI_Multiplayer>().button = &friends;
}

void BuildOnlinePrivate(const MenuBuild& b) {
  GameObject& panel = Panel(b, "OnlinePrivate", keys::kMenuPrivateRoom);
  Field(b, panel, "RoomNameInput", 240, keys::kOnlineRoomName).gameObject().AddComponent<UI_RoomNameInput>();
  Button& enter = KeyButton(b, panel, "PlayPrivateButton", At(0, 0, {800, 150}), keys::kOnlineEnterRoom, {});
  enter.gameObject().AddComponent<UI_BtnPlayPrivateOnline>();
}

}  // namespace

// The player's own record as a table: a row per kind of match, wins and losses.
class UI_StatsTable : public Component {
 public:
  struct Row {
    // Pointers to members let one loop read any pair of counters: `stats->*row.wins` picks the
    // field named when the row was made. The two texts start null and Refresh uses them without a
    // check, so both must be set before a row is added to `rows`.
    std::int32_t StatsManager::*wins;
    std::int32_t StatsManager::*losses;
    Text* winsText = nullptr;
    Text* lossesText = nullptr;
  };
  std::vector<Row> rows;

  void Refresh() {
    const GameManager* settings = GameManager::Instance.of(engine());
    const StatsManager* stats = settings != nullptr ? settings->statsManager : nullptr;
    for (Row& row : rows) {
      row.winsText->text = stats != nullptr ? std::to_string(stats->*row.wins) : "0";
      row.lossesText->text = stats != nullptr ? std::to_string(stats->*row.losses) : "0";
    }
  }

 protected:
  // Reads the counters anew whenever the table becomes active, so they are current each time the
  // panel opens; they do not follow changes while it stays open.
  void OnEnable() override { Refresh(); }
};

namespace {

// The chosen tab of the statistics panel.
constexpr Color kChosenTabColor{1.0F, 0.84F, 0.2F, 1.0F};

// The online page: the player's rating and rank, a line saying why the table is missing, and the best players.
void BuildOnlineTable(GameObject& page) {
  auto& table = page.AddComponent<UI_OnlineLeaderboard>();
  table.standing = &MakeLabel(page, "OnlineStanding", Top(-270, {1000, 80}), "", 48);
  table.status = &MakeLabel(page, "OnlineBoardStatus", Top(-380, {1000, 160}), "", 44);
  constexpr int kLines = 10;
  constexpr float kPitch = 64.0F;
  GameObject& board = MakeRect(page, "OnlineBoard", Top(-380, {1000, kPitch * kLines}));
  for (int i = 0; i < kLines; ++i) {
    const float y = kPitch * kLines / 2.0F - kPitch * (static_cast<float>(i) + 0.5F);
    const std::string name = "OnlineBoardLine" + std::to_string(i + 1);
    UI_OnlineLeaderboard::Row row;
    row.rank = &MakeLabel(board, name + "Rank", At(-420, y, {140, kPitch}), "", 40, TextAlignment::MiddleRight);
    row.nick = &MakeLabel(board, name + "Nick", At(-20, y, {600, kPitch}), "", 40, TextAlignment::MiddleLeft);
    row.rating = &MakeLabel(board, name + "Rating", At(400, y, {200, kPitch}), "", 40, TextAlignment::MiddleRight);
    table.rows.push_back(row);
  }
}

void BuildLeaderboards(const MenuBuild& b) {
  GameObject& panel = Panel(b, "Leaderboards", keys::kStatsTitle);
  struct Line {
    const char* name;
    std::string_view key;
    std::int32_t StatsManager::*wins;
    std::int32_t StatsManager::*losses;
    float indent;
  };
  const std::array<Line, 8> lines = {{
      {"StatsEasy", keys::kStatsEasy, &StatsManager::sp_easy_wins, &StatsManager::sp_easy_loss, 60},
      {"StatsMedium", keys::kStatsMedium, &StatsManager::sp_medium_wins, &StatsManager::sp_medium_loss, 60},
      {"StatsHard", keys::kStatsHard, &StatsManager::sp_hard_wins, &StatsManager::sp_hard_loss, 60},
      {"StatsExpert", keys::kStatsExpert, &StatsManager::sp_expert_wins, &StatsManager::sp_expert_loss, 60},
      {"StatsComputerTotal", keys::kStatsTotal, &StatsManager::sp_total_wins, &StatsManager::sp_total_loss, 60},
      {"StatsOnline", keys::kStatsOnline, &StatsManager::mp_wins, &StatsManager::mp_loss, 0},
      {"StatsFinals", keys::kStatsChampionship, &StatsManager::ch_final_wins, &StatsManager::ch_final_loss, 0},
      {"StatsAll", keys::kStatsAllMatches, &StatsManager::total_wins, &StatsManager::total_loss, 0},
  }};
  // This device's record and the online table are two pages, chosen by the tabs above the back button.
  GameObject& devicePage = MakeRect(panel, "StatsDevicePage", FillParent());
  GameObject& onlinePage = MakeRect(panel, "StatsOnlinePage", FillParent());
  BuildOnlineTable(onlinePage);
  onlinePage.SetActive(false);
  const auto choose = [&panel, &devicePage, &onlinePage](bool online) {
    devicePage.SetActive(!online);
    onlinePage.SetActive(online);
    for (const auto& [name, chosen] : {std::pair{"StatsTabDevice", !online}, std::pair{"StatsTabOnline", online}}) {
      if (GameObject* tab = panel.FindChild(name))
        tab->GetComponent<Image>()->color = chosen ? kChosenTabColor : kButtonColor;
    }
  };
  KeyButton(
      b, panel, "StatsTabDevice", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {440, 135}, {-235, 200}}, keys::kStatsTabDevice,
      [choose] { choose(false); }, 44);
  KeyButton(
      b, panel, "StatsTabOnline", {{0.5F, 0}, {0.5F, 0}, {0.5F, 0}, {440, 135}, {235, 200}}, keys::kStatsOnline,
      [choose] { choose(true); }, 44);
  choose(false);
  // Right below the title, with rows close enough for the whole table to fit on a wide screen too.
  constexpr float kPitch = 72.0F;
  constexpr float kTopLevelGap = 16.0F;  // above each row that is not one against the computer
  float height = kPitch * static_cast<float>(lines.size() + 2);
  for (const Line& line : lines) height += line.indent == 0.0F ? kTopLevelGap : 0.0F;
  GameObject& table = MakeRect(devicePage, "StatsTable", Top(-250, {1000, height}));
  auto& stats = table.AddComponent<UI_StatsTable>();
  const auto cell = [&table](std::string name, float x, float y, float w, TextAlignment align, int size) -> Text& {
    return MakeLabel(table, std::move(name), At(x, y, {w, kPitch}), "", size, align);
  };
  float y = height / 2.0F - kPitch / 2.0F;
  // The column heads may be wider than their columns of short numbers: a long word ("Niederlagen") keeps its size.
  constexpr float kHeadWidth = 250.0F;
  Translate(cell("StatsHeadWins", 225, y, kHeadWidth, TextAlignment::MiddleCenter, 40), keys::kStatsWins);
  Translate(cell("StatsHeadLosses", 412, y, kHeadWidth, TextAlignment::MiddleCenter, 40), keys::kStatsLosses);
  y -= kPitch;
  Translate(cell("StatsComputer", -120, y, 760, TextAlignment::MiddleLeft, 44), keys::kStatsComputer);
  for (const Line& line : lines) {
    y -= kPitch;
    if (line.indent == 0.0F) y -= kTopLevelGap;
    Translate(cell(line.name, -140 + line.indent, y, 680 - line.indent, TextAlignment::MiddleLeft, 40), line.key);
    UI_StatsTable::Row row{line.wins, line.losses};
    row.winsText = &cell(std::string(line.name) + "Wins", 225, y, 220, TextAlignment::MiddleCenter, 44);
    row.lossesText = &cell(std::string(line.name) + "Losses", 412, y, 220, TextAlignment::MiddleCenter, 44);
    stats.rows.push_back(row);
  }
}

void BuildSelectCountry(const MenuBuild& b) {
  GameObject& panel = Panel(b, "SelectCountry", keys::kCountryChoose);
  // The list scrolls inside the band between the title and the back button.
  GameObject& view = MakeRect(panel, "CountryView", {{0, 0}, {1, 1}, {0.5F, 0.5F}, {-80, -510}, {0, -55}});
  GameObject& grid = MakeRect(view, "CountryGrid", {{0, 1}, {1, 1}, {0.5F, 1}, {0, 0}, {0, 0}});
  auto& select = panel.AddComponent<UI_CountrySelect>();
  select.CountryGrid = &grid;
  select.CountryPrefab = ObjectTemplate("CountryTile", [](GameObject& root) {
    auto& rect = root.AddComponent<RectTransform>();
    rect.anchorMin = {0.5F, 1};
    rect.anchorMax = {0.5F, 1};
    rect.pivot = {0.5F, 1};
    rect.sizeDelta = {UI_CountrySelect::kTileWidth, 170};
    auto& plate = root.AddComponent<Image>();
    plate.color = kBadgeColor;
    auto& button = root.AddComponent<Button>();
    auto& click = root.AddComponent<UI_CountryClick>();
    button.onClick.AddListener([&click] { click.OnClick(); });
    root.AddComponent<UI_Button>();
    auto& flag = MakeImage(root, "TileFlag", {{0, 0.5F}, {0, 0.5F}, {0, 0.5F}, {180, 120}, {30, 0}}, nullptr);
    flag.preserveAspect = true;
    flag.raycastTarget = false;
    MakeLabel(root, "TileName", {{0, 0}, {1, 1}, {0.5F, 0.5F}, {-260, 0}, {115, 0}}, "", 46, TextAlignment::MiddleLeft);
  });
  b.manager.countrySelect = &select;
  // Drawn over the list's overflow, so tiles pass under the title.
  // Tall enough to leave a gap under the title, so a tile passing beneath never touches its letters.
  Image& header =
      MakeImage(panel, "CountryHeader", {{0, 1}, {1, 1}, {0.5F, 1}, {0, 300}, {0, 0}}, nullptr, kMenuBackground);
  header.raycastTarget = true;
  GameObject* title = panel.FindChild("SelectCountryTitle");
  title->SetParent(&header.gameObject());
  Image& footer =
      MakeImage(panel, "CountryFooter", {{0, 0}, {1, 0}, {0.5F, 0}, {0, 190}, {0, 0}}, nullptr, kMenuBackground);
  footer.raycastTarget = true;
  GameObject* back = panel.FindChild("SelectCountryBack");
  back->SetParent(&footer.gameObject());
  // Lying, the header is lower and the back button moves up beside the title: the list gets most of the height,
  // a thin band below it hiding the tiles scrolled past its end.
  Image& edge = MakeImage(panel, "CountryEdge", {{0, 0}, {1, 0}, {0.5F, 0}, {0, 0}, {0, 0}}, nullptr, kMenuBackground);
  edge.raycastTarget = true;
  auto& arrangement = panel.AddComponent<LyingArrangement>();
  arrangement.Add(edge.gameObject(), {{0, 0}, {1, 0}, {0.5F, 0}, {0, 24}, {0, 0}});
  arrangement.Add(view, {{0, 0}, {1, 1}, {0.5F, 0.5F}, {-80, -230}, {0, -83}});
  arrangement.Add(header.gameObject(), {{0, 1}, {1, 1}, {0.5F, 1}, {0, 190}, {0, 0}});
  // Between the back button and the same room on the right, so a long title is drawn smaller rather than under it.
  arrangement.Add(*title, {{0, 1}, {1, 1}, {0.5F, 1}, {-800, 130}, {0, -30}});
  arrangement.Add(footer.gameObject(), {{0, 1}, {0, 1}, {0, 1}, {380, 190}, {0, 0}});
  arrangement.Add(*back, {{0, 0}, {0, 0}, {0, 0}, {300, 135}, {40, 27}});
  arrangement.Apply();
  // The back button leaves without a choice.
  UI_CountrySelect* target = &select;
  back->GetComponent<Button>()->onClick.RemoveAllListeners();
  back->GetComponent<Button>()->onClick.AddListener([target] { target->BackClick(); });
}

void BuildHelpSlide(GameObject& help, int index, const HelpPicture& picture, const PictureHandle& ball) {
  GameObject& slide = MakeRect(help, "HelpSlide" + std::to_string(index + 1), FillParent());
  GameObject& board =
      MakeRect(slide, "HelpBoard", At(0, 220, {kHelpCell * (kHelpCols + 1), kHelpCell * (kHelpRows + 2)}));
  BuildHelpBoard(board, picture, ball);
  Translate(MakeLabel(slide, "HelpText", At(0, -530, {960, 300}), "", 48), picture.key);
}

void BuildHelp(const MenuBuild& b) {
  // A tap anywhere goes on to the next slide.
  Image& dim = MakeImage(b.canvas, "Help", FillParent(), nullptr, kMenuBackground);
  GameObject& helpObject = dim.gameObject();
  auto& help = helpObject.AddComponent<UI_Help>();
  UI_Help* target = &help;
  helpObject.AddComponent<Button>().onClick.AddListener([target] { target->NextSlide(); });
  Translate(MakeLabel(helpObject, "HelpTitle", Top(-90, {1000, 120}), "", 72), keys::kHelpTitle);
  const PictureHandle ball = b.scene.engine().resources().LoadPicture("Pictures/ball");
  const IntPair c{2, 3};
  const std::vector<HelpPicture> pictures = {
      {keys::kHelpSlide1, {{c, {3, 4}, kPlayer1Ink}}},
      {keys::kHelpSlide2, {{c, {2, 4}, kPlayer1Ink}, {{2, 4}, {3, 4}, kPlayer2Ink}}, true},
      // The line there before makes (1,4) a touched point: the ball bounces off it.
      {keys::kHelpSlide3,
       {{{1, 3}, {1, 4}, kPlayer2Ink, true}, {c, {1, 4}, kPlayer1Ink, false, true}, {{1, 4}, {2, 5}, kPlayer1Ink}}},
      {keys::kHelpSlide4, {{{2, 5}, {2, 6}, kPlayer1Ink}, {{2, 6}, {2, 7}, kPlayer1Ink}}, false, 1},
      // In the corner with its one free line just drawn: no step is left.
      {keys::kHelpSlide5, {{{1, 2}, {1, 1}, kPlayer2Ink}, {{1, 1}, {0, 0}, kPlayer1Ink}}},
      {keys::kHelpSlide6, {{{2, 1}, {2, 0}, kPlayer1Ink}, {{2, 0}, {2, -1}, kPlayer1Ink}}, false, 2},
  };
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    BuildHelpSlide(helpObject, static_cast<int>(i), pictures[i], ball);
    help.Slides.push_back(helpObject.FindChild("HelpSlide" + std::to_string(i + 1)));
  }
  help.nextButton = &KeyButton(
                         b, helpObject, "HelpNextButton", {{1, 0}, {1, 0}, {1, 0}, {320, 165}, {-40, 40}},
                         keys::kHelpNext, [target] { target->NextSlide(); }, 44)
                         .gameObject();
  helpObject.AddComponent<UI_Overlay>().close = [target] { target->CloseHelp(); };
  KeyButton(
      b, helpObject, "HelpCloseButton", {{0, 0}, {0, 0}, {0, 0}, {320, 165}, {40, 40}}, keys::kHelpGotIt,
      [target] { target->CloseHelp(); }, 44);
  b.manager.helpMenu = &help;
  helpObject.SetActive(false);
}

}  // namespace

void BuildMainMenuScene(Scene& scene) {
  AddGameServices(scene);
  // ---- rating, sharing and consent (long-lived, before anything that waits for consent) ----
  const GameLinks links = LoadGameLinks(scene.engine().resources());
  AddSocialServices(scene, links);
  // ---- end ----
  scene.CreateObject("Main Camera").AddComponent<Camera>().backgroundColor = kMenuBackground;

  GameObject& canvasObject = scene.CreateObject("Canvas");
  auto& canvas = canvasObject.AddComponent<Canvas>();
  canvas.referenceResolution = {1080.0F, 1920.0F};
  canvas.matchWidthOrHeight = 0.5F;
  canvas.fitReference = true;  // every shape shows the whole design, the background fills the rest
  scene.CreateObject("EventSystem").AddComponent<EventSystem>();

  auto& manager = scene.CreateObject("MainMenuManager").AddComponent<MainMenuManager>();
  // Back from a cup's match, the menu opens on the cup.
  const GameManager* game = GameManager::Instance.of(scene.engine());
  if (game != nullptr && game->gameType == GameType::Championship &&
      game->championship.stage != Championship::Stage::None) {
    manager.startPanel = "Championship";
  }
  const MenuBuild b{scene, canvasObject, manager, scene.engine().resources().LoadPicture("Pictures/button"),
                    !links.GamePage().empty()};
  AddMenuBackdrop(canvasObject, scene.engine().resources().LoadPicture("Pictures/ball"));
  BuildMain(b);
  BuildPlayMode(b);
  BuildSinglePlayer(b);
  BuildHotseat(b);
  BuildChampionship(b);
  BuildOnline(b);
  BuildOnlinePrivate(b);
  BuildLeaderboards(b);
  BuildSelectCountry(b);
  BuildHelp(b);
  BuildMatches(b);
  // The back key on the main panel and the Quit button ask before the game quits.
  ConfirmDialog& quit = BuildConfirmDialog(
      canvasObject,
      {.name = "QuitDialog", .questionKey = keys::kMenuQuitQuestion, .yesKey = keys::kMenuYes, .noKey = keys::kMenuNo});
  auto& quitQuestion = canvasObject.AddComponent<QuitQuestion>();
  quitQuestion.dialog = &quit;
  Engine* engine = &scene.engine();
  quitQuestion.quit = [engine] {
    if (GameManager* settings = GameManager::Instance.of(*engine)) settings->QuitApp();
  };
  AddSettingsNotice(canvasObject);
  AddMenuKeyboard(scene, canvasObject);
  std::vector<GameObject*> folded;
  // The lists (countries, the cup) are not folded: they arrange themselves.
  for (UI_MenuScreen* panel : manager.MenuPanels) {
    const std::string& name = panel->gameObject().name();
    if (name != "SelectCountry" && name != "Championship") folded.push_back(&panel->gameObject());
  }
  if (GameObject* help = canvasObject.FindChild("Help")) folded.push_back(help);
  LyingLayout& lying = AddLyingLayout(canvasObject, std::move(folded));
  lying.arranged = {{canvasObject.FindChild("Championship"), kCupLyingReference},
                    {canvasObject.FindChild("SelectCountry"), kCountriesLyingReference}};
}

}  // namespace ps
