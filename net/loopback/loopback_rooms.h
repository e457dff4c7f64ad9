// The room service in one process: a room server behind direct calls, for headless games and tests.
// Deterministic: time comes from the given clock and identities from a seeded generator.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/client/room_transport.h"
#include "net/room_service.h"
#include "roomserver/room_server.h"

namespace ps {

struct LoopbackRoomsParams {
  std::function<std::int64_t()> clockMs;  // the server's time; required
  std::uint64_t seed = 1;                 // user identities, secrets and room names
  rooms::RoomServerConfig config{};
};

class LoopbackRooms {
 public:
  explicit LoopbackRooms(LoopbackRoomsParams params);
  // Clients must be gone before the rooms.
  ~LoopbackRooms();
  LoopbackRooms(const LoopbackRooms&) = delete;
  LoopbackRooms& operator=(const LoopbackRooms&) = delete;

  // A new client; its clock defaults to the server's. Any URL reaches these rooms.
  std::unique_ptr<RoomService> CreateClient(LocalClock clock = {});
  // Runs the rooms' timers (time-to-live); call after the clock moved.
  void Tick();
  // Cuts the connection of the client with this user identity as a network failure would; false if none.
  bool CutConnection(std::string_view userId);
  // While false, connection attempts fail as if the server could not be reached.
  void SetReachable(bool reachable) { reachable_ = reachable; }

  rooms::RoomServer& server() { return *server_; }

 private:
  struct Link;
  class Transport;
  class Box;

  LoopbackRoomsParams params_;
  std::unique_ptr<Box> outbox_;
  rooms::InProcessRoomDirectory directory_;
  std::unique_ptr<rooms::RoomServer> server_;
  std::uint64_t nextConnection_ = 1;
  bool reachable_ = true;
};

}  // namespace ps
