#include <utility>  // before Boost: its awaitable header needs std::exchange

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <deque>
#include <type_traits>

#include "net/ws/ws_accept.h"

namespace ps::ws {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// The read buffer shrinks back after a large message; above the frame-sized block every read takes, so an
// ordinary message keeps its block instead of freeing it and taking a new one.
constexpr std::size_t kIdleBufferBytes = 2048;

template <class Next>
class StreamSession final : public Session, public std::enable_shared_from_this<StreamSession<Next>> {
 public:
  template <class... Args>
  StreamSession(const SessionOptions& options, SessionEvents events, Args&&... args)
      : ws_(std::forward<Args>(args)...),
        resolver_(ws_.get_executor()),
        options_(options),
        events_(std::move(events)) {}

  void Connect(const ClientTarget& target) {
    target_ = target;
    resolver_.async_resolve(
        target_.host, target_.port, [self = Self()](const beast::error_code& ec, tcp::resolver::results_type results) {
          if (ec || self->closing_) return self->End();
          auto& layer = beast::get_lowest_layer(self->ws_);
          layer.expires_after(std::chrono::milliseconds(self->options_.connectTimeoutMs));
          if (!self->target_.source.empty()) return self->ConnectFromSource(*results.begin());
          layer.async_connect(results,
                              [self](const beast::error_code& error, const tcp::endpoint&) { self->OnConnect(error); });
        });
  }

  // Binds the local address without a port, so the port is picked at connect time for this peer alone.
  void ConnectFromSource(const tcp::endpoint& peer) {
    auto& layer = beast::get_lowest_layer(ws_);
    beast::error_code ec;
    const auto source = asio::ip::make_address(target_.source, ec);
    if (!ec) layer.socket().open(peer.protocol(), ec);
    using BindAddressNoPort = asio::detail::socket_option::boolean<IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT>;
    if (!ec) layer.socket().set_option(BindAddressNoPort(true), ec);
    if (!ec) layer.socket().bind(tcp::endpoint(source, 0), ec);
    if (ec) return End();
    layer.async_connect(peer, [self = Self()](const beast::error_code& error) { self->OnConnect(error); });
  }

  void Accept(const UpgradeRequest& request) {
    TimerOff();
    Configure();
    ws_.async_accept(request, [self = Self()](const beast::error_code& ec) { self->OnHandshake(ec); });
  }

  bool Send(Message text) override {
    if (!open_ || closing_ || dead_ || !text) return true;
    queuedBytes_ += text->size();
    if (options_.writeQueueCap != 0 && queuedBytes_ > options_.writeQueueCap) {
      // A peer that does not read is cut; its pending operations end and the read loop reports it gone.
      closing_ = true;
      DropQueued();
      Cut();
      return false;
    }
    queue_.push_back(std::move(text));
    if (!writing_) WriteNext();
    return true;
  }

  void Ping() override {
    if (!open_ || closing_ || dead_) return;
    queue_.push_back(nullptr);
    if (!writing_) WriteNext();
  }

  void Close(std::uint16_t code, std::string reason) override {
    if (closing_ || dead_) return;
    closing_ = true;
    if (!open_) return Cut();
    closeCode_ = code;
    closeReason_ = std::move(reason);
    // One write at a time: the close frame follows what is already queued.
    if (!writing_) SendClose();
  }

  void Cut() override {
    closing_ = true;
    resolver_.cancel();
    beast::error_code ignored;
    Socket().close(ignored);
  }

 private:
  std::shared_ptr<StreamSession> Self() { return this->shared_from_this(); }

  ws::Socket& Socket() {
    if constexpr (std::is_same_v<Next, ws::Socket>)
      return ws_.next_layer();
    else
      return beast::get_lowest_layer(ws_).socket();
  }
  // The stream's own timer stays off once the WebSocket handshake starts (a bare socket has none).
  void TimerOff() {
    if constexpr (!std::is_same_v<Next, ws::Socket>) beast::get_lowest_layer(ws_).expires_never();
  }

  void OnConnect(const beast::error_code& ec) {
    if (ec || closing_) return End();
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().set_option(tcp::no_delay(true), ignored);
    if constexpr (std::is_same_v<Next, TlsStream>) {
      // The server name for certificate selection (the macro form is an old-style cast).
      if (SSL_ctrl(ws_.next_layer().native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                   static_cast<void*>(const_cast<char*>(target_.host.c_str()))) != 1)
        return End();
      ws_.next_layer().set_verify_callback(ssl::host_name_verification(target_.host));
      ws_.next_layer().async_handshake(ssl::stream_base::client, [self = Self()](const beast::error_code& error) {
        if (error || self->closing_) return self->End();
        self->Handshake();
      });
    } else {
      Handshake();
    }
  }

  void Configure() {
    websocket::stream_base::timeout timeout{};
    timeout.handshake_timeout = std::chrono::milliseconds(options_.handshakeTimeoutMs);
    timeout.idle_timeout =
        options_.idleTimeoutMs > 0
            ? beast::websocket::stream_base::duration(std::chrono::milliseconds(options_.idleTimeoutMs))
            : websocket::stream_base::none();
    timeout.keep_alive_pings = options_.keepAlivePings;
    ws_.set_option(timeout);
    // Pongs (and pings) count as hearing from the peer.
    ws_.control_callback([this](websocket::frame_type, beast::string_view) {
      if (!dead_ && events_.onHeard) events_.onHeard();
    });
    ws_.read_message_max(options_.readCap);
    ws_.auto_fragment(false);
  }

  void Handshake() {
    TimerOff();
    Configure();
    ws_.async_handshake(target_.host, target_.target,
                        [self = Self()](const beast::error_code& ec) { self->OnHandshake(ec); });
  }

  void OnHandshake(const beast::error_code& ec) {
    if (ec || closing_) return End();
    open_ = true;
    ws_.text(true);
    if (events_.onOpen) events_.onOpen(Self());
    if (!dead_) Read();
  }

  void Read() {
    ws_.async_read(buffer_, [self = Self()](const beast::error_code& ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(const beast::error_code& ec) {
    if (ec) return End();
    if (events_.onMessage) {
      const auto data = buffer_.cdata();
      events_.onMessage(std::string_view(static_cast<const char*>(data.data()), data.size()), ws_.got_text());
    }
    buffer_.consume(buffer_.size());
    if (buffer_.capacity() > kIdleBufferBytes) buffer_.shrink_to_fit();
    if (!dead_) Read();
  }

  void WriteNext() {
    if (queue_.empty()) {
      writing_ = false;
      if (closing_) SendClose();
      return;
    }
    writing_ = true;
    if (!queue_.front()) {
      ws_.async_ping({}, [self = Self()](const beast::error_code& ec) {
        if (ec || self->dead_) return self->End();
        self->queue_.pop_front();
        self->WriteNext();
      });
      return;
    }
    ws_.async_write(asio::buffer(*queue_.front()), [self = Self()](const beast::error_code& ec, std::size_t) {
      if (ec || self->dead_) return self->End();
      self->queuedBytes_ -= self->queue_.front()->size();
      self->queue_.pop_front();
      self->WriteNext();
    });
  }

  // The close handshake, timed by the stream itself: the socket's own timer must stay off while a read is pending.
  void SendClose() {
    if (closeSent_ || dead_ || !open_) return;
    closeSent_ = true;
    websocket::stream_base::timeout timeout{};
    ws_.get_option(timeout);
    timeout.handshake_timeout = std::chrono::milliseconds(options_.closeTimeoutMs);
    ws_.set_option(timeout);
    ws_.async_close(websocket::close_reason(static_cast<websocket::close_code>(closeCode_), closeReason_),
                    [self = Self()](const beast::error_code&) { self->Cut(); });
  }

  // The write in flight still reads its message until it ends; the rest goes.
  void DropQueued() {
    queue_.erase(writing_ ? queue_.begin() + 1 : queue_.begin(), queue_.end());
    queuedBytes_ = 0;
    for (const auto& text : queue_)
      if (text) queuedBytes_ += text->size();
  }

  // The connection is over: the owner hears it once, and nothing after.
  void End() {
    if (dead_) return;
    dead_ = true;
    DropQueued();
    auto events = std::move(events_);
    events_ = {};
    const auto reason = ws_.reason();
    if (events.onEnd) events.onEnd(static_cast<std::uint16_t>(reason.code), std::string(reason.reason.c_str()), open_);
  }

  websocket::stream<Next> ws_;
  asio::ip::basic_resolver<tcp, Executor> resolver_;
  SessionOptions options_;
  SessionEvents events_;
  ClientTarget target_;
  beast::flat_buffer buffer_;
  std::deque<Message> queue_;  // a null entry is a ping
  std::size_t queuedBytes_ = 0;
  bool open_ = false;
  bool writing_ = false;
  bool closing_ = false;
  bool closeSent_ = false;
  bool dead_ = false;
  std::uint16_t closeCode_ = 1000;
  std::string closeReason_;
};

}  // namespace

std::shared_ptr<Session> Connect(asio::io_context& io, const ClientTarget& target, const SessionOptions& options,
                                 SessionEvents events) {
  if (target.tls != nullptr) {
    auto session = std::make_shared<StreamSession<TlsStream>>(options, std::move(events), io, *target.tls);
    session->Connect(target);
    return session;
  }
  auto session = std::make_shared<StreamSession<PlainStream>>(options, std::move(events), io);
  session->Connect(target);
  return session;
}

void Accept(PlainStream stream, const UpgradeRequest& request, const SessionOptions& options, SessionEvents events) {
  // The session times itself, so every read and write goes straight to the socket, without the timed layer.
  std::make_shared<StreamSession<ws::Socket>>(options, std::move(events), stream.release_socket())->Accept(request);
}

void Accept(TlsStream stream, const UpgradeRequest& request, const SessionOptions& options, SessionEvents events) {
  std::make_shared<StreamSession<TlsStream>>(options, std::move(events), std::move(stream))->Accept(request);
}

}  // namespace ps::ws
