// A message pipe to the room server: what the room client needs of a WebSocket, so it can run on any of them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ps {

struct TransportEvent {
  enum class Kind { Opened, Message, Closed };
  Kind kind = Kind::Message;
  std::string text;             // Message: one text message; Closed: the reason
  std::uint16_t closeCode = 0;  // Closed: the close code, 0 when the connection failed or broke without one
  bool wasOpen = false;         // Closed: whether Opened came first
  double receivedAtMs = 0.0;    // on the client's clock, when the transport received it
};

// One connection attempt; events are collected on the transport's side and taken by the main thread.
class RoomTransport {
 public:
  virtual ~RoomTransport() = default;
  // Queues one text message; dropped when the connection is not open.
  virtual void Send(std::string text) = 0;
  // Closes the connection normally; no event follows.
  virtual void Close() = 0;
  // Takes the oldest event; false when none is waiting.
  virtual bool Poll(TransportEvent& out) = 0;
  // Tells the transport the main loop is alive (called by every dispatch).
  virtual void NoteMainLoopAlive() {}
  // From now on, a main loop that stalls longer than `stallMs` lets the connection go.
  virtual void StopBackgroundAcknowledgement(int stallMs) { (void)stallMs; }
};

// Opens a transport to `url`; its first event is Opened or Closed.
using TransportFactory = std::function<std::unique_ptr<RoomTransport>(const std::string& url)>;
// The client's clock in milliseconds (fractions allowed), never going backwards.
using LocalClock = std::function<double()>;

}  // namespace ps
