/*
 * Simulates playback and logs it: a source reports a change through OnEvent, and the device's
 * Record adds it to one list, stamped with the device's clock. Device and sources hold borrowed
 * pointers to each other, so either may be destroyed first: a dying source calls Forget, a dying
 * device calls Detach on those left. The clock moves only in Advance, which passes the same step
 * on to the live sources.
 */
#include "backends/headless/audio_recorder.h"

#include <algorithm>

namespace ps {

class RecordingAudioSource final : public SimulatedAudioSource {
 public:
  RecordingAudioSource(RecordingAudioDevice& device, int id)
      : SimulatedAudioSource(Options{.logPlayWithoutClip = true}), device_(&device), id_(id) {}
  ~RecordingAudioSource() override {
    if (device_ != nullptr) device_->Forget(this);
  }
  RecordingAudioSource(const RecordingAudioSource&) = delete;
  RecordingAudioSource& operator=(const RecordingAudioSource&) = delete;

  void Detach() { device_ = nullptr; }
  int id() const { return id_; }

 protected:
  // Tests read each change with the settings of its moment; a source whose device is gone records nothing.
  void OnEvent(PlaybackEvent kind) override {
    if (device_ != nullptr) device_->Record(kind, *this);
  }

 private:
  RecordingAudioDevice* device_;  // null once the device is gone
  int id_;
};

RecordingAudioDevice::~RecordingAudioDevice() {
  // A source that outlives its device must not reach back into it.
  for (RecordingAudioSource* source : live_) source->Detach();
}

std::unique_ptr<AudioSource> RecordingAudioDevice::CreateSource() {
  // Ids count up and are not reused, so events of a destroyed source stay distinct from a later
  // one's.
  auto source = std::make_unique<RecordingAudioSource>(*this, nextId_++);
  live_.push_back(source.get());
  return source;
}

void RecordingAudioDevice::SetMasterVolume(float volume) { masterVolume_ = std::clamp(volume, 0.0F, 1.0F); }

void RecordingAudioDevice::Advance(double seconds) {
  // The negated test also turns away NaN, which would otherwise stay in now_ for good.
  if (!(seconds > 0.0)) return;
  // The clock moves before the sources, so a clip that runs out within a step of 0.5 from 2.0 is
  // stamped 2.5, wherever in the step it ended.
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

const AudioSource* RecordingAudioDevice::FindPlaying(std::string_view clip) const {
  for (const RecordingAudioSource* source : live_) {
    if (source->isPlaying() && source->clip()->name == clip) return source;
  }
  return nullptr;
}

void RecordingAudioDevice::Record(AudioEvent::Kind kind, const RecordingAudioSource& source) {
  const ClipHandle& clip = source.clip();
  // Source and master volume are stored apart, not multiplied: 0.5 under a master of 0.5 is not
  // logged as 0.25.
  events_.push_back(AudioEvent{kind, source.id(), clip != nullptr ? clip->name : std::string(), source.volume(),
                               source.pitch(), source.loop(), masterVolume_, now_});
}

void RecordingAudioDevice::Forget(const RecordingAudioSource* source) {
  // std::remove keeps the others in order, so live_ stays in creation order.
  live_.erase(std::remove(live_.begin(), live_.end(), source), live_.end());
}

}  // namespace ps
