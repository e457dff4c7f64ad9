/*
 * Starts a server program with its standard output on a pipe and learns its port from the first
 * line it prints. The parent collects output until a newline, the end of the output or the
 * deadline, then parses what it has. A child that names no port is left running, with its pid
 * returned.
 */
#include "net/process/child_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>

#include "base/parse_int.h"

namespace ps {

// Takes the last colon before " (", so colons within the address do no harm. In "listening on
// host:7777 (ws)" the end is 22 and the colon 17, which leaves 4 digits.
std::optional<int> PortOfListeningLine(std::string_view line) {
  const auto end = line.find(" (");
  if (end == std::string_view::npos) return std::nullopt;
  const auto colon = line.rfind(':', end);
  if (colon == std::string_view::npos) return std::nullopt;
  return ParseInteger<int>(line.substr(colon + 1, end - colon - 1), 1, 65535);
}

ChildServer StartChildServer(const ChildServerOptions& options) {
  ChildServer child;
  int out[2];
  if (pipe(out) != 0) return child;
  std::vector<std::string> args = options.args;
  std::string program = options.program;
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  child.pid = fork();
  if (child.pid == 0) {
    // A parent that dies leaves no server behind to hold its output open.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no signal would come; a changed parent pid
    // reveals that.
    if (getppid() != parent) _exit(127);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // While the parent held this end, read would not report the end of output when the child exits.
  close(out[1]);
  if (child.pid < 0) {
    close(out[0]);
    return child;
  }
  std::string line;
  pollfd ready{out[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.waitMs);
  // The line may come in pieces, so the time left is worked out anew for each wait against one
  // deadline.
  while (line.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char chunk[256];
    const ssize_t n = read(out[0], chunk, sizeof chunk);
    if (n <= 0) break;
    line.append(chunk, static_cast<std::size_t>(n));
  }
  close(out[0]);
  child.port = PortOfListeningLine(line.substr(0, line.find('\n'))).value_or(0);
  return child;
}

}  // namespace ps
