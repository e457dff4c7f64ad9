#include "apps/web/web_probe.h"

#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <set>

#include "board/map.h"
#include "board/point.h"
#include "match/play_manager.h"
#include "platform/web/web_app.h"
#include "platform/web/web_socket.h"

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
  return "{\"canControl\":" + std::string(pm->canControl ? "true" : "false") +
         ",\"gameEnded\":" + (pm->gameEnded ? "true" : "false") + ",\"player\":" + std::to_string(pm->PlayerNum) +
         ",\"winner\":" + std::to_string(pm->GetWinPlayer()) +
         ",\"steps\":" + std::to_string(pm->gameMap->edges.size()) + ",\"legal\":[" + legal + "]}";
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
  return "{\"scene\":" + JsonText(app.engine().activeScene().name()) +
         ",\"frame\":" + std::to_string(app.engine().time().frameCount) + ",\"cssPerCm\":" + Number(cssPerCm) +
         ",\"items\":{" + items + "},\"match\":" + MatchJson() + ",\"frameMs\":[" + frames + "]}";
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

void LogSocket(const std::string& entry) { probeSocketLog += (probeSocketLog.empty() ? "" : ",") + ps::JsonText(entry); }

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
  handlers.onClose = [](int code, const std::string& reason) { LogSocket("close:" + std::to_string(code) + ":" + reason); };
  probeSocket = std::make_unique<ps::WebSocketConnection>(url, std::move(handlers));
}

// What the probe's connection told so far, as a JSON array of texts.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ps_web_probe_socket_log() {
  static std::string answer;
  answer = "[" + probeSocketLog + "]";
  return answer.c_str();
}
