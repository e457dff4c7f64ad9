// A TCP proxy for soak runs: every byte is passed on after a delay with jitter (order kept), and now and then a
// whole connection is cut as a failing network would.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ps {

struct ProxyParams {
  int targetPort = 0;            // on 127.0.0.1
  int delayMs = 0;               // added to every chunk, each way
  int jitterMs = 0;              // plus 0 to jitterMs more
  double cutEverySeconds = 0.0;  // on average; 0: never
  std::uint64_t seed = 1;
};

class TcpProxy {
 public:
  explicit TcpProxy(const ProxyParams& params);
  ~TcpProxy();
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  // The port it listens on (127.0.0.1); 0 when it could not listen.
  int port() const { return port_; }
  int connections() const { return connections_.load(); }
  int cuts() const { return cuts_.load(); }

 private:
  struct Pair;
  void AcceptLoop();
  void CutLoop();

  ProxyParams params_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> cuts_{0};
  std::mutex mutex_;
  std::vector<std::shared_ptr<Pair>> pairs_;
  std::thread acceptThread_;
  std::thread cutThread_;
};

}  // namespace ps
