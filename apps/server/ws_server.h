// The rooms behind WebSocket: one I/O thread, plain ws:// or wss:// with TLS, heartbeats, going-away on stop.
#pragma once

#include <cstdint>
#include <memory>

#include "apps/server/server_options.h"

namespace ps::server {

// Runs the server until SIGTERM or SIGINT; returns the process's exit code.
int RunServer(const ServerOptions& options);

}  // namespace ps::server
