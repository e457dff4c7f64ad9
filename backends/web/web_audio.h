// Sound in the browser through Web Audio: each source is a voice with its own gain, played at its pitch as the
// playback rate; the browser lets it sound after the first touch or key. Playback state is kept on the C++ side
// by the frame clock, so isPlaying and time answer at once.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio.h"

namespace ps {

class WebAudioSource;

class WebAudioDevice final : public AudioDevice {
 public:
  WebAudioDevice();
  ~WebAudioDevice() override;
  WebAudioDevice(const WebAudioDevice&) = delete;
  WebAudioDevice& operator=(const WebAudioDevice&) = delete;

  std::unique_ptr<AudioSource> CreateSource() override;
  void SetMasterVolume(float volume) override;
  float masterVolume() const override { return masterVolume_; }
  // Moves the sources on by the frame's time and hands changed volumes, pitches and loops to the voices.
  void Advance(double seconds) override;

  // Whether the browser has Web Audio; without it sources keep time silently.
  bool available() const { return available_; }

 private:
  friend class WebAudioSource;
  std::vector<WebAudioSource*> live_;  // borrowed: each source removes itself when destroyed
  int nextId_ = 1;
  float masterVolume_ = 1.0F;
  bool available_ = false;
};

}  // namespace ps
