// The room service over the room protocol: local copies of the room, notifications and the clock estimate.
// The same client runs on the in-process server and on a WebSocket; only the transport differs.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "net/client/room_transport.h"
#include "net/room_service.h"

namespace ps {

class RoomClient final : public RoomService {
 public:
  RoomClient(TransportFactory factory, LocalClock clock);
  ~RoomClient() override;

  void DispatchNotifications() override;
  bool ConnectUsingSettings(const ConnectSettings& settings) override;
  bool ReconnectAndRejoin() override;
  void Disconnect() override;
  ClientState State() const override { return state_; }
  bool IsConnected() const override;
  bool IsConnectedAndReady() const override;
  bool IsConnecting() const override { return state_ == ClientState::Connecting; }
  bool InRoom() const override { return state_ == ClientState::Joined; }
  void StopFallbackAcknowledgement() override;

  const AuthValues* GetAuthValues() const override { return auth_ ? &*auth_ : nullptr; }
  void SetAuthValues(const AuthValues* values) override;
  std::string UserId() const override { return userId_; }
  std::string NickName() const override { return nick_; }
  void SetNickName(std::string_view nickName) override;

  using RoomService::JoinRandomRoom;
  bool JoinRandomRoom(const RandomRoomFilter& filter) override;
  bool JoinRandomOrCreateRoom(const RandomRoomFilter& filter, const RoomOptions& options) override;
  bool CreateRoom(std::string_view name, const RoomOptions& options) override;
  bool JoinRoom(std::string_view name) override;
  bool JoinOrCreateRoom(std::string_view name, const RoomOptions& options) override;
  bool LeaveRoom(bool becomeInactive) override;

  const RoomInfo* CurrentRoom() const override { return room_ ? &*room_ : nullptr; }
  std::vector<const RoomPlayer*> PlayerList() const override;
  int PlayerCount() const override { return static_cast<int>(players_.size()); }
  const RoomPlayer* LocalPlayer() const override { return FindPlayer(localActor_); }
  const RoomPlayer* FindPlayer(int actorNumber) const override;
  const RoomPlayer* NextPlayer(const RoomPlayer* player) const override;
  int MasterClientActor() const override { return room_ ? master_ : 0; }
  bool IsMasterClient() const override { return room_ && master_ == localActor_; }

  void SetLocalPlayerProperties(const PropertyTable& changes) override;
  bool SetRoomProperties(const PropertyTable& changes) override;
  void ClearLocalRoomProperties() override;
  bool RaiseEvent(std::uint8_t code, const RoomValue& content, EventReceivers receivers) override;
  bool SendRemoteCall(int viewId, std::string_view method, const RoomValue& args) override;
  std::int32_t ServerTimestamp() const override;
  bool RequestLeaderboard() override;
  bool RequestProfile() override;
  bool RequestArchivedMatch(std::string_view id) override;

  // The best round trip of the recent clock samples, in milliseconds; empty before the first.
  std::optional<double> ClockRoundTripMs() const;

 private:
  enum class Pending { None, JoinRandom, Create, Join, JoinOrCreate, Rejoin };

  bool Open(bool resume);
  void Handle(const TransportEvent& event);
  void HandleMessage(const nlohmann::json& message, double receivedAtMs);
  void HandleJoined(const nlohmann::json& message);
  void HandleError(const nlohmann::json& message);
  void HandleLeaderboard(const nlohmann::json& message);
  void HandleProfile(const nlohmann::json& message);
  void HandleArchivedMatch(const nlohmann::json& message);
  void Closed(std::uint16_t code, bool wasOpen);
  void SendJson(const nlohmann::json& message);
  void SendTimeRequest();
  void ClearRoom();
  RoomPlayer* MutablePlayer(int actor);
  bool StartJoin(Pending kind, const nlohmann::json& message);
  // A join_random `message` with the filter's fields.
  bool StartRandomJoin(const RandomRoomFilter& filter, nlohmann::json message);
  // Moves to the server at `url` that holds the room and asks again there; false when it cannot.
  bool FollowRedirect(const std::string& url);

  TransportFactory factory_;
  LocalClock clock_;
  std::unique_ptr<RoomTransport> transport_;
  ClientState state_ = ClientState::Disconnected;
  bool welcomed_ = false;
  Pending pending_ = Pending::None;
  ConnectSettings settings_;
  std::optional<AuthValues> auth_;
  bool resume_ = false;
  std::string userId_;
  std::string secret_;  // kept in memory only, to take a seat back
  std::string nick_;
  PropertyTable myProps_ = PropertyTable::object();
  std::string lastRoom_;
  bool fallbackStopped_ = false;
  std::string serverUrl_;       // the server connected to: the settings' one, or where a redirect led
  nlohmann::json joinRequest_;  // the pending join, repeated after a redirect
  int redirects_ = 0;           // followed for the pending join
  bool redirecting_ = false;    // between a redirect and the new server's welcome

  std::optional<RoomInfo> room_;
  std::map<int, std::unique_ptr<RoomPlayer>> players_;
  int localActor_ = 0;
  int master_ = 0;

  struct ClockSample {
    double roundTripMs;
    double offsetMs;  // service clock minus local clock, modulo 2^32
  };
  std::deque<ClockSample> samples_;
  double offsetMs_ = 0.0;
  double bestRoundTrip_ = -1.0;
  double lastTimeRequestMs_ = -1.0e18;
};

}  // namespace ps
