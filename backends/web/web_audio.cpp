/*
 * Gives each source a browser voice under its own id and drives it from simulated playback state:
 * play, pause and stop events go to the voice at once, while changed volume, pitch and loop are
 * sent by the device's Advance. Sources enter themselves in the device's live_ list and leave it
 * when destroyed, so the device must outlive them.
 */
#include "backends/web/web_audio.h"

#include <algorithm>

#include "backends/web/web_bridge.h"
#include "base/log.h"
#include "platform/simulated_audio_source.h"

namespace ps {

class WebAudioSource final : public SimulatedAudioSource {
 public:
  WebAudioSource(WebAudioDevice& device, int id) : device_(device), id_(id) { device_.live_.push_back(this); }
  ~WebAudioSource() override {
    std::erase(device_.live_, this);
    ps_web_audio_close(id_);
  }
  WebAudioSource(const WebAudioSource&) = delete;
  WebAudioSource& operator=(const WebAudioSource&) = delete;

  // Sends what changed since the last frame to a sounding voice.
  void Sync() {
    // A source that is not playing is skipped; its new values go out with the next Play or
    // UnPause.
    if (!isPlaying() || (volume() == sentVolume_ && pitch() == sentPitch_ && loop() == sentLoop_)) return;
    Remember();
    ps_web_audio_set(id_, sentVolume_, sentPitch_, sentLoop_);
  }

 protected:
  void OnEvent(PlaybackEvent kind) override {
    switch (kind) {
      case PlaybackEvent::Play:
      case PlaybackEvent::UnPause:
        if (!clip() || clip()->path.empty()) return;
        Remember();
        // Pause stops the voice outright, so UnPause starts it anew at time(), the position kept
        // on this side.
        ps_web_audio_play(id_, clip()->path.c_str(), sentVolume_, sentPitch_, sentLoop_, time());
        return;
      case PlaybackEvent::Stop:
      case PlaybackEvent::Pause: ps_web_audio_stop(id_); return;
      case PlaybackEvent::End: return;  // the voice ran out by itself
    }
  }

 private:
  void Remember() {
    sentVolume_ = volume();
    sentPitch_ = pitch();
    sentLoop_ = loop();
  }

  WebAudioDevice& device_;
  int id_;
  float sentVolume_ = 1.0F;
  float sentPitch_ = 1.0F;
  bool sentLoop_ = false;
};

WebAudioDevice::WebAudioDevice() : available_(ps_web_audio_open()) {
  if (!available_) Log("This browser has no Web Audio; the game plays silently");
}

WebAudioDevice::~WebAudioDevice() = default;

std::unique_ptr<AudioSource> WebAudioDevice::CreateSource() {
  return std::make_unique<WebAudioSource>(*this, nextId_++);
}

void WebAudioDevice::SetMasterVolume(float volume) {
  masterVolume_ = std::clamp(volume, 0.0F, 1.0F);
  ps_web_audio_master(masterVolume_);
}

void WebAudioDevice::Advance(double seconds) {
  for (WebAudioSource* source : live_) {
    // Time moves first, so Sync sees whether the source is still playing after this step.
    source->Advance(seconds);
    source->Sync();
  }
}

}  // namespace ps
