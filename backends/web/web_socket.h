// A connection to a server over the browser's WebSocket: the transport the room service's browser client sits
// on, bringing the desktop client's wire codec. Events arrive between frames, on the page's one thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ps {

struct WebSocketHandlers {
  std::function<void()> onOpen;
  // A whole message: binary, or UTF-8 text.
  std::function<void(std::string_view bytes, bool binary)> onMessage;
  // The connection ended or never opened (code 1006 then); nothing follows.
  std::function<void(int code, const std::string& reason)> onClose;
};

class WebSocketConnection {
 public:
  // Starts connecting to `url` (ws: or wss:); a refused or bad address is told through onClose.
  WebSocketConnection(std::string_view url, WebSocketHandlers handlers);
  // Closes the connection without calling the handlers again.
  ~WebSocketConnection();
  WebSocketConnection(const WebSocketConnection&) = delete;
  WebSocketConnection& operator=(const WebSocketConnection&) = delete;

  // Whether it is open: after onOpen, before onClose.
  bool isOpen() const { return open_; }
  // Sends one message; false (nothing sent) when the connection is not open.
  bool Send(std::string_view bytes, bool binary = true);
  // Starts closing with `code` (1000 or 3000-4999) and `reason`; onClose follows.
  void Close(int code = 1000, std::string_view reason = {});

  // The browser's side: an event of connection `id` (0 opened, 1 message, 2 closed).
  static void Dispatch(int id, int kind, const char* bytes, int length, int flag);

 private:
  int id_;
  bool open_ = false;
  WebSocketHandlers handlers_;
};

}  // namespace ps
