// paper-soccer-room-load: starts one or several room servers, opens many two-player rooms from separate client
// processes, exchanges step events at a set rate and reports throughput, relay latency, CPU and memory of the
// servers.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <utility>  // before Boost: its awaitable header needs std::exchange

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <istream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/room_tools/load_support.h"
#include "apps/room_tools/matchmaking_load.h"
#include "base/option_number.h"
#include "net/process/child_server.h"
#include "net/ws/ws_session.h"

namespace {

namespace asio = boost::asio;
using Json = nlohmann::json;
using namespace ps::load;

constexpr const char* kTool = "paper-soccer-room-load";
constexpr int kSaturationInFlight = 4;  // steps under way in every room with --saturate

// RunClient divides the rate by clients and uses it as the stride between rooms, so the 0 default
// must be replaced before a client is forked. main does that for the relay run.
struct Options {
  std::string serverBin;
  int rooms = 1000;
  double rate = 10000.0;  // step events per second, all rooms together
  double seconds = 10.0;
  double idleSeconds = 5.0;
  int nodes = 1;          // servers, each on its own port; room i lives on node i % nodes
  int clients = 0;        // client processes; 0: one per node
  bool saturate = false;  // every step is answered at once by the other player: as fast as the servers go
  bool matchmaking = false;
  MatchmakingOptions matching;
};

// One instance per client process, shared by reference by its bots. They change it from callbacks
// of a single io_context run by one thread, so it needs no lock.
struct Totals {
  std::size_t connected = 0;
  std::size_t ready = 0;  // connections in their room
  std::size_t failed = 0;
  std::uint64_t sent = 0;
  std::uint64_t received = 0;
  std::uint64_t receivedInTime = 0;  // before the sending ended: the rate the servers kept up with
  std::uint64_t errors = 0;
  std::vector<double> latencyUs;
  bool measuring = false;
  bool answer = false;  // a received step is answered at once, until loadEndUs
  // On the same scale as NowUs(), in microseconds.
  double loadEndUs = 0;
};

// The send stamp of a relayed step event, found without parsing the whole message: the client must stay cheaper
// than the servers it measures.
std::optional<double> StampOf(const std::string& text) {
  // The key with its quotes and colon is five characters long, so the number begins at offset 5.
  // For "ts":1234.5}} strtod reads 1234.5 and stops at the brace. If it consumes nothing, the text
  // held no number and the message counts as unstamped.
  const auto at = text.find(R"("ts":)");
  if (at == std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double stamp = std::strtod(text.c_str() + at + 5, &end);
  if (end == text.c_str() + at + 5) return std::nullopt;
  return stamp;
}

// One player's connection. After the socket opens it says hello; on the welcome a creator asks for
// its room, while the other bot reports ready and waits for Join(). Must be held by a shared_ptr
// before Start, which calls shared_from_this().
class Bot : public std::enable_shared_from_this<Bot> {
 public:
  Bot(asio::io_context& io, Totals& totals, int room, bool creator)
      : io_(io), totals_(totals), room_(room), creator_(creator) {}

  void Start(const ps::ws::ClientTarget& target, std::function<void()> onReady) {
    onReady_ = std::move(onReady);
    // The bot owns the session, so callbacks holding a strong pointer back could keep both alive
    // for good. A callback that comes after the bot is gone finds an empty lock and does nothing.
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
    // Any end of the connection counts as a failure, even one that comes after the bot was ready.
    events.onEnd = [weak](std::uint16_t, const std::string&, bool) {
      if (const auto self = weak.lock()) self->Fail();
    };
    session_ = ps::ws::Connect(io_, target, {}, std::move(events));
  }

  // The room must exist by then, so RunClient calls this from the creator's onCreated.
  void Join() { Send(Json{{"t", "join"}, {"room", RoomName()}}.dump()); }

  void Step(int turn) {
    // The fixed text takes 61 characters and the turn at most 11, which leaves 55 for the stamp.
    // StampOf looks for the exact spelling of the ts key used here, so the two must change
    // together.
    char text[128];
    std::snprintf(text, sizeof text, R"({"t":"event","code":1,"content":{"turn":%d,"move":[4,6],"ts":%.1f}})", turn,
                  NowUs());
    Send(text);
    ++totals_.sent;
  }

  void Close() { session_->Close(1000, ""); }

  // Runs when the creator's own joined reply arrives, which is the sign that the room is there to
  // be joined. It has to be set before the creator's Start.
  std::function<void()> onCreated;

 private:
  std::string RoomName() const { return "load-" + std::to_string(room_); }

  // Counts a connection once, however often it is called, and also releases whoever waits for
  // Ready, so a failed joiner does not keep its creator from starting.
  void Fail() {
    if (failed_) return;
    failed_ = true;
    ++totals_.failed;
    Ready();
  }

  // Runs the callback at most once. It is moved out and cleared first, so a nested call finds
  // nothing to run; clearing also drops the captured bots, among them the joiner itself, which
  // would otherwise keep itself alive.
  void Ready() {
    if (!onReady_) return;
    auto ready = std::move(onReady_);
    onReady_ = nullptr;
    ready();
  }

  void Send(std::string text) { session_->Send(std::make_shared<const std::string>(std::move(text))); }

  void OnMessage(const std::string& text) {
    // Step events are the hot path.
    if (text.find(R"("t":"event")") != std::string::npos) {
      // The clock is read before the stamp is parsed, so that work does not add to the measured
      // latency.
      const double now = NowUs();
      const auto stamp = StampOf(text);
      // Steps that arrive outside the measured period are dropped here. With a 10 s load, a step
      // sent at 9.99 s and received at 10.01 s adds to received and to the latencies but not to
      // receivedInTime.
      if (totals_.measuring && stamp) {
        ++totals_.received;
        if (now <= totals_.loadEndUs) ++totals_.receivedInTime;
        totals_.latencyUs.push_back(now - *stamp);
        // One step out for one step in keeps the number under way in a room constant. Once
        // loadEndUs has passed nobody answers and the exchanges die out.
        if (totals_.answer && now <= totals_.loadEndUs) Step(++turn_);
      }
      return;
    }
    // With exceptions turned off, malformed text gives a value that is not an object, so t stays
    // empty and the message is ignored.
    const auto j = Json::parse(text, nullptr, false);
    const std::string t = j.is_object() ? j.value("t", "") : "";
    if (t == "welcome") {
      if (creator_)
        Send(Json{{"t", "create"}, {"room", RoomName()}, {"max_players", 2}, {"player_ttl_ms", 5000}, {"listed", false}}
                 .dump());
      else
        Ready();
    } else if (t == "joined") {
      ++totals_.ready;
      if (creator_ && onCreated) onCreated();
      if (creator_) Ready();
    } else if (t == "error") {
      ++totals_.errors;
      // Prints the first four error replies of a process; later ones are just counted, so a
      // failing run does not flood the terminal.
      if (totals_.errors < 5) std::fprintf(stderr, "error reply: %s\n", text.c_str());
    }
  }

  asio::io_context& io_;
  std::shared_ptr<ps::ws::Session> session_;
  bool failed_ = false;
  // Numbers the answers of this bot alone; steps started by RunClient carry a count of their own.
  int turn_ = 0;
  Totals& totals_;
  int room_;
  bool creator_;
  std::function<void()> onReady_;
};

// A client process: its rooms (every `clients`-th from `index`), each on node room % ports.size(), connecting from
// its own source address. It opens them, reports, then runs the load when told and reports what it measured.
int RunClient(const Options& o, int index, const std::vector<int>& ports, Channel channel) {
  asio::io_context io(1);
  Totals totals;
  // Every client process takes an equal share: 10000 events per second over 4 clients gives 2500
  // each.
  const double rate = o.rate / o.clients;
  // The last octet runs from 2 to at most 251, because index starts at 0 and main limits --clients
  // to 250. A separate source address gives each process its own range of local ports towards a
  // server.
  const std::string source = "127.0.0." + std::to_string(2 + index);
  std::vector<int> mine;
  // With 4 clients, the one with index 1 gets rooms 1, 5, 9 and so on. A client whose index is not
  // below the number of rooms gets none.
  for (int room = index; room < o.rooms; room += o.clients) mine.push_back(room);
  const auto target = [&](int room) {
    ps::ws::ClientTarget t;
    t.host = "127.0.0.1";
    // Room 5 with two servers goes to ports[1]. When there are as many clients as servers, a
    // client's rooms all land on the server with its own index.
    t.port = std::to_string(ports[static_cast<std::size_t>(room) % ports.size()]);
    t.source = source;
    return t;
  };

  // Rooms open in waves so the listen queues never overflow.
  std::vector<std::pair<std::shared_ptr<Bot>, std::shared_ptr<Bot>>> rooms;
  const auto opened = Clock::now();
  std::size_t next = 0;
  int inFlight = 0;
  // Starts rooms until 200 are being opened. A room gives its place back when its creator has
  // joined, and that callback calls launch again, so opening goes on from inside the event loop.
  std::function<void()> launch = [&] {
    while (next < mine.size() && inFlight < 200) {
      const int room = mine[next++];
      ++inFlight;
      auto a = std::make_shared<Bot>(io, totals, room, true);
      auto b = std::make_shared<Bot>(io, totals, room, false);
      rooms.emplace_back(a, b);
      // The joiner connects first and the creator starts once it is ready, so the join can follow
      // as soon as the room exists.
      b->Start(target(room), [&, a, b, room] {
        a->onCreated = [&, b] {
          b->Join();
          --inFlight;
          launch();
        };
        a->Start(target(room), nullptr);
      });
    }
  };
  launch();
  const std::size_t wanted = mine.size() * 2;
  // At least two minutes, and more for large runs: 1000 rooms would give 20 s and so get 120 s,
  // while 10000 rooms get 200 s.
  const auto openLimit = std::chrono::seconds(std::max<long>(120, static_cast<long>(mine.size() / 50)));
  while (totals.ready + totals.failed < wanted && Clock::now() - opened < openLimit) RunFor(io, 0.05);
  // main reads the word, the two counts and the seconds in this order. The line is sent even when
  // the time limit was reached, because main waits for one from every client.
  WriteAll(channel.reports, "ready " + std::to_string(totals.ready) + " " + std::to_string(totals.failed) + " " +
                                std::to_string(std::chrono::duration<double>(Clock::now() - opened).count()) + "\n");

  // The rooms stay open (answering pings) until the tool says what comes next.
  asio::posix::stream_descriptor commands(io, channel.commands);
  // Shared by successive reads: async_read_until may take in more than one line, and the bytes
  // after the newline must remain for the next command.
  asio::streambuf incoming;
  std::string command;
  const auto listen = [&] {
    asio::async_read_until(commands, incoming, '\n', [&](const boost::system::error_code& ec, std::size_t) {
      std::istream in(&incoming);
      // A closed or broken pipe is treated as a stop, so a client does not outlive the tool that
      // commands it.
      command = ec ? "stop" : "";
      if (!ec) std::getline(in, command);
    });
  };
  // Waits for the next command in short runs of the event loop, which keeps the open sessions
  // served meanwhile.
  const auto await = [&] {
    command.clear();
    listen();
    while (command.empty()) RunFor(io, 0.05);
  };
  await();
  // The pacing below takes the cursor modulo the number of rooms, so a client without rooms must
  // not enter.
  if (command == "load" && !rooms.empty()) {
    // Step events at the set rate, round robin over the rooms, alternating senders.
    totals.measuring = true;
    const double cpuStart = OwnCpuSeconds();
    const auto loadBegin = Clock::now();
    // Set before the first step goes out, since OnMessage compares every arrival with it.
    totals.loadEndUs = NowUs() + o.seconds * 1e6;
    totals.answer = o.saturate;
    asio::steady_timer pace(io);
    std::size_t cursor = 0;
    int turn = 0;
    // Steps due but not yet sent, with the fraction carried over. At 2500 per second a tick of 0.5
    // ms adds 1.25: three ticks send one step each and the fourth sends two.
    double owed = 0;
    auto last = Clock::now();
    std::function<void()> tick = [&] {
      if (o.saturate) {
        // A few steps open every room's exchanges, so the servers never wait for a client; the answers keep them going.
        for (int k = 0; k < kSaturationInFlight; ++k)
          for (auto& room : rooms) room.first->Step(++turn);
        // The timer is not armed in this mode; from here on the answers in OnMessage produce the
        // load.
        return;
      }
      const auto now = Clock::now();
      // Uses the time that really passed, not the nominal tick, so a late timer is made up for by
      // a larger batch.
      owed += rate * std::chrono::duration<double>(now - last).count();
      last = now;
      for (; owed >= 1.0; owed -= 1.0) {
        // With 3 rooms, cursors 0 to 2 send from the creators, 3 to 5 from the joiners, and 6
        // begins again with the creators.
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
    // The extra half second lets steps still on their way arrive and be counted as received,
    // though not as in time.
    RunFor(io, o.seconds + 0.5);
    totals.measuring = false;
    // The order sent, received, in time, errors, CPU seconds is the one in which main extracts the
    // fields.
    std::string report = "done " + std::to_string(totals.sent) + " " + std::to_string(totals.received) + " " +
                         std::to_string(totals.receivedInTime) + " " + std::to_string(totals.errors) + " " +
                         std::to_string(OwnCpuSeconds() - cpuStart) + "\n";
    WriteAll(channel.reports, report);
    // A second line always follows, even without samples, because main reads exactly two lines per
    // client after the load.
    std::string samples = "latency";
    char number[32];
    for (const double us : totals.latencyUs) {
      std::snprintf(number, sizeof number, " %.1f", us);
      samples += number;
    }
    WriteAll(channel.reports, samples + "\n");
    // Holds the rooms open until main has read the reports of all clients and sends the next
    // command.
    await();
  }
  for (auto& [a, b] : rooms) {
    a->Close();
    b->Close();
  }
  RunFor(io, 0.5);  // lets the close handshakes run
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    // A missing last value becomes an empty string; for --server-bin that is caught by the check
    // after the loop.
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    if (key == "--help") {
      std::puts(
          "Usage: paper-soccer-room-load --server-bin PATH [--rooms N] [--rate EVENTS_PER_S] [--seconds S]\n"
          "                              [--idle-seconds S] [--nodes N] [--clients K] [--saturate]\n"
          "Starts N servers on ports of their own (room i on server i % N) and K client processes (default: one\n"
          "per server), each connecting from its own address 127.0.0.2, .3, ...; the rate is for all together.\n"
          "--saturate: no set rate, every step is answered at once (four under way in a room), as fast as the\n"
          "servers go.\n"
          "\n"
          "       paper-soccer-room-load --server-bin PATH --matchmaking [--arrivals PLAYERS_PER_S] [--seconds S]\n"
          "                              [--nodes N] [--clients K] [--hold-ms MS] [--drain-seconds S] [--seed N]\n"
          "Random matchmaking: starts redis-server (from PATH) and N servers sharing it as their directory; for S\n"
          "seconds players arrive as a Poisson process (new connections to the servers in turn, from K client\n"
          "processes), each asking for a random room as the game does and following its redirects; a player leaves\n"
          "MS after its match started (default 1000). Reports pairs made per second and the time from join_random\n"
          "to the match's start.");
      return 0;
    }
    if (key == "--server-bin")
      o.serverBin = value;
    else if (key == "--rooms")
      o.rooms = ps::OptionNumber(kTool, key, value, 1, 1000000);
    else if (key == "--rate")
      o.rate = ps::OptionDecimal(kTool, key, value, 0.001, 1e9);
    else if (key == "--seconds")
      o.seconds = ps::OptionDecimal(kTool, key, value, 0.0, 1e6);
    else if (key == "--idle-seconds")
      o.idleSeconds = ps::OptionDecimal(kTool, key, value, 0.0, 1e6);
    else if (key == "--nodes")
      o.nodes = ps::OptionNumber(kTool, key, value, 1, 64);
    else if (key == "--clients")
      o.clients = ps::OptionNumber(kTool, key, value, 1, 250);
    else if (key == "--arrivals")
      o.matching.arrivals = ps::OptionDecimal(kTool, key, value, 0.001, 1e6);
    else if (key == "--hold-ms")
      o.matching.holdMs = ps::OptionDecimal(kTool, key, value, 0.0, 1e7);
    else if (key == "--drain-seconds")
      o.matching.drainSeconds = ps::OptionDecimal(kTool, key, value, 0.0, 1e6);
    else if (key == "--seed")
      o.matching.seed = ps::OptionNumber<unsigned>(kTool, key, value, 0, 1000000000);
    else if (key == "--saturate" || key == "--matchmaking") {
      (key == "--saturate" ? o.saturate : o.matchmaking) = true;
      // A flag has no value, so the step over the next argument at the end of the loop must be
      // skipped.
      continue;
    } else {
      std::fprintf(stderr, "paper-soccer-room-load: unknown option %s (--help lists them)\n", key.c_str());
      return 2;
    }
    ++i;
  }
  if (o.serverBin.empty()) {
    std::fputs("paper-soccer-room-load: --server-bin is required\n", stderr);
    return 2;
  }
  // --rooms, --rate, --idle-seconds and --saturate are not passed on and have no effect in this
  // mode. clients stays 0 here if it was not given, as the default below belongs to the relay run.
  if (o.matchmaking) {
    o.matching.serverBin = o.serverBin;
    o.matching.nodes = o.nodes;
    o.matching.clients = o.clients;
    o.matching.seconds = o.seconds;
    return RunMatchmaking(o.matching);
  }
  if (o.clients == 0) o.clients = o.nodes;
  // Comes before any server or client is started, because child processes inherit the resource
  // limits.
  RaiseFileLimit();
  // Writing a command to a client that has already exited then returns an error instead of killing
  // the tool.
  signal(SIGPIPE, SIG_IGN);
  // Rounded up so the fullest server has enough places: 1000 rooms on 3 servers make 334, and the
  // limit passed below becomes 334 * 2 + 100 = 768 connections.
  const int roomsPerNode = (o.rooms + o.nodes - 1) / o.nodes;
  Started started;
  std::vector<pid_t> servers;
  std::vector<int> ports;
  if (!StartServers(
          started, o.serverBin, o.nodes,
          [&](int) {
            return std::vector<std::string>{"--max-connections", std::to_string(roomsPerNode * 2 + 100)};
          },
          servers, ports))
    return 1;
  // Taken before any client connects, as the baseline for the memory per connection.
  std::vector<ProcessUsage> base;
  for (const pid_t server : servers) base.push_back(Usage(server));
  const auto usage = [&] {
    std::vector<ProcessUsage> now;
    for (const pid_t server : servers) now.push_back(Usage(server));
    return now;
  };

  std::vector<ClientProcess> clients;
  for (int k = 0; k < o.clients; ++k) {
    // Forked after the servers are up, so the child already has their ports. k is captured by
    // value because the loop variable moves on.
    clients.push_back(ForkClient([&o, k, &ports](Channel channel) { return RunClient(o, k, ports, channel); }));
    if (clients.back().pid <= 0) {
      std::fputs("paper-soccer-room-load: a client process did not start\n", stderr);
      return 1;
    }
  }
  std::size_t ready = 0;
  std::size_t failed = 0;
  double openSeconds = 0;
  // Blocks until each client in turn has reported, so the idle phase begins after the slowest one.
  // A line that cannot be parsed leaves the zeros set below.
  for (const ClientProcess& client : clients) {
    std::istringstream line(ReadLine(client.channel.reports));
    std::string word;
    std::size_t r = 0;
    std::size_t f = 0;
    double s = 0;
    line >> word >> r >> f >> s;
    ready += r;
    failed += f;
    // The clients open their rooms in parallel, so the slowest one gives the total time, not the
    // sum.
    openSeconds = std::max(openSeconds, s);
  }
  std::printf("rooms %d on %d servers from %d client processes, connections ready %zu, failed %zu, opened in %.1f s\n",
              o.rooms, o.nodes, o.clients, ready, failed, openSeconds);

  // Idle: rooms open, nothing sent.
  const auto pause = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
  pause(1.0);
  const ProcessUsage idleStart = Sum(usage());
  pause(o.idleSeconds);
  const std::vector<ProcessUsage> idleEnds = usage();
  const ProcessUsage idleEnd = Sum(idleEnds);
  // At least 1, so the memory figures do not divide by zero when no connection became ready. With
  // 2000 connections and 50000 KB of growth they show 25 KB per connection and 50 KB per room.
  const double connections = static_cast<double>(std::max<std::size_t>(ready, 1));
  const double baseKb = Sum(base).rssKb;
  std::printf("server memory: %.0f KB before, %.0f KB with the rooms open: %.2f KB per connection, %.2f KB per room\n",
              baseKb, idleEnd.rssKb, (idleEnd.rssKb - baseKb) / connections,
              (idleEnd.rssKb - baseKb) / connections * 2);
  // --idle-seconds accepts 0, hence the lower bound on the divisor.
  std::printf("idle servers: %.2f %% of one core over %.0f s (heartbeats included)\n",
              100.0 * (idleEnd.cpuSeconds - idleStart.cpuSeconds) / std::max(o.idleSeconds, 1e-9), o.idleSeconds);

  // Load.
  const std::vector<ProcessUsage> loadStarts = usage();
  for (const ClientProcess& client : clients) WriteAll(client.channel.commands, "load\n");
  // The servers' CPU is read over the sending alone: what they still relay after it is not counted either.
  pause(o.seconds);
  const std::vector<ProcessUsage> loadEnds = usage();
  std::uint64_t sent = 0;
  std::uint64_t received = 0;
  std::uint64_t inTime = 0;
  std::uint64_t errors = 0;
  // The maximum, not the sum: a client drives its event loop on one thread, so a figure near 100 %
  // suggests that this process limited the result.
  double clientCpuMax = 0;
  std::vector<double> latencyUs;
  for (const ClientProcess& client : clients) {
    std::istringstream done(ReadLine(client.channel.reports));
    std::string word;
    std::uint64_t s = 0, r = 0, t = 0, e = 0;
    double cpu = 0;
    done >> word >> s >> r >> t >> e >> cpu;
    sent += s;
    received += r;
    inTime += t;
    errors += e;
    clientCpuMax = std::max(clientCpuMax, cpu);
    std::istringstream samples(ReadLine(client.channel.reports));
    // Skips the leading word; the numbers after it are read until the line ends.
    samples >> word;
    for (double us = 0; samples >> us;) latencyUs.push_back(us);
  }
  const double cpu = Sum(loadEnds).cpuSeconds - Sum(loadStarts).cpuSeconds;
  // Example: 50000 steps relayed in time are 100000 messages. At 2 s of CPU that is 50000 messages
  // per CPU second, or 20 CPU seconds per million.
  const double handled = 2.0 * static_cast<double>(inTime);  // in and out of the servers while sending
  std::printf(
      "load: %llu step events sent, %llu relayed in %.1f s (%.0f events/s offered, %.0f relayed while "
      "sending), %llu error replies\n",
      static_cast<unsigned long long>(sent), static_cast<unsigned long long>(received), o.seconds,
      static_cast<double>(sent) / o.seconds, static_cast<double>(inTime) / o.seconds,
      static_cast<unsigned long long>(errors));
  std::printf(
      "server CPU while sending: %.2f s for %.0f messages in and out: %.0f messages per CPU second, %.2f CPU s "
      "per million\n",
      cpu, handled, cpu > 0 ? handled / cpu : 0.0, handled > 0 ? cpu / handled * 1e6 : 0.0);
  std::printf("server core use under load: %.1f %% in all", 100.0 * cpu / o.seconds);
  // servers, loadStarts and loadEnds share one order, since usage() walks the servers vector, so
  // one index fits all three.
  for (std::size_t k = 0; k < servers.size(); ++k)
    std::printf("%s%.1f %%", k == 0 ? "; per server " : ", ",
                100.0 * (loadEnds[k].cpuSeconds - loadStarts[k].cpuSeconds) / o.seconds);
  std::printf("\nbusiest client process: %.1f %% of a core\n", 100.0 * clientCpuMax / o.seconds);
  std::printf("relay latency (send to receive, both clients in one process): p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
              Percentile(latencyUs, 0.50) / 1000.0, Percentile(latencyUs, 0.99) / 1000.0,
              latencyUs.empty() ? 0.0 : *std::max_element(latencyUs.begin(), latencyUs.end()) / 1000.0);

  for (const ClientProcess& client : clients) WriteAll(client.channel.commands, "stop\n");
  // The clients are gone before the servers are told to stop, so the stop time below does not
  // include their closing.
  for (const ClientProcess& client : clients) waitpid(client.pid, nullptr, 0);
  const auto stopAsked = Clock::now();
  const int worst = started.Stop(servers);
  std::printf("servers stopped with exit code %d after %.2f s\n", worst,
              std::chrono::duration<double>(Clock::now() - stopAsked).count());
  // Failed connections alone decide the exit status here; error replies and the servers' exit code
  // are printed but do not change it.
  return failed == 0 ? 0 : 1;
}
