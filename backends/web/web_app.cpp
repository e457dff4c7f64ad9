#include "backends/web/web_app.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "backends/web/web_bridge.h"
#include "backends/web/web_keys.h"
#include "backends/web/web_rooms.h"
#include "base/log.h"
#include "platform/drawing.h"
#include "services/match_archive.h"

namespace ps {

namespace {

WebApp* current = nullptr;  // the app the browser's callbacks reach; one page runs one game

EM_BOOL OnAnimationFrame(double nowMs, void* app) {
  static_cast<WebApp*>(app)->Frame(nowMs);
  return EM_FALSE;  // each frame asks for the next one, or rests
}

// A rest ends with a frame: the engine's timed work or the idle frame is due.
void OnRestOver(void* app) { static_cast<WebApp*>(app)->Wake(); }

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* app) {
  static_cast<WebApp*>(app)->Wake();
  return EM_FALSE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* app) {
  const bool modified = e->ctrlKey || e->metaKey || e->altKey;
  return static_cast<WebApp*>(app)->FeedKey(e->code, e->key, type == EMSCRIPTEN_EVENT_KEYDOWN, modified);
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* app) {
  // The keys let go in another window never come up here.
  static_cast<WebApp*>(app)->LoseKeyboard();
  return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* app) {
  // A hidden page may be closed without a word: store what changed now.
  if (e->hidden) {
    static_cast<WebApp*>(app)->SaveSettings();
    static_cast<WebApp*>(app)->LoseKeyboard();
  } else {
    static_cast<WebApp*>(app)->Wake();
  }
  return EM_FALSE;
}

// Whether `text` is one printable UTF-8 character (what a key types), not a key's name such as "Shift".
bool IsOneCharacter(const char* text) {
  const std::size_t length = std::strlen(text);
  if (length == 0) return false;
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t expected = lead < 0x80 ? 1 : (lead >> 5U) == 0x6 ? 2 : (lead >> 4U) == 0xE ? 3 : 4;
  return length == expected && lead >= 0x20;
}

}  // namespace

}  // namespace ps

extern "C" EMSCRIPTEN_KEEPALIVE void ps_web_pointer(int kind, float x, float y) {
  if (ps::current != nullptr) ps::current->FeedPointer(kind, x, y);
}

extern "C" EMSCRIPTEN_KEEPALIVE void ps_web_wheel(float lines) {
  if (ps::current != nullptr) ps::current->FeedScroll(lines);
}

extern "C" EMSCRIPTEN_KEEPALIVE void ps_web_page_going() {
  if (ps::current != nullptr) ps::current->PageGoing();
}

namespace ps {

void WakeWebApp() {
  if (current != nullptr) current->Wake();
}

std::unique_ptr<WebApp> WebApp::Create(WebAppParams params) {
  auto app = std::make_unique<WebApp>(std::move(params));
  current = app.get();
  ps_web_input_open();
  ps_web_lifecycle_open();
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, app.get(), EM_FALSE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, app.get(), EM_FALSE, OnKey);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, app.get(), EM_FALSE, OnBlur);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, app.get(), EM_FALSE, OnResize);
  emscripten_set_visibilitychange_callback(app.get(), EM_FALSE, OnVisibility);
  return app;
}

WebApp::WebApp(WebAppParams params)
    : params_(std::move(params)),
      settings_(params_.settings),
      identity_(std::make_unique<WebSettings>(params_.identity)),
      resources_(params_.resources),
      device_(params_.device),
      painter_(params_.painter) {
  EngineParams engine;
  engine.services.Set<StoredSettings>(&settings_);
  engine.services.Set<IdentityVault>(&identity_);
  engine.services.Set<MatchArchive>(&archive_);
  engine.services.Set<Resources>(&resources_);
  engine.services.Set<AudioDevice>(&audio_);
  engine.services.Set<DeviceServices>(&device_);
  if (params_.roomService) {
    roomSettings_.serverUrl = params_.roomServerUrl.empty() ? PageRoomServerUrl() : params_.roomServerUrl;
    rooms_ = CreateWebRoomService();
    engine.services.Set<RoomService>(rooms_.get());
    engine.services.Set<ConnectSettings>(&roomSettings_);
  }
  engine.sortingLayers = params_.sortingLayers;
  engine.beforeFrame = [this](double seconds) {
    audio_.Advance(seconds);
    if (rooms_) rooms_->DispatchNotifications();
  };
  engine.present = [this](DrawList list) {
    // An unchanged picture is still on the canvas: the frame costs no drawing.
    if (!repaint_ && !paintEveryFrame_ && !engine_->lastFrameChangedPicture()) return;
    const Camera* camera = engine_->mainCamera();
    // A picture still being decoded is drawn by the next frame's paint.
    repaint_ = !painter_.Paint(list, screen_, camera != nullptr ? camera->backgroundColor : Color::Black());
    ++paintedFrames_;
    lastDrawList_ = std::move(list);
  };
  engine_ = std::make_unique<Engine>(std::move(engine));
  UpdateScreen();
}

WebApp::~WebApp() {
  if (current == this) current = nullptr;
  if (restTimer_ != 0) emscripten_clear_timeout(restTimer_);
  engine_.reset();
  settings_.Save();
}

void WebApp::Run() { RequestFrame(); }

void WebApp::Wake() {
  woken_ = true;
  RequestFrame();
}

void WebApp::RequestFrame() {
  if (restTimer_ != 0) emscripten_clear_timeout(restTimer_);
  restTimer_ = 0;
  if (framePending_) return;
  framePending_ = true;
  emscripten_request_animation_frame(OnAnimationFrame, this);
}

void WebApp::UpdateScreen() {
  float size[4] = {};
  ps_web_canvas_size(size);
  const WebScreen next = FitWebScreen(static_cast<int>(size[0]), static_cast<int>(size[1]), size[2], size[3] > 0.5F,
                                      params_.aspectWidth, params_.aspectHeight);
  if (next.width != screen_.width || next.height != screen_.height || next.dpi != screen_.dpi) {
    engine_->inputFeed().SetScreen(next.width, next.height, next.dpi);
  }
  // Resizing the canvas clears it.
  if (static_cast<int>(size[0]) != canvasWidth_ || static_cast<int>(size[1]) != canvasHeight_ || next.x != screen_.x ||
      next.y != screen_.y || next.width != screen_.width || next.height != screen_.height || next.dpi != screen_.dpi) {
    repaint_ = true;
  }
  canvasWidth_ = static_cast<int>(size[0]);
  canvasHeight_ = static_cast<int>(size[1]);
  screen_ = next;
}

bool WebApp::FrameDue() const {
  if (woken_ || repaint_ || paintEveryFrame_ || engine_->lastFrameChangedPicture()) return true;
  return waitedSeconds_ >= std::min(engine_->SecondsUntilWork(), params_.idleFrameInterval);
}

void WebApp::Frame(double nowMs) {
  framePending_ = false;
  const double start = emscripten_get_now();
  // A rest counts in full; a gap longer than it (a hidden tab) only by maxFrameTime more.
  const double gap = lastMs_ < 0.0 ? 1.0 / 60.0 : std::max((nowMs - lastMs_) / 1000.0, 0.0);
  waitedSeconds_ += std::min(gap, restSeconds_ + params_.maxFrameTime);
  restSeconds_ = 0.0;
  lastMs_ = nowMs;
  UpdateScreen();
  if (FrameDue()) RunEngineFrame(start);
  if (FrameDue()) {
    RequestFrame();
    return;
  }
  // Nothing moves: no animation frames until input, a socket's event, a resize, or the time the engine names.
  restSeconds_ = std::min(engine_->SecondsUntilWork(), params_.idleFrameInterval) - waitedSeconds_;
  restTimer_ = emscripten_set_timeout(OnRestOver, restSeconds_ * 1000.0, this);
}

void WebApp::RunEngineFrame(double startMs) {
  const double seconds = waitedSeconds_;
  waitedSeconds_ = 0.0;
  woken_ = false;
  engine_->RunFrame(seconds);
  if (settings_.dirty()) settings_.Save();
  constexpr std::size_t kKept = 240;
  const double spent = emscripten_get_now() - startMs;
  if (frameMs_.size() < kKept) {
    frameMs_.push_back(spent);
  } else {
    frameMs_[nextFrame_ % kKept] = spent;
  }
  ++nextFrame_;
}

std::vector<double> WebApp::recentFrameMs() const {
  if (frameMs_.size() < 240) return frameMs_;
  std::vector<double> ordered(frameMs_.begin() + static_cast<std::ptrdiff_t>(nextFrame_ % 240), frameMs_.end());
  ordered.insert(ordered.end(), frameMs_.begin(), frameMs_.begin() + static_cast<std::ptrdiff_t>(nextFrame_ % 240));
  return ordered;
}

void WebApp::FeedPointer(int kind, float canvasX, float canvasY) {
  Wake();
  const Vector2 at = screen_.FromCanvas(canvasX, canvasY);
  Input& feed = engine_->inputFeed();
  if (kind == 0) {
    feed.FeedPointerDown(at);
  } else if (kind == 1) {
    feed.FeedPointerMove(at);
  } else {
    feed.FeedPointerUp(at);
  }
}

bool WebApp::FeedKey(const char* code, const char* key, bool down, bool modified) {
  Input& feed = engine_->inputFeed();
  Wake();
  if (IsBackCode(code)) {
    if (!down) feed.FeedBack();  // the game acts when it comes up
    return true;
  }
  const std::optional<Key> k = KeyForEvent(code, key);
  // A key let go while a modifier is down still comes up, or it would stay held.
  if (!down && k) {
    if (heldKeys_.Up(*k)) feed.FeedKeyUp(*k);
    return !modified;
  }
  if (modified) return false;  // the browser's own shortcuts
  if (k) {
    if (heldKeys_.Down(*k)) feed.FeedKey(*k);
    return true;
  }
  if (down && IsOneCharacter(key)) {
    feed.FeedText(key);
    return true;
  }
  return false;
}

void WebApp::LoseKeyboard() {
  for (const Key k : heldKeys_.ReleaseAll()) engine_->inputFeed().FeedKeyUp(k);
  Wake();
}

void WebApp::FeedScroll(float lines) {
  engine_->inputFeed().FeedScroll(lines);
  Wake();
}

void WebApp::SaveSettings() { settings_.Save(); }

void WebApp::PageGoing() {
  // No frame may run again: what the game holds is stored now, outside a frame.
  onGameMayEnd.of(*engine_).Invoke();
  settings_.Save();
}

}  // namespace ps
