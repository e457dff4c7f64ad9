/*
 * Keeps the turn number in the room's shared properties, while the turn's clock and the set of
 * finished players stay on this side. SendMove raises an event for the others and passes the same
 * content to OnEvent, so local and received steps reach the listener by one path. A change of
 * "Turn" empties the finished set and announces the turn. Update watches the clock, which runs
 * only once SetTurn or StartTurnClock has started it.
 */
#include "online/tarvix_turn_manager.h"

#include <algorithm>
#include <string>

#include "base/log.h"

namespace ps {

namespace {

constexpr const char* kTurnKey = "Turn";
constexpr const char* kTurnStartKey = "TStart";
constexpr const char* kFinishedPrefix = "FToA";

// An integer room property; 0 when absent or not a 32-bit integer.
int IntProperty(const RoomService& service, const char* key) {
  const RoomInfo* room = service.CurrentRoom();
  if (room == nullptr || !room->customProperties.is_object()) return 0;
  const auto it = room->customProperties.find(key);
  if (it == room->customProperties.end() || !it->is_number_integer()) return 0;
  // Read at 64 bits first, so that a value such as 3000000000 is seen to be out of range and gives
  // 0 instead of being cut down to some other int.
  const auto value = it->get<std::int64_t>();
  if (value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<int>(value);
}

}  // namespace

float ElapsedServiceSeconds(std::int32_t now, std::int32_t start) {
  // Subtracting as unsigned avoids signed overflow when the clock wraps: from a start of
  // 2147483000 to a now of -2147483296 the difference is 1000 ms, so 1.0 second.
  const auto difference =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(start));
  return static_cast<float>(difference) / 1000.0F;
}

TarvixTurnManager::TarvixTurnManager(RoomService& service) : service_(service) {}

int TarvixTurnManager::Turn() const { return IntProperty(service_, kTurnKey); }

void TarvixTurnManager::SetTurn(int turn) {
  _isOverCallProcessed = false;
  const RoomInfo* room = service_.CurrentRoom();
  if (room == nullptr) return;
  const std::int32_t now = service_.ServerTimestamp();
  service_.SetRoomProperties(PropertyTable{{kTurnKey, turn}, {kTurnStartKey, now}});
  StartTurnClock(now);
}

std::int32_t TarvixTurnManager::TurnStartStamp() const { return IntProperty(service_, kTurnStartKey); }

void TarvixTurnManager::StartTurnClock(std::int32_t claimedStart) {
  const std::int32_t now = service_.ServerTimestamp();
  const auto ago =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(claimedStart));
  // A stamp from the future, or older than any delivery takes, would hand one side the other's time.
  std::int32_t start = claimedStart;
  // With now at 50000, a claimed start of 50300 becomes 50000, one of 45000 becomes 48000, and
  // 49200 stays as it is. A late or false claim can therefore cost the turn at most 2 seconds.
  if (ago < 0) {
    start = now;
  } else if (ago > kLatencyAllowanceMs) {
    start =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(kLatencyAllowanceMs));
  }
  turnStart_ = start;
  clockRunning_ = true;
  _isOverCallProcessed = false;
}

void TarvixTurnManager::StartTurnClock() { StartTurnClock(service_.ServerTimestamp()); }

float TarvixTurnManager::ElapsedTimeInTurn() const {
  return ElapsedServiceSeconds(service_.ServerTimestamp(), turnStart_);
}

float TarvixTurnManager::RemainingSecondsInTurn() const { return std::max(0.0F, TurnDuration - ElapsedTimeInTurn()); }

bool TarvixTurnManager::IsCompletedByAll() const {
  return service_.InRoom() && Turn() >= 1 && static_cast<int>(finishedPlayers.size()) == service_.PlayerCount();
}

bool TarvixTurnManager::IsFinishedByMe() const {
  const RoomPlayer* me = service_.LocalPlayer();
  return me != nullptr && finishedPlayers.count(me->actorNumber) > 0;
}

bool TarvixTurnManager::GetPlayerFinishedTurn(const RoomPlayer* player) const {
  return player != nullptr && finishedPlayers.count(player->actorNumber) > 0;
}

void TarvixTurnManager::SendMove(const RoomValue& move, bool finished) {
  // The block lifts when OnRoomPropertiesChanged sees "Turn" among the changes and empties
  // finishedPlayers.
  if (IsFinishedByMe()) {
    Log("Can't SendMove. Turn is finished by this player.");
    return;
  }
  const RoomValue content{{"turn", Turn()}, {"move", move}};
  const std::uint8_t code = finished ? EvFinalMove : EvMove;
  service_.RaiseEvent(code, content, EventReceivers::Others);
  const RoomPlayer* me = service_.LocalPlayer();
  if (finished && me != nullptr) {
    service_.SetRoomProperties(PropertyTable{{kFinishedPrefix + std::to_string(me->actorNumber), Turn()}});
  }
  OnEvent(code, content, me != nullptr ? me->actorNumber : 0);
}

void TarvixTurnManager::ClearRoomProperties(RoomService& service) {
  if (service.CurrentRoom() == nullptr) return;
  service.ClearLocalRoomProperties();
  Log("Cleared room custom properties");
}

void TarvixTurnManager::OnEvent(std::uint8_t eventCode, const RoomValue& content, int senderId) {
  Log("Recieved event");
  if (eventCode != EvMove && eventCode != EvFinalMove) return;
  if (!content.is_object()) return;
  const auto turnIt = content.find("turn");
  if (turnIt == content.end() || !turnIt->is_number_integer()) return;
  const auto turnValue = turnIt->get<std::int64_t>();
  if (turnValue < INT32_MIN || turnValue > INT32_MAX) return;
  const int turn = static_cast<int>(turnValue);
  const auto moveIt = content.find("move");
  const RoomValue move = moveIt == content.end() ? RoomValue() : *moveIt;
  const RoomPlayer* player = service_.FindPlayer(senderId);
  if (eventCode == EvMove) {
    if (TurnManagerListener != nullptr) TurnManagerListener->OnPlayerMove(player, turn, move);
    return;
  }
  if (TurnManagerListener != nullptr) TurnManagerListener->OnPlayerFinished(player, turn, move);
  // Turn() is read after the listener's call, which may itself have moved the turn on. A step
  // stamped 3 while the room is at 4 is still reported above, but does not count as finishing turn
  // 4.
  if (player != nullptr && turn == Turn()) finishedPlayers.insert(player->actorNumber);
  if (IsCompletedByAll() && TurnManagerListener != nullptr) TurnManagerListener->OnTurnCompleted(Turn());
}

void TarvixTurnManager::OnRoomPropertiesChanged(const PropertyTable& changes) {
  // A change without "Turn", such as the "FToA" entry SendMove writes, must not empty the finished
  // set in the middle of a turn.
  if (!changes.is_object() || !changes.contains(kTurnKey)) return;
  finishedPlayers.clear();
  // Turn() reads the room and not `changes`, so the room's copy must already hold the new number
  // when this method is called.
  if (TurnManagerListener != nullptr) TurnManagerListener->OnTurnBegins(Turn());
}

void TarvixTurnManager::Update() {
  if (clockRunning_ && RemainingSecondsInTurn() <= 0.0F && !_isOverCallProcessed) {
    // Set before the call because a listener that starts a new clock inside OnTurnTimeEnds clears
    // the flag again; setting it afterwards would silence that clock's time-out.
    _isOverCallProcessed = true;
    if (TurnManagerListener != nullptr) TurnManagerListener->OnTurnTimeEnds(Turn());
  }
}

}  // namespace ps
