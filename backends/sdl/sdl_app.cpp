#include "backends/sdl/sdl_app.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "base/log.h"
#include "base/parse_int.h"
#include "platform/draw_list.h"
#include "platform/drawing.h"
#include "platform/input.h"

namespace ps {

namespace {

constexpr double kScreenshotFrameTime = 1.0 / 60.0;

// The archive file: the one asked for, else beside a settings file given on the command line, else the default.
std::string ArchivePathFor(const SdlAppParams& params) {
  if (!params.archiveFile.empty()) return params.archiveFile;
  if (params.settingsFile.empty()) return DefaultArchivePath();
  return (std::filesystem::path(params.settingsFile).parent_path() / "matches.sqlite").string();
}

// The online identity's file, next to the settings file: written like it, readable by its owner only.
std::string IdentityPathFor(const SdlAppParams& params) {
  const std::string settings = params.settingsFile.empty() ? DefaultSettingsPath() : params.settingsFile;
  if (settings.empty()) return {};
  return (std::filesystem::path(settings).parent_path() / "identity.txt").string();
}

bool ParseInt(std::string_view text, int low, int high, int& value) {
  const std::optional<int> parsed = ParseInteger(text, low, high);
  if (parsed) value = *parsed;
  return parsed.has_value();
}

bool ParseSize(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  return x != std::string_view::npos && ParseInt(text.substr(0, x), 1, 16384, width) &&
         ParseInt(text.substr(x + 1), 1, 16384, height);
}

// The offscreen and dummy video drivers have no accelerated renderer.
bool SoftwareOnly() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Whether the machine has a graphics device OpenGL could draw with (where that can be told).
bool HasGraphicsDevice() {
#ifdef __linux__
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return true;
  }
  return false;
#else
  return true;
#endif
}

// The OpenGL renderer's name when the current context is a rasteriser running on the processor; else empty.
std::string ProcessorDrawnOpenGl() {
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  if (SDL_GL_GetCurrentContext() == nullptr) return {};
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
  if (name == nullptr) return {};
  const std::string text(reinterpret_cast<const char*>(name));
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"}) {
    if (text.find(software) != std::string::npos) return text;
  }
  return {};
}

}  // namespace

bool ParseSdlAppArguments(const std::vector<std::string_view>& args, SdlAppParams& params,
                          std::vector<std::string>& rest, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const bool hasValue = i + 1 < args.size();
    const auto value = [&]() -> std::string_view { return hasValue ? args[++i] : std::string_view(); };
    if (arg == "--fullscreen") {
      params.fullscreen = true;
    } else if (arg == "--no-letterbox") {
      params.letterbox = false;
    } else if (arg == "--no-vsync") {
      params.vsync = false;
    } else if (arg == "--silent") {
      params.audio.silent = true;
    } else if (arg == "--screenshot" || arg == "--assets" || arg == "--settings") {
      if (!hasValue || args[i + 1].empty()) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      std::string& target = arg == "--screenshot" ? params.screenshotFile
                            : arg == "--assets"   ? params.assetFolder
                                                  : params.settingsFile;
      target = std::string(value());
    } else if (arg == "--frames") {
      if (!hasValue || !ParseInt(value(), 1, 1000000, params.screenshotFrames)) {
        error = "--frames needs a whole number from 1 to 1000000";
        return false;
      }
    } else if (arg == "--size") {
      if (!hasValue || !ParseSize(value(), params.width, params.height)) {
        error = "--size needs WIDTHxHEIGHT, e.g. 540x960";
        return false;
      }
    } else if (arg == "--dpi") {
      int dpi = 0;
      if (!hasValue || !ParseInt(value(), 1, 10000, dpi)) {
        error = "--dpi needs a whole number of dots per inch";
        return false;
      }
      params.dpi = static_cast<float>(dpi);
    } else {
      rest.emplace_back(arg);
    }
  }
  return true;
}

bool SavePng(SDL_Surface& surface, const std::string& file) {
  if (IMG_SavePNG(&surface, file.c_str()) != 0) {
    Log("Screenshot " + file + " could not be written: " + IMG_GetError());
    return false;
  }
  Log("Screenshot saved: " + file);
  return true;
}

// SDL and its image and font libraries, started for the life of one app.
struct SdlApp::Session {
  static constexpr Uint32 kSystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  bool video = false;
  bool image = false;
  bool fonts = false;

  bool Start() {
    video = SDL_InitSubSystem(kSystems) == 0;
    if (!video) {
      Log(std::string("SDL could not start: ") + SDL_GetError());
      return false;
    }
    image = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!image) Log(std::string("PNG pictures are not available: ") + IMG_GetError());
    fonts = TTF_Init() == 0;
    if (!fonts) Log(std::string("Text cannot be drawn: ") + TTF_GetError());
    return true;
  }
  ~Session() {
    if (fonts) TTF_Quit();
    if (image) IMG_Quit();
    if (video) SDL_QuitSubSystem(kSystems);
  }
};

std::unique_ptr<SdlApp> SdlApp::Create(SdlAppParams params) {
  auto session = std::make_unique<Session>();
  if (!session->Start()) return nullptr;
  auto app = std::make_unique<SdlApp>(std::move(params), std::move(session));
  if (!app->Open()) return nullptr;
  return app;
}

SdlApp::SdlApp(SdlAppParams params, std::unique_ptr<Session> session)
    : params_(std::move(params)), session_(std::move(session)) {}

SdlApp::~SdlApp() {
  // The engine's objects let go of sources and pictures before the services and the renderer go.
  engine_.reset();
  StoreWindowRect();
  if (settings_) settings_->Save();
}

bool SdlApp::Open() {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  const bool screenshot = !params_.screenshotFile.empty();
  // The software renderer writes straight into the window's own pixels, without OpenGL underneath.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // No graphics card behind these drivers, none in the machine, or one found drawing on the processor before:
  // do not even load OpenGL.
  settings_ = std::make_unique<FileSettings>(FileSettingsParams{params_.settingsFile});
  if (SoftwareOnly() || !HasGraphicsDevice() || settings_->GetInt(kSoftwareRendererKey) == 1) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
  if (params_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const WindowRect place = FirstWindowRect();
  // A screenshot run draws its frames as fast as it can.
  const Uint32 vsync = params_.vsync && !screenshot ? Uint32{SDL_RENDERER_PRESENTVSYNC} : Uint32{0};
  for (int attempt = 0; attempt < 2; ++attempt) {
    window_.reset(SDL_CreateWindow(params_.title.c_str(), place.x, place.y, place.width, place.height, flags));
    if (!window_) {
      Log(std::string("The window could not be opened: ") + SDL_GetError());
      return false;
    }
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, vsync));
    if (!renderer_) {
      Log(std::string("No renderer for the window: ") + SDL_GetError());
      return false;
    }
    // OpenGL drawn by the processor (virtual machines, remote sessions) costs far more time and memory than
    // the software renderer, which also redraws only what changed: start again with that one.
    const std::string emulated = attempt == 0 ? ProcessorDrawnOpenGl() : std::string();
    if (emulated.empty()) break;
    Log("OpenGL is drawn by the processor here (" + emulated + "); the game draws with its software renderer");
    settings_->SetInt(kSoftwareRendererKey, 1);  // the next start does not load OpenGL at all
    renderer_.reset();
    window_.reset();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  }
  SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
  // A window asked smaller than the minimum keeps its size as the least.
  SDL_SetWindowMinimumSize(window_.get(), std::clamp(params_.minWidth, 1, std::max(place.width, 1)),
                           std::clamp(params_.minHeight, 1, std::max(place.height, 1)));
  fullscreen_ = params_.fullscreen;
  windowed_ = place;
  frameRateCap_ = params_.frameRateCap;
  SDL_DisplayMode mode{};
  if (frameRateCap_ <= 0) {
    const bool known = SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(window_.get()), 0), &mode) == 0;
    frameRateCap_ = known && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  }

  FileResourcesParams resources;
  resources.assetFolder = params_.assetFolder;
  resources.searchPaths = SystemResourceSearchPaths();
  resources_ = std::make_unique<FileResources>(std::move(resources));
  audio_ = CreateDesktopAudio(params_.audio);
  DesktopDeviceParams device;
  device.onQuit = [this] { RequestQuit(); };
  device_ = std::make_unique<DesktopDevice>(std::move(device));
  painter_ = std::make_unique<DrawListPainter>(*renderer_, *resources_, params_.painter);

  EngineParams engine;
  engine.services.Set<StoredSettings>(settings_.get());
  identity_ = std::make_unique<SettingsIdentityVault>(
      std::make_unique<FileSettings>(FileSettingsParams{IdentityPathFor(params_)}));
  engine.services.Set<IdentityVault>(identity_.get());
  archive_ = std::make_unique<SqliteArchive>(SqliteArchiveParams{ArchivePathFor(params_)});
  engine.services.Set<MatchArchive>(archive_.get());
  engine.services.Set<Resources>(resources_.get());
  engine.services.Set<AudioDevice>(audio_.get());
  engine.services.Set<DeviceServices>(device_.get());
  engine.sortingLayers = params_.sortingLayers;
  AudioDevice* audio = audio_.get();
  engine.beforeFrame = [audio](double seconds) { audio->Advance(seconds); };
  engine.present = [this](const DrawList& list) { Present(list); };
  engine_ = std::make_unique<Engine>(std::move(engine));
  UpdateLayout();
  return true;
}

WindowRect SdlApp::FirstWindowRect() {
  std::vector<WindowRect> displays;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) == 0) displays.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
  }
  // A screenshot has the size asked for, wherever the window was left.
  if (!params_.screenshotFile.empty()) {
    return {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), params_.width,
            params_.height};
  }
  if (params_.restoreWindow && !params_.fullscreen) {
    const std::string stored = settings_->GetString(kWindowRectKey);
    if (const std::optional<WindowRect> rect = ParseWindowRect(stored)) {
      if (IsOnSomeDisplay(*rect, displays)) return *rect;
      Log("The window's stored place " + stored + " is on no display now; it opens fitted to the screen");
    }
  }
  SDL_Rect usable{};
  if (displays.empty() || SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    return {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), params_.width,
            params_.height};
  }
  return FitWindow(params_.width, params_.height, {usable.x, usable.y, usable.w, usable.h}, params_.titleBar);
}

void SdlApp::StoreWindowRect() {
  if (!params_.restoreWindow || !params_.screenshotFile.empty() || !window_ || fullscreen_) return;
  const Uint32 flags = SDL_GetWindowFlags(window_.get());
  if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) !=
      0) {
    return;
  }
  WindowRect rect;
  SDL_GetWindowPosition(window_.get(), &rect.x, &rect.y);
  SDL_GetWindowSize(window_.get(), &rect.width, &rect.height);
  const std::string text = FormatWindowRect(rect);
  // Only a size that reads back is stored.
  if (ParseWindowRect(text) && settings_->GetString(kWindowRectKey) != text) settings_->SetString(kWindowRectKey, text);
}

void SdlApp::UpdateLayout() {
  int windowWidth = 0;
  int windowHeight = 0;
  int drawableWidth = 0;
  int drawableHeight = 0;
  SDL_GetWindowSize(window_.get(), &windowWidth, &windowHeight);
  SDL_GetRendererOutputSize(renderer_.get(), &drawableWidth, &drawableHeight);
  layout_ = ComputeScreenLayout(windowWidth, windowHeight, drawableWidth, drawableHeight,
                                params_.letterbox ? params_.width : 0, params_.letterbox ? params_.height : 0);
  input_.SetWindowSize(windowWidth, windowHeight);
  dpi_ = IsPlausibleDpi(params_.dpi) ? params_.dpi : 0.0F;
  float displayDpi = 0.0F;
  if (dpi_ <= 0.0F && SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_.get()), &displayDpi, nullptr, nullptr) == 0) {
    // The display's density is per screen coordinate; the game measures in drawable pixels.
    dpi_ = displayDpi * layout_.pixelsPerPointX;
  }
  // Some displays report densities no screen has; the game then measures with its fallback.
  if (!IsPlausibleDpi(dpi_)) dpi_ = 0.0F;
  engine_->inputFeed().SetScreen(layout_.width, layout_.height, dpi_);
  repaint_ = true;
}

double SdlApp::WaitForEvents(double seconds) {
  const Uint64 start = SDL_GetPerformanceCounter();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const int milliseconds = static_cast<int>(std::min(seconds, 3600.0) * 1000.0 + 0.5);
  if (!SoftwareOnly()) {
    // Left in the queue: PumpEvents handles it with the rest.
    SDL_WaitEventTimeout(nullptr, milliseconds);
  } else {
    // These drivers cannot wait for events (SDL would poll every millisecond); only pushed events come, so
    // naps of a few hundredths of a second see them soon enough.
    constexpr int kNap = 50;
    for (int left = milliseconds; left > 0; left -= kNap) {
      SDL_PumpEvents();
      if (SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) break;
      SDL_Delay(static_cast<Uint32>(std::min(left, kNap)));
    }
  }
  return static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
}

void SdlApp::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) {
      RequestQuit();
    } else if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: UpdateLayout(); break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED: repaint_ = true; break;
        default: break;
      }
    } else if (event.type == SDL_KEYDOWN &&
               (event.key.keysym.sym == SDLK_F11 ||
                (event.key.keysym.sym == SDLK_RETURN && (event.key.keysym.mod & KMOD_ALT) != 0))) {
      // Kept from the game: Alt+Enter is not also an Enter.
      if (event.key.repeat == 0) ToggleFullscreen();
    } else {
      input_.Feed(event, layout_, engine_->inputFeed());
    }
  }
}

void SdlApp::ToggleFullscreen() {
  SDL_Window* window = window_.get();
  if (fullscreen_) {
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, windowed_.width, windowed_.height);
    SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
    fullscreen_ = false;
  } else {
    SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window, &windowed_.width, &windowed_.height);
    SDL_Rect display{};
    const bool known = SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &display) == 0;
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    // Without a window manager nobody may grant the request: cover the display with a frameless window instead.
    if (known && (width != display.w || height != display.h)) {
      SDL_SetWindowFullscreen(window, 0);
      SDL_SetWindowBordered(window, SDL_FALSE);
      SDL_SetWindowPosition(window, display.x, display.y);
      SDL_SetWindowSize(window, display.w, display.h);
    }
    fullscreen_ = true;
  }
  UpdateLayout();
}

void SdlApp::Present(const DrawList& list) {
  painted_ = false;
  if (!repaint_ && !engine_->lastFrameChangedPicture()) return;
  const Camera* camera = engine_->mainCamera();
  const Color background = camera != nullptr ? camera->backgroundColor : Color::Black();
  if (repaint_) {
    painter_->Paint(list, layout_, background);
  } else {
    painter_->PaintChanges(list, layout_, background);
  }
  painted_ = true;
  repaint_ = false;
  ++paintedFrames_;
}

bool SdlApp::Step(double seconds) {
  PumpEvents();
  engine_->RunFrame(seconds);
  if (painted_) SDL_RenderPresent(renderer_.get());
  return !quit_;
}

SurfacePtr SdlApp::StepAndCapture(double seconds) {
  PumpEvents();
  // The picture is read from the renderer: one that does not keep its pixels must draw all of it again.
  if (!painter_->keepsPixels()) repaint_ = true;
  engine_->RunFrame(seconds);
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
  SurfacePtr picture(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
  if (picture &&
      SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, picture->pixels, picture->pitch) != 0) {
    Log(std::string("The frame could not be read: ") + SDL_GetError());
    picture.reset();
  }
  SDL_RenderPresent(renderer_.get());
  return picture;
}

int SdlApp::Run() {
  const bool screenshot = !params_.screenshotFile.empty();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const auto since = [frequency](Uint64 from) {
    return static_cast<double>(SDL_GetPerformanceCounter() - from) / frequency;
  };
  Uint64 last = SDL_GetPerformanceCounter();  // when the last frame started
  int frames = 0;
  int result = 0;
  while (!quit_) {
    double seconds = kScreenshotFrameTime;
    if (!screenshot) {
      // Never faster than the display shows frames (vsync may be off or ignored, as by software renderers).
      const double budget = 1.0 / frameRateCap_;
      if (since(last) < budget) SDL_Delay(static_cast<Uint32>((budget - since(last)) * 1000.0));
      // Nothing changed and nothing is due: sleep until input, the engine's next timed work or the idle frame.
      double slept = 0.0;
      SDL_PumpEvents();
      const bool eventsWaiting = SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
      if (!eventsWaiting && !repaint_ && !engine_->lastFrameChangedPicture()) {
        const double due = std::min(engine_->SecondsUntilWork(), params_.idleFrameInterval) - since(last);
        if (due > 0.0) slept = WaitForEvents(due);
      }
      // Time asleep counts in full, so timers follow the clock; only the frame's own stall is capped.
      const double elapsed = since(last);
      last = SDL_GetPerformanceCounter();
      seconds = std::min(std::max(elapsed - slept, 0.0), params_.maxFrameTime) + slept;
    }
    ++frames;
    if (screenshot && frames >= params_.screenshotFrames) {
      SurfacePtr picture = StepAndCapture(seconds);
      if (!picture || !SavePng(*picture, params_.screenshotFile)) result = 1;
      break;
    }
    Step(seconds);
    if (params_.maxFrames > 0 && frames >= params_.maxFrames) break;
  }
  StoreWindowRect();
  settings_->Save();
  return result;
}

}  // namespace ps
