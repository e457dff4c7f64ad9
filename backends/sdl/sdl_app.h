// The desktop runner: owns the window, the renderer and the real services, and drives the engine's frames with
// SDL's events and the real frame time; can also run a fixed number of frames and save the last as a PNG file.
//
//   SdlAppParams params;                       // or ParseSdlAppArguments(argc, argv, params, rest, error)
//   auto app = SdlApp::Create(params);         // null when no window can be opened
//   app->engine().AddScene("MainMenu", setup);
//   app->engine().LoadScene(0);
//   return app->Run();
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backends/files/file_resources.h"
#include "backends/files/file_settings.h"
#include "backends/files/sqlite_archive.h"
#include "backends/sdl/desktop_audio.h"
#include "backends/sdl/desktop_device.h"
#include "backends/sdl/painter.h"
#include "backends/sdl/screen_layout.h"
#include "backends/sdl/sdl_handles.h"
#include "backends/sdl/sdl_input.h"
#include "backends/sdl/window_placement.h"
#include "platform/engine.h"
#include "services/identity_vault.h"

namespace ps {

// The settings key that, set to 1, makes the app draw with the software renderer without trying OpenGL (set
// when OpenGL was found drawn by the processor; delete it to try OpenGL again).
inline constexpr const char* kSoftwareRendererKey = "SoftwareRenderer";

struct SdlAppParams {
  std::string title = "Paper Soccer";
  int width = 540;  // the shape the game's screen keeps, and the first window's size where the display has room
  int height = 960;
  // Open the window where it was left last time (stored under kWindowRectKey, if still on a display) and store
  // where it is at the end; false: always fit width x height into the display.
  bool restoreWindow = true;
  int titleBar = 32;        // rows above the window kept free for its frame when fitting it into the display
  bool fullscreen = false;  // the whole desktop
  bool letterbox = true;    // keep the shape width : height with bars around it; false: the whole window
  int minWidth = 360;       // the window shrinks no further than this (window coordinates), or its first size
  int minHeight = 360;
  bool vsync = true;
  // At most this many frames a second (vsync may be off or ignored); 0: the display's refresh rate (60 unknown).
  int frameRateCap = 0;
  // Frames are drawn only when something changed; with nothing due, the loop still runs a frame this often so
  // what components poll is seen.
  double idleFrameInterval = 0.5;
  double maxFrameTime = 0.1;  // a longer real frame (a stall, a dragged window) counts as this long
  std::string assetFolder;    // empty: FindAssetFolder()
  std::string settingsFile;   // empty: DefaultSettingsPath()
  std::string archiveFile;    // empty: "matches.sqlite" beside a given settings file, else DefaultArchivePath()
  float dpi = 0.0F;  // a plausible density: the one the game is told; else the display's (0 when unknown or nonsense)
  std::vector<std::string> sortingLayers = {"Default"};
  DesktopAudioParams audio;
  PainterParams painter;
  std::string screenshotFile;  // not empty: run screenshotFrames frames of 1/60 s, save the last as PNG, stop
  int screenshotFrames = 1;
  int maxFrames = 0;  // above 0: stop after this many frames
};

// Reads "--screenshot FILE", "--frames N", "--size WxH", "--fullscreen", "--no-letterbox", "--no-vsync",
// "--silent", "--assets DIR", "--settings FILE" and "--dpi D" into `params`; other arguments are put in `rest`
// in order. False with `error` telling why for a missing or bad value.
bool ParseSdlAppArguments(const std::vector<std::string_view>& args, SdlAppParams& params,
                          std::vector<std::string>& rest, std::string& error);

class SdlApp {
 public:
  // Starts SDL, opens the window and its renderer, the services and the engine; null (with a log line) when SDL
  // or the window cannot start. It draws with the software renderer under SDL_VIDEODRIVER=offscreen or dummy,
  // without a graphics device, and where OpenGL turns out to be drawn by the processor.
  static std::unique_ptr<SdlApp> Create(SdlAppParams params);
  ~SdlApp();
  SdlApp(const SdlApp&) = delete;
  SdlApp& operator=(const SdlApp&) = delete;

  // The engine; register scenes and load the first before Run.
  Engine& engine() { return *engine_; }

  // Runs frames until the window is closed, the game quits, the frame limit is reached or the screenshot is
  // saved; saves the settings. A frame runs when input came or the engine has work, at most at the frame rate
  // cap; otherwise the loop sleeps until then. 0, or 1 when the screenshot could not be written.
  int Run();
  // One frame of `seconds`: events, the engine's frame, and drawing and showing when the picture changed (or the
  // window needs it again). False once the app should stop.
  bool Step(double seconds);
  // One frame like Step; its picture (the whole window, ARGB8888) read before it is shown. Null when unreadable.
  SurfacePtr StepAndCapture(double seconds);
  // Asks the run loop to end after the current frame.
  void RequestQuit() { quit_ = true; }
  // Fills the display the window is on, or gives the window back its place (F11 and Alt+Enter press it).
  void ToggleFullscreen();
  bool isFullscreen() const { return fullscreen_; }
  bool quitRequested() const { return quit_; }

  // Where the game's screen lies in the window, and the density the game is told, as of the last frame.
  const ScreenLayout& layout() const { return layout_; }
  float screenDpi() const { return dpi_; }
  // Frames drawn and shown so far (frames that changed nothing are not).
  std::int64_t paintedFrames() const { return paintedFrames_; }
  // The frame rate cap in use.
  int frameRateCap() const { return frameRateCap_; }
  // The window, its renderer and the services the engine borrows; valid for the app's life.
  SDL_Window& window() { return *window_; }
  SDL_Renderer& renderer() { return *renderer_; }
  FileSettings& settings() { return *settings_; }
  FileResources& resources() { return *resources_; }
  AudioDevice& audio() { return *audio_; }
  DesktopDevice& device() { return *device_; }
  DrawListPainter& painter() { return *painter_; }

  // The constructor behind Create; use Create.
  struct Session;
  SdlApp(SdlAppParams params, std::unique_ptr<Session> session);

 private:
  bool Open();
  // Where the window opens: the stored place when allowed and still on a display, else fitted to the display.
  WindowRect FirstWindowRect();
  // Stores where the window is now, unless it is fullscreen, maximised or minimised.
  void StoreWindowRect();
  // Sleeps until an event comes or `seconds` pass; the real seconds slept.
  double WaitForEvents(double seconds);
  void PumpEvents();
  void UpdateLayout();
  void Present(const DrawList& list);

  SdlAppParams params_;
  std::unique_ptr<Session> session_;
  WindowPtr window_;
  RendererPtr renderer_;
  std::unique_ptr<FileSettings> settings_;
  std::unique_ptr<SettingsIdentityVault> identity_;
  std::unique_ptr<SqliteArchive> archive_;
  std::unique_ptr<FileResources> resources_;
  std::unique_ptr<AudioDevice> audio_;
  std::unique_ptr<DesktopDevice> device_;
  std::unique_ptr<DrawListPainter> painter_;
  std::unique_ptr<Engine> engine_;
  SdlInputMapper input_;
  ScreenLayout layout_;
  float dpi_ = 0.0F;
  bool quit_ = false;
  bool fullscreen_ = false;
  WindowRect windowed_;   // where the window was before it filled the display
  bool repaint_ = true;   // the window needs drawing even if the picture did not change
  bool painted_ = false;  // the last frame drew into the renderer
  std::int64_t paintedFrames_ = 0;
  int frameRateCap_ = 60;
};

// Writes `surface` to `file` as PNG; false (with a log line) when it cannot.
bool SavePng(SDL_Surface& surface, const std::string& file);

}  // namespace ps
