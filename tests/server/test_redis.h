// A Redis of a test's own: a free port, the server's path, and Redis started there without persistence.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/server/logged_process.h"

namespace ps::testing {

// A port nobody listens on right now.
inline int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

// Where redis-server is installed; empty when it is not.
inline std::string RedisServerPath() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/sbin"}) {
    const std::filesystem::path path = std::filesystem::path(dir) / "redis-server";
    if (std::filesystem::exists(path)) return path.string();
  }
  return {};
}

// Redis on `port` of the loopback address, keeping nothing on disk; null output means it did not start.
inline std::unique_ptr<LoggedProcess> StartRedis(const std::string& path, int port) {
  auto redis = std::make_unique<LoggedProcess>(
      path, std::vector<std::string>{"--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "",
                                     "--appendonly", "no"});
  if (redis->WaitForLine("Ready to accept connections").empty()) return nullptr;
  return redis;
}

}  // namespace ps::testing
