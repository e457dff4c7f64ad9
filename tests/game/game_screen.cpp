/*
 * Runs the whole game in a headless engine so that tests can play it by pointer and read the
 * result. The constructor fills the engine's in-memory resources, settings and services from the
 * parameters, and only then loads the scenes and steps two frames. The drag and tap helpers turn a
 * direction or an object's name into pointer events with frames run in between, and Settle then
 * runs frames until play can go on. The step helpers read the drawn edges back from the map of the
 * running match.
 */
#include "tests/game/game_screen.h"

#include <algorithm>
#include <variant>

#include "ai/expert_job.h"
#include "board/directions.h"
#include "board/map.h"
#include "match/play_manager.h"
#include "net/room_service.h"
#include "platform/ui.h"
#include "render/draw_script.h"
#include "stats/stats_manager.h"

namespace ps {

namespace {

constexpr const char* kCatalogue =
    "Italy | it | #0066B3 | blue | #FFFFFF | white\n"
    "Germany | de | #FFFFFF | white | #111111 | dark\n"
    "Brazil | br | #FEDD00 | orange | #0038A8 | blue\n";

constexpr const char* kEnglish =
    "wins=wins\nItaly=Italy\nGermany=Germany\nBrazil=Brazil\nSpain=Spain\nFrance=France\nNetherlands=Netherlands\n"
    "Portugal=Portugal\nJapan=Japan\nMexico=Mexico\nArgentina=Argentina\nplay_again=Play "
    "again\ncup_quarter_final=Quarter-final\n"
    "cup_semi_final=Semi-final\ncup_final=Final\ndifficulty_easy=Easy\ndifficulty_medium=Medium\ndifficulty_hard=Hard\n"
    "online_no_server=No server at\nonline_no_internet=No internet\n"
    "game_your_turn=Your turn\ngame_thinking=Thinking...\ngame_opponent_turn=Opponent's turn\n"
    "country_player_1=Player 1\ncountry_player_2=Player 2\nreplay_copy=Copy\nreplay_copy_link=Copy link\n"
    "replay_copied=Copied\nmatches_refused=Cannot open this match:\n"
    "stats_rating=Rating\nstats_rank=Rank\nstats_unranked=Not ranked yet\nstats_online_offline=Needs the network\n"
    "stats_online_loading=Loading...\nstats_online_none=No ratings here\nstats_online_empty=Nobody rated yet\n"

    "replay_analyse=Analyse\nreplay_stop=Stop\nreplay_accuracy=Accuracy\n";
constexpr const char* kGerman =
    "wins=gewinnt\nItaly=Italien\nGermany=Deutschland\nBrazil=Brasilien\nplay_again=Nochmal\n"
    "game_your_turn=Du bist dran\n";
constexpr const char* kLinks =
    "game_title=Paper Soccer\nstore_link=https://game.example/page?id=\npackage_name=org.example.soccer\n"
    "developer_page=https://game.example/dev\nsupport_email=help@game.example\n"
    "privacy_policy=https://game.example/privacy\nprivacy_document=https://game.example/policy.html\n";
constexpr const char* kConsentTexts =
    "consent_title=Your privacy\nconsent_message=May we?\nconsent_policy=privacy policy\nconsent_accept=allow\n"
    "consent_decline=do not allow\nconsent_privacy_button=Privacy\n";
constexpr const char* kSocialTexts =
    "rate_title=Enjoying it?\nrate_message=Tell us\nrate_positive=Love it\nrate_neutral=Okay\nrate_negative=No\n"
    "rate_later=Not now\nshare_copied=Copied\nmenu_rate=Rate\nmenu_share=Share\nmenu_more_games=More\n";

// The flag codes of a catalogue's lines (the second field).
std::vector<std::string> FlagCodes(const std::string& catalogue) {
  // "Italy | it | #0066B3" has bars at 6 and 11; the four characters between them, " it ", are
  // trimmed to "it". A line with fewer than two bars adds no code.
  std::vector<std::string> codes;
  std::size_t start = 0;
  while (start < catalogue.size()) {
    // find gives npos on a last line without a newline; min turns that into the text's end, and
    // start = end + 1 then ends the loop.
    const std::size_t end = std::min(catalogue.find('\n', start), catalogue.size());
    const std::string line = catalogue.substr(start, end - start);
    const std::size_t a = line.find('|');
    const std::size_t b = a == std::string::npos ? a : line.find('|', a + 1);
    if (b != std::string::npos) {
      std::string code = line.substr(a + 1, b - a - 1);
      code.erase(0, code.find_first_not_of(' '));
      code.erase(code.find_last_not_of(' ') + 1);
      codes.push_back(code);
    }
    start = end + 1;
  }
  return codes;
}

// A function of its own because the engine is built in the constructor's initializer list, before
// the body could fill these in.
HeadlessParams Headless(const GameScreenParams& p) {
  HeadlessParams h;
  h.screenWidth = p.width;
  h.screenHeight = p.height;
  h.screenDpi = p.dpi;
  h.device.reachability = p.reachability;
  return h;
}

}  // namespace

// Six fields to a line, as in kCatalogue, whose three rows open this list too. kEnglish has a name
// for all ten countries, kGerman only for those three.
const char* const kTenCountries =
    "Italy | it | #0066B3 | blue | #FFFFFF | white\n"
    "Germany | de | #FFFFFF | white | #111111 | dark\n"
    "Brazil | br | #FEDD00 | orange | #0038A8 | blue\n"
    "Spain | es | #C60B1E | red | #FFC400 | orange\n"
    "France | fr | #002395 | blue | #FFFFFF | white\n"
    "Netherlands | nl | #FF6200 | orange | #FFFFFF | white\n"
    "Portugal | pt | #C8102E | red | #006600 | green\n"
    "Japan | jp | #0B2C8F | blue | #FFFFFF | white\n"
    "Mexico | mx | #006847 | green | #FFFFFF | white\n"
    "Argentina | ar | #75AADB | blue | #111111 | dark\n";

GameScreen::GameScreen(const GameScreenParams& params) : engine(Headless(params)) {
  // The seeded source goes in before the scenes are loaded, so that a draw made while they start
  // also comes from the seed.
  engine.SetRandom(std::make_unique<SeededRandom>(params.seed));
  MemoryResources& r = engine.memoryResources();
  const std::string catalogue = params.catalogue.empty() ? std::string(kCatalogue) : params.catalogue;
  r.AddText("countries/catalogue", catalogue);
  // Flag pictures follow the catalogue in use, so a test with its own catalogue gets a picture for
  // each code in it.
  for (const std::string& flag : FlagCodes(catalogue)) r.AddPicture("Flags/" + flag, 320, 240);
  for (const auto& [key, value] : params.stored) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      engine.memorySettings().SetString(key, *text);
    } else {
      engine.memorySettings().SetInt(key, std::get<int>(value));
    }
  }
  r.AddText("Languages/values", kEnglish);
  r.AddText("Languages/values_de", kGerman);
  for (const char* clip : {"menu intro", "menu music", "crowd sounds", "click2"})
    r.AddClip(std::string("Sounds/") + clip, 20.0F);
  r.AddClip("Sounds/goal score", 2.0F);
  r.AddClip("Sounds/ball kick", 0.15F);
  r.AddClip("Sounds/ball bounce", 0.1F);
  r.AddText("Config/links", params.links.empty() ? std::string(kLinks) : params.links);
  r.AddText("Consent/values", kConsentTexts);
  r.AddText("Quorvel/SocialSystem/values/values", kSocialTexts);
  if (params.adverts) {
    r.AddText("Adverts/catalogue",
              "rate=Adverts/rate|rate_title|rate_text|rate\nonline=Adverts/online|online_title|x|online\n");
    r.AddText("Adverts/values",
              "rate_title=Like it?\nrate_text=Tell others\nrate_action=Rate it\nclose=Close\n"
              "online_title=Play a friend\nonline_action=Open a room\n");
  }
  engine.memorySettings().RecordStartupNotice(params.settingsNotice);
  // Written after the stored values, so this flag has the last word on the key.
  if (params.consentAnswered) engine.memorySettings().SetInt("gdprfirst", 0);
  if (params.rooms != nullptr) engine.services().Set<RoomService>(params.rooms);
  if (params.expertJobs != nullptr) engine.services().Set<ExpertJobMaker>(params.expertJobs);
  GameLaunch launch;
  launch.room = params.room;
  launch.nickname = params.nickname;
  launch.replay = params.replay;
  launch.replayRefused = params.replayRefused;
  launch.mode = params.mode;
  launch.level = params.level;
  launch.country1 = params.country1;
  launch.country2 = params.country2;
  engine.LoadScene(RegisterGameScenes(engine, launch));
  engine.Step();
  engine.Step();
}

GameScreen::~GameScreen() = default;

// Needs a running match: the instance can be null without one, as Settle allows for.
PlayManager& GameScreen::pm() const { return *PlayManager::Instance.of(engine); }

DrawScript& GameScreen::draw() { return *engine.FindObjectOfType<DrawScript>(); }

StatsManager& GameScreen::stats() { return *engine.FindObjectOfType<StatsManager>(); }

GameObject& GameScreen::Find(const std::string& name) { return *engine.Find(name, true); }

// Starts in the middle of the screen and gives each pointer event a frame of its own: press, half
// way, full way, release. Four frames pass in one drag.
void GameScreen::Drag(Vector2 delta) {
  const Vector2 start{static_cast<float>(engine.input().screenWidth()) / 2.0F,
                      static_cast<float>(engine.input().screenHeight()) / 2.0F};
  engine.PressPointer(start.x, start.y);
  engine.Step();
  engine.MovePointer(start.x + delta.x / 2.0F, start.y + delta.y / 2.0F);
  engine.Step();
  engine.MovePointer(start.x + delta.x, start.y + delta.y);
  engine.Step();
  engine.ReleasePointer(start.x + delta.x, start.y + delta.y);
  engine.Step();
}

void GameScreen::DragStep(int dir) {
  const IntPair o = DirectionOffset(dir);
  const Vector3 unit = Vector3{static_cast<float>(o.x), static_cast<float>(o.y), 0.0F}.normalized();
  // Normalizing keeps each drag 250 long, whatever the direction: an offset of (1, 1) becomes
  // about (177, 177), a straight one of (1, 0) becomes (250, 0).
  Drag({unit.x * 250.0F, unit.y * 250.0F});
}

void GameScreen::TapObject(const std::string& name) {
  const Rect rect = Find(name).GetComponent<RectTransform>()->PixelRect();
  engine.Tap(rect.center().x, rect.center().y);
  engine.Step();
}

bool GameScreen::Settle(int maxFrames) {
  return engine.StepUntil(
      [this] {
        const PlayManager* p = PlayManager::Instance.of(engine);
        // Settled means nothing is being drawn, the computer neither waits to start nor is at
        // work, and the player has control. After the end of a match control need not return, so
        // there finished drawing is enough. The null test comes first because draw() dereferences
        // what it finds.
        return p == nullptr || (!draw().drawingMoves && !p->willStartAI && !p->aiEngaged && p->canControl) ||
               (p->gameEnded() && !draw().drawingMoves);
      },
      maxFrames);
}

int GameScreen::StepCount() const {
  int steps = 0;
  // Edges with Player 0 belong to no player, so they do not count as steps.
  for (const Edge* e : pm().gameMap->edges) steps += e->Player != 0 ? 1 : 0;
  return steps;
}

int GameScreen::StepDirection(int index) const {
  int seen = 0;
  for (const Edge* e : pm().gameMap->edges) {
    if (e->Player == 0) continue;
    // index counts the players' edges from 0 in the map's order. With Player values 0, 0, 1, 2 and
    // index 1, the two zeros are skipped, the third edge raises seen to 1 and the fourth is the
    // answer. An index past the end gives -1.
    if (seen++ == index) return DirectionOf(e->point2->x - e->point1->x, e->point2->y - e->point1->y);
  }
  return -1;
}

// preferred sets the order, and a direction outside it is not tried: -1 means that none of those
// listed is legal, not that the player is stuck.
int FirstLegalDirection(const PlayManager& pm, const std::vector<int>& preferred) {
  for (const int dir : preferred) {
    const IntPair o = DirectionOffset(dir);
    Point* to = pm.gameMap->getPoint(pm.currentLocation->x + o.x, pm.currentLocation->y + o.y);
    if (to != nullptr && pm.gameMap->GetMoveResult(pm.currentLocation, to, pm.PlayerNum) != MoveResult::Rejected)
      return dir;
  }
  return -1;
}

}  // namespace ps
