// The room server as a child process of a test, on the port it reports.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/process/child_server.h"

namespace ps {

// The server as a child process; the port it bound is read from its first line.
class ServerProcess {
 public:
  explicit ServerProcess(std::vector<std::string> args) {
    const ChildServer child = StartChildServer({PS_SERVER_PATH, std::move(args)});
    pid_ = child.pid;
    port_ = child.port;
  }
  ~ServerProcess() {
    if (pid_ > 0 && !stopped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  int port() const { return port_; }
  std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_); }
  // SIGTERM, then the exit code (-1 when it did not exit normally within 10 s).
  int Stop() {
    kill(pid_, SIGTERM);
    stopped_ = true;
    int status = 0;
    for (int i = 0; i < 1000; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  bool stopped_ = false;
};

}  // namespace ps
