// Headless audio: sources follow the time the engine advances and every play and stop is recorded for tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/simulated_audio_source.h"

namespace ps {

class RecordingAudioSource;

// One recorded event with the source's state at that moment.
struct AudioEvent {
  using Kind = PlaybackEvent;  // End: a non-looping clip ran out by itself
  Kind kind = Kind::Play;
  int source = 0;             // the source's id, 1 for the first source the device made
  std::string clip;           // the clip's name; empty without a clip
  float volume = 1.0F;        // the source's volume
  float pitch = 1.0F;         // the source's pitch
  bool loop = false;          // the source's loop flag
  float masterVolume = 1.0F;  // the device's master volume
  double at = 0.0;            // device time in seconds
};

class RecordingAudioDevice final : public AudioDevice {
 public:
  RecordingAudioDevice() = default;
  ~RecordingAudioDevice() override;
  RecordingAudioDevice(const RecordingAudioDevice&) = delete;
  RecordingAudioDevice& operator=(const RecordingAudioDevice&) = delete;

  std::unique_ptr<AudioSource> CreateSource() override;
  void SetMasterVolume(float volume) override;
  float masterVolume() const override { return masterVolume_; }
  // Moves every playing source on by `seconds` times its pitch; non-looping ones end at their clip's duration.
  void Advance(double seconds) override;

  // Seconds advanced since creation.
  double now() const { return now_; }
  // Every event so far, oldest first; valid until the next call that plays, stops or advances.
  const std::vector<AudioEvent>& events() const { return events_; }
  // The events of one kind for one clip, oldest first.
  std::vector<AudioEvent> EventsFor(std::string_view clip, AudioEvent::Kind kind = AudioEvent::Kind::Play) const;
  // The names of the clips played, in order, once per Play.
  std::vector<std::string> PlayedClips() const;
  // Forgets the events (not the sources).
  void ClearEvents() { events_.clear(); }

  // The live sources in creation order; valid until a source is made or destroyed.
  std::vector<const AudioSource*> sources() const;
  // The first live source whose clip is `clip` and that plays; null when none does.
  const AudioSource* FindPlaying(std::string_view clip) const;
  // Whether some live source plays `clip`.
  bool IsPlaying(std::string_view clip) const { return FindPlaying(clip) != nullptr; }

 private:
  friend class RecordingAudioSource;
  void Record(AudioEvent::Kind kind, const RecordingAudioSource& source);
  void Forget(const RecordingAudioSource* source);

  std::vector<RecordingAudioSource*> live_;  // borrowed: each source removes itself when destroyed
  std::vector<AudioEvent> events_;
  float masterVolume_ = 1.0F;
  double now_ = 0.0;
  int nextId_ = 1;
};

}  // namespace ps
