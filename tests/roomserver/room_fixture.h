// A room server on a manual clock with a recording outbox: each connection's messages, parsed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "roomserver/room_server.h"

namespace ps::rooms::testing {

class RecordingOutbox final : public Outbox {
 public:
  void Send(ConnectionId connection, const Text& text) override {
    inbox[connection].push_back(Json::parse(*text));
    texts[connection].push_back(*text);
  }
  void Close(ConnectionId connection, std::uint16_t code, std::string_view) override { closed[connection] = code; }
  std::map<ConnectionId, std::vector<Json>> inbox;
  std::map<ConnectionId, std::vector<std::string>> texts;  // the same messages as sent, byte for byte
  std::map<ConnectionId, std::uint16_t> closed;
};

class RoomFixture : public ::testing::Test {
 protected:
  explicit RoomFixture(RoomServerConfig config = {}) { Reset(config); }

  void Reset(RoomServerConfig config) {
    server.reset();
    outbox = RecordingOutbox{};
    directory = InProcessRoomDirectory{[this] { return now; }};
    server = std::make_unique<RoomServer>(
        outbox, directory, [this] { return now; },
        [this](unsigned char* out, std::size_t n) {
          for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(random() & 0xFFU);
        },
        config);
  }

  // A new connection that said hello; its welcome is taken.
  ConnectionId Hello(const std::string& nick = "p", const std::string& version = "1.0", const Json& extra = {}) {
    const ConnectionId id = ++lastId;
    server->Connect(id);
    Json hello{{"t", "hello"}, {"v", 1}, {"game", version}, {"nick", nick}};
    if (extra.is_object()) hello.update(extra);
    Send(id, hello);
    welcome[id] = Take(id, "welcome");
    return id;
  }
  void Send(ConnectionId id, const Json& message) { server->Receive(id, message.dump()); }
  void SendText(ConnectionId id, const std::string& text) { server->Receive(id, text); }

  // The oldest waiting message of type `type`, removed with everything before it; null when none.
  Json Take(ConnectionId id, const std::string& type) {
    auto& box = outbox.inbox[id];
    for (std::size_t i = 0; i < box.size(); ++i) {
      if (box[i].value("t", "") == type) {
        Json found = box[i];
        box.erase(box.begin(), box.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        return found;
      }
    }
    return nullptr;
  }
  // The types of every waiting message, in order; the inbox is emptied.
  std::vector<std::string> Drain(ConnectionId id) {
    std::vector<std::string> types;
    for (const auto& m : outbox.inbox[id]) types.push_back(m.value("t", ""));
    outbox.inbox[id].clear();
    return types;
  }
  // The error code of the next error reply; empty when none.
  std::string ErrorCode(ConnectionId id) {
    const Json e = Take(id, "error");
    return e.is_null() ? "" : e.value("code", "");
  }
  // Creates a room and returns the joined reply.
  Json Create(ConnectionId id, const std::string& room, int maxPlayers = 2, int ttl = 0, bool listed = true) {
    Json m{{"t", "create"}, {"max_players", maxPlayers}, {"player_ttl_ms", ttl}, {"listed", listed}};
    if (!room.empty()) m["room"] = room;
    Send(id, m);
    return Take(id, "joined");
  }
  Json Join(ConnectionId id, const std::string& room) {
    Send(id, {{"t", "join"}, {"room", room}});
    return Take(id, "joined");
  }

  std::int64_t now = 1000;
  std::mt19937_64 random{7};
  RecordingOutbox outbox;
  InProcessRoomDirectory directory;
  std::unique_ptr<RoomServer> server;
  std::map<ConnectionId, Json> welcome;
  ConnectionId lastId = 0;
};

}  // namespace ps::rooms::testing
