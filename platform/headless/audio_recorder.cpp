/*
 * Simulates audio playback without sound and keeps a log of what was played. Each source is a
 * small state machine whose changes go to the device as events, and time moves on only through the
 * device's Advance. Device and sources point at each other, so whichever is destroyed first
 * unhooks itself from the other.
 */
#include "platform/headless/audio_recorder.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace ps {

class RecordingAudioSource final : public AudioSource {
 public:
  enum class State { Stopped, Playing, Paused };

  RecordingAudioSource(RecordingAudioDevice& device, int id) : device_(&device), id_(id) {}
  ~RecordingAudioSource() override {
    if (device_ != nullptr) device_->Forget(this);
  }
  RecordingAudioSource(const RecordingAudioSource&) = delete;
  RecordingAudioSource& operator=(const RecordingAudioSource&) = delete;

  void SetClip(ClipHandle clip) override {
    if (clip == clip_) return;
    // Stopped before clip_ changes, so the Stop event still names the old clip.
    if (state_ != State::Stopped) Stop();
    clip_ = std::move(clip);
  }
  const ClipHandle& clip() const override { return clip_; }
  void SetVolume(float volume) override { volume_ = std::clamp(volume, 0.0F, 1.0F); }
  float volume() const override { return volume_; }
  void SetPitch(float pitch) override { pitch_ = pitch; }
  float pitch() const override { return pitch_; }
  void SetLoop(bool loop) override { loop_ = loop; }
  bool loop() const override { return loop_; }

  // Restarts from 0 even while playing or paused, recording a new Play with no Stop in between.
  void Play() override {
    if (clip_ == nullptr) {
      Log("Audio source has no clip to play");
      return;
    }
    state_ = State::Playing;
    position_ = 0.0;
    Record(AudioEvent::Kind::Play);
  }
  void Stop() override {
    if (state_ == State::Stopped) return;
    state_ = State::Stopped;
    position_ = 0.0;
    Record(AudioEvent::Kind::Stop);
  }
  void Pause() override {
    if (state_ != State::Playing) return;
    state_ = State::Paused;
    Record(AudioEvent::Kind::Pause);
  }
  void UnPause() override {
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    Record(AudioEvent::Kind::UnPause);
  }
  bool isPlaying() const override { return state_ == State::Playing; }
  float time() const override { return static_cast<float>(position_); }

  // Moves playback on; a non-looping clip of unknown (0) duration ends at the first advance.
  void Advance(double seconds) {
    if (state_ != State::Playing) return;
    // Pitch acts as speed, and a negative one counts as 0: 0.5 s at pitch 2 moves 1 s.
    position_ += seconds * std::max(0.0F, pitch_);
    // Playing implies a clip: Play refuses without one and SetClip stops first, so clip_ is not
    // null here.
    const double duration = clip_->duration;
    if (loop_) {
      // The remainder handles a step past the end: 2.5 s plus 1 s in a 3 s clip lands at 0.5 s.
      // Wrapping records no event.
      if (duration > 0.0) position_ = std::fmod(position_, duration);
      return;
    }
    if (duration <= 0.0 || position_ >= duration) {
      state_ = State::Stopped;
      position_ = 0.0;
      // The device's clock already includes the whole step, so a 1 s clip started at 0 and
      // advanced once by 1.5 s ends at 1.5.
      Record(AudioEvent::Kind::End);
    }
  }

  void Detach() { device_ = nullptr; }
  int id() const { return id_; }

 private:
  void Record(AudioEvent::Kind kind) {
    if (device_ != nullptr) device_->Record(kind, *this);
  }

  RecordingAudioDevice* device_;  // null once the device is gone
  int id_;
  ClipHandle clip_;
  float volume_ = 1.0F;
  float pitch_ = 1.0F;
  bool loop_ = false;
  State state_ = State::Stopped;
  double position_ = 0.0;
};

RecordingAudioDevice::~RecordingAudioDevice() {
  // A source that outlives its device must not reach back into it.
  for (RecordingAudioSource* source : live_) source->Detach();
}

std::unique_ptr<AudioSource> RecordingAudioDevice::CreateSource() {
  auto source = std::make_unique<RecordingAudioSource>(*this, nextId_++);
  // The caller owns the source; live_ keeps a bare pointer that the source's destructor removes
  // through Forget.
  live_.push_back(source.get());
  return source;
}

void RecordingAudioDevice::SetMasterVolume(float volume) { masterVolume_ = std::clamp(volume, 0.0F, 1.0F); }

void RecordingAudioDevice::Advance(double seconds) {
  // Written this way round to turn away NaN as well as zero and negative steps.
  if (!(seconds > 0.0)) return;
  now_ += seconds;
  for (RecordingAudioSource* source : live_) source->Advance(seconds);
}

std::vector<AudioEvent> RecordingAudioDevice::EventsFor(std::string_view clip, AudioEvent::Kind kind) const {
  std::vector<AudioEvent> found;
  for (const AudioEvent& event : events_) {
    if (event.kind == kind && event.clip == clip) found.push_back(event);
  }
  return found;
}

std::vector<std::string> RecordingAudioDevice::PlayedClips() const {
  std::vector<std::string> names;
  for (const AudioEvent& event : events_) {
    if (event.kind == AudioEvent::Kind::Play) names.push_back(event.clip);
  }
  return names;
}

std::vector<const AudioSource*> RecordingAudioDevice::sources() const { return {live_.begin(), live_.end()}; }

// With several sources playing the same clip, the one created first is returned.
const AudioSource* RecordingAudioDevice::FindPlaying(std::string_view clip) const {
  for (const RecordingAudioSource* source : live_) {
    if (source->isPlaying() && source->clip()->name == clip) return source;
  }
  return nullptr;
}

// Copies the values of this moment, so later changes to the source leave the event as it was. The
// master volume is stored beside the source's volume, not multiplied in.
void RecordingAudioDevice::Record(AudioEvent::Kind kind, const RecordingAudioSource& source) {
  const ClipHandle& clip = source.clip();
  events_.push_back(AudioEvent{kind, source.id(), clip != nullptr ? clip->name : std::string(), source.volume(),
                               source.pitch(), source.loop(), masterVolume_, now_});
}

void RecordingAudioDevice::Forget(const RecordingAudioSource* source) {
  live_.erase(std::remove(live_.begin(), live_.end(), source), live_.end());
}

}  // namespace ps
