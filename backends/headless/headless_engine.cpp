/*
 * Wires the in-memory services into an engine and drives it frame by frame. MakeParams lends the
 * engine pointers to the services and hooks that advance the audio and keep the draw list; the
 * stepping methods and Tap all go through Step.
 */
#include "backends/headless/headless_engine.h"

namespace ps {

namespace {

EngineParams MakeParams(detail::HeadlessServices& services, const HeadlessParams& params) {
  EngineParams p;
  p.services.Set<StoredSettings>(&services.settingsStore);
  p.services.Set<IdentityVault>(&services.identityStore);
  p.services.Set<MatchArchive>(&services.matchArchive);
  p.services.Set<Resources>(&services.resourceStore);
  p.services.Set<AudioDevice>(&services.audioDevice);
  p.services.Set<DeviceServices>(&services.deviceService);
  p.sortingLayers = params.sortingLayers;
  RecordingAudioDevice* audio = &services.audioDevice;
  p.beforeFrame = [audio](double seconds) { audio->Advance(seconds); };
  if (params.recordDrawList) {
    DrawList* drawn = &services.drawn;
    p.present = [drawn](DrawList list) { *drawn = std::move(list); };
  }
  return p;
}

}  // namespace

// HeadlessServices is the first base, so the services exist before MakeParams takes their
// addresses and outlive the Engine that borrows them.
HeadlessEngine::HeadlessEngine(HeadlessParams params)
    : HeadlessServices(params), Engine(MakeParams(*this, params)), frameTime_(params.frameTime) {
  SetScreen(params.screenWidth, params.screenHeight, params.screenDpi);
}

void HeadlessEngine::Step(double seconds) { RunFrame(seconds < 0.0 ? frameTime_ : seconds); }

void HeadlessEngine::StepFrames(int frames, double seconds) {
  for (int i = 0; i < frames; ++i) Step(seconds);
}

int HeadlessEngine::StepSeconds(double seconds, double frameSeconds) {
  // Zero also means the default here, unlike in Step: frames of no length would never reach the
  // end.
  const double dt = frameSeconds > 0.0 ? frameSeconds : frameTime_;
  // The slack absorbs rounding: sixty steps of 1/60 may sum to just under 1.0 and would otherwise
  // cost a 61st frame.
  const double end = time().unscaledTime + seconds - 1e-9;
  int frames = 0;
  while (time().unscaledTime < end) {
    Step(dt);
    ++frames;
  }
  return frames;
}

void HeadlessEngine::Tap(float x, float y) {
  PressPointer(x, y);
  Step();
  ReleasePointer(x, y);
  Step();
}

}  // namespace ps
