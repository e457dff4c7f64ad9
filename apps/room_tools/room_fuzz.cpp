// paper-soccer-room-fuzz: random and mutated messages through the codec, the rooms and the client.
// Build it with the sanitizers (the asan preset does) to catch memory and undefined-behaviour faults.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/option_number.h"
#include "net/client/room_client.h"
#include "roomserver/room_server.h"

namespace {

using ps::rooms::ConnectionId;
using ps::rooms::Json;

// Receives the server's output for the main loop. Texts go into a bounded pool, from which the
// client side draws its input, and closes wait in a list until the loop has finished its call into
// the server.
class Sink final : public ps::rooms::Outbox {
 public:
  void Send(ConnectionId, const ps::rooms::Text& text) override {
    ++sent;
    // After the first 512 texts the oldest is overwritten. Since sent is raised first, text 513
    // lands in slot 513 % 512 = 1, and the pool keeps the latest 512 however long the run.
    if (samples.size() < 512)
      samples.push_back(*text);
    else
      samples[sent % samples.size()] = *text;
  }
  void Close(ConnectionId connection, std::uint16_t, std::string_view) override { closed.push_back(connection); }
  std::uint64_t sent = 0;
  std::vector<std::string> samples;  // server messages to mutate for the client
  std::vector<ConnectionId> closed;
};

// A transport whose incoming messages the fuzzer writes.
class FakeTransport final : public ps::RoomTransport {
 public:
  // The queue is held by reference and shared by every transport the client asks for, so it must
  // outlive them. Events left unread by one transport are read by the next.
  explicit FakeTransport(std::deque<ps::TransportEvent>& feed) : feed_(feed) {}
  void Send(std::string) override {}
  void Close() override {}
  bool Poll(ps::TransportEvent& out) override {
    if (feed_.empty()) return false;
    out = std::move(feed_.front());
    feed_.pop_front();
    return true;
  }

 private:
  std::deque<ps::TransportEvent>& feed_;
};

class Fuzzer {
 public:
  // Message choices, connection choices, clock steps and the server's random bytes all come from
  // this one generator, so adding or removing a single draw changes everything after it for a
  // given seed.
  explicit Fuzzer(std::uint64_t seed) : rng_(seed) {}

  // The options must not be empty, because Below(0) gives 0 and that would index past the end.
  std::string Pick(const std::vector<std::string>& options) { return options[Below(options.size())]; }
  // Gives 0 to n - 1. For n = 0 it gives 0 without a draw, which avoids a division by zero.
  std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng_() % n); }
  bool Chance(int percent) { return static_cast<int>(rng_() % 100) < percent; }

  Json RandomValue(int depth = 0) {
    // Beyond depth 2 only the five scalar cases remain, which bounds the recursion: the outermost
    // value is depth 0, so arrays and objects occur at depths 0 to 2 and whatever lies at depth 3
    // is a scalar.
    switch (Below(depth > 2 ? 5 : 7)) {
      case 0: return nullptr;
      case 1: return Chance(50);
      // The shift spreads the values over all magnitudes, where plain 64-bit draws would nearly
      // all be huge. A shift of 60 leaves -8 to 7, one of 63 leaves 0 or -1.
      case 2: return static_cast<std::int64_t>(rng_()) >> Below(64);
      // A whole number from -500 to 499 times a power of two from -40 to 39, so the result is
      // finite, tiny or large, and often a fraction.
      case 3: return std::ldexp(static_cast<double>(rng_() % 1000) - 500.0, static_cast<int>(Below(80)) - 40);
      case 4: return RandomText(Below(40));
      case 5: {
        Json a = Json::array();
        for (std::size_t i = Below(6); i > 0; --i) a.push_back(RandomValue(depth + 1));
        return a;
      }
      default: {
        Json o = Json::object();
        // Names may repeat or be empty. A repeated name overwrites the earlier value, so the
        // object can end up smaller than the count drawn.
        for (std::size_t i = Below(6); i > 0; --i) o[RandomText(Below(12))] = RandomValue(depth + 1);
        return o;
      }
    }
  }

  // The length counts pieces, not bytes: 40 pieces make 40 to 200 bytes. Each piece is complete
  // UTF-8, so the text stays valid for dump(); broken bytes come from Mutate and RandomBytes
  // instead.
  std::string RandomText(std::size_t length) {
    static const std::vector<std::string> pieces = {
        "a", "Z", "0", " ", "\t", "\xC3\xA9", "\xE2\x82\xAC", "_", "room", "\x7F", "\xF0\x9F\x98\x80", "Turn", "ready"};
    std::string s;
    for (std::size_t i = 0; i < length; ++i) s += pieces[Below(pieces.size())];
    return s;
  }

  // A message that is often valid, with fields from small pools so that rooms meet.
  Json GrammarMessage() {
    static const std::vector<std::string> types = {
        "hello",       "set_nick",         "join_random",    "create", "join", "join_or_create",
        "leave",       "set_player_props", "set_room_props", "event",  "rpc",  "time",
        "leaderboard", "profile",          "match",          "bogus"};
    static const std::vector<std::string> rooms = {"r1", "r2", "r3", "PrivateRoom123", "", "x"};
    Json m{{"t", Pick(types)}};
    const std::string t = m["t"];
    // Leaves the field out 15 times in 100. The value is built before that draw, so a hello
    // carries the plain version 1 in about 0.85 x 0.90 = 77% of cases.
    const auto maybe = [&](const char* key, Json value) {
      if (Chance(85)) m[key] = std::move(value);
    };
    if (Chance(10)) m["id"] = static_cast<std::int64_t>(rng_() % 1000);
    if (t == "hello") {
      maybe("v", Chance(90) ? Json(1) : RandomValue());
      maybe("game", Chance(80) ? Json(Pick({"1.0", "2.0"})) : RandomValue());
      maybe("nick", Chance(70) ? Json(RandomText(Below(40))) : RandomValue());
      if (Chance(30)) m["user"] = Chance(50) ? Json(RandomText(32)) : RandomValue();
      if (Chance(30)) m["secret"] = RandomText(32);
    } else if (t == "set_nick") {
      maybe("nick", Chance(80) ? Json(RandomText(Below(40))) : RandomValue());
    } else if (t == "create" || t == "join" || t == "join_or_create") {
      maybe("room", Chance(85) ? Json(Pick(rooms)) : RandomValue());
      if (Chance(60)) m["max_players"] = Chance(80) ? Json(static_cast<int>(Below(10))) : RandomValue();
      if (Chance(60)) m["player_ttl_ms"] = Chance(80) ? Json(static_cast<int>(Below(3)) * 1000) : RandomValue();
      if (Chance(60)) m["listed"] = Chance(80) ? Json(Chance(50)) : RandomValue();
      if (Chance(20)) m["props"] = RandomValue();
    } else if (t == "leave") {
      maybe("inactive", Chance(80) ? Json(Chance(50)) : RandomValue());
    } else if (t == "set_player_props" || t == "set_room_props") {
      Json props = Json::object();
      // Usually 0 to 3 properties, but one message in twenty draws from 0 to 39 to reach large
      // sets.
      for (std::size_t i = Below(Chance(5) ? 40 : 4); i > 0; --i)
        props[Chance(70) ? Pick({"Turn", "TStart", "ready", "country", "FToA1"}) : RandomText(Below(20))] =
            RandomValue();
      maybe("props", Chance(90) ? props : RandomValue());
    } else if (t == "event") {
      // Codes run from 0 to 299, so some do not fit in one byte.
      maybe("code", Chance(85) ? Json(static_cast<int>(Below(300))) : RandomValue());
      maybe("content", RandomValue());
      if (Chance(40)) m["to"] = Chance(80) ? Json(Pick({"others", "all"})) : RandomValue();
    } else if (t == "rpc") {
      maybe("view", Chance(85) ? Json(static_cast<int>(Below(3))) : RandomValue());
      maybe("method", Chance(85) ? Json(Pick({"SetStartingPlayer", "M", "bad name"})) : RandomValue());
      maybe("args", Chance(85) ? Json::array({RandomValue()}) : RandomValue());
    } else if (t == "time") {
      maybe("c", Chance(85) ? Json(static_cast<std::int64_t>(rng_() % 100000)) : RandomValue());
    } else if (t == "profile") {
      if (Chance(50)) m["user"] = Chance(80) ? Json(RandomText(32)) : RandomValue();
    } else if (t == "match") {
      maybe("match", Chance(85) ? Json(RandomText(Below(70))) : RandomValue());
    }
    return m;
  }

  std::string Mutate(std::string text) {
    // One to four edits, each made on the result of the one before.
    for (std::size_t n = 1 + Below(4); n > 0; --n) {
      // An earlier erase or cut can leave nothing, and the edits below need a valid position. The
      // text may still be empty after the last edit.
      if (text.empty()) text.push_back('{');
      const std::size_t at = Below(text.size());
      switch (Below(6)) {
        case 0: text[at] = static_cast<char>(rng_() & 0xFFU); break;
        case 1: text.erase(at, 1 + Below(8)); break;
        // The 24 characters are JSON punctuation, digits, number signs and the first letters of
        // true, null and false. The bound must match the length of the literal.
        case 2: text.insert(at, 1, static_cast<char>("{}[]\":,\\0123456789-e.tnf"[Below(24)])); break;
        case 3: text.resize(at); break;
        // Repeats up to 31 bytes from elsewhere in the text, which can double keys or nest
        // brackets. substr copies first, so the insertion does not disturb its source.
        case 4: text.insert(at, text.substr(Below(text.size()), Below(32))); break;
        // Inserts a run of up to 4999 equal letters to test long input.
        default: text.insert(at, std::string(Below(5000), static_cast<char>('a' + Below(26)))); break;
      }
    }
    return text;
  }

  std::string RandomBytes() {
    std::string s(Below(64), '\0');
    for (char& c : s) c = static_cast<char>(rng_() & 0xFFU);
    return s;
  }

  // Six in ten messages are left as built, three are mutated and one is raw bytes.
  std::string Message() {
    const std::size_t kind = Below(10);
    if (kind < 6) return GrammarMessage().dump();
    if (kind < 9) return Mutate(GrammarMessage().dump());
    return RandomBytes();
  }

  std::mt19937_64 rng_;
};

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t total = 1000000;
  std::uint64_t seed = 1;
  // Options come in name and value pairs. A lone --help makes argc 2, so this loop does not run
  // and the check below handles it.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    constexpr std::uint64_t kMost = UINT64_MAX;
    if (key == "--messages")
      total = ps::OptionNumber<std::uint64_t>("paper-soccer-room-fuzz", key, argv[i + 1], 0, kMost);
    if (key == "--seed") seed = ps::OptionNumber<std::uint64_t>("paper-soccer-room-fuzz", key, argv[i + 1], 0, kMost);
  }
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::puts("Usage: paper-soccer-room-fuzz [--messages N] [--seed S]");
    return 0;
  }

  Fuzzer fuzz(seed);
  Sink sink;
  ps::rooms::InProcessRoomDirectory directory;
  // Simulated time, moved only by the loop below, so expiry does not depend on the speed of the
  // machine.
  std::int64_t now = 0;
  ps::rooms::RoomServerConfig config;
  config.maxRooms = 64;
  // Starts 100000 below the largest signed 32-bit value. The simulated time grows by about 80 a
  // round (19.5 on average plus 2% of 3000), so it covers that distance in some 1260 rounds.
  config.clockStart = 2147483647u - 100000u;
  ps::rooms::RoomServer server(
      sink, directory, [&] { return now; },
      [&](unsigned char* out, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(fuzz.rng_() & 0xFFU);
      },
      config);

  constexpr ConnectionId kConnections = 12;
  std::vector<bool> open(kConnections + 1, false);
  // Ids are not reused, so a late close for a replaced connection matches no slot. Slots count
  // from 1, and id 0 marks one not yet used.
  std::uint64_t nextId = 1;
  std::vector<ConnectionId> ids(kConnections + 1, 0);

  std::deque<ps::TransportEvent> feed;
  double clientClock = 0;
  ps::RoomClient client([&](const std::string&) { return std::make_unique<FakeTransport>(feed); },
                        [&] { return clientClock; });
  std::uint64_t clientMessages = 0;

  const auto started = std::chrono::steady_clock::now();
  std::uint64_t peakRooms = 0;
  for (std::uint64_t n = 0; n < total; ++n) {
    const std::size_t slot = 1 + fuzz.Below(kConnections);
    // Opens an unused or closed slot, and now and then replaces a live connection, which is
    // disconnected first.
    if (!open[slot] || fuzz.Chance(1)) {
      if (open[slot]) server.Disconnect(ids[slot]);
      ids[slot] = nextId++;
      server.Connect(ids[slot]);
      open[slot] = true;
      // Most connections say a proper hello first, so the rooms get deep coverage.
      if (fuzz.Chance(90)) server.Receive(ids[slot], R"({"t":"hello","v":1,"game":"1.0","nick":"f"})");
    }
    // About a quarter of the rounds feed the client instead of the server, once the server has
    // sent something to draw from.
    if (fuzz.Chance(25) && !sink.samples.empty()) {
      // The client side: the server's messages, often mutated.
      if (client.State() == ps::ClientState::Disconnected) {
        client.ConnectUsingSettings({});
        // The opening and an intact welcome are queued ahead of the sampled message, so that it
        // meets a client past its handshake.
        feed.push_back({ps::TransportEvent::Kind::Opened, "", 0, false, clientClock});
        feed.push_back({ps::TransportEvent::Kind::Message,
                        R"({"t":"welcome","user":"u","secret":"s","clock":5,"resumed":false})", 0, true, clientClock});
      }
      std::string text = sink.samples[fuzz.Below(sink.samples.size())];
      if (fuzz.Chance(60)) text = fuzz.Mutate(text);
      feed.push_back({ps::TransportEvent::Kind::Message, text, 0, true, clientClock});
      if (fuzz.Chance(1)) feed.push_back({ps::TransportEvent::Kind::Closed, "", 1001, true, clientClock});
      if (fuzz.Chance(5)) client.JoinRandomRoom();
      if (fuzz.Chance(5)) client.SetRoomProperties({{"Turn", 1}});
      if (fuzz.Chance(5)) client.SendRemoteCall(1, "M", Json::array({1}));
      client.DispatchNotifications();
      (void)client.ServerTimestamp();
      ++clientMessages;
    } else {
      server.Receive(ids[slot], fuzz.Message());
    }
    // Read before Tick, so connections closed by Tick are marked here in the next round.
    for (const ConnectionId closed : sink.closed) {
      for (std::size_t s = 1; s <= kConnections; ++s)
        if (ids[s] == closed) open[s] = false;
    }
    sink.closed.clear();
    now += static_cast<std::int64_t>(fuzz.Below(40));
    // The jump exceeds the longest player_ttl_ms in the message pool, 2 x 1000, so such a limit
    // can run out between two messages.
    if (fuzz.Chance(2)) now += 3000;
    server.Tick();
    peakRooms = std::max<std::uint64_t>(peakRooms, server.stats().rooms);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const auto& stats = server.stats();
  std::printf(
      "messages %llu (server %llu, client %llu), seed %llu\n"
      "server replies and forwards %llu, error replies %llu, peak rooms %llu\n"
      "%.1f s, %.0f messages/s\n",
      static_cast<unsigned long long>(total), static_cast<unsigned long long>(stats.received),
      static_cast<unsigned long long>(clientMessages), static_cast<unsigned long long>(seed),
      static_cast<unsigned long long>(stats.sent), static_cast<unsigned long long>(stats.refused),
      static_cast<unsigned long long>(peakRooms), seconds, static_cast<double>(total) / seconds);
  // Replies are not checked, so a fault shows as a crash, an uncaught exception or a sanitizer
  // report, not in this result.
  return 0;
}
