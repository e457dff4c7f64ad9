/*
 * Carries the room client's traffic over the browser's WebSocket. Socket handlers turn what
 * happens into time-stamped events in a queue, and Poll hands them out one at a time in order of
 * arrival. Once the transport counts as closed, the handlers add nothing more. A timer, started on
 * request, ends the connection when the main loop has been silent too long.
 */
#include "backends/web/web_rooms.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <cstdlib>
#include <deque>
#include <utility>

#include "backends/web/web_bridge.h"
#include "backends/web/web_rules.h"
#include "backends/web/web_socket.h"
#include "net/client/room_client.h"

namespace ps {

namespace {

constexpr double kStallCheckMs = 1000.0;
// Close codes a browser reports for a connection that ended without one of its own.
constexpr int kNoStatusCode = 1005;
constexpr int kAbnormalCode = 1006;

double NowMs() { return emscripten_get_now(); }

class BrowserTransport final : public RoomTransport {
 public:
  explicit BrowserTransport(const std::string& url) {
    WebSocketHandlers handlers;
    handlers.onOpen = [this] { Push({TransportEvent::Kind::Opened, "", 0, false, NowMs()}); };
    handlers.onMessage = [this](std::string_view bytes, bool) {
      Push({TransportEvent::Kind::Message, std::string(bytes), 0, true, NowMs()});
    };
    handlers.onClose = [this](int code, const std::string& reason) {
      // The two reserved codes and those that do not fit 16 bits become 0; without the range check
      // 66536 would be cut down to 1000 and look like a normal close.
      const bool noCode = code == kNoStatusCode || code == kAbnormalCode || code < 0 || code > 0xFFFF;
      Push({TransportEvent::Kind::Closed, reason, static_cast<std::uint16_t>(noCode ? 0 : code), opened_, NowMs()});
    };
    // The silence is measured from here until the main loop first reports itself.
    lastAlive_ = NowMs();
    socket_ = std::make_unique<WebSocketConnection>(url, std::move(handlers));
  }

  ~BrowserTransport() override {
    // The timer holds a bare pointer to this object, so it must not outlive it.
    if (stallTimer_ != 0) emscripten_clear_interval(stallTimer_);
  }

  void Send(std::string text) override {
    if (socket_ && !closed_) socket_->Send(text, false);
  }

  void Close() override {
    if (closed_) return;
    // Set before the socket closes, so the close event that follows is dropped by Push. With the
    // queue emptied too, Poll gives nothing after Close.
    closed_ = true;
    events_.clear();
    if (socket_) socket_->Close(1000, "");
  }

  bool Poll(TransportEvent& out) override {
    if (events_.empty()) return false;
    out = std::move(events_.front());
    events_.pop_front();
    return true;
  }

  void NoteMainLoopAlive() override { lastAlive_ = NowMs(); }

  // A page that stops running frames (a hidden tab) lets the connection go instead of holding its seat.
  void StopBackgroundAcknowledgement(int stallMs) override {
    stallMs_ = stallMs;
    // A later call changes the limit but keeps the one timer; a limit of 0 or less makes its ticks
    // do nothing.
    if (stallTimer_ == 0 && stallMs > 0) stallTimer_ = emscripten_set_interval(CheckStall, kStallCheckMs, this);
  }

 private:
  static void CheckStall(void* self) {
    auto& t = *static_cast<BrowserTransport*>(self);
    // With a limit of 5000 ms, a silence of exactly 5000 passes and the next tick, about a second
    // later, cuts the connection.
    if (t.closed_ || t.stallMs_ <= 0 || NowMs() - t.lastAlive_ <= t.stallMs_) return;
    // Cut as if it broke: the client hears a lost connection when it runs again.
    t.closed_ = true;
    if (t.socket_) t.socket_->Close(1000, "main loop stalled");
    t.socket_.reset();
    // Queued directly, because Push drops everything once `closed_` is set. Events that arrived
    // before the cut are still polled first.
    t.events_.push_back({TransportEvent::Kind::Closed, "main loop stalled", 0, t.opened_, NowMs()});
  }

  void Push(TransportEvent event) {
    if (event.kind == TransportEvent::Kind::Opened) opened_ = true;
    if (closed_) return;
    events_.push_back(std::move(event));
  }

  std::unique_ptr<WebSocketConnection> socket_;
  std::deque<TransportEvent> events_;
  bool opened_ = false;
  bool closed_ = false;
  double lastAlive_ = 0.0;
  int stallMs_ = 0;
  long stallTimer_ = 0;
};

}  // namespace

std::string PageRoomServerUrl() {
  char* raw = ps_web_page_location();
  const std::string location = raw != nullptr ? raw : "";
  std::free(raw);
  const auto split = location.find('\n');
  std::string url;
  // The text holds the protocol, a newline and the host; without the newline the built-in address
  // is used.
  if (split != std::string::npos) url = RoomServerUrlForPage(location.substr(0, split), location.substr(split + 1));
  return url.empty() ? ConnectSettings{}.serverUrl : url;
}

std::unique_ptr<RoomTransport> OpenBrowserTransport(const std::string& url) {
  return std::make_unique<BrowserTransport>(url);
}

std::unique_ptr<RoomService> CreateWebRoomService() {
  // The client gets the function that opens transports and the same clock that stamps their
  // events, so the times can be compared.
  return std::make_unique<RoomClient>(OpenBrowserTransport, NowMs);
}

}  // namespace ps
