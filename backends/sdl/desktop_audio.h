// Desktop audio: OpenAL playback of clips decoded by libsndfile, or a silent stand-in that keeps time when the
// machine has no sound output (containers, CI), so the game runs the same either way.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace ps {

struct DesktopAudioParams {
  bool silent = false;     // do not open an output device at all
  std::string deviceName;  // the output device to open; empty: the system's default
};

// The OpenAL device, or the silent one when none opens (saying so once in the log).
std::unique_ptr<AudioDevice> CreateDesktopAudio(const DesktopAudioParams& params = {});

// The 16-bit samples of a sound file, interleaved; more than two channels are mixed down to one.
struct DecodedClip {
  std::vector<short> samples;
  int channels = 0;
  int sampleRate = 0;
};
// Longer files are refused rather than filling the memory.
inline constexpr long long kMaxClipFrames = 48000LL * 60 * 15;
// Decodes `path` (WAV, OGG, FLAC, ...); false with `error` telling why when it cannot.
bool DecodeClipFile(const std::string& path, DecodedClip& clip, std::string& error);
// Seconds of sound in `path` from the file's header; 0 when it is not a readable sound file.
float ClipFileDuration(const std::string& path);

class SilentAudioSource;

// Plays nothing, but sources are playing for as long as their clip would sound, moved on by Advance.
class SilentAudioDevice final : public AudioDevice {
 public:
  SilentAudioDevice() = default;
  ~SilentAudioDevice() override;
  SilentAudioDevice(const SilentAudioDevice&) = delete;
  SilentAudioDevice& operator=(const SilentAudioDevice&) = delete;

  std::unique_ptr<AudioSource> CreateSource() override;
  void SetMasterVolume(float volume) override;
  float masterVolume() const override { return masterVolume_; }
  // Moves playing sources on by `seconds` times their pitch; non-looping ones stop at their clip's end.
  void Advance(double seconds) override;

 private:
  friend class SilentAudioSource;
  // The clip's length: its own, else read from its file (once per file); 0 when unknown.
  double DurationOf(const ClipHandle& clip);

  std::vector<SilentAudioSource*> live_;  // borrowed: each source removes itself when destroyed
  std::map<std::string, double> durations_;
  float masterVolume_ = 1.0F;
};

class OpenAlAudioSource;

class OpenAlAudioDevice final : public AudioDevice {
 public:
  // The device `deviceName` (empty: the default) with its context made current; null with `error` when it fails.
  static std::unique_ptr<OpenAlAudioDevice> Open(const std::string& deviceName, std::string& error);
  ~OpenAlAudioDevice() override;
  OpenAlAudioDevice(const OpenAlAudioDevice&) = delete;
  OpenAlAudioDevice& operator=(const OpenAlAudioDevice&) = delete;

  std::unique_ptr<AudioSource> CreateSource() override;
  // Sets the listener's gain, which scales every source.
  void SetMasterVolume(float volume) override;
  float masterVolume() const override { return masterVolume_; }

  // The sound buffer of `clip`, decoded on first use and kept by file; 0 (logged once) when it cannot be.
  unsigned BufferFor(const ClipHandle& clip);

  // The OpenAL device and context; only Open can make them.
  struct Handles;
  explicit OpenAlAudioDevice(std::unique_ptr<Handles> handles);

 private:
  std::unique_ptr<Handles> handles_;
  std::map<std::string, unsigned> buffers_;  // by file; 0 for a file that did not decode
  float masterVolume_ = 1.0F;
  bool sourceLimitLogged_ = false;
  friend class OpenAlAudioSource;
};

}  // namespace ps
