// The headless backend: an engine with in-memory services, advanced by exact frame times, fed with input by
// tests and tools, recording what would be drawn.
#pragma once

#include <string_view>
#include <vector>

#include "backends/headless/audio_recorder.h"
#include "backends/headless/device_recorder.h"
#include "backends/headless/memory_archive.h"
#include "backends/headless/resources_memory.h"
#include "backends/headless/settings_memory.h"
#include "platform/draw_list.h"
#include "platform/engine.h"
#include "services/identity_vault.h"

namespace ps {

struct HeadlessParams {
  int screenWidth = 1080;
  int screenHeight = 1920;
  float screenDpi = 160.0F;
  double frameTime = 1.0 / 60.0;  // the default duration of Step
  std::vector<std::string> sortingLayers = {"Default"};
  RecordingDeviceParams device{};
  bool recordDrawList = true;  // collect the draw list every frame
};

namespace detail {
// Holds the services so they exist before the engine that borrows them.
struct HeadlessServices {
  explicit HeadlessServices(const HeadlessParams& params) : deviceService(params.device) {}
  MemorySettings settingsStore;
  SettingsIdentityVault identityStore{std::make_unique<MemorySettings>()};
  MemoryArchive matchArchive;
  MemoryResources resourceStore;
  RecordingAudioDevice audioDevice;
  RecordingDevice deviceService;
  DrawList drawn;
};
}  // namespace detail

class HeadlessEngine : private detail::HeadlessServices, public Engine {
 public:
  explicit HeadlessEngine(HeadlessParams params = {});

  // The in-memory services; valid for the engine's life.
  MemorySettings& memorySettings() { return settingsStore; }
  // The online identity kept in memory, apart from the settings.
  SettingsIdentityVault& identityVault() { return identityStore; }
  // The in-memory match archive.
  MemoryArchive& memoryArchive() { return matchArchive; }
  MemoryResources& memoryResources() { return resourceStore; }
  RecordingAudioDevice& recordingAudio() { return audioDevice; }
  RecordingDevice& recordingDevice() { return deviceService; }

  // Runs one frame of `seconds` (the default frame time when negative).
  void Step(double seconds = -1.0);
  // Runs `frames` frames of `seconds` each (the default frame time when negative).
  void StepFrames(int frames, double seconds = -1.0);
  // Runs frames of `frameSeconds` until at least `seconds` of real time have passed; returns the frames run.
  int StepSeconds(double seconds, double frameSeconds = -1.0);
  // Runs frames until `condition` holds or `maxFrames` ran; true when it holds.
  template <class Condition>
  bool StepUntil(Condition condition, int maxFrames = 10000, double seconds = -1.0) {
    for (int i = 0; i < maxFrames; ++i) {
      if (condition()) return true;
      Step(seconds);
    }
    return condition();
  }

  // Input for the next frame (positions in pixels, origin bottom-left).
  void PressPointer(float x, float y) { inputFeed().FeedPointerDown({x, y}); }
  void MovePointer(float x, float y) { inputFeed().FeedPointerMove({x, y}); }
  void ReleasePointer(float x, float y) { inputFeed().FeedPointerUp({x, y}); }
  // Releases where the pointer was last fed.
  void ReleasePointer() { inputFeed().FeedPointerUp(inputFeed().fedPointerPosition()); }
  void PressBack() { inputFeed().FeedBack(); }
  // `key` goes down and stays held until ReleaseKey.
  void PressKey(Key key) { inputFeed().FeedKey(key); }
  // `key` goes up.
  void ReleaseKey(Key key) { inputFeed().FeedKeyUp(key); }
  void TypeText(const std::string& text) { inputFeed().FeedText(text); }
  // The mouse wheel turned by `lines` (positive shows what lies further down).
  void ScrollWheel(float lines) { inputFeed().FeedScroll(lines); }
  // Changes the screen at once.
  void SetScreen(int width, int height, float dpi) { inputFeed().SetScreen(width, height, dpi); }
  // A press at (x, y) in one frame and its release in the next (a tap).
  void Tap(float x, float y);

  // What the last frame drew, back to front; empty when recording is off.
  const DrawList& lastDrawList() const { return drawn; }
  // The last frame's draw items of objects named `name`.
  std::vector<const DrawItem*> DrawnItems(std::string_view name) const { return FindDrawItems(lastDrawList(), name); }

 private:
  double frameTime_;
};

}  // namespace ps
