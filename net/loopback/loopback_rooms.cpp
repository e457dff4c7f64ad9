/*
 * Runs the room server and its clients in one process, with function calls in place of a network.
 * CreateClient gives each client a factory that makes a Link, enters it in the outbox's table and
 * wraps it in a Transport. What the client sends goes straight into the server; what the server
 * sends waits in the Link's inbox until the client polls. The link's open flag decides whether
 * traffic still passes, and whoever ends the connection clears it first.
 */
#include "net/loopback/loopback_rooms.h"

#include <cassert>
#include <deque>
#include <random>
#include <unordered_map>
#include <utility>

#include "net/client/room_client.h"

namespace ps {

// What one connection has received and not yet polled.
struct LoopbackRooms::Link {
  rooms::ConnectionId id = 0;
  std::deque<TransportEvent> inbox;
  bool open = true;
  std::string userId;  // learned from the welcome, for CutConnection
  LocalClock stamp;    // the client's clock
};

class LoopbackRooms::Box final : public rooms::Outbox {
 public:
  // Messages for an unknown or closed link are dropped. The identity is looked for only while it
  // is still empty, and the text search spares parsing messages that are no welcome.
  void Send(rooms::ConnectionId connection, const rooms::Text& text) override {
    const auto it = links_.find(connection);
    if (it == links_.end() || !it->second->open) return;
    Link& link = *it->second;
    if (link.userId.empty() && text->find(R"("t":"welcome")") != std::string::npos) {
      const auto j = nlohmann::json::parse(*text, nullptr, false);
      link.userId = j.value("user", "");
    }
    link.inbox.push_back({TransportEvent::Kind::Message, *text, 0, true, link.stamp()});
  }
  void Close(rooms::ConnectionId connection, std::uint16_t code, std::string_view reason) override {
    const auto it = links_.find(connection);
    if (it == links_.end() || !it->second->open) return;
    it->second->open = false;
    it->second->inbox.push_back({TransportEvent::Kind::Closed, std::string(reason), code, true, it->second->stamp()});
  }

  std::unordered_map<rooms::ConnectionId, std::shared_ptr<Link>> links_;
};

class LoopbackRooms::Transport final : public RoomTransport {
 public:
  Transport(LoopbackRooms& rooms, std::shared_ptr<Link> link) : rooms_(rooms), link_(std::move(link)) {}
  ~Transport() override { Close(); }

  void Send(std::string text) override {
    if (link_->open) rooms_.server_->Receive(link_->id, text);
  }
  void Close() override {
    if (link_->open) {
      // Cleared before the server hears of it, so anything it sends to this link while
      // disconnecting is dropped and a second Close does not disconnect twice.
      link_->open = false;
      rooms_.server_->Disconnect(link_->id);
    }
    rooms_.outbox_->links_.erase(link_->id);
    link_->inbox.clear();
  }
  bool Poll(TransportEvent& out) override {
    if (link_->inbox.empty()) return false;
    out = std::move(link_->inbox.front());
    link_->inbox.pop_front();
    return true;
  }

 private:
  LoopbackRooms& rooms_;
  std::shared_ptr<Link> link_;
};

LoopbackRooms::LoopbackRooms(LoopbackRoomsParams params) : params_(std::move(params)) {
  assert(params_.clockMs && "the loopback rooms need a clock");
  auto clock = params_.clockMs;
  directory_ = rooms::InProcessRoomDirectory(clock);  // open rooms wait on the rooms' own clock
  outbox_ = std::make_unique<Box>();
  // Shared, since a std::function copies its target: copies of the lambda then draw from one
  // sequence instead of each repeating the same bytes.
  auto generator = std::make_shared<std::mt19937_64>(params_.seed);
  server_ = std::make_unique<rooms::RoomServer>(
      *outbox_, directory_, clock,
      [generator](unsigned char* out, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>((*generator)() & 0xFFU);
      },
      params_.config);
}

LoopbackRooms::~LoopbackRooms() { assert(outbox_->links_.empty() && "clients must be destroyed first"); }

std::unique_ptr<RoomService> LoopbackRooms::CreateClient(LocalClock clock) {
  if (!clock) {
    auto serverClock = params_.clockMs;
    clock = [serverClock] { return static_cast<double>(serverClock()); };
  }
  // The same clock stamps the events and drives the client, so arrival times compare with the
  // client's own readings.
  LocalClock stamp = clock;
  return std::make_unique<RoomClient>(
      [this, stamp](const std::string&) -> std::unique_ptr<RoomTransport> {
        auto link = std::make_shared<Link>();
        link->id = nextConnection_++;
        link->stamp = stamp;
        if (!reachable_) {
          // This link is not entered in the table or connected: with open false, Send does nothing
          // and Close leaves the server alone.
          link->open = false;
          link->inbox.push_back({TransportEvent::Kind::Closed, "unreachable", 0, false, stamp()});
          return std::make_unique<Transport>(*this, link);
        }
        // Must come before Connect, because Box drops whatever the server sends to an id it cannot
        // find.
        outbox_->links_[link->id] = link;
        server_->Connect(link->id);
        link->inbox.push_back({TransportEvent::Kind::Opened, "", 0, false, stamp()});
        return std::make_unique<Transport>(*this, link);
      },
      std::move(clock));
}

void LoopbackRooms::Tick() { server_->Tick(); }

bool LoopbackRooms::CutConnection(std::string_view userId) {
  for (auto& [id, link] : outbox_->links_) {
    if (link->open && link->userId == userId) {
      // Cleared before Disconnect so nothing from the server follows the Closed event. The entry
      // stays in the table until the client's transport closes.
      link->open = false;
      link->inbox.push_back({TransportEvent::Kind::Closed, "cut", 0, true, link->stamp()});
      server_->Disconnect(id);
      return true;
    }
  }
  return false;
}

}  // namespace ps
