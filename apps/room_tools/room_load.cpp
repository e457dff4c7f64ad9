// paper-soccer-room-load: starts the room server, opens many two-player rooms from this (separate) process,
// exchanges step events at a set rate and reports throughput, relay latency, CPU and memory of the server.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <utility>  // before Boost: its awaitable header needs std::exchange
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "base/option_number.h"
#include "net/process/child_server.h"
#include "net/ws/ws_session.h"

namespace {

namespace asio = boost::asio;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

double NowUs() {
  static const auto origin = Clock::now();
  return std::chrono::duration<double, std::micro>(Clock::now() - origin).count();
}

struct Options {
  std::string serverBin;
  int rooms = 1000;
  double rate = 10000.0;  // step events per second, all rooms together
  double seconds = 10.0;
  double idleSeconds = 5.0;
};

struct Totals {
  std::size_t connected = 0;
  std::size_t ready = 0;  // connections in their room
  std::size_t failed = 0;
  std::uint64_t sent = 0;
  std::uint64_t received = 0;
  std::uint64_t errors = 0;
  std::vector<double> latencyUs;
  bool measuring = false;
};

class Bot : public std::enable_shared_from_this<Bot> {
 public:
  Bot(asio::io_context& io, Totals& totals, int room, bool creator)
      : io_(io), totals_(totals), room_(room), creator_(creator) {}

  void Start(int port, std::function<void()> onReady) {
    onReady_ = std::move(onReady);
    const std::weak_ptr<Bot> weak = shared_from_this();
    ps::ws::SessionEvents events;
    events.onOpen = [weak](const std::shared_ptr<ps::ws::Session>&) {
      if (const auto self = weak.lock()) {
        ++self->totals_.connected;
        // A version the server does not referee: the load is the relay alone.
        self->Send(Json{{"t", "hello"}, {"v", 1}, {"game", "load"}, {"nick", "load"}}.dump());
      }
    };
    events.onMessage = [weak](std::string_view text, bool) {
      if (const auto self = weak.lock()) self->OnMessage(std::string(text));
    };
    events.onEnd = [weak](std::uint16_t, const std::string&, bool) {
      if (const auto self = weak.lock()) self->Fail();
    };
    session_ = ps::ws::Connect(io_, {"127.0.0.1", std::to_string(port)}, {}, std::move(events));
  }

  void Join() { Send(Json{{"t", "join"}, {"room", RoomName()}}.dump()); }

  void Step(int turn) {
    Send(Json{{"t", "event"}, {"code", 1}, {"content", {{"turn", turn}, {"move", {4, 6}}, {"ts", NowUs()}}}}.dump());
    ++totals_.sent;
  }

  std::function<void()> onCreated;

 private:
  std::string RoomName() const { return "load-" + std::to_string(room_); }

  void Fail() {
    if (failed_) return;
    failed_ = true;
    ++totals_.failed;
    if (onReady_) {
      auto ready = std::move(onReady_);
      onReady_ = nullptr;
      ready();
    }
  }

  void Send(std::string text) { session_->Send(std::make_shared<const std::string>(std::move(text))); }

  void OnMessage(const std::string& text) {
    // Step events are the hot path: read the stamp without a full parse of every message type.
    if (text.find(R"("t":"event")") != std::string::npos) {
      const double now = NowUs();
      const auto j = Json::parse(text, nullptr, false);
      if (totals_.measuring && j.is_object()) {
        ++totals_.received;
        totals_.latencyUs.push_back(now - j["content"].value("ts", now));
      }
      return;
    }
    const auto j = Json::parse(text, nullptr, false);
    const std::string t = j.is_object() ? j.value("t", "") : "";
    if (t == "welcome") {
      if (creator_) Send(Json{{"t", "create"}, {"room", RoomName()}, {"max_players", 2}, {"player_ttl_ms", 5000}, {"listed", false}}.dump());
      else if (onReady_) { auto ready = std::move(onReady_); onReady_ = nullptr; ready(); }
    } else if (t == "joined") {
      ++totals_.ready;
      if (creator_ && onCreated) onCreated();
      if (creator_ && onReady_) { auto ready = std::move(onReady_); onReady_ = nullptr; ready(); }
    } else if (t == "error") {
      ++totals_.errors;
      if (totals_.errors < 5) std::fprintf(stderr, "error reply: %s\n", text.c_str());
    }
  }

  asio::io_context& io_;
  std::shared_ptr<ps::ws::Session> session_;
  bool failed_ = false;
  Totals& totals_;
  int room_;
  bool creator_;
  std::function<void()> onReady_;
};

struct ProcessUsage {
  double cpuSeconds = 0;
  double rssKb = 0;
};

ProcessUsage Usage(pid_t pid) {
  ProcessUsage usage;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = content.rfind(')');
  if (close != std::string::npos) {
    std::istringstream fields(content.substr(close + 2));
    std::vector<std::string> f;
    for (std::string x; fields >> x;) f.push_back(x);
    if (f.size() > 13) {
      const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
      usage.cpuSeconds = (std::stod(f[11]) + std::stod(f[12])) / tick;  // utime, stime
    }
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) usage.rssKb = std::stod(line.substr(6));
  return usage;
}

void RaiseFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

void RunFor(asio::io_context& io, double seconds) {
  io.restart();
  io.run_for(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
}

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  const auto k = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    if (key == "--help") {
      std::puts("Usage: paper-soccer-room-load --server-bin PATH [--rooms N] [--rate EVENTS_PER_S] "
                "[--seconds S] [--idle-seconds S]");
      return 0;
    }
    if (key == "--server-bin") o.serverBin = value;
    else if (key == "--rooms") o.rooms = ps::OptionNumber("paper-soccer-room-load", key, value, 1, 1000000);
    else if (key == "--rate") o.rate = ps::OptionDecimal("paper-soccer-room-load", key, value, 0.001, 1e9);
    else if (key == "--seconds") o.seconds = ps::OptionDecimal("paper-soccer-room-load", key, value, 0.0, 1e6);
    else if (key == "--idle-seconds") o.idleSeconds = ps::OptionDecimal("paper-soccer-room-load", key, value, 0.0, 1e6);
    else continue;
    ++i;
  }
  if (o.serverBin.empty() || o.rooms < 1) {
    std::fputs("paper-soccer-room-load: --server-bin is required\n", stderr);
    return 2;
  }
  RaiseFileLimit();
  signal(SIGPIPE, SIG_IGN);
  const ps::ChildServer started = ps::StartChildServer(
      {o.serverBin, {"--bind", "127.0.0.1", "--port", "0", "--log-level", "warning", "--max-connections",
                     std::to_string(o.rooms * 2 + 100)}});
  const pid_t server = started.pid;
  const int port = started.port;
  if (server <= 0 || port == 0) {
    std::fputs("paper-soccer-room-load: the server did not start\n", stderr);
    if (server > 0) kill(server, SIGKILL);
    return 1;
  }
  asio::io_context io(1);
  Totals totals;
  RunFor(io, 0.2);
  const ProcessUsage base = Usage(server);

  // Rooms open in waves so the listen queue never overflows.
  std::vector<std::pair<std::shared_ptr<Bot>, std::shared_ptr<Bot>>> rooms;
  const auto opened = Clock::now();
  int next = 0;
  int inFlight = 0;
  std::function<void()> launch = [&] {
    while (next < o.rooms && inFlight < 200) {
      const int i = next++;
      ++inFlight;
      auto a = std::make_shared<Bot>(io, totals, i, true);
      auto b = std::make_shared<Bot>(io, totals, i, false);
      rooms.emplace_back(a, b);
      b->Start(port, [&, a, b] {
        a->onCreated = [&, b] {
          b->Join();
          --inFlight;
          launch();
        };
        a->Start(port, nullptr);
      });
    }
  };
  launch();
  const std::size_t wanted = static_cast<std::size_t>(o.rooms) * 2;
  while (totals.ready + totals.failed < wanted && Clock::now() - opened < std::chrono::seconds(120)) RunFor(io, 0.05);
  const double openSeconds = std::chrono::duration<double>(Clock::now() - opened).count();
  std::printf("rooms %d, connections ready %zu, failed %zu, opened in %.1f s\n", o.rooms, totals.ready, totals.failed,
              openSeconds);

  // Idle: rooms open, nothing sent.
  RunFor(io, 1.0);
  const ProcessUsage idleStart = Usage(server);
  RunFor(io, o.idleSeconds);
  const ProcessUsage idleEnd = Usage(server);
  const double connections = static_cast<double>(totals.ready);
  std::printf("server memory: %.0f KB before, %.0f KB with the rooms open: %.2f KB per connection, %.2f KB per room\n",
              base.rssKb, idleEnd.rssKb, (idleEnd.rssKb - base.rssKb) / connections,
              (idleEnd.rssKb - base.rssKb) / connections * 2);
  std::printf("idle server: %.2f %% of one core over %.0f s (heartbeats included)\n",
              100.0 * (idleEnd.cpuSeconds - idleStart.cpuSeconds) / o.idleSeconds, o.idleSeconds);

  // Load: step events at the set rate, round robin over rooms, alternating senders.
  totals.measuring = true;
  const ProcessUsage loadStart = Usage(server);
  const auto loadBegin = Clock::now();
  asio::steady_timer pace(io);
  std::size_t cursor = 0;
  int turn = 0;
  double owed = 0;
  auto last = Clock::now();
  std::function<void()> tick = [&] {
    const auto now = Clock::now();
    owed += o.rate * std::chrono::duration<double>(now - last).count();
    last = now;
    for (; owed >= 1.0; owed -= 1.0) {
      auto& [a, b] = rooms[cursor % rooms.size()];
      ((cursor / rooms.size()) % 2 == 0 ? a : b)->Step(++turn);
      ++cursor;
    }
    if (now - loadBegin < std::chrono::duration<double>(o.seconds)) {
      pace.expires_after(std::chrono::microseconds(500));
      pace.async_wait([&](const boost::system::error_code& ec) {
        if (!ec) tick();
      });
    }
  };
  tick();
  RunFor(io, o.seconds + 0.5);
  totals.measuring = false;
  const ProcessUsage loadEnd = Usage(server);
  const double cpu = loadEnd.cpuSeconds - loadStart.cpuSeconds;
  const double handled = static_cast<double>(totals.sent + totals.received);  // in and out of the server
  std::printf("load: %llu step events sent, %llu relayed in %.1f s (%.0f events/s), %llu error replies\n",
              static_cast<unsigned long long>(totals.sent), static_cast<unsigned long long>(totals.received), o.seconds,
              static_cast<double>(totals.sent) / o.seconds, static_cast<unsigned long long>(totals.errors));
  std::printf("server CPU: %.2f s for %.0f messages in and out: %.0f messages per CPU second, %.2f CPU s per million\n",
              cpu, handled, cpu > 0 ? handled / cpu : 0.0, cpu / handled * 1e6);
  std::printf("server core use under load: %.1f %%\n", 100.0 * cpu / o.seconds);
  std::printf("relay latency (send to receive, both clients here): p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
              Percentile(totals.latencyUs, 0.50) / 1000.0, Percentile(totals.latencyUs, 0.99) / 1000.0,
              totals.latencyUs.empty() ? 0.0 : *std::max_element(totals.latencyUs.begin(), totals.latencyUs.end()) / 1000.0);

  const bool ok = totals.failed == 0;
  kill(server, SIGTERM);
  const auto stopAsked = Clock::now();
  RunFor(io, 0.5);  // lets the close handshakes run
  int status = 0;
  waitpid(server, &status, 0);
  std::printf("server stopped with exit code %d after %.2f s\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1,
              std::chrono::duration<double>(Clock::now() - stopAsked).count());
  return ok ? 0 : 1;
}
