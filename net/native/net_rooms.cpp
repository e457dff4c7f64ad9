/*
 * Carries the room protocol over a WebSocket, with the socket work on one background thread. Sends
 * and closes are posted to that thread, where Link drives the session; events come back through
 * the mutex-guarded Inbox and wait for Poll. Link's own flags need no lock because only the I/O
 * thread touches them, while the alive time, stall limit and stop flag are atomic. Once a stall
 * limit is set, a timer on the same thread cuts the connection when the owner stops reporting that
 * it is alive.
 */
#include "net/native/net_rooms.h"

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "net/client/room_client.h"
#include "net/ws/ws_session.h"

namespace ps {
namespace {

namespace asio = boost::asio;
namespace ssl = asio::ssl;

// How long the close handshake may take (ms); the transport's owner waits a little longer before it drops everything.
constexpr int kCloseTimeoutMs = 1000;

// Milliseconds on the monotonic clock, shared by the client and its transports.
double SteadyMs() {
  static const auto origin = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - origin).count();
}

struct Url {
  bool secure = false;
  std::string host;
  std::string port;
  std::string target = "/";
};

// Gives nothing for another scheme or an empty host or port. With "host:81/x" after the scheme,
// the slash is at 7 and the colon at 4, so the host is "host", the port "81" and the target "/x".
// Without a slash or colon, find returns npos, substr takes the whole text and the defaults stay.
std::optional<Url> ParseUrl(const std::string& text) {
  Url url;
  std::string rest;
  if (text.rfind("ws://", 0) == 0) {
    rest = text.substr(5);
  } else if (text.rfind("wss://", 0) == 0) {
    url.secure = true;
    rest = text.substr(6);
  } else {
    return std::nullopt;
  }
  const auto slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  if (slash != std::string::npos) url.target = rest.substr(slash);
  url.port = url.secure ? "443" : "80";
  // Handled apart because the address has colons of its own. In "[a::b]:81" the bracket closes at
  // 5, so the host is the 4 characters from 1 and the port starts at 7.
  if (!authority.empty() && authority.front() == '[') {  // [v6 address]:port
    const auto close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    url.host = authority.substr(1, close - 1);
    if (close + 1 < authority.size() && authority[close + 1] == ':') url.port = authority.substr(close + 2);
  } else {
    const auto colon = authority.rfind(':');
    url.host = authority.substr(0, colon);
    if (colon != std::string::npos) url.port = authority.substr(colon + 1);
  }
  if (url.host.empty() || url.port.empty()) return std::nullopt;
  return url;
}

// What the I/O thread hands to the main thread, and whether the connection is over.
class Inbox {
 public:
  void Push(TransportEvent event) {
    const std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
  }
  void MarkOver() {
    const std::lock_guard<std::mutex> lock(mutex_);
    over_ = true;
    changed_.notify_all();
  }
  // True once the connection is over; false when `limit` passed first.
  bool WaitOver(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers a connection that ended before the wait began, and spurious wakeups.
    return changed_.wait_for(lock, limit, [this] { return over_; });
  }
  bool Pop(TransportEvent& out) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (events_.empty()) return false;
    out = std::move(events_.front());
    events_.pop_front();
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TransportEvent> events_;
  bool over_ = false;
};

// The transport's view of its session: the close it asked for is not reported back, a cut is.
class Link final : public std::enable_shared_from_this<Link> {
 public:
  explicit Link(Inbox& inbox) : inbox_(inbox) {}

  void Start(asio::io_context& io, const Url& url, ssl::context* tls) {
    ws::SessionOptions options;
    options.connectTimeoutMs = 5000;
    options.handshakeTimeoutMs = 5000;
    // The clock requests are answered every 20 s, so the stream's own ping (at half of this) only fires when the
    // server has gone quiet.
    options.idleTimeoutMs = 45000;
    options.keepAlivePings = true;
    options.readCap = 1024 * 1024;
    options.closeTimeoutMs = kCloseTimeoutMs;
    // The handlers hold the link weakly: the link owns the session, so a strong pointer kept in
    // the session's handlers would keep both alive for good.
    const std::weak_ptr<Link> weak = shared_from_this();
    ws::SessionEvents events;
    events.onOpen = [weak](const std::shared_ptr<ws::Session>&) {
      if (const auto self = weak.lock()) self->inbox_.Push({TransportEvent::Kind::Opened, "", 0, false, SteadyMs()});
    };
    events.onMessage = [weak](std::string_view text, bool) {
      if (const auto self = weak.lock())
        self->inbox_.Push({TransportEvent::Kind::Message, std::string(text), 0, true, SteadyMs()});
    };
    events.onEnd = [weak](std::uint16_t code, std::string reason, bool wasOpen) {
      if (const auto self = weak.lock()) self->OnEnd(code, std::move(reason), wasOpen);
    };
    session_ = ws::Connect(io, {url.host, url.port, url.target, tls}, options, std::move(events));
    if (closing_) session_->Cut();
  }

  void Write(std::string text) {
    if (closing_ || !session_) return;
    session_->Send(std::make_shared<const std::string>(std::move(text)));
  }

  // The first call decides. With `cut` the end is still reported, so the client learns it lost the
  // connection; otherwise the session closes with 1000, the normal closure code, and OnEnd stays
  // silent. An owner's Close after a stall cut changes nothing.
  void Close(bool cut) {
    if (closing_) return;
    closing_ = true;
    reportClose_ = cut;
    if (!session_) return;
    if (cut) return session_->Cut();
    session_->Close(1000, "");
  }

 private:
  // The connection is over; the main thread hears it once, unless it closed it itself.
  void OnEnd(std::uint16_t code, std::string reason, bool wasOpen) {
    // Comes before the early return, because the destructor waits for this mark also when no event
    // is due.
    inbox_.MarkOver();
    if (closing_ && !reportClose_) return;
    inbox_.Push({TransportEvent::Kind::Closed, std::move(reason), code, wasOpen, SteadyMs()});
  }

  Inbox& inbox_;
  std::shared_ptr<ws::Session> session_;
  bool closing_ = false;
  bool reportClose_ = false;
};

class WebSocketTransport final : public RoomTransport {
 public:
  // A bad address leaves no link and no thread: Poll delivers the one Closed event, and Send and
  // Close do nothing. Otherwise the work guard keeps run() going while the queue is empty.
  explicit WebSocketTransport(const std::string& text) : io_(1), work_(asio::make_work_guard(io_)), stall_(io_) {
    const auto url = ParseUrl(text);
    if (!url) {
      inbox_.Push({TransportEvent::Kind::Closed, "bad server address", 0, false, SteadyMs()});
      return;
    }
    if (url->secure) {
      tls_.emplace(ssl::context::tls_client);
      tls_->set_default_verify_paths();
      tls_->set_verify_mode(ssl::verify_peer);
    }
    link_ = std::make_shared<Link>(inbox_);
    // Set before the first stall check, so a stall is measured from here and not from the clock's
    // origin.
    lastAlive_ = SteadyMs();
    // Posted first, so Start has run before any Write or Close the owner posts later.
    asio::post(io_, [this, link = link_, url = *url] { link->Start(io_, url, tls_ ? &*tls_ : nullptr); });
    WatchStall();
    thread_ = std::thread([this] { io_.run(); });
  }

  // The timer is cancelled on the I/O thread because it may not be used from two threads at once.
  // stopping_ covers a timer handler already queued with success, which cancel cannot recall and
  // which would arm the timer again. The 1500 ms wait leaves 500 ms beyond the session's close
  // timeout. The join must come last, as handlers use this object.
  ~WebSocketTransport() override {
    Close();
    work_.reset();
    stopping_ = true;
    asio::post(io_, [this] { stall_.cancel(); });
    if (thread_.joinable()) {
      // The close handshake gets a moment; then everything left is dropped, the stream's own timers too.
      inbox_.WaitOver(std::chrono::milliseconds(1500));
      io_.stop();
      thread_.join();
    }
  }

  void Send(std::string text) override {
    if (!link_) return;
    asio::post(io_, [link = link_, text = std::move(text)]() mutable { link->Write(std::move(text)); });
  }
  void Close() override {
    if (!link_ || closed_) return;
    closed_ = true;
    asio::post(io_, [link = link_] { link->Close(false); });
  }
  bool Poll(TransportEvent& out) override { return inbox_.Pop(out); }
  void NoteMainLoopAlive() override { lastAlive_ = SteadyMs(); }
  void StopBackgroundAcknowledgement(int stallMs) override { stallMs_ = stallMs; }

 private:
  // Checks once a second and arms itself again; a limit of 0 turns the check off. With a limit of
  // 10000 and the last sign of life at 5000, a check at 15000 finds exactly 10000 and passes, and
  // the one near 16000 cuts. Later checks are harmless, since Link ignores a second close.
  void WatchStall() {
    stall_.expires_after(std::chrono::seconds(1));
    stall_.async_wait([this](const boost::system::error_code& ec) {
      if (ec || stopping_) return;
      const int limit = stallMs_.load();
      if (limit > 0 && SteadyMs() - lastAlive_.load() > limit && link_) link_->Close(true);
      WatchStall();
    });
  }

  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  asio::steady_timer stall_;
  std::optional<ssl::context> tls_;
  Inbox inbox_;
  std::shared_ptr<Link> link_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<double> lastAlive_{0.0};
  std::atomic<int> stallMs_{0};
  bool closed_ = false;
};

}  // namespace

std::string ResolveRoomServerUrl(std::string_view option) {
  if (!option.empty()) return std::string(option);
  if (const char* env = std::getenv(kRoomServerEnv); env != nullptr && *env != '\0') return env;
  return kDefaultRoomServer;
}

std::unique_ptr<RoomTransport> OpenWebSocketTransport(const std::string& url) {
  return std::make_unique<WebSocketTransport>(url);
}

std::unique_ptr<RoomService> CreateNetworkRoomService() {
  // The transport stamps events with SteadyMs too, so the client can compare arrival times with
  // its own clock.
  return std::make_unique<RoomClient>(OpenWebSocketTransport, SteadyMs);
}

}  // namespace ps
