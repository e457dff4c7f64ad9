/*
 * Links each connection object to a browser socket through a number. The constructor enters the
 * object in a map and asks the browser to connect; events come back with that number, and Dispatch
 * looks up the object and calls its handler. An event whose number is no longer in the map goes
 * nowhere.
 */
#include "backends/web/web_socket.h"

#include <emscripten.h>

#include <map>
#include <utility>

#include "backends/web/web_app.h"
#include "backends/web/web_bridge.h"

namespace ps {

namespace {

// The live connections by id; events of a connection already gone are dropped.
std::map<int, WebSocketConnection*>& Connections() {
  static std::map<int, WebSocketConnection*> connections;
  return connections;
}
// Counts up without reusing ids, so a late event of an old connection cannot reach a newer one.
int nextId = 1;

}  // namespace

WebSocketConnection::WebSocketConnection(std::string_view url, WebSocketHandlers handlers)
    : id_(nextId++), handlers_(std::move(handlers)) {
  // Entered before the socket opens, so that even the earliest event finds its object.
  Connections()[id_] = this;
  ps_web_socket_open(id_, std::string(url).c_str());
}

WebSocketConnection::~WebSocketConnection() {
  // Erased before closing, so the close event finds no object and no handler runs.
  Connections().erase(id_);
  ps_web_socket_close(id_, 1000, "");
}

bool WebSocketConnection::Send(std::string_view bytes, bool binary) {
  if (!open_) return false;
  return ps_web_socket_send(id_, bytes.data(), static_cast<int>(bytes.size()), binary);
}

void WebSocketConnection::Close(int code, std::string_view reason) {
  ps_web_socket_close(id_, code, std::string(reason).c_str());
}

void WebSocketConnection::Dispatch(int id, int kind, const char* bytes, int length, int flag) {
  const auto found = Connections().find(id);
  if (found == Connections().end()) return;
  WebSocketConnection& c = *found->second;
  if (kind == 0) {
    c.open_ = true;
    if (c.handlers_.onOpen) c.handlers_.onOpen();
  } else if (kind == 1) {
    if (c.handlers_.onMessage)
      c.handlers_.onMessage(std::string_view(bytes, static_cast<std::size_t>(length)), flag != 0);
  } else {
    c.open_ = false;
    // Taken out before the handler runs, so nothing can be dispatched to this id after its close.
    Connections().erase(found);
    if (c.handlers_.onClose) c.handlers_.onClose(flag, std::string(bytes, static_cast<std::size_t>(length)));
  }
}

}  // namespace ps

extern "C" EMSCRIPTEN_KEEPALIVE void ps_web_socket_event(int id, int kind, const char* bytes, int length, int flag) {
  ps::WebSocketConnection::Dispatch(id, kind, bytes, length, flag);
  // What it brought is handed to the game in a frame.
  ps::WakeWebApp();
}
