#include "apps/web/web_probe.h"

#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <set>

#include "backends/web/web_app.h"
#include "backends/web/web_socket.h"
#include "board/directions.h"
#include "board/edge.h"
#include "board/map.h"
#include "board/point.h"
#include "match/match_neighbours.h"
#include "match/play_manager.h"
#include "net/room_service.h"

namespace ps {

namespace {

WebApp* probed = nullptr;

std::string Number(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.3f", v);
  return buffer;
}

}  // namespace

std::string JsonText(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) out += c;
  }
  return out + "\"";
}

namespace {

std::string MatchJson() {
  PlayManager* pm = probed != nullptr ? PlayManager::Instance.of(probed->engine()) : nullptr;
  if (pm == nullptr || !pm->isActiveAndEnabled() || !pm->gameMap) return "null";
  std::string legal;
  if (pm->currentLocation != nullptr) {
    for (int d = 0; d < 8; ++d) {
      if (pm->gameMap->GetValidNeighbor(pm->currentLocation, d) == nullptr) continue;
      if (!legal.empty()) legal += ",";
      legal += std::to_string(d);
    }
  }
  // The players' segments in the order they were drawn: two pages of one online match show the same text.
  std::string board;
  for (const Edge* e : pm->gameMap->edges) {
    if (e->Player == 0) continue;
    if (!board.empty()) board += " ";
    board += std::to_string(e->point1->x) + "," + std::to_string(e->point1->y) + ">" + std::to_string(e->point2->x) +
             "," + std::to_string(e->point2->y) + ":" + std::to_string(e->Player);
  }
  // Where each neighbour of the ball is drawn, in CSS pixels, in direction order: the places to tap.
  std::string points;
  for (int d = 0; d < 8 && pm->boardPointer != nullptr; ++d) {
    const Vector2 css = probed->screen().ToCss(pm->boardPointer->ScreenOfOffset(DirectionOffset(d)));
    points += std::string(points.empty() ? "" : ",") + "[" + Number(css.x) + "," + Number(css.y) + "]";
  }
  const Point* at = pm->currentLocation;
  const std::string ball = at != nullptr ? std::to_string(at->x) + "," + std::to_string(at->y) : "";
  const int me = pm->multiplayer != nullptr ? pm->multiplayer->MyPlayerNumber() : 0;
  return "{\"canControl\":" + std::string(pm->canControl ? "true" : "false") +
         ",\"gameEnded\":" + (pm->gameEnded() ? "true" : "false") + ",\"player\":" + std::to_string(pm->PlayerNum) +
         ",\"me\":" + std::to_string(me) + ",\"winner\":" + std::to_string(pm->GetWinPlayer()) +
         ",\"steps\":" + std::to_string(pm->gameMap->edges.size()) + ",\"legal\":[" + legal + "],\"ball\":[" + ball +
         "],\"board\":" + JsonText(board) + ",\"neighbours\":[" + points + "]}";
}

}  // namespace

void InstallWebProbe(WebApp& app) { probed = &app; }

std::string WebProbeJson(WebApp& app) {
  const WebScreen& screen = app.screen();
  std::string items;
  std::set<std::string> seen;
  for (const DrawItem& item : app.lastDrawList()) {
    if (item.object == nullptr) continue;
    const std::string& name = item.object->name();
    const bool wanted = item.kind == DrawKind::UiImage || item.kind == DrawKind::UiText || name == "Ball";
    if (!wanted || !seen.insert(name).second) continue;
    const Vector2 topLeft = screen.ToCss({item.rect.x, item.rect.y + item.rect.height});
    if (!items.empty()) items += ",";
    items += JsonText(name) + ":{\"r\":[" + Number(topLeft.x) + "," + Number(topLeft.y) + "," +
             Number(item.rect.width / screen.pixelRatio) + "," + Number(item.rect.height / screen.pixelRatio) + "]";
    if (item.picture) items += ",\"p\":" + JsonText(item.picture->name);
    if (item.kind == DrawKind::UiText) items += ",\"t\":" + JsonText(item.text);
    items += "}";
  }
  std::string frames;
  for (const double ms : app.recentFrameMs()) frames += (frames.empty() ? "" : ",") + Number(ms);
  const double cssPerCm = screen.dpi / screen.pixelRatio / 2.54;
  Engine& engine = app.engine();
  const bool resting = !engine.lastFrameChangedPicture() && engine.SecondsUntilWork() > 0.0;
  return "{\"scene\":" + JsonText(engine.activeScene().name()) +
         ",\"frame\":" + std::to_string(engine.time().frameCount) +
         ",\"painted\":" + std::to_string(app.paintedFrames()) + ",\"resting\":" + (resting ? "true" : "false") +
         ",\"cssPerCm\":" + Number(cssPerCm) + ",\"items\":{" + items + "},\"match\":" + MatchJson() +
         ",\"frameMs\":[" + frames + "]}";
}

}  // namespace ps

// The probe for the page's tests, as JSON; valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ps_web_probe() {
  static std::string answer;
  answer = ps::probed != nullptr ? ps::WebProbeJson(*ps::probed) : "null";
  return answer.c_str();
}

namespace {

std::unique_ptr<ps::WebSocketConnection> probeSocket;
std::string probeSocketLog;  // JSON array items of what the connection told

void LogSocket(const std::string& entry) {
  probeSocketLog += (probeSocketLog.empty() ? "" : ",") + ps::JsonText(entry);
}

}  // namespace

// Opens a connection to `url` that sends `message` (as binary) once open, and closes when it hears it back.
extern "C" EMSCRIPTEN_KEEPALIVE void ps_web_probe_socket(const char* url, const char* message) {
  probeSocketLog.clear();
  const std::string sent(message);
  ps::WebSocketHandlers handlers;
  handlers.onOpen = [sent] {
    LogSocket("open");
    probeSocket->Send(sent);
  };
  handlers.onMessage = [sent](std::string_view bytes, bool binary) {
    LogSocket(std::string(binary ? "binary:" : "text:") + std::string(bytes));
    if (bytes == sent) probeSocket->Close(1000, "done");
  };
  handlers.onClose = [](int code, const std::string& reason) {
    LogSocket("close:" + std::to_string(code) + ":" + reason);
  };
  probeSocket = std::make_unique<ps::WebSocketConnection>(url, std::move(handlers));
}

// What the probe's connection told so far, as a JSON array of texts.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ps_web_probe_socket_log() {
  static std::string answer;
  answer = "[" + probeSocketLog + "]";
  return answer.c_str();
}

namespace {

std::string probeRoomLog;  // JSON array items of what the room service told

void LogRoom(const std::string& entry) { probeRoomLog += (probeRoomLog.empty() ? "" : ",") + ps::JsonText(entry); }

ps::RoomService* ProbedRooms() {
  return ps::probed != nullptr ? ps::probed->engine().services().Find<ps::RoomService>() : nullptr;
}

}  // namespace

// Connects the page's room service to its server as `nick` and enters the private room `room`, logging what the
// service tells; the notifications arrive through the page's frames.
extern "C" EMSCRIPTEN_KEEPALIVE void ps_web_probe_room_join(const char* room, const char* nick) {
  ps::RoomService* rooms = ProbedRooms();
  const ps::ConnectSettings* settings = ps::probed->engine().services().Find<ps::ConnectSettings>();
  if (rooms == nullptr || settings == nullptr) return LogRoom("no room service");
  probeRoomLog.clear();
  LogRoom("server:" + settings->serverUrl);
  const std::string name(room);
  const auto join = [rooms, name] {
    LogRoom("connected");
    ps::RoomOptions options;
    options.maxPlayers = 2;
    options.playerTtlMs = 5000;
    options.isVisible = false;
    rooms->JoinOrCreateRoom(name, options);
  };
  rooms->onConnectedToMaster.AddListener(join);
  rooms->onConnectFailed.AddListener([](const ps::ServiceError& e) { LogRoom("connect failed:" + e.code); });
  rooms->onDisconnected.AddListener(
      [](ps::DisconnectCause cause) { LogRoom("disconnected:" + std::string(ps::DisconnectCauseName(cause))); });
  rooms->onJoinedRoom.AddListener([rooms] {
    LogRoom("joined:" + rooms->CurrentRoom()->name + ":" + std::to_string(rooms->PlayerCount()));
    std::string players;
    for (const ps::RoomPlayer* p : rooms->PlayerList()) players += (players.empty() ? "" : ",") + p->nickName;
    LogRoom("players:" + players);
  });
  rooms->onJoinRoomFailed.AddListener([](const ps::ServiceError& e) { LogRoom("join failed:" + e.code); });
  rooms->onPlayerEnteredRoom.AddListener([](const ps::RoomPlayer& p) { LogRoom("entered:" + p.nickName); });
  rooms->onPlayerPropertiesUpdate.AddListener([](const ps::RoomPlayer& p, const ps::PropertyTable& changes) {
    if (!p.isLocal) LogRoom("properties:" + p.nickName + ":" + changes.dump());
  });
  rooms->onEvent.AddListener([rooms](std::uint8_t code, const ps::RoomValue& content, int sender) {
    const ps::RoomPlayer* from = rooms->FindPlayer(sender);
    LogRoom("event:" + std::to_string(code) + ":" + content.dump() + ":" + (from != nullptr ? from->nickName : "?"));
  });
  rooms->SetNickName(nick);
  // The game's own connection may be open already or on its way: the probe then only joins.
  if (rooms->State() == ps::ClientState::ConnectedToMaster) {
    join();
  } else if (rooms->State() == ps::ClientState::Disconnected && !rooms->ConnectUsingSettings(*settings)) {
    LogRoom("connect refused");
  }
}

// Sets the local player's properties (a JSON object) and raises event `code` with `content` (JSON) to the others.
extern "C" EMSCRIPTEN_KEEPALIVE void ps_web_probe_room_send(const char* properties, int code, const char* content) {
  ps::RoomService* rooms = ProbedRooms();
  if (rooms == nullptr) return;
  rooms->SetLocalPlayerProperties(ps::PropertyTable::parse(properties, nullptr, false));
  if (!rooms->RaiseEvent(static_cast<std::uint8_t>(code), ps::RoomValue::parse(content, nullptr, false),
                         ps::EventReceivers::Others)) {
    LogRoom("event refused");
  }
}

// What the room service told so far, as a JSON array of texts.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ps_web_probe_room_log() {
  static std::string answer;
  answer = "[" + probeRoomLog + "]";
  return answer.c_str();
}

// Runs and paints a frame on every animation frame (true) or only when something changed (false, the default), to
// compare what resting saves.
extern "C" EMSCRIPTEN_KEEPALIVE void ps_web_probe_paint_every_frame(bool every) {
  if (ps::probed != nullptr) ps::probed->SetPaintEveryFrame(every);
}
