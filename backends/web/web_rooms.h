// The room service in the browser: the room protocol's client on the browser's WebSocket, the same wire codec as
// the desktop's. The page registers it with its engine, next to the settings that name the page's own server.
#pragma once

#include <memory>
#include <string>

#include "net/client/room_transport.h"
#include "net/room_service.h"

namespace ps {

// The room server of this page: its own host and port, over wss when the page came over https, else ws; the
// built-in address for a page that came from no server.
std::string PageRoomServerUrl();

// A transport on the browser's WebSocket to `url`; its events wait in a queue until the client polls them.
std::unique_ptr<RoomTransport> OpenBrowserTransport(const std::string& url);

// The room service on the browser's WebSocket, on the page's monotonic clock.
std::unique_ptr<RoomService> CreateWebRoomService();

}  // namespace ps
