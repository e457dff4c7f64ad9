// Audio: clips known by name, sources that play them with volume, pitch and loop, and a master output volume.
#pragma once

#include <memory>
#include <string>

namespace ps {

// A sound asset; resources produce it, sources borrow it through a shared handle.
struct AudioClip {
  std::string name;       // the resource's base name, e.g. "menu intro"
  std::string path;       // the file it comes from; empty for clips made in memory
  float duration = 0.0F;  // length in seconds at pitch 1; 0 when unknown
};
using ClipHandle = std::shared_ptr<const AudioClip>;

// One player of one clip at a time; owned by whoever asked the device for it.
class AudioSource {
 public:
  virtual ~AudioSource() = default;

  // Sets the clip the next Play starts; stops the current playback when the clip changes.
  virtual void SetClip(ClipHandle clip) = 0;
  // The clip, or null; valid while the source lives.
  virtual const ClipHandle& clip() const = 0;
  // Volume 0..1 (clamped); takes effect at once, also while playing.
  virtual void SetVolume(float volume) = 0;
  virtual float volume() const = 0;
  // Playback speed factor (1 = normal, also shifts the tone); takes effect at once.
  virtual void SetPitch(float pitch) = 0;
  virtual float pitch() const = 0;
  // Whether playback starts over at the clip's end instead of stopping.
  virtual void SetLoop(bool loop) = 0;
  virtual bool loop() const = 0;

  // Plays the clip from its start (restarting it if it plays); nothing without a clip.
  virtual void Play() = 0;
  // Stops and rewinds; nothing when already stopped.
  virtual void Stop() = 0;
  // Holds playback where it is; UnPause continues from there.
  virtual void Pause() = 0;
  // Continues a paused playback; nothing otherwise.
  virtual void UnPause() = 0;
  // Whether the clip is audible-in-progress: played, not stopped, paused or run out.
  virtual bool isPlaying() const = 0;
  // Seconds into the clip of the current (or paused) playback; 0 when stopped.
  virtual float time() const = 0;
};

// The audio output: makes sources and holds the master volume that scales them all.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // A new stopped source at volume 1, pitch 1, no loop, no clip; the device must outlive it.
  virtual std::unique_ptr<AudioSource> CreateSource() = 0;
  // Master output volume 0..1 (clamped) applied on top of every source's volume.
  virtual void SetMasterVolume(float volume) = 0;
  virtual float masterVolume() const = 0;
  // Moves the device's playback time on by one frame's unscaled duration; devices on a real clock ignore it.
  virtual void Advance(double seconds) { static_cast<void>(seconds); }
};

}  // namespace ps
