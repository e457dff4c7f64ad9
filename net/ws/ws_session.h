// One WebSocket connection's plumbing: the read loop, a bounded write queue, pings among the writes, an orderly
// close; compiled once for plain and TLS streams, for the server, the client and the load tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace boost::asio {
class io_context;
namespace ssl {
class context;
}  // namespace ssl
}  // namespace boost::asio

namespace ps::ws {

using Message = std::shared_ptr<const std::string>;

class Session;

// What a session tells its owner, on its I/O thread. None of them is called after `onEnd`.
struct SessionEvents {
  std::function<void(std::shared_ptr<Session>)> onOpen;  // the handshake is done; the read loop starts next
  std::function<void(std::string_view, bool text)> onMessage;
  std::function<void()> onHeard;                                                    // a ping or a pong came
  std::function<void(std::uint16_t code, std::string reason, bool wasOpen)> onEnd;  // once, with the peer's close
};

struct SessionOptions {
  std::size_t readCap = 1024 * 1024;  // larger messages close the connection (1009)
  std::size_t writeQueueCap = 0;      // bytes queued; 0 for no cap; past it the socket is cut
  int connectTimeoutMs = 5000;        // to connect and finish TLS (client)
  int handshakeTimeoutMs = 5000;      // the WebSocket handshake
  int idleTimeoutMs = 0;              // 0: the stream never times out a silent peer
  bool keepAlivePings = false;        // the stream pings at half the idle timeout
  int closeTimeoutMs = 1000;          // the close handshake
};

class Session {
 public:
  virtual ~Session() = default;
  // Queues a text message (ignored before the handshake and once closing); false when it passed the cap and the
  // socket was cut.
  virtual bool Send(Message text) = 0;
  // A ping, taking its turn among the writes.
  virtual void Ping() = 0;
  // Sends the close frame once, after the write in flight and everything queued; before the handshake it cuts.
  virtual void Close(std::uint16_t code, std::string reason) = 0;
  // Ends every pending operation at once: the socket closes, the read loop reports the end.
  virtual void Cut() = 0;
};

struct ClientTarget {
  std::string host;
  std::string port;
  std::string target = "/";
  boost::asio::ssl::context* tls = nullptr;  // wss when set (the server's name is checked against its certificate)
  std::string source{};  // the local address to connect from (each of 127.0.0.x has ports of its own); "": any
};

// Resolves, connects, shakes hands (TLS first when asked), then reads until the end; a failure on the way is
// reported through `onEnd` with `wasOpen` false.
std::shared_ptr<Session> Connect(boost::asio::io_context& io, const ClientTarget& target, const SessionOptions& options,
                                 SessionEvents events);

}  // namespace ps::ws
