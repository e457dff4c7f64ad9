/*
 * Runs a WebSocket connection on its own I/O thread and hands what happens on it to the main
 * thread as queued events. Calls from the main thread are posted to the I/O context, so once the
 * thread runs it alone touches the link's state, without a lock; events come back through the
 * mutex-guarded inbox, which Poll empties. A link goes through name lookup, connect, a TLS
 * handshake if wanted and the WebSocket handshake, then reads until an error ends it.
 */
#include "platform/net/net_rooms.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/room_client/room_client.h"

namespace ps {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// How long the close handshake may take; the transport's owner waits a little longer before it drops everything.
constexpr auto kCloseTimeout = std::chrono::seconds(1);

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

// With "host:8443/room" after the scheme, the host is "host", the port "8443" and the target
// "/room". A missing port becomes 443 for wss and 80 for ws; a colon with nothing after it is
// refused.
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
  // Brackets are handled first because the address itself contains colons, and the search for the
  // last colon would take its end for a port.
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

class LinkBase {
 public:
  virtual ~LinkBase() = default;
  virtual void Start() = 0;
  virtual void Write(std::string text) = 0;
  virtual void Close(bool cut) = 0;
};

// Each pending operation's handler holds a shared pointer to the link, which keeps it alive until
// the last handler is gone. It must therefore be made with make_shared, and Start() can't be
// called from the constructor.
template <class Next>
class Link final : public LinkBase, public std::enable_shared_from_this<Link<Next>> {
 public:
  template <class... Args>
  Link(asio::io_context& io, Url url, Inbox& inbox, Args&&... args)
      : resolver_(io), ws_(std::forward<Args>(args)...), url_(std::move(url)), inbox_(inbox) {}

  void Start() override {
    resolver_.async_resolve(url_.host, url_.port,
                            [self = Self()](const beast::error_code& ec, tcp::resolver::results_type results) {
                              if (ec || self->closing_) return self->Fail();
                              auto& layer = beast::get_lowest_layer(self->ws_);
                              // This one limit covers the connect and, with TLS, its handshake
                              // too, as nothing resets it before Handshake(). The name lookup
                              // isn't covered.
                              layer.expires_after(std::chrono::seconds(5));
                              layer.async_connect(results, [self](const beast::error_code& error,
                                                                  const tcp::endpoint&) { self->OnConnect(error); });
                            });
  }

  void Write(std::string text) override {
    // Text that arrives before the handshake finishes or after a close began is dropped, not kept
    // for later.
    if (!open_ || closing_) return;
    queue_.push_back(std::move(text));
    if (!writing_) WriteNext();
  }

  // The first close wins; later ones do nothing. If A is being written and B is queued, an orderly
  // close only sets the flags: B still goes out, and WriteNext() sends the close frame once the
  // queue is empty. A cut, or a link that isn't open, drops the socket without a handshake.
  void Close(bool cut) override {
    if (closing_) return;
    closing_ = true;
    reportClose_ = cut;
    if (cut || !open_ || reported_) return Drop();
    // One write at a time: the close frame follows what is already queued.
    if (!writing_) SendClose();
  }

 private:
  std::shared_ptr<Link> Self() { return this->shared_from_this(); }

  void OnConnect(const beast::error_code& ec) {
    if (ec || closing_) return Fail();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
    if constexpr (std::is_same_v<Next, beast::ssl_stream<beast::tcp_stream>>) {
      // The server name for certificate selection (the macro form is an old-style cast).
      if (SSL_ctrl(ws_.next_layer().native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                   static_cast<void*>(const_cast<char*>(url_.host.c_str()))) != 1)
        return Fail();
      // verify_peer checks the certificate chain; this ties the certificate to the host name as
      // well, and must be set before the handshake.
      ws_.next_layer().set_verify_callback(ssl::host_name_verification(url_.host));
      ws_.next_layer().async_handshake(ssl::stream_base::client,
                                       [self = Self()](const beast::error_code& error) {
                                         if (error || self->closing_) return self->Fail();
                                         self->Handshake();
                                       });
    } else {
      Handshake();
    }
  }

  void Handshake() {
    // The socket's timer has to be off before the WebSocket stream's own timeouts take over, or
    // the five seconds set for connecting would cut a working connection.
    beast::get_lowest_layer(ws_).expires_never();
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = std::chrono::seconds(5);
    timeout.idle_timeout = std::chrono::seconds(20);
    timeout.keep_alive_pings = true;
    ws_.set_option(timeout);
    ws_.read_message_max(1024 * 1024);
    ws_.async_handshake(url_.host, url_.target, [self = Self()](const beast::error_code& ec) {
      if (ec || self->closing_) return self->Fail();
      self->open_ = true;
      self->ws_.text(true);
      self->inbox_.Push({TransportEvent::Kind::Opened, "", 0, false, SteadyMs()});
      self->Read();
    });
  }

  // One read stays pending while the connection is open. Its failure is how a close by the server,
  // a silent peer or Drop() becomes known, and it leads to Fail().
  void Read() {
    ws_.async_read(buffer_, [self = Self()](const beast::error_code& ec, std::size_t) {
      if (ec) return self->Fail();
      const auto data = self->buffer_.cdata();
      self->inbox_.Push({TransportEvent::Kind::Message,
                         std::string(static_cast<const char*>(data.data()), data.size()), 0, true, SteadyMs()});
      // The next read appends to the buffer, so without this a message would begin with the bytes
      // of the earlier ones.
      self->buffer_.consume(self->buffer_.size());
      self->Read();
    });
  }

  void WriteNext() {
    if (queue_.empty()) {
      writing_ = false;
      if (closing_) SendClose();
      return;
    }
    writing_ = true;
    // The buffer only points at the front of the queue, so that text stays queued until its write
    // is done; adding to the back of a deque doesn't move it.
    ws_.async_write(asio::buffer(queue_.front()), [self = Self()](const beast::error_code& ec, std::size_t) {
      if (ec) return self->Fail();
      self->queue_.pop_front();
      self->WriteNext();
    });
  }

  // The close handshake, timed by the stream itself: the socket's own timer must stay off while a read is pending.
  void SendClose() {
    if (closeSent_) return;
    closeSent_ = true;
    websocket::stream_base::timeout timeout{};
    ws_.get_option(timeout);
    timeout.handshake_timeout = kCloseTimeout;
    ws_.set_option(timeout);
    ws_.async_close(websocket::close_code::normal, [self = Self()](const beast::error_code&) { self->Drop(); });
  }

  // Every pending operation ends at once.
  void Drop() {
    // The current stage isn't tracked, so both the lookup and the socket are ended. Handlers still
    // pending then get an error and call Fail(), which marks the inbox as over.
    resolver_.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }

  // The connection is over; the main thread hears it once, unless it closed it itself.
  void Fail() {
    if (reported_) return;
    reported_ = true;
    // Set even when no event follows, because the destructor waits for it after an orderly close.
    inbox_.MarkOver();
    if (closing_ && !reportClose_) return;
    // Holds the code and text of the server's close frame, or code 0 and an empty text when none
    // came.
    const auto reason = ws_.reason();
    inbox_.Push({TransportEvent::Kind::Closed, std::string(reason.reason.c_str()),
                 static_cast<std::uint16_t>(reason.code), open_, SteadyMs()});
  }

  tcp::resolver resolver_;
  websocket::stream<Next> ws_;
  Url url_;
  Inbox& inbox_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  bool open_ = false;
  bool writing_ = false;
  bool closing_ = false;
  bool closeSent_ = false;
  bool reportClose_ = false;
  bool reported_ = false;
};

class WebSocketTransport final : public RoomTransport {
 public:
  // A bad address leaves link_ null and starts no thread; the caller learns of it from a Closed
  // event, as with other failures.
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
      link_ = std::make_shared<Link<beast::ssl_stream<beast::tcp_stream>>>(io_, *url, inbox_, io_, *tls_);
    } else {
      link_ = std::make_shared<Link<beast::tcp_stream>>(io_, *url, inbox_, io_);
    }
    lastAlive_ = SteadyMs();
    asio::post(io_, [link = link_] { link->Start(); });
    // The timer can be armed from this thread because the I/O thread doesn't run yet. Afterwards
    // it is touched only there, which is why the destructor posts its cancel.
    WatchStall();
    thread_ = std::thread([this] { io_.run(); });
  }

  ~WebSocketTransport() override {
    Close();
    work_.reset();
    stopping_ = true;
    asio::post(io_, [this] { stall_.cancel(); });
    if (thread_.joinable()) {
      // The close handshake gets a moment; then everything left is dropped, the stream's own timers too.
      inbox_.WaitOver(std::chrono::milliseconds(1500));
      io_.stop();
      // Handlers use inbox_ and this object, so the thread has to end before the members are
      // destroyed.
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
  // The I/O thread goes on answering pings while the main loop hangs, so the server would still
  // take the client for alive; this cuts the connection instead. With a limit of 3000 and the last
  // sign of life at 10000, a tick at 12900 does nothing and one at 13900 cuts. A limit of 0 turns
  // the check off.
  void WatchStall() {
    stall_.expires_after(std::chrono::seconds(1));
    stall_.async_wait([this](const beast::error_code& ec) {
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
  std::shared_ptr<LinkBase> link_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<double> lastAlive_{0.0};
  std::atomic<int> stallMs_{0};
  bool closed_ = false;
};

}  // namespace

std::string ResolveRoomServerUrl(std::string_view option) {
  if (!option.empty()) return std::string(option);
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv(kRoomServerEnv); env != nullptr && *env != '\0') return env;
  return kDefaultRoomServer;
}

std::unique_ptr<RoomTransport> OpenWebSocketTransport(const std::string& url) {
  return std::make_unique<WebSocketTransport>(url);
}

std::unique_ptr<RoomService> CreateNetworkRoomService() {
  return std::make_unique<RoomClient>(OpenWebSocketTransport, SteadyMs);
}

}  // namespace ps
