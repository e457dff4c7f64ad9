#include "apps/room_tools/matchmaking_load.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <utility>  // before Boost: its awaitable header needs std::exchange

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/room_tools/load_support.h"
#include "net/process/free_port.h"
#include "net/ws/ws_session.h"

namespace ps::load {
namespace {

namespace asio = boost::asio;
using Json = nlohmann::json;

constexpr const char* kTool = "paper-soccer-room-load";
// What the game sends: its version, and the room it asks the server to make when none is open.
constexpr const char* kGameVersion = "1.0";
constexpr int kSeats = 2;
constexpr int kPlayerTtlMs = 5000;
constexpr int kMaxRedirects = 2;  // as the game's client: a join follows at most two room_elsewhere replies

// What the players of one client process, or of all of them, came to.
struct Counts {
  std::uint64_t arrived = 0;
  std::uint64_t welcomed = 0;
  std::uint64_t started = 0;
  std::uint64_t pairs = 0;          // players seated beside a waiting one: one for every room filled
  std::uint64_t pairsInWindow = 0;  // of them, while players were arriving
  std::uint64_t hosts = 0;          // waiting players whose opponent came
  std::uint64_t reopened = 0;       // players seated beside one whose match had started
  std::uint64_t redirects = 0;
  std::uint64_t identityLost = 0;  // redirects whose server did not know the player's identity
  std::uint64_t missed = 0;        // redirected players seated elsewhere than in the room they were handed
  std::uint64_t failed = 0;        // players never paired for an error or a lost connection
  std::uint64_t underWay = 0;      // connecting or joining now
  std::uint64_t alone = 0;         // waiting in a room now

  static constexpr std::uint64_t Counts::*kFields[] = {
      &Counts::arrived, &Counts::welcomed, &Counts::started,   &Counts::pairs,        &Counts::pairsInWindow,
      &Counts::hosts,   &Counts::reopened, &Counts::redirects, &Counts::identityLost, &Counts::missed,
      &Counts::failed,  &Counts::underWay, &Counts::alone};

  std::string Text() const {
    std::string text;
    for (const auto field : kFields) text += " " + std::to_string(this->*field);
    return text;
  }
  void Read(std::istream& in) {
    for (const auto field : kFields) in >> this->*field;
  }
  void Add(const Counts& other) {
    for (const auto field : kFields) this->*field += other.*field;
  }
  // No join under way, and every waiting player whose opponent was seated heard of it.
  bool Settled() const { return underWay == 0 && pairs == hosts + reopened; }
};

// The samples a client process takes, in microseconds, by name.
constexpr const char* kSampleNames[] = {
    "start",    // join_random to the match's start, every player
    "joiner",   // of the players seated in a waiting room
    "host",     // of the players who waited for theirs
    "welcome",  // connecting until the welcome
    "late",     // how late the tool let each player arrive
};

struct Tally {
  Counts counts;
  std::map<std::string, std::uint64_t> errors;
  std::map<std::string, std::vector<double>> samples;
  double windowEndUs = 0;
};

// "ws://HOST:PORT/PATH" as a target from `source`; none for anything else.
std::optional<ps::ws::ClientTarget> TargetOf(const std::string& url, const std::string& source) {
  const std::string scheme = "ws://";
  if (url.rfind(scheme, 0) != 0) return std::nullopt;
  const auto slash = url.find('/', scheme.size());
  const std::string authority = url.substr(scheme.size(), slash - scheme.size());
  const auto colon = authority.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == authority.size()) return std::nullopt;
  ps::ws::ClientTarget target;
  target.host = authority.substr(0, colon);
  target.port = authority.substr(colon + 1);
  target.target = slash == std::string::npos ? "/" : url.substr(slash);
  target.source = source;
  return target;
}

// One arriving player: connects, says hello, asks for a random room made for it when none is open, follows the
// redirects to the room's server as the game's client does, and leaves a while after its match started.
class Seeker : public std::enable_shared_from_this<Seeker> {
 public:
  enum class Stage { Connecting, Joining, Alone, Playing, Gone };

  Seeker(asio::io_context& io, Tally& tally, std::string nick, double holdMs)
      : io_(io), tally_(tally), nick_(std::move(nick)), holdMs_(holdMs), hold_(io) {
    join_ = Json{{"t", "join_random"},
                 {"create", true},
                 {"max_players", kSeats},
                 {"player_ttl_ms", kPlayerTtlMs},
                 {"listed", true}};
  }

  void Arrive(const ps::ws::ClientTarget& target) {
    arrivedUs_ = NowUs();
    Open(target);
  }

  Stage stage() const { return stage_; }

  // Where a player waiting alone waits, and since when: "mm0-12 waits in room-… at ws://…/ for 250.1 ms, 1
  // redirect".
  std::string Waiting() const {
    char text[64];
    std::snprintf(text, sizeof text, " for %.1f ms, %d redirect%s", (NowUs() - aloneUs_) / 1000.0, redirects_,
                  redirects_ == 1 ? "" : "s");
    return nick_ + " waits in " + room_ + " at ws://127.0.0.1:" + port_ + "/" + text;
  }

  // Gone at once: leaves its room and closes. A player whose match started keeps its seat for a while, as the
  // game does when its match screen closes, so the room is not offered to random joins meanwhile.
  void Leave() {
    if (stage_ == Stage::Gone) return;
    if (stage_ == Stage::Playing) Send(Json{{"t", "leave"}, {"inactive", true}});
    if (stage_ == Stage::Alone) Send(Json{{"t", "leave"}});
    Gone();
  }

 private:
  void Open(const ps::ws::ClientTarget& target) {
    source_ = target.source;
    port_ = target.port;
    const int generation = ++generation_;
    const std::weak_ptr<Seeker> weak = shared_from_this();
    const auto current = [weak, generation]() -> std::shared_ptr<Seeker> {
      auto self = weak.lock();
      return self && self->generation_ == generation ? self : nullptr;
    };
    ps::ws::SessionEvents events;
    events.onOpen = [current](const std::shared_ptr<ps::ws::Session>&) {
      if (const auto self = current()) self->Hello();
    };
    events.onMessage = [current](std::string_view text, bool) {
      if (const auto self = current()) self->OnMessage(text);
    };
    events.onEnd = [current](std::uint16_t code, const std::string&, bool wasOpen) {
      if (const auto self = current()) self->OnEnd(code, wasOpen);
    };
    session_ = ps::ws::Connect(io_, target, {}, std::move(events));
  }

  void Hello() {
    Json hello{{"t", "hello"}, {"v", 1}, {"game", kGameVersion}, {"nick", nick_}};
    // The same player on the room's server.
    if (redirects_ > 0) {
      hello["user"] = user_;
      hello["secret"] = secret_;
    }
    Send(hello);
  }

  void Send(const Json& message) { session_->Send(std::make_shared<const std::string>(message.dump())); }

  void OnMessage(std::string_view text) {
    const Json message = Json::parse(text, nullptr, false);
    if (!message.is_object()) return;
    const std::string type = message.value("t", "");
    if (type == "welcome" && stage_ == Stage::Connecting) {
      if (redirects_ == 0) {
        user_ = message.value("user", "");
        secret_ = message.value("secret", "");
        ++tally_.counts.welcomed;
        tally_.samples["welcome"].push_back(NowUs() - arrivedUs_);
        joinUs_ = NowUs();
      } else if (!message.value("resumed", false)) {
        ++tally_.counts.identityLost;
      }
      stage_ = Stage::Joining;
      Send(join_);
    } else if (type == "joined" && stage_ == Stage::Joining) {
      if (const auto handed = join_.find("room"); handed != join_.end() && *handed != message.value("room", ""))
        ++tally_.counts.missed;
      const auto players = message.find("players");
      const std::size_t seated = players != message.end() && players->is_array() ? players->size() : 0;
      if (seated >= static_cast<std::size_t>(kSeats)) {
        Begin(true);
      } else {
        stage_ = Stage::Alone;
        room_ = message.value("room", "");
        aloneUs_ = NowUs();
      }
    } else if (type == "player_joined") {
      // Someone seated beside a player whose match already started is a fault of matchmaking.
      if (stage_ == Stage::Alone) {
        Begin(false);
      } else {
        ++tally_.counts.reopened;
      }
    } else if (type == "error") {
      const std::string code = message.value("code", "?");
      if (stage_ == Stage::Joining && message.value("re", "") == "join_random") {
        if (code == "room_elsewhere" && redirects_ < kMaxRedirects) return Redirect(message);
        return Fail(code);
      }
      ++tally_.errors[code];
    }
  }

  void Redirect(const Json& message) {
    const auto target = TargetOf(message.value("url", ""), source_);
    if (!target) return Fail("room_elsewhere-without-a-usable-url");
    // The repeated join names the room it was handed there.
    if (const auto room = message.find("room"); room != message.end() && room->is_string()) join_["room"] = *room;
    ++redirects_;
    ++tally_.counts.redirects;
    stage_ = Stage::Connecting;
    session_->Close(1000, "");
    Open(*target);
  }

  // Both seats are taken: the match can start.
  void Begin(bool joiner) {
    const double now = NowUs();
    stage_ = Stage::Playing;
    ++tally_.counts.started;
    tally_.samples["start"].push_back(now - joinUs_);
    tally_.samples[joiner ? "joiner" : "host"].push_back(now - joinUs_);
    if (joiner) {
      ++tally_.counts.pairs;
      if (now <= tally_.windowEndUs) ++tally_.counts.pairsInWindow;
    } else {
      ++tally_.counts.hosts;
    }
    const std::weak_ptr<Seeker> weak = shared_from_this();
    hold_.expires_after(std::chrono::microseconds(static_cast<long long>(holdMs_ * 1000.0)));
    hold_.async_wait([weak](const boost::system::error_code& ec) {
      if (const auto self = weak.lock(); self && !ec) self->Leave();
    });
  }

  void OnEnd(std::uint16_t code, bool wasOpen) {
    if (stage_ == Stage::Gone) return;
    const Stage was = stage_;
    Gone();
    if (was == Stage::Playing) {
      ++tally_.errors["closed-" + std::to_string(code) + "-after-the-start"];
      return;
    }
    Fail(wasOpen ? "closed-" + std::to_string(code) : "could-not-connect");
  }

  void Fail(const std::string& why) {
    ++tally_.counts.failed;
    ++tally_.errors[why];
    if (tally_.counts.failed <= 5) std::fprintf(stderr, "%s: player %s: %s\n", kTool, nick_.c_str(), why.c_str());
    Gone();
  }

  void Gone() {
    if (stage_ == Stage::Gone) return;
    stage_ = Stage::Gone;
    hold_.cancel();
    session_->Close(1000, "");
    // Dropped after the handlers that may be running on it returned.
    asio::post(io_, [self = shared_from_this()] { self->session_.reset(); });
  }

  asio::io_context& io_;
  Tally& tally_;
  std::string nick_;
  double holdMs_;
  asio::steady_timer hold_;
  std::shared_ptr<ps::ws::Session> session_;
  std::string source_;
  std::string port_;
  std::string room_;
  double aloneUs_ = 0;
  int generation_ = 0;  // events of an earlier connection (before a redirect) are not this one's
  Stage stage_ = Stage::Connecting;
  int redirects_ = 0;
  std::string user_;
  std::string secret_;
  Json join_;
  double arrivedUs_ = 0;
  double joinUs_ = 0;
};

// A client process: players arriving as a Poisson process at its share of the rate from its own source address,
// each on the next node of all the tool's processes in turn (`turn` is shared by them), until told to stop.
int RunSeekers(const MatchmakingOptions& o, int index, const std::vector<int>& ports, std::atomic<std::uint64_t>* turn,
               Channel channel) {
  asio::io_context io(1);
  Tally tally;
  std::vector<std::shared_ptr<Seeker>> seekers;
  const std::string source = "127.0.0." + std::to_string(2 + index);
  std::mt19937_64 random(static_cast<std::uint64_t>(o.seed) * 1000 + static_cast<std::uint64_t>(index));
  std::exponential_distribution<double> gap(o.arrivals / o.clients);
  asio::steady_timer pace(io);
  asio::steady_timer windowEnd(io);
  Clock::time_point next;
  Clock::time_point end;
  double cpuAtGo = 0;
  double cpuInWindow = 0;
  const auto gapOf = [&] {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(gap(random)));
  };
  std::function<void()> arrive = [&] {
    const auto now = Clock::now();
    for (; next <= now && next < end; next += gapOf()) {
      tally.samples["late"].push_back(std::chrono::duration<double, std::micro>(now - next).count());
      ++tally.counts.arrived;
      auto seeker = std::make_shared<Seeker>(
          io, tally, "mm" + std::to_string(index) + "-" + std::to_string(tally.counts.arrived), o.holdMs);
      seekers.push_back(seeker);
      ps::ws::ClientTarget target;
      target.host = "127.0.0.1";
      target.port = std::to_string(ports[turn->fetch_add(1) % ports.size()]);
      target.source = source;
      seeker->Arrive(target);
    }
    if (next >= end) return;
    pace.expires_at(next);
    pace.async_wait([&](const boost::system::error_code& ec) {
      if (!ec) arrive();
    });
  };
  // The counts with where the players stand now.
  const auto standing = [&] {
    Counts counts = tally.counts;
    for (const auto& seeker : seekers) {
      const Seeker::Stage stage = seeker->stage();
      counts.underWay += stage == Seeker::Stage::Connecting || stage == Seeker::Stage::Joining ? 1 : 0;
      counts.alone += stage == Seeker::Stage::Alone ? 1 : 0;
    }
    return counts;
  };

  ReserveDescriptors();
  // The first name lookup starts the resolver's thread and loads the system's name services: done before anyone
  // arrives, so the first players do not wait for it.
  asio::ip::tcp::resolver resolver(io);
  bool resolved = false;
  resolver.async_resolve(
      "127.0.0.1", std::to_string(ports.front()),
      [&](const boost::system::error_code&, const asio::ip::tcp::resolver::results_type&) { resolved = true; });
  while (!resolved) RunFor(io, 0.05);

  asio::posix::stream_descriptor commands(io, channel.commands);
  asio::streambuf incoming;
  bool stopped = false;
  std::function<void()> listen = [&] {
    asio::async_read_until(commands, incoming, '\n', [&](const boost::system::error_code& ec, std::size_t) {
      std::string command = "stop";
      if (!ec) {
        std::istream in(&incoming);
        std::getline(in, command);
      }
      if (command == "go") {
        cpuAtGo = OwnCpuSeconds();
        const auto now = Clock::now();
        end = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
        tally.windowEndUs = NowUs() + o.seconds * 1e6;
        next = now + gapOf();
        windowEnd.expires_at(end);
        windowEnd.async_wait([&](const boost::system::error_code& e) {
          if (!e) cpuInWindow = OwnCpuSeconds() - cpuAtGo;
        });
        arrive();
      } else if (command == "status") {
        WriteAll(channel.reports, "status" + standing().Text() + "\n");
      } else {
        stopped = true;
        return;
      }
      listen();
    });
  };
  listen();
  while (!stopped) RunFor(io, 0.05);

  pace.cancel();
  std::ostringstream report;
  report << "report" << standing().Text() << ' ' << cpuInWindow << "\nerrors";
  for (const auto& [code, n] : tally.errors) report << ' ' << code << ' ' << n;
  report << '\n';
  for (const char* name : kSampleNames) {
    report << name;
    char number[32];
    for (const double v : tally.samples[name]) {
      std::snprintf(number, sizeof number, " %.1f", v);
      report << number;
    }
    report << '\n';
  }
  WriteAll(channel.reports, report.str());
  // One left over is the odd one out; more tell where matchmaking left them.
  for (const auto& seeker : seekers)
    if (seeker->stage() == Seeker::Stage::Alone)
      std::fprintf(stderr, "%s: at the end %s\n", kTool, seeker->Waiting().c_str());
  for (auto& seeker : seekers) seeker->Leave();
  RunFor(io, 0.5);  // lets the close handshakes run
  return 0;
}

// One Redis command over a fresh connection to 127.0.0.1:`port`; the first line of the reply ("+PONG", ":1"),
// empty when there was none within a second.
std::string RedisCommand(int port, const std::vector<std::string>& words) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return {};
  timeval limit{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  std::string line;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::string request = "*" + std::to_string(words.size()) + "\r\n";
    for (const std::string& word : words) request += "$" + std::to_string(word.size()) + "\r\n" + word + "\r\n";
    WriteAll(fd, request);
    line = ReadLine(fd);
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  close(fd);
  return line;
}

// Whether child `pid` still runs; one that ended is left to be reaped by whoever stops it.
bool Running(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Waits up to `seconds` until `ready` holds while `pid` runs.
bool AwaitWhileRunning(pid_t pid, double seconds, const std::function<bool()>& ready) {
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (Clock::now() < deadline && Running(pid)) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string Tail(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  std::string tail;
  for (std::size_t k = lines.size() > 5 ? lines.size() - 5 : 0; k < lines.size(); ++k) tail += "  " + lines[k] + "\n";
  return tail;
}

struct Redis {
  pid_t pid = -1;
  int port = 0;
};

// redis-server on a free port of 127.0.0.1, keeping nothing on disk, its log in `folder`; port 0 when it did not
// start.
Redis StartRedis(Started& started, const std::string& program, const std::string& folder) {
  const std::string log = folder + "/redis.log";
  started.AddPath(log);
  Redis redis;
  for (int attempt = 0; attempt < 5; ++attempt) {
    const int port = FreeLoopbackPort();
    if (port == 0) continue;
    std::vector<std::string> args{
        program, "--port", std::to_string(port), "--bind", "127.0.0.1",   "--save", "", "--appendonly", "no",
        "--dir", folder,   "--logfile",          log,      "--daemonize", "no"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
      signal(SIGINT, SIG_DFL);
      signal(SIGTERM, SIG_DFL);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    if (pid < 0) break;
    started.Add(pid);
    if (AwaitWhileRunning(pid, 20.0, [port] { return RedisCommand(port, {"PING"}) == "+PONG"; })) {
      redis.pid = pid;
      redis.port = port;
      return redis;
    }
    // Most likely the port was taken meanwhile; its log says.
    std::fprintf(stderr, "%s: redis-server did not start on port %d:\n%s", kTool, port, Tail(log).c_str());
    started.Stop({pid});
  }
  return redis;
}

struct Reported {
  Counts counts;
  double busiestCpu = 0;
  std::map<std::string, std::uint64_t> errors;
  std::map<std::string, std::vector<double>> samples;
};

void ReadReport(const ClientProcess& client, Reported& all) {
  std::istringstream line(ReadLine(client.channel.reports));
  std::string word;
  Counts counts;
  double cpu = 0;
  line >> word;
  counts.Read(line);
  line >> cpu;
  all.counts.Add(counts);
  all.busiestCpu = std::max(all.busiestCpu, cpu);
  std::istringstream errors(ReadLine(client.channel.reports));
  errors >> word;
  std::string code;
  for (std::uint64_t n = 0; errors >> code >> n;) all.errors[code] += n;
  for (std::size_t k = 0; k < std::size(kSampleNames); ++k) {
    std::istringstream samples(ReadLine(client.channel.reports));
    samples >> word;
    std::vector<double>& into = all.samples[word];
    for (double us = 0; samples >> us;) into.push_back(us);
  }
}

// "p50 A ms, p99 B ms, max C ms" of microsecond samples.
std::string Spread(std::vector<double> us) {
  char text[128];
  std::snprintf(text, sizeof text, "p50 %.2f ms, p99 %.2f ms, max %.2f ms", Percentile(us, 0.50) / 1000.0,
                Percentile(us, 0.99) / 1000.0, us.empty() ? 0.0 : *std::max_element(us.begin(), us.end()) / 1000.0);
  return text;
}

}  // namespace

int RunMatchmaking(const MatchmakingOptions& given) {
  MatchmakingOptions o = given;
  if (o.clients == 0) o.clients = o.nodes;
  const std::string redisProgram = FindOnPath("redis-server");
  if (redisProgram.empty()) {
    std::fprintf(stderr,
                 "%s: --matchmaking needs redis-server on PATH (the Debian package redis-server; scripts/deps.sh "
                 "installs it)\n",
                 kTool);
    return 2;
  }
  RaiseFileLimit();
  signal(SIGPIPE, SIG_IGN);
  Started started;
  std::string folder = (std::filesystem::temp_directory_path() / "paper-soccer-load.XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    std::fprintf(stderr, "%s: cannot make a temporary folder for Redis\n", kTool);
    return 1;
  }
  started.AddPath(folder);
  const Redis redis = StartRedis(started, redisProgram, folder);
  if (redis.port == 0) return 1;
  const std::string directory = "redis://127.0.0.1:" + std::to_string(redis.port);

  std::vector<pid_t> servers;
  std::vector<int> ports;
  const auto nodeId = [](int k) { return "node" + std::to_string(k + 1); };
  // Each names itself by its own port in redirects (the server's default for a loopback address).
  if (!StartServers(
          started, o.serverBin, o.nodes,
          [&](int k) {
            return std::vector<std::string>{"--directory", directory, "--node-id", nodeId(k)};
          },
          servers, ports))
    return 1;
  // Every node holds its lease before anyone arrives, so the first joins already see them all.
  for (int k = 0; k < o.nodes; ++k) {
    const std::string lease = "ps:node:" + nodeId(k);
    if (!AwaitWhileRunning(servers[static_cast<std::size_t>(k)], 30.0, [&] {
          return RedisCommand(redis.port, {"EXISTS", lease}) == ":1";
        })) {
      std::fprintf(stderr, "%s: %s did not register in Redis\n", kTool, nodeId(k).c_str());
      return 1;
    }
  }

  // The next node, shared by the client processes: one counter in memory they all map.
  void* shared =
      mmap(nullptr, sizeof(std::atomic<std::uint64_t>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    std::fprintf(stderr, "%s: cannot map memory for the client processes\n", kTool);
    return 1;
  }
  auto* turn = new (shared) std::atomic<std::uint64_t>(0);
  std::vector<ClientProcess> clients;
  for (int k = 0; k < o.clients; ++k) {
    clients.push_back(
        ForkClient([&o, k, &ports, turn](Channel channel) { return RunSeekers(o, k, ports, turn, channel); }));
    if (clients.back().pid <= 0) {
      std::fprintf(stderr, "%s: a client process did not start\n", kTool);
      return 1;
    }
    started.Add(clients.back().pid);
  }
  const auto usage = [&] {
    std::vector<ProcessUsage> now;
    for (const pid_t server : servers) now.push_back(Usage(server));
    now.push_back(Usage(redis.pid));
    return now;
  };

  const std::vector<ProcessUsage> before = usage();
  for (const ClientProcess& client : clients) WriteAll(client.channel.commands, "go\n");
  std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
  const std::vector<ProcessUsage> after = usage();

  // The last joins settle: none under way, and every waiting player whose opponent was seated has heard of it.
  const auto drainEnd =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.drainSeconds));
  bool settled = false;
  while (!settled && Clock::now() < drainEnd) {
    for (const ClientProcess& client : clients) WriteAll(client.channel.commands, "status\n");
    Counts all;
    for (const ClientProcess& client : clients) {
      std::istringstream line(ReadLine(client.channel.reports));
      std::string word;
      Counts one;
      line >> word;
      one.Read(line);
      all.Add(one);
    }
    settled = all.Settled();
    if (!settled) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::string listed =
      RedisCommand(redis.port, {"ZCARD", "ps:open:" + std::to_string(std::string(kGameVersion).size()) + ":" +
                                             kGameVersion + ":" + std::to_string(kSeats)});

  for (const ClientProcess& client : clients) WriteAll(client.channel.commands, "stop\n");
  Reported report;
  for (const ClientProcess& client : clients) ReadReport(client, report);
  const Counts& all = report.counts;
  for (const ClientProcess& client : clients) started.Await(client.pid);
  munmap(shared, sizeof(std::atomic<std::uint64_t>));

  const std::uint64_t unpaired = all.arrived - all.started;
  std::printf(
      "matchmaking: %d servers sharing Redis, %d client processes, players arriving as a Poisson process at "
      "%.0f a second for %.0f s: %llu players\n",
      o.nodes, o.clients, o.arrivals, o.seconds, static_cast<unsigned long long>(all.arrived));
  std::printf("pairs made: %llu in all, %llu while players arrived: %.1f pairs/s\n",
              static_cast<unsigned long long>(all.pairs), static_cast<unsigned long long>(all.pairsInWindow),
              static_cast<double>(all.pairsInWindow) / std::max(o.seconds, 1e-9));
  std::printf("unpaired at the end: %llu (%llu waiting alone, %llu failed)%s; rooms listed open in Redis: %s\n",
              static_cast<unsigned long long>(unpaired), static_cast<unsigned long long>(all.alone),
              static_cast<unsigned long long>(all.failed), settled ? "" : ", joins still under way",
              listed.empty() ? "?" : listed.substr(listed[0] == ':' ? 1 : 0).c_str());
  std::printf("redirects followed: %llu (%.2f a pair), %llu of them to a server that did not know the player\n",
              static_cast<unsigned long long>(all.redirects),
              static_cast<double>(all.redirects) / static_cast<double>(std::max<std::uint64_t>(all.pairs, 1)),
              static_cast<unsigned long long>(all.identityLost));
  if (all.missed > 0)
    std::printf("redirected players seated elsewhere than in the room they were handed: %llu\n",
                static_cast<unsigned long long>(all.missed));
  if (all.reopened > 0)
    std::printf("players seated beside one whose match had started (a room offered again): %llu\n",
                static_cast<unsigned long long>(all.reopened));
  std::printf("errors:");
  if (report.errors.empty()) std::printf(" none");
  for (const auto& [code, n] : report.errors) std::printf(" %s %llu", code.c_str(), static_cast<unsigned long long>(n));
  std::printf("\njoin_random to the match's start, every player: %s\n", Spread(report.samples["start"]).c_str());
  std::printf("  seated beside a waiting player (the servers' and Redis's time, redirects included): %s\n",
              Spread(report.samples["joiner"]).c_str());
  std::printf("  waited for an opponent (the next arrival's time included): %s\n",
              Spread(report.samples["host"]).c_str());
  std::printf("connecting until the welcome: %s\n", Spread(report.samples["welcome"]).c_str());
  std::printf("arrivals the client let start late: %s\n", Spread(report.samples["late"]).c_str());
  double serversCpu = 0;
  for (std::size_t k = 0; k < servers.size(); ++k) serversCpu += after[k].cpuSeconds - before[k].cpuSeconds;
  std::printf("core use while players arrived: servers %.1f %% in all", 100.0 * serversCpu / o.seconds);
  for (std::size_t k = 0; k < servers.size(); ++k)
    std::printf("%s%.1f %%", k == 0 ? " (" : ", ", 100.0 * (after[k].cpuSeconds - before[k].cpuSeconds) / o.seconds);
  std::printf("), Redis %.1f %%\n", 100.0 * (after.back().cpuSeconds - before.back().cpuSeconds) / o.seconds);
  std::printf("busiest client process: %.1f %% of a core\n", 100.0 * report.busiestCpu / o.seconds);

  const int worst = started.Stop(servers);
  started.Stop({redis.pid});
  std::printf("servers stopped with exit code %d\n", worst);
  return all.failed == 0 && unpaired <= all.arrived % 2 && settled && worst == 0 ? 0 : 1;
}

}  // namespace ps::load
