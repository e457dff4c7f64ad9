// The browser runner: owns the canvas painter and the browser's services, feeds the page's input and size to
// the engine, and runs a frame on the browser's animation frames while something moves; at rest it asks for none
// until input, a socket's event, a resize, the engine's timed work, or half a second has passed.
//
//   auto app = WebApp::Create({});
//   RegisterScenes(app->engine());
//   app->engine().LoadScene(0);
//   app->Run();  // returns at once; the browser calls the frames from then on
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/web/canvas_painter.h"
#include "backends/web/web_archive.h"
#include "backends/web/web_audio.h"
#include "backends/web/web_device.h"
#include "backends/web/web_keys.h"
#include "backends/web/web_resources.h"
#include "backends/web/web_screen.h"
#include "backends/web/web_settings.h"
#include "net/room_service.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "services/identity_vault.h"

namespace ps {

struct WebAppParams {
  WebResourcesParams resources;
  WebSettingsParams settings;
  WebSettingsParams identity{"paper-soccer-identity"};  // the online identity, under a key of its own
  WebDeviceParams device;
  CanvasPainterParams painter;
  // A page wider than this shape shows the game in it, with bars at the sides; a taller one is filled.
  int aspectWidth = 9;
  int aspectHeight = 16;
  double maxFrameTime = 0.1;  // a longer gap between animation frames (a hidden tab) counts as this long
  // At rest a frame still runs this often (seconds), for what Update and WaitUntil poll.
  double idleFrameInterval = 0.5;
  std::vector<std::string> sortingLayers = {"Default"};
  // The room service on the browser's WebSocket, registered with the engine with the settings naming its server
  // (empty: the page's own host and port); its notifications are dispatched at the start of every frame.
  bool roomService = true;
  std::string roomServerUrl;
};

// Wakes the page's app, if there is one (see WebApp::Wake).
void WakeWebApp();

class WebApp {
 public:
  // The services, the painter and the engine on the page's canvas (Module.canvas, else #canvas).
  static std::unique_ptr<WebApp> Create(WebAppParams params);
  ~WebApp();
  WebApp(const WebApp&) = delete;
  WebApp& operator=(const WebApp&) = delete;

  Engine& engine() { return *engine_; }
  Resources& resources() { return resources_; }
  WebSettings& settings() { return settings_; }

  // Starts the frames on the browser's animation frames; the app must live on after the caller returns.
  void Run();
  // The browser's animation frame at its time `nowMs`: the page's size, then, when one is due, the engine's frame
  // (with all the time since the last one) and the settings if changed; then it asks for the next one, or rests.
  void Frame(double nowMs);
  // Something outside the engine's sight (input, a socket's event) may have work: a frame runs at the next
  // animation frame.
  void Wake();

  // The game's screen on the canvas and the draw list of the last frame, as drawn.
  const WebScreen& screen() const { return screen_; }
  const DrawList& lastDrawList() const { return lastDrawList_; }
  // How many frames were painted on the canvas: only those whose picture changed, or after the canvas was resized.
  std::int64_t paintedFrames() const { return paintedFrames_; }
  // Runs and paints a frame on every animation frame, changed or not (for measuring what resting saves).
  void SetPaintEveryFrame(bool every) {
    paintEveryFrame_ = every;
    Wake();
  }
  // How long the last frames took on the page's thread, in milliseconds, oldest first (at most 240).
  std::vector<double> recentFrameMs() const;

  // The browser's side: a pointer event in canvas pixels (kind 0 down, 1 move, 2 up); a key by its code (true
  // when the game takes it); the page lost the keyboard (the keys held go up); the wheel in lines.
  void FeedPointer(int kind, float canvasX, float canvasY);
  bool FeedKey(const char* code, const char* key, bool down, bool modified);
  void LoseKeyboard();
  void FeedScroll(float lines);
  void SaveSettings();
  // The page was hidden, closed or left: whoever plays a match keeps it (onGameMayEnd), and the settings are saved.
  void PageGoing();

  explicit WebApp(WebAppParams params);

 private:
  void UpdateScreen();
  bool FrameDue() const;
  void RunEngineFrame(double startMs);
  void RequestFrame();

  WebAppParams params_;
  WebSettings settings_;
  SettingsIdentityVault identity_;  // local storage of its own, apart from the settings
  WebArchive archive_;
  WebResources resources_;
  WebAudioDevice audio_;
  WebDevice device_;
  CanvasPainter painter_;
  ConnectSettings roomSettings_;
  std::unique_ptr<RoomService> rooms_;  // outlives the engine's objects, which hold its notifications
  std::unique_ptr<Engine> engine_;
  WebScreen screen_{0, 0, 0, 0};  // none yet: the first look at the canvas tells the engine its size
  DrawList lastDrawList_;
  bool repaint_ = true;
  bool paintEveryFrame_ = false;  // the canvas was cleared (resized): the next frame paints whatever it shows
  std::int64_t paintedFrames_ = 0;
  int canvasWidth_ = 0;
  int canvasHeight_ = 0;
  double lastMs_ = -1.0;
  double waitedSeconds_ = 0.0;  // game time gathered since the last engine frame
  double restSeconds_ = 0.0;    // how long the page meant to rest before the coming animation frame
  long restTimer_ = 0;
  bool framePending_ = false;
  bool woken_ = true;
  WebHeldKeys heldKeys_;
  std::vector<double> frameMs_;  // a ring of the last frames' durations
  std::size_t nextFrame_ = 0;
};

}  // namespace ps
