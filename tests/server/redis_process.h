// A Redis server of a test's own on a free port of the loopback, without persistence or with an append-only file
// written on every change in a folder of the test.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "net/process/free_port.h"
#include "tests/server/logged_process.h"

namespace ps::testing {

// A port nobody listens on right now.
inline int FreePort() { return FreeLoopbackPort(); }

// Where redis-server is installed; empty when it is not (Debian package redis-server).
inline std::string RedisServerPath() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/sbin"}) {
    const std::filesystem::path path = std::filesystem::path(dir) / "redis-server";
    if (std::filesystem::exists(path)) return path.string();
  }
  return {};
}

// Redis on `port` of the loopback address, keeping nothing on disk; null means it did not start.
inline std::unique_ptr<LoggedProcess> StartRedis(const std::string& path, int port) {
  auto redis =
      std::make_unique<LoggedProcess>(path, std::vector<std::string>{"--port", std::to_string(port), "--bind",
                                                                     "127.0.0.1", "--save", "", "--appendonly", "no"});
  if (redis->WaitForLine("Ready to accept connections").empty()) return nullptr;
  return redis;
}

class RedisProcess {
 public:
  // `persistDir` non-empty: every change is in DIR's append-only file, fsync'd before Redis answers.
  explicit RedisProcess(std::string persistDir = {}) : persistDir_(std::move(persistDir)) {
    if (RedisServerPath().empty()) return;
    for (int attempt = 0; attempt < 5 && !up_; ++attempt) {
      port_ = FreePort();
      up_ = port_ > 0 && Start();
    }
  }

  bool up() const { return up_; }
  int port() const { return port_; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  LoggedProcess& process() { return *process_; }

  // Starts Redis (again) on its port; true once it accepts connections.
  bool Start() {
    std::vector<std::string> args{"--port", std::to_string(port_), "--bind", "127.0.0.1", "--save", ""};
    if (persistDir_.empty()) {
      args.insert(args.end(), {"--appendonly", "no"});
    } else {
      args.insert(args.end(), {"--appendonly", "yes", "--appendfsync", "always", "--dir", persistDir_});
    }
    process_ = std::make_unique<LoggedProcess>(RedisServerPath(), args);
    return !process_->WaitForLine("Ready to accept connections").empty();
  }
  void Kill(int signal) { process_->Kill(signal); }

 private:
  std::string persistDir_;
  int port_ = 0;
  bool up_ = false;
  std::unique_ptr<LoggedProcess> process_;
};

}  // namespace ps::testing
