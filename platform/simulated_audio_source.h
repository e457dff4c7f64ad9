// Simulated audio: a source that keeps its settings and plays by the time it is given, for devices with no output.
#pragma once

#include "platform/audio.h"

namespace ps {

// A change of a simulated source's playback; End: a non-looping clip ran out by itself.
enum class PlaybackEvent { Play, Stop, Pause, UnPause, End };

// Plays, pauses and stops like a real source; playback moves only by Advance, at the source's pitch.
class SimulatedAudioSource : public AudioSource {
 public:
  struct Options {
    bool logPlayWithoutClip = false;  // tell the log when Play finds no clip
  };

  SimulatedAudioSource() = default;
  explicit SimulatedAudioSource(Options options) : options_(options) {}
  ~SimulatedAudioSource() override = default;
  SimulatedAudioSource(const SimulatedAudioSource&) = delete;
  SimulatedAudioSource& operator=(const SimulatedAudioSource&) = delete;

  void SetClip(ClipHandle clip) final;
  const ClipHandle& clip() const final { return clip_; }
  void SetVolume(float volume) final;
  float volume() const final { return volume_; }
  void SetPitch(float pitch) final { pitch_ = pitch; }
  float pitch() const final { return pitch_; }
  void SetLoop(bool loop) final { loop_ = loop; }
  bool loop() const final { return loop_; }

  void Play() final;
  void Stop() final;
  void Pause() final;
  void UnPause() final;
  bool isPlaying() const final { return state_ == State::Playing; }
  float time() const final { return static_cast<float>(position_); }

  // Moves playback on by `seconds` times the pitch; a non-looping clip ends at its length, at once if that is 0.
  void Advance(double seconds);

 protected:
  // Told after each change of playback, with the settings as they are at that moment; nothing here.
  virtual void OnEvent(PlaybackEvent kind) { static_cast<void>(kind); }
  // The playing clip's length in seconds at pitch 1, 0 when unknown; the clip's own duration here.
  virtual double ClipLength();

 private:
  enum class State { Stopped, Playing, Paused };

  Options options_;
  ClipHandle clip_;
  float volume_ = 1.0F;
  float pitch_ = 1.0F;
  bool loop_ = false;
  State state_ = State::Stopped;
  double position_ = 0.0;
};

}  // namespace ps
