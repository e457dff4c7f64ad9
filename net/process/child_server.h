// A server program started as a child process, on the port it reports in its first line.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ps {

struct ChildServerOptions {
  std::string program;            // the executable's path
  std::vector<std::string> args;  // after the program's name, e.g. {"--port", "0"}
  int waitMs = 10000;             // for the first line
};

struct ChildServer {
  pid_t pid = -1;  // -1 when no child started
  int port = 0;    // 0 when the first line named no port in time
};

// Starts the program with its output on a pipe (the child dies with this process) and reads the port from the
// first line it prints; the caller stops the child, also when no port came.
ChildServer StartChildServer(const ChildServerOptions& options);

// The port of a "... listening on ADDRESS:PORT (ws)" line; none unless it is 1..65535.
std::optional<int> PortOfListeningLine(std::string_view line);

}  // namespace ps
