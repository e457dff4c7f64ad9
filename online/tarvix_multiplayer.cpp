/*
 * Runs an online match between this player and one opponent in a shared room. InitMultiplayer
 * publishes the local country and readiness and enters a room; once both players are ready,
 * CheckMatchStart builds the turn manager and begins the match, and the host draws who starts. Own
 * steps go out through MakeMoveMultiplayer, while the other side's come through the turn manager
 * to HearStep, which replays them on the local board before adjusting the clock. A running match
 * can also end by a drop-out or by time. The board and match state live in playManager;
 * opponentFresh_ keeps one readiness from starting two matches.
 */
#include "online/tarvix_multiplayer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/log.h"
#include "base/random.h"
#include "board/map.h"
#include "board/point.h"
#include "countries/country_info.h"
#include "countries/country_manager.h"
#include "localization/language_manager.h"
#include "localization/string_keys.h"
#include "match/game_manager.h"
#include "match/match_archiver.h"
#include "match/play_manager.h"
#include "online/peer_text.h"
#include "online/tarvix_connect.h"
#include "platform/engine.h"
#include "platform/single_instance.h"
#include "platform/ui.h"

namespace ps {

const EngineInstance<TarvixMultiplayer> TarvixMultiplayer::Instance;

namespace {

constexpr const char* kCountryKey = "country";
constexpr const char* kReadyKey = "ready";
constexpr const char* kStartingPlayerCall = "SetStartingPlayer";
constexpr double kJoinRetrySeconds = 5.0;
constexpr float kFramePollSeconds = 0.02F;

void Show(GameObject* object, bool shown) {
  if (object != nullptr && object->activeSelf() != shown) object->SetActive(shown);
}

// Seconds as the log shows them: whole numbers without a fraction.
std::string Seconds(float seconds) {
  // The size limit keeps the cast to int in range: 20 seconds is logged as 20, while a value with
  // a fraction, or from a million up, goes through std::to_string.
  if (std::floor(seconds) == seconds && std::fabs(seconds) < 1.0e6F) return std::to_string(static_cast<int>(seconds));
  return std::to_string(seconds);
}

// Used for the log and for the names on the board, so the opponent's nickname is bounded in both
// places; a null player gives an empty name.
std::string PeerName(const RoomPlayer* player) {
  return player != nullptr ? CleanPeerText(player->nickName, kMaxPeerNameLength) : std::string();
}

// The service's text form of a player, for the log.
std::string PlayerText(const RoomPlayer& player) {
  return "#" + std::to_string(player.actorNumber) + " '" + PeerName(&player) + "'" +
         (player.isInactive ? " (inactive)" : "") + (player.isLocal ? " (local)" : "");
}

// A step value: [x, y] as two 32-bit integers.
bool ReadStep(const RoomValue& move, int& x, int& y) {
  if (!move.is_array() || move.size() != 2 || !move[0].is_number_integer() || !move[1].is_number_integer())
    return false;
  const auto a = move[0].get<std::int64_t>();
  const auto b = move[1].get<std::int64_t>();
  // Compared at 64 bits before narrowing, since 4294967297 would otherwise turn into 1. x and y
  // are written only on success, so a caller keeps its starting values after a refusal.
  if (a < INT32_MIN || a > INT32_MAX || b < INT32_MIN || b > INT32_MAX) return false;
  x = static_cast<int>(a);
  y = static_cast<int>(b);
  return true;
}

}  // namespace

RoomService* TarvixMultiplayer::service() const { return FindRoomService(engine()); }

void TarvixMultiplayer::Awake() {
  if (!ClaimInstance(Instance, *this, SurviveLoads::No)) return;
  if (RoomService* rooms = service()) Subscribe(*rooms);
}

void TarvixMultiplayer::OnDestroy() {
  // Taken first because Unsubscribe clears subscribed_. The listeners go before LeaveRoom, so
  // leaving does not call back into a component that is being destroyed.
  RoomService* rooms = subscribed_;
  Unsubscribe();
  turnManager.reset();
  // Leaving the screen keeps the seat for a moment: the opponent sees a drop-out first.
  if (rooms != nullptr && rooms->IsConnected() && rooms->InRoom()) rooms->LeaveRoom(true);
}

void TarvixMultiplayer::Subscribe(RoomService& rooms) {
  subscribed_ = &rooms;
  // The number ties an id to its event, and the switch in Unsubscribe must use the same ones. A
  // new listener needs its own number and case, because the default branch takes the id for the
  // player properties listener.
  const auto keep = [this](int which, ListenerId id) { listeners_.emplace_back(which, id); };
  keep(0, rooms.onJoinedRoom.AddListener([this] {
    const RoomService* now = service();
    // A room of another shape is left again by the connection: nothing is played there.
    if (now == nullptr || !now->InRoom() || !IsGameRoom(now->CurrentRoom())) return;
    PlayManager* pm = playManager;
    // A match cut off by a lost connection cannot go on in a new room: it is dropped, unrecorded.
    if (pm != nullptr && !pm->gameEnded() && OnlineGameCheck()) {
      Log("Interrupted match abandoned");
      pm->StartMatch();
    } else if (pm != nullptr && pm->match.state() == MatchState::Decided && OnlineGameCheck()) {
      // The other side started afresh when this one dropped out; the old end panel and score go with it.
      pm->StartMatch();
    }
    // Actors noted as gone before this entry must not hide a departure that happens from now on.
    leftActors_.clear();
    Log("Have entered room");
    OnPlayerJoin(currentPlayer());
  }));
  keep(1, rooms.onPlayerEnteredRoom.AddListener([this](const RoomPlayer& player) {
    // Someone who comes back can leave again, and that departure has to be handled anew.
    leftActors_.erase(player.actorNumber);
    Log("Other player arrived");
    OnPlayerJoin(&player);
  }));
  keep(2, rooms.onPlayerLeftRoom.AddListener([this](const RoomPlayer& player) { OnOtherPlayerLeft(player); }));
  keep(3, rooms.onLeftRoom.AddListener([] { Log("OnLeftRoom()"); }));
  keep(4, rooms.onDisconnected.AddListener([this](DisconnectCause) {
    if (playManager != nullptr && playManager->gameType == GameType::Online) {
      Show(playManager->widgets.DisconnectedPanel, true);
    }
  }));
  // Shared by the master and lobby events, so a connection that comes up after InitMultiplayer
  // still leads into a room.
  const auto toRoom = [this] {
    if (!OnlineGameCheck()) return;
    if (TarvixConnect* connect = TarvixConnect::Instance.of(engine())) connect->JoinARoom();
  };
  keep(5, rooms.onConnectedToMaster.AddListener(toRoom));
  keep(6, rooms.onJoinedLobby.AddListener(toRoom));
  keep(7, rooms.onEvent.AddListener([this](std::uint8_t code, const RoomValue& content, int sender) {
    // A start is tried before the event is passed on: the opponent's first message may arrive
    // ahead of this side's next Update, and the turn manager that has to receive it is created by
    // CheckMatchStart.
    CheckMatchStart();
    if (turnManager) turnManager->OnEvent(code, content, sender);
  }));
  keep(8, rooms.onRoomPropertiesUpdate.AddListener([this](const PropertyTable& changes) {
    CheckMatchStart();
    if (turnManager) turnManager->OnRoomPropertiesChanged(changes);
  }));
  keep(9,
       rooms.onRemoteCall.AddListener([this](int view, const std::string& method, const RoomValue& args, int sender) {
         if (view != kNetworkViewId || method != kStartingPlayerCall) return;
         // A pending start comes first because it resets startingPlayerSet_ and would wipe out a
         // choice accepted before it.
         CheckMatchStart();
         SetStartingPlayer(args, sender);
       }));
  keep(10, rooms.onPlayerPropertiesUpdate.AddListener([this](const RoomPlayer& player, const PropertyTable& changes) {
    if (player.isLocal) return;
    const auto ready = changes.is_object() ? changes.find(kReadyKey) : changes.end();
    // Readiness going to false shows that the opponent has left the last match behind, so its next
    // true may start a new one.
    if (changes.is_object() && ready != changes.end() && ready->is_boolean() && !ready->get<bool>())
      opponentFresh_ = true;
    // The opponent's readiness starts the match before anything it sends next is handled.
    CheckMatchStart();
    if (changes.is_object() && changes.contains(kCountryKey)) UpdatePlayersInfo();
  }));
}

void TarvixMultiplayer::Unsubscribe() {
  RoomService* rooms = subscribed_;
  if (rooms == nullptr) return;
  for (const auto& [which, id] : listeners_) {
    switch (which) {
      case 0: rooms->onJoinedRoom.RemoveListener(id); break;
      case 1: rooms->onPlayerEnteredRoom.RemoveListener(id); break;
      case 2: rooms->onPlayerLeftRoom.RemoveListener(id); break;
      case 3: rooms->onLeftRoom.RemoveListener(id); break;
      case 4: rooms->onDisconnected.RemoveListener(id); break;
      case 5: rooms->onConnectedToMaster.RemoveListener(id); break;
      case 6: rooms->onJoinedLobby.RemoveListener(id); break;
      case 7: rooms->onEvent.RemoveListener(id); break;
      case 8: rooms->onRoomPropertiesUpdate.RemoveListener(id); break;
      case 9: rooms->onRemoteCall.RemoveListener(id); break;
      default: rooms->onPlayerPropertiesUpdate.RemoveListener(id); break;
    }
  }
  listeners_.clear();
  subscribed_ = nullptr;
}

// ---- players ----

const RoomPlayer* TarvixMultiplayer::currentPlayer() const {
  const RoomService* rooms = service();
  return rooms != nullptr ? rooms->LocalPlayer() : nullptr;
}

// Walks round the players from the local one and takes the first that is active. The walk ends at
// null or back at the start, so a player alone in the room gets null.
const RoomPlayer* TarvixMultiplayer::Opponent() const {
  const RoomService* rooms = service();
  const RoomPlayer* me = currentPlayer();
  if (rooms == nullptr || me == nullptr) return nullptr;
  // A player who dropped out keeps its seat for a while but plays no match.
  for (const RoomPlayer* next = rooms->NextPlayer(me); next != nullptr && next != me; next = rooms->NextPlayer(next)) {
    if (!next->isInactive) return next;
  }
  return nullptr;
}

bool TarvixMultiplayer::hasTwoPlayersMP() const {
  const RoomService* rooms = service();
  return rooms != nullptr && rooms->IsConnected() && rooms->InRoom() && Opponent() != nullptr;
}

bool TarvixMultiplayer::hasPlayersReady() const {
  return hasTwoPlayersMP() && GetPlayerReadyState(currentPlayer()) && GetPlayerReadyState(Opponent());
}

bool TarvixMultiplayer::playerReady() const { return GetPlayerReadyState(currentPlayer()); }

// A missing property or one that is not a boolean counts as not ready; the number 1 or a text is
// not enough.
bool TarvixMultiplayer::GetPlayerReadyState(const RoomPlayer* player) const {
  if (player == nullptr || !player->customProperties.is_object()) return false;
  const auto it = player->customProperties.find(kReadyKey);
  return it != player->customProperties.end() && it->is_boolean() && it->get<bool>();
}

void TarvixMultiplayer::SetPlayerReadyState(bool ready) {
  if (RoomService* rooms = service()) rooms->SetLocalPlayerProperties(PropertyTable{{kReadyKey, ready}});
}

// Looks a player's published country up by its cleaned name. Null comes back when the player, the
// property, the country manager or a usable name is missing, and UpdatePlayersInfo hands that null
// on to SetSides.
CountryInfo* TarvixMultiplayer::GetPlayerCountryInfo(const RoomPlayer* player) const {
  if (player == nullptr || !player->customProperties.is_object()) return nullptr;
  const auto it = player->customProperties.find(kCountryKey);
  if (it == player->customProperties.end() || !it->is_string()) return nullptr;
  const GameManager* settings = GameManager::Instance.of(engine());
  if (settings == nullptr || settings->countryManager == nullptr) return nullptr;
  const std::string name = CleanPeerText(it->get<std::string>(), kMaxPeerCountryLength);
  return name.empty() ? nullptr : settings->countryManager->GetCountryByName(name);
}

bool TarvixMultiplayer::OnlineGameCheck() const {
  const GameManager* settings = GameManager::Instance.of(engine());
  return settings != nullptr && settings->gameType == GameType::Online;
}

bool TarvixMultiplayer::IsPrivateGame() const {
  const TarvixConnect* connect = TarvixConnect::Instance.of(engine());
  return connect != nullptr && connect->isPrivateGame;
}

void TarvixMultiplayer::InitMyPlayerInfo() {
  RoomService* rooms = service();
  if (rooms == nullptr) return;
  if (const GameManager* settings = GameManager::Instance.of(engine())) {
    const CountryManager* countries = settings->countryManager;
    if (countries != nullptr && countries->selectedCountry1 != nullptr) {
      // Sent ahead of the readiness, which can start the match on the other side, so the country
      // does not trail behind it.
      rooms->SetLocalPlayerProperties(PropertyTable{{kCountryKey, countries->selectedCountry1->name}});
    }
  }
  SetPlayerReadyState(true);
}

void TarvixMultiplayer::UpdatePlayersInfo() {
  // 0 stands for no seat yet; OnPlayerJoin gives the number, and until then the sides stay as they
  // are.
  if (myPlayerNumber == 0 || playManager == nullptr) return;
  otherPlayerNumber = myPlayerNumber == 1 ? 2 : 1;
  const RoomPlayer* me = currentPlayer();
  const RoomPlayer* opponent = Opponent();
  CountryInfo* mine = GetPlayerCountryInfo(me);
  CountryInfo* theirs = GetPlayerCountryInfo(opponent);
  const std::string myName = me != nullptr ? me->nickName : std::string();
  const std::string theirName = PeerName(opponent);
  OnlineSeat& seat = *playManager;
  // Side 1 shows the same player on both screens: with myPlayerNumber 2, the opponent fills side 1
  // and the local player side 2.
  if (myPlayerNumber == 1) {
    seat.SetSides(mine, theirs, myName, theirName);
  } else {
    seat.SetSides(theirs, mine, theirName, myName);
  }
}

void TarvixMultiplayer::OnPlayerJoin(const RoomPlayer* player) {
  RoomService* rooms = service();
  if (rooms == nullptr || !rooms->InRoom()) return;
  for (const RoomPlayer* each : rooms->PlayerList()) Log(PlayerText(*each));
  // The seat follows the host role, so the two clients reach different numbers without exchanging
  // them: the host is 1, the other player 2. It is worked out again at each entry.
  myPlayerNumber = rooms->IsMasterClient() ? 1 : 2;
  opponentFresh_ = true;
  UpdatePlayersInfo();
  // The running score covers one opponent: it stays when that player takes its kept seat back.
  const RoomPlayer* opponent = Opponent();
  const int against = opponent != nullptr ? opponent->actorNumber : 0;
  // With scoresAgainst_ at 2, actor 2 entering again keeps the score, while actor 3 resets it. The
  // local player's own entry does not count as a return, so it resets the score too.
  const bool sameOpponentBack = player != nullptr && !player->isLocal && against != 0 && against == scoresAgainst_;
  scoresAgainst_ = against;
  if (playManager != nullptr && !sameOpponentBack) playManager->ResetPlayerScores();
  if (rooms->PlayerCount() != 2) Log("Waiting for another player");
  CheckMatchStart();
}

void TarvixMultiplayer::OnOtherPlayerLeft(const RoomPlayer& player) {
  if (player.isLocal) return;
  // A drop-out is reported again when its kept seat ends; that second report changes nothing.
  if (!leftActors_.insert(player.actorNumber).second) return;
  Log(std::string("Other player disconnected! isInactive: ") + (player.isInactive ? "True" : "False"));
  PlayManager* pm = playManager;
  // Only the one this match is played against ends it.
  if (pm != nullptr && !pm->gameEnded() && player.actorNumber != matchOpponent_) {
    Log("Actor " + std::to_string(player.actorNumber) + " is not the opponent; the match goes on");
    return;
  }
  // From here on the readiness of a new opponent, or of the one who comes back, may start the next
  // match.
  opponentFresh_ = true;
  if (RoomService* rooms = service()) TarvixTurnManager::ClearRoomProperties(*rooms);
  if (pm == nullptr) return;
  // The score is cleared before the forfeit, so nothing Forfeit may add to it is lost. The
  // argument of Forfeit is the winner, here the local player.
  pm->ResetPlayerScores();
  if (!pm->gameEnded()) {
    pm->Forfeit(myPlayerNumber);
  } else {
    pm->StartMatch();
  }
}

// ---- the match ----

void TarvixMultiplayer::InitMultiplayer() {
  if (!OnlineGameCheck()) return;
  InitMyPlayerInfo();
  UpdatePlayersInfo();
  RoomService* rooms = service();
  // When the connection is already up, the room is entered now; otherwise the master or lobby
  // listener does it later.
  if (rooms != nullptr && rooms->IsConnected() && !rooms->InRoom()) {
    if (TarvixConnect* connect = TarvixConnect::Instance.of(engine())) connect->JoinARoom();
  }
  // perFrame_ keeps a second call from starting another routine. It also opens CheckMatchStart and
  // Update, which do nothing before it is set.
  if (!perFrame_ && isActiveAndEnabled()) StartRoutine(KeepFramesComing());
  perFrame_ = true;
}

Routine TarvixMultiplayer::KeepFramesComing() {
  // Waits 0.02 real seconds over and over, at most about 50 wake-ups a second, and does no work of
  // its own. The loop has no end, so a second copy would run beside the first.
  for (;;) co_await WaitSecondsRealtime{kFramePollSeconds};
}

// Called from Update, after a join and ahead of several notifications, so repeated calls must
// begin one match at most. It goes through only while the match is Waiting, both players are ready
// and opponentFresh_ is set; the result tells whether this call began the match.
bool TarvixMultiplayer::CheckMatchStart() {
  PlayManager* pm = playManager;
  RoomService* rooms = service();
  if (pm == nullptr || rooms == nullptr || !perFrame_ || !OnlineGameCheck()) return false;
  if (pm->match.state() != MatchState::Waiting || !hasPlayersReady() || !opponentFresh_) return false;
  // Used up here, so a ready value left over from this match cannot start the next one: the
  // opponent has to withdraw it first, or someone has to enter or leave.
  opponentFresh_ = false;
  // Turn state starts afresh with a new object. The room's properties are cleared below as well,
  // because they live in the room and not in this object.
  turnManager = std::make_unique<TarvixTurnManager>(*rooms);
  turnManager->TurnManagerListener = this;
  turnManager->TurnDuration = MIN_TURN_DURATION;
  TarvixTurnManager::ClearRoomProperties(*rooms);
  // The first turn has a limit too, so a player who never moves cannot hold the match.
  turnManager->StartTurnClock();
  // Remembered by number, so OnOtherPlayerLeft can tell this opponent from another actor; 0 means
  // none.
  matchOpponent_ = Opponent() != nullptr ? Opponent()->actorNumber : 0;
  startingPlayerSet_ = false;
  pm->BeginMatch();
  Show(pm->widgets.WaitForOtherPlayer, false);
  // The host alone draws, so the two boards cannot come to different results. A draw of 0.73 gives
  // player 1, and exactly 0.5 gives player 2.
  if (rooms->IsMasterClient()) {
    const float draw = engine().random().Range(0.0F, 1.0F);
    const int starting = draw > 0.5F ? 1 : 2;
    Log("Setting starting player to" + std::to_string(starting));
    rooms->SendRemoteCall(kNetworkViewId, kStartingPlayerCall, RoomValue::array({starting}));
  }
  pm->StartControlableChecker();
  return true;
}

// Accepts the host's choice once per match. Sender, value and match state are tested in that
// order, and a refusal changes nothing but the log.
void TarvixMultiplayer::SetStartingPlayer(const RoomValue& num, int sender) {
  const RoomService* rooms = service();
  if (rooms == nullptr || sender != rooms->MasterClientActor()) {
    Log("Starting player refused: actor " + std::to_string(sender) + " is not the host");
    return;
  }
  // Both [1] and a plain 1 are taken; an array of another length stays an array and fails the
  // integer test below.
  const RoomValue& value = num.is_array() && num.size() == 1 ? num[0] : num;
  if (!value.is_number_integer() || (value.get<std::int64_t>() != 1 && value.get<std::int64_t>() != 2)) {
    Log("Starting player refused: " + value.dump() + " is not 1 or 2");
    return;
  }
  PlayManager* pm = playManager;
  // A second call, or one that comes after a step has been made, would change whose turn it is in
  // the middle of play.
  if (pm == nullptr || pm->gameEnded() || startingPlayerSet_ || !pm->match.steps().empty()) {
    Log("Starting player refused: already set for this match, or no match is starting");
    return;
  }
  startingPlayerSet_ = true;
  pm->SetCurrentPlayer(static_cast<int>(value.get<std::int64_t>()));
  // The starting player's time counts from the moment it is known.
  if (turnManager) turnManager->StartTurnClock();
  pm->StartControlableChecker();
}

void TarvixMultiplayer::StartTurn() {
  if (!turnManager) return;
  turnManager->SetTurn(turnManager->Turn() + 1);
  turnManager->TurnDuration = MIN_TURN_DURATION;
  Log("Turn duration is now:" + Seconds(turnManager->TurnDuration));
  const RoomService* rooms = service();
  const RoomInfo* room = rooms != nullptr ? rooms->CurrentRoom() : nullptr;
  Log(room != nullptr ? room->customProperties.dump() : std::string("{}"));
}

void TarvixMultiplayer::MakeMoveMultiplayer(Point* point, bool endturn) {
  if (!turnManager || point == nullptr) return;
  // A step that passes the turn raises the turn number before it is sent; a step that keeps the
  // turn leaves the number as it is.
  if (endturn) StartTurn();
  turnManager->SendMove(RoomValue::array({point->x, point->y}), endturn);
}

bool TarvixMultiplayer::ApplyRemoteStep(const RoomPlayer* player, const RoomValue& move) {
  PlayManager* pm = playManager;
  const RoomPlayer* opponent = Opponent();
  int x = 0;
  int y = 0;
  std::string refusal;
  // The order of the tests matters: pm is known to be set before its PlayerNum is read, and the
  // coordinates are read before their distance is measured. Move comes last because it changes the
  // board. With the ball at (4, 6), a step to (5, 7) gets as far as Move, while (6, 6) is refused
  // before it.
  if (player == nullptr || opponent == nullptr || player->actorNumber != opponent->actorNumber) {
    refusal = "the sender is not the opponent";
  } else if (pm == nullptr || pm->gameEnded()) {
    refusal = "no match is live";
  } else if (pm->PlayerNum != otherPlayerNumber) {
    refusal = "it is not the opponent's turn";
  } else if (!ReadStep(move, x, y)) {
    refusal = "it is not a point";
  } else if (pm->currentLocation == nullptr || std::abs(x - pm->currentLocation->x) > 1 ||
             std::abs(y - pm->currentLocation->y) > 1) {
    refusal = "it does not start at the ball";
  } else if (!pm->Move(x, y, false, true)) {
    refusal = "the rules refuse it";
  }
  if (refusal.empty()) return true;
  Log("Step dropped from actor " + std::to_string(player != nullptr ? player->actorNumber : 0) + ": " + refusal + " (" +
      move.dump() + ")");
  return false;
}

// ---- ITurnManagerCallbacks ----

void TarvixMultiplayer::HearStep(const RoomPlayer* player, const RoomValue& move, bool finished) {
  // Local steps come through here too, but they are not applied to the board at this point; for
  // them only the time limit and the log follow.
  const bool local = player != nullptr && player->isLocal;
  bool passed = finished;
  if (!local) {
    // A refused step from the other side changes nothing, not even the turn's time.
    if (!ApplyRemoteStep(player, move)) return;
    // This board, not the sender's word, says whether the turn passed; its clock starts when the step arrived,
    // give or take the network's allowance, whatever start the sender wrote.
    passed = playManager->PlayerNum == myPlayerNumber;
    if (passed) turnManager->StartTurnClock(turnManager->TurnStartStamp());
  }
  if (passed) {
    turnManager->TurnDuration = MIN_TURN_DURATION;
  } else {
    // Each step that keeps the turn lengthens it: after two of them the limit is the minimum plus
    // twice the bonus, until the turn passes and the minimum returns.
    turnManager->TurnDuration += BONUS_TURN_DURATION;
  }
  Log((finished ? "Turn duration is now Recieve OnPlayerFinished:" : "Turn duration is now Recieve OnPlayerMove: ") +
      Seconds(turnManager->TurnDuration));
  // Read again for the log only; a local step that cannot be read is shown as 0 0.
  int x = 0;
  int y = 0;
  ReadStep(move, x, y);
  Log((finished ? "Recieved finished move from player " : "Recieved move from player ") + PeerName(player) + " to " +
      std::to_string(x) + " " + std::to_string(y));
}

void TarvixMultiplayer::OnPlayerMove(const RoomPlayer* player, int turn, const RoomValue& move) {
  static_cast<void>(turn);
  HearStep(player, move, false);
}

void TarvixMultiplayer::OnPlayerFinished(const RoomPlayer* player, int turn, const RoomValue& move) {
  static_cast<void>(turn);
  HearStep(player, move, true);
}

void TarvixMultiplayer::OnTurnBegins(int turn) { Log("Turn Begins " + std::to_string(turn)); }

void TarvixMultiplayer::OnTurnCompleted(int turn) { Log("Turn Completed " + std::to_string(turn)); }

void TarvixMultiplayer::OnTurnTimeEnds(int turn) {
  // A match decided by a step is not decided again by its clock.
  if (playManager == nullptr || playManager->gameEnded()) return;
  // The cause is noted before Forfeit, so it is in place by the time the match is decided.
  if (auto* archiver = playManager->GetComponent<MatchArchiver>()) archiver->outsideEnd = MatchEnd::Time;
  // The player on the move loses: when PlayerNum is 1, player 2 wins.
  playManager->Forfeit(playManager->PlayerNum == 1 ? 2 : 1);
  Log("Turn time ended! " + std::to_string(turn));
}

// ---- per frame ----

void TarvixMultiplayer::Update() {
  PlayManager* pm = playManager;
  if (pm == nullptr || !perFrame_ || !OnlineGameCheck()) return;
  const RoomService* rooms = service();
  const bool inRoom = rooms != nullptr && rooms->InRoom();
  // Also while still outside a room: the player is told what the game is waiting for.
  if (pm->gameEnded() && !hasPlayersReady() && (playerReady() || !inRoom) && pm->match.state() == MatchState::Waiting) {
    Show(pm->widgets.WaitForOtherPlayer, true);
  }
  RetryJoin();
  CheckMatchStart();
  // The clock is updated only in a live match, and after CheckMatchStart, so a match begun in this
  // frame is already covered.
  if (turnManager && !pm->gameEnded()) turnManager->Update();
  if (fillTurnTimer) {
    // Asked again because the clock update above can end the match through OnTurnTimeEnds; both
    // bars are then emptied in the same frame.
    if (pm->gameEnded() || !turnManager) {
      fillTurnTimer(1, 0.0F);
      fillTurnTimer(2, 0.0F);
    } else {
      // The share of time left: 5 of 20 seconds used gives 0.75, and time past the limit is held
      // at 0. A bonus makes the bar grow back: 10 of 20 used is 0.5, but 10 of 25 is 0.6.
      const float amount = std::clamp(1.0F - turnManager->ElapsedTimeInTurn() / turnManager->TurnDuration, 0.0F, 1.0F);
      fillTurnTimer(1, pm->PlayerNum == 1 ? amount : 0.0F);
      fillTurnTimer(2, pm->PlayerNum == 1 ? 0.0F : amount);
    }
  }
  ShowStatus();
}

void TarvixMultiplayer::RetryJoin() {
  RoomService* rooms = service();
  // Only standing on the master server counts as waiting for a room. In another state, or without
  // a service, the start is set back to -1, so the five seconds are counted anew next time.
  if (rooms == nullptr || rooms->State() != ClientState::ConnectedToMaster) {
    outsideSince_ = -1.0;
    return;
  }
  // A room that could not be entered (full while a dropped seat is kept, say) is tried again now and then.
  const double now = engine().time().unscaledTime;
  // First seen waiting at 100 s, the game asks to join at 105 s and, if the state has not changed
  // by then, again at 110 s.
  if (outsideSince_ < 0.0) outsideSince_ = now;
  if (now - outsideSince_ < kJoinRetrySeconds) return;
  outsideSince_ = now;
  if (TarvixConnect* connect = TarvixConnect::Instance.of(engine())) connect->JoinARoom();
}

void TarvixMultiplayer::ShowStatus() {
  if (playManager == nullptr || playManager->widgets.WaitForOtherPlayer == nullptr ||
      !playManager->widgets.WaitForOtherPlayer->activeInHierarchy()) {
    return;
  }
  const RoomService* rooms = service();
  const bool inRoom = rooms != nullptr && rooms->InRoom();
  const bool privateGame = IsPrivateGame();
  // Inside a room, searching is shown only for a random game without an opponent. A private game
  // shows waiting instead, since it is not looking for just anyone.
  std::string_view key = keys::kOnlineWaiting;
  if (!inRoom) {
    key = keys::kOnlineConnecting;
  } else if (Opponent() == nullptr && !privateGame) {
    key = keys::kOnlineSearching;
  }
  if (waitingStatus != nullptr) waitingStatus->text = LanguageManager::GetS(engine(), key);
  if (waitingRoom != nullptr) {
    const TarvixConnect* connect = TarvixConnect::Instance.of(engine());
    // The name is shown in private games because the other player needs the same one to get into
    // this room; a random game clears the text.
    waitingRoom->text = privateGame && connect != nullptr
                            ? LanguageManager::GetS(engine(), keys::kOnlineRoomName) + ": " + connect->roomName
                            : std::string();
  }
}

}  // namespace ps
