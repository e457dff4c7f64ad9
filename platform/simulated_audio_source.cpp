/*
 * Simulates playback as a state machine of stopped, playing and paused, with a position that
 * Advance moves. State and position are updated before OnEvent is told, so an override sees the
 * new situation.
 */
#include "platform/simulated_audio_source.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/log.h"

namespace ps {

void SimulatedAudioSource::SetClip(ClipHandle clip) {
  // Setting the same clip again leaves playback running. For another clip, Stop comes first, so
  // its event still sees the old one.
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void SimulatedAudioSource::SetVolume(float volume) { volume_ = std::clamp(volume, 0.0F, 1.0F); }

void SimulatedAudioSource::Play() {
  if (clip_ == nullptr) {
    if (options_.logPlayWithoutClip) Log("Audio source has no clip to play");
    return;
  }
  // Playing again while playing or paused restarts from 0 and reports Play once more.
  state_ = State::Playing;
  position_ = 0.0;
  OnEvent(PlaybackEvent::Play);
}

void SimulatedAudioSource::Stop() {
  if (state_ == State::Stopped) return;
  state_ = State::Stopped;
  position_ = 0.0;
  OnEvent(PlaybackEvent::Stop);
}

void SimulatedAudioSource::Pause() {
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  OnEvent(PlaybackEvent::Pause);
}

void SimulatedAudioSource::UnPause() {
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  OnEvent(PlaybackEvent::UnPause);
}

void SimulatedAudioSource::Advance(double seconds) {
  if (state_ != State::Playing) return;
  // A negative pitch does not run playback backwards.
  position_ += seconds * std::max(0.0F, pitch_);
  const double length = ClipLength();
  // Loops wrap without an End event: position 9.5 in a 4-second clip becomes 1.5.
  if (loop_) {
    // A loop of unknown length has no end to wrap at.
    if (length > 0.0) position_ = std::fmod(position_, length);
    return;
  }
  if (position_ < length) return;
  state_ = State::Stopped;
  position_ = 0.0;
  OnEvent(PlaybackEvent::End);
}

double SimulatedAudioSource::ClipLength() { return clip_ != nullptr ? clip_->duration : 0.0; }

}  // namespace ps
