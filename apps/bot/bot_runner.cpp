/*
 * Sets up a headless engine with in-memory resources, a network room service and the game's
 * scenes, then drives it so that the game plays online matches unattended. Frame steps the engine
 * and then looks at the match: it records a decision, hands the turn to the computer or asks for
 * another match. It finds these moments by comparing the match with flags kept from earlier
 * frames. Results and rating changes pile up in lists for the caller to read.
 */
#include "apps/bot/bot_runner.h"

#include <cmath>
#include <string>

#include "backends/headless/headless_engine.h"
#include "base/random.h"
#include "board/edge.h"
#include "board/point.h"
#include "match/match.h"
#include "match/play_manager.h"
#include "net/native/net_rooms.h"
#include "online/tarvix_multiplayer.h"
#include "platform/engine_local.h"
#include "platform/settings.h"
#include "screens/game_scenes.h"

namespace ps {

namespace {

// The codes in the second column return in the flag paths the constructor registers, and
// kCountries repeats the names. A new country has to be added in all three places, and the seed's
// modulus raised with them.
constexpr const char* kCatalogue =
    "Italy | it | #0066B3 | blue | #FFFFFF | white\n"
    "Germany | de | #FFFFFF | white | #111111 | dark\n"
    "Brazil | br | #FEDD00 | orange | #0038A8 | blue\n"
    "France | fr | #0055A4 | blue | #FFFFFF | white\n";
const char* const kCountries[] = {"Italy", "Germany", "Brazil", "France"};

const char* StateName(ClientState state) {
  switch (state) {
    case ClientState::Disconnected: return "disconnected";
    case ClientState::Connecting: return "connecting";
    case ClientState::ConnectedToMaster: return "outside a room";
    case ClientState::Joining: return "joining";
    case ClientState::Joined: return "in room";
    case ClientState::Leaving: return "leaving";
  }
  return "?";
}

const char* MatchStateName(MatchState state) {
  switch (state) {
    case MatchState::Waiting: return "waiting";
    case MatchState::Playing: return "playing";
    case MatchState::Decided: return "decided";
  }
  return "?";
}

// An edge with point1 at 4,5 and point2 at 5,6, taken by player 1, becomes "4,5>5,6:1;". Every
// step ends in a semicolon, the last one too, so counting semicolons counts steps.
std::string BoardText(const Match& match) {
  std::string text;
  for (const MatchStep& step : match.steps()) {
    const Edge& e = *step.edge;
    text += std::to_string(e.point1->x) + "," + std::to_string(e.point1->y) + ">" + std::to_string(e.point2->x) + "," +
            std::to_string(e.point2->y) + ":" + std::to_string(step.player) + ";";
  }
  return text;
}

}  // namespace

BotRunner::BotRunner(const BotParams& params) : params_(params) {
  HeadlessParams headless;
  headless.device.reachability = InternetReachability::LocalNetwork;
  headless.recordDrawList = false;
  engine_ = std::make_unique<HeadlessEngine>(headless);
  engine_->SetRandom(std::make_unique<SeededRandom>(params.seed));
  engine_->SetTimeScale(params.timeScale);
  MemoryResources& r = engine_->memoryResources();
  r.AddText("countries/catalogue", kCatalogue);
  for (const char* flag : {"Flags/it", "Flags/de", "Flags/br", "Flags/fr"}) r.AddPicture(flag, 32, 24);
  r.AddText("Languages/values", "wins=wins\n");
  rooms_ = CreateNetworkRoomService();
  // The listener keeps `this`, which stays valid because a BotRunner can't be copied or moved.
  rooms_->onRated.AddListener([this](double before, double after) { ratings_.emplace_back(before, after); });
  // Registered as a plain pointer: rooms_ remains the owner, unlike the connect settings below,
  // which are handed over to the services.
  engine_->services().Set<RoomService>(rooms_.get());
  ConnectSettings connect;
  connect.serverUrl = params.serverUrl;
  engine_->services().Own(std::make_unique<ConnectSettings>(connect));
  GameLaunch launch;
  launch.mode = GameType::Online;
  launch.level = params.level;
  // The seed picks the country as well as the random sequence: seed 1 plays as Germany, seed 6 as
  // Brazil.
  launch.country1 = kCountries[params.seed % 4];
  launch.room = params.room;
  launch.nickname = params.nickname;
  // Nobody to ask: the bot plays as a player who has answered the privacy question.
  engine_->settings().SetInt("gdprfirst", 0);
  // Comes last, so the services, resources and settings above are in place when the scene is
  // loaded.
  engine_->LoadScene(RegisterGameScenes(*engine_, launch));
}

BotRunner::~BotRunner() {
  // The game's components let go of the room service before it goes.
  engine_.reset();
  rooms_.reset();
}

bool BotRunner::Done() const { return static_cast<int>(matches_.size()) >= params_.matches; }

void BotRunner::Frame(double seconds) {
  engine_->Step(seconds);
  PlayManager* pm = PlayManager::Instance.of(*engine_);
  TarvixMultiplayer* online = TarvixMultiplayer::Instance.of(*engine_);
  // Without both objects there is no match to look at, and the flags keep their values for a later
  // frame.
  if (pm == nullptr || online == nullptr) return;
  const bool live = !pm->gameEnded();
  // A running match arms the next request. The flag starts out true, so nothing is asked for
  // before a first match has been live.
  if (live) askedAgain_ = false;
  // True only in the frame where a live match turns out to have ended, so each decision is
  // recorded once. A match that ended undecided is not recorded and doesn't count towards Done.
  if (wasLive_ && !live && pm->match.state() == MatchState::Decided) {
    matches_.push_back({pm->GetWinPlayer(), online->myPlayerNumber, online->hasTwoPlayersMP(), BoardText(pm->match)});
    lastDecidedAt_ = engine_->time().unscaledTime;
  }
  wasLive_ = live;
  // The computer plays this side's turn whenever the controller lets it act.
  if (live && pm->canControl && !pm->aiEngaged && !pm->willStartAI) pm->StartAiCallback();
  // The next match once the end panel is up.
  const GameObject* endPanel = pm->widgets.EndGamePanel;
  // The panel can stay up for many frames; askedAgain_ limits the request to one per match, and
  // Done stops it after the last match wanted.
  if (!live && !askedAgain_ && !Done() && endPanel != nullptr && endPanel->activeInHierarchy()) {
    askedAgain_ = true;
    pm->PlayAgain();
  }
}

std::string BotRunner::Status() const {
  std::string text = params_.nickname + ": " + StateName(rooms_->State());
  // Null outside a room, in which case the line goes on without the room part.
  if (const RoomInfo* room = rooms_->CurrentRoom()) {
    int inactive = 0;
    for (const RoomPlayer* player : rooms_->PlayerList()) inactive += player->isInactive ? 1 : 0;
    text += " " + room->name + " with " + std::to_string(rooms_->PlayerCount()) + " players";
    if (inactive > 0) text += " (" + std::to_string(inactive) + " inactive)";
  }
  const PlayManager* pm = PlayManager::Instance.of(*engine_);
  const TarvixMultiplayer* online = TarvixMultiplayer::Instance.of(*engine_);
  if (pm != nullptr && online != nullptr) {
    text += std::string(", match ") + MatchStateName(pm->match.state()) + (pm->gameEnded() ? " (ended)" : "") + ", " +
            std::to_string(pm->match.steps().size()) + " steps, player " + std::to_string(pm->PlayerNum) +
            " to move, I am " + std::to_string(online->myPlayerNumber) +
            (online->playerReady() ? ", ready" : ", not ready") + (online->hasPlayersReady() ? ", both ready" : "");
    if (online->turnManager) text += ", turn " + std::to_string(online->turnManager->Turn());
    if (pm->widgets.EndGamePanel != nullptr && pm->widgets.EndGamePanel->activeInHierarchy()) text += ", end panel up";
  }
  // Until a match has been decided, lastDecidedAt_ is 0 and this is the engine's whole running
  // time; the wording below changes to match.
  const double since = engine_->time().unscaledTime - lastDecidedAt_;
  text += ", " + std::to_string(static_cast<long>(std::lround(since))) +
          (matches_.empty() ? " s without a decided match" : " s since its last decided match");
  return text;
}

}  // namespace ps
