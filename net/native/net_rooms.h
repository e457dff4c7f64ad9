// The room service over the network: a WebSocket (ws:// or wss://) on a background I/O thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "net/client/room_transport.h"
#include "net/room_service.h"

namespace ps {

// The environment variable that names the room server when no option does.
inline constexpr const char* kRoomServerEnv = "PS_ROOM_SERVER";
inline constexpr const char* kDefaultRoomServer = "ws://127.0.0.1:7777";

// The room server to use: `option` when set, else $PS_ROOM_SERVER when set, else ws://127.0.0.1:7777.
std::string ResolveRoomServerUrl(std::string_view option);

// A WebSocket transport to `url`; I/O runs on its own thread, events wait for Poll on the caller's.
std::unique_ptr<RoomTransport> OpenWebSocketTransport(const std::string& url);

// The room service over WebSocket, on the machine's monotonic clock.
std::unique_ptr<RoomService> CreateNetworkRoomService();

}  // namespace ps
