/*
 * Carries TCP connections between loopback clients and one loopback port, holding back what it
 * reads for a set time. For an accepted client, AcceptLoop connects to the target and starts four
 * threads: a Reader and a Writer for each direction, joined by a Lane. The Reader stamps a chunk
 * with its due time and the Writer sleeps until then. CutLoop now and then shuts down a random
 * pair that is not yet cut. Pairs stay in pairs_ until the destructor, which joins the accept and
 * cut threads before it ends the pairs.
 */
#include "apps/bot/tcp_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <random>

namespace ps {

namespace {

using Clock = std::chrono::steady_clock;

// One direction of a connection: read, hold each chunk until its time, write in order.
struct Lane {
  // Guards chunks and closed, which the Reader, the Writer and Cut share.
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::pair<Clock::time_point, std::string>> chunks;
  // Tells the Writer to stop once the queue is empty; chunks already queued are still taken out
  // first.
  bool closed = false;
};

}  // namespace

// One client connection and its partner to the target; up runs from client to server, down the
// other way. The threads hold a plain pointer to the pair, so it must live until they are joined.
struct TcpProxy::Pair {
  int client = -1;
  int server = -1;
  std::atomic<bool> cut{false};
  Lane up;
  Lane down;
  std::vector<std::thread> threads;

  void Cut() {
    // The cut thread and the destructor may both come here; the exchange lets the first one
    // through.
    if (cut.exchange(true)) return;
    // Shutdown wakes a thread blocked in read. The descriptors are closed after the joins, so
    // their numbers cannot be reused while a thread still works with them.
    shutdown(client, SHUT_RDWR);
    shutdown(server, SHUT_RDWR);
    for (Lane* lane : {&up, &down}) {
      const std::lock_guard<std::mutex> lock(lane->mutex);
      // Set under the lock so that a Writer about to wait cannot miss the wake-up.
      lane->closed = true;
      lane->ready.notify_all();
    }
  }
};

namespace {

void Reader(TcpProxy* /*unused*/, int from, Lane& lane, int delayMs, int jitterMs, std::uint64_t seed,
            std::atomic<bool>& cut) {
  std::mt19937_64 random(seed);
  Clock::time_point last = Clock::now();
  char buffer[16384];
  while (!cut.load()) {
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n <= 0) break;
    // The + 1 makes the upper bound reachable: jitterMs 20 gives 0 to 20.
    const int extra = jitterMs > 0 ? static_cast<int>(random() % static_cast<std::uint64_t>(jitterMs + 1)) : 0;
    Clock::time_point at = Clock::now() + std::chrono::milliseconds(delayMs + extra);
    // With a delay of 100, a chunk read at 0 with 20 extra is due at 120; one read at 5 with no
    // extra would be due at 105 and is moved to 120.
    if (at < last) at = last;  // bytes keep their order
    last = at;
    const std::lock_guard<std::mutex> lock(lane.mutex);
    lane.chunks.emplace_back(at, std::string(buffer, static_cast<std::size_t>(n)));
    lane.ready.notify_all();
  }
  const std::lock_guard<std::mutex> lock(lane.mutex);
  lane.closed = true;
  lane.ready.notify_all();
}

void Writer(int to, Lane& lane) {
  for (;;) {
    std::pair<Clock::time_point, std::string> chunk;
    {
      std::unique_lock<std::mutex> lock(lane.mutex);
      lane.ready.wait(lock, [&] { return !lane.chunks.empty() || lane.closed; });
      if (lane.chunks.empty()) break;
      // Taken out under the lock but slept on and sent without it, so the Reader can go on
      // queueing.
      chunk = std::move(lane.chunks.front());
      lane.chunks.pop_front();
    }
    std::this_thread::sleep_until(chunk.first);
    std::size_t sent = 0;
    while (sent < chunk.second.size()) {
      const ssize_t n = send(to, chunk.second.data() + sent, chunk.second.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) {
        // Also ends the read of the opposite lane's Reader, which uses this same socket.
        shutdown(to, SHUT_RDWR);
        return;
      }
      sent += static_cast<std::size_t>(n);
    }
  }
  // Closes the sending half alone: the receiver sees the end of the stream while the other
  // direction can go on.
  shutdown(to, SHUT_WR);
}

}  // namespace

TcpProxy::TcpProxy(const ProxyParams& params) : params_(params) {
  listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
  if (listenFd_ < 0) return;
  const int yes = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  // Leaving early keeps port_ at 0 and starts no thread; the destructor copes with both.
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listenFd_, 64) != 0) return;
  socklen_t length = sizeof address;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  if (params_.cutEverySeconds > 0.0) cutThread_ = std::thread([this] { CutLoop(); });
}

TcpProxy::~TcpProxy() {
  stop_ = true;
  if (listenFd_ >= 0) shutdown(listenFd_, SHUT_RDWR);
  if (acceptThread_.joinable()) acceptThread_.join();
  if (cutThread_.joinable()) cutThread_.join();
  std::vector<std::shared_ptr<Pair>> pairs;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    pairs.swap(pairs_);
  }
  for (auto& pair : pairs) {
    pair->Cut();
    for (std::thread& t : pair->threads) t.join();
    close(pair->client);
    close(pair->server);
  }
  if (listenFd_ >= 0) close(listenFd_);
}

void TcpProxy::AcceptLoop() {
  std::uint64_t seed = params_.seed;
  while (!stop_.load()) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 100 ms limit lets the loop notice stop_ when nobody connects.
    if (poll(&p, 1, 100) <= 0) continue;
    const int client = accept(listenFd_, nullptr, nullptr);
    if (client < 0) continue;
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(static_cast<std::uint16_t>(params_.targetPort));
    if (server < 0 || connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
      close(client);
      if (server >= 0) close(server);
      continue;
    }
    const int yes = 1;
    // Small chunks go out at once, so the system adds no waiting of its own to the chosen delay.
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    auto pair = std::make_shared<Pair>();
    pair->client = client;
    pair->server = server;
    Pair* raw = pair.get();
    const int delay = params_.delayMs;
    const int jitter = params_.jitterMs;
    // The two Readers get seeds of their own: seed 1 gives 3 and 4, and the next connection 5 and
    // 6.
    pair->threads.emplace_back(
        [raw, delay, jitter, seed] { Reader(nullptr, raw->client, raw->up, delay, jitter, seed * 2 + 1, raw->cut); });
    pair->threads.emplace_back(
        [raw, delay, jitter, seed] { Reader(nullptr, raw->server, raw->down, delay, jitter, seed * 2 + 2, raw->cut); });
    pair->threads.emplace_back([raw] { Writer(raw->server, raw->up); });
    pair->threads.emplace_back([raw] { Writer(raw->client, raw->down); });
    ++seed;
    ++connections_;
    const std::lock_guard<std::mutex> lock(mutex_);
    pairs_.push_back(std::move(pair));
  }
}

void TcpProxy::CutLoop() {
  std::mt19937_64 random(params_.seed ^ 0x9E3779B97F4A7C15ULL);
  // Random waits with the wanted mean: 30 seconds gives a rate of 1/30. A value of 0 would divide
  // by zero, so the constructor starts this thread only above 0.
  std::exponential_distribution<double> wait(1.0 / params_.cutEverySeconds);
  while (!stop_.load()) {
    const auto until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait(random)));
    while (!stop_.load() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (stop_.load()) break;
    // Held through the cut so that pairs_ stays unchanged while live points into it.
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Pair*> live;
    for (auto& pair : pairs_)
      if (!pair->cut.load()) live.push_back(pair.get());
    if (live.empty()) continue;
    live[random() % live.size()]->Cut();
    ++cuts_;
  }
}

}  // namespace ps
