/*
 * Turns sound files into 16-bit samples and plays them through OpenAL, or keeps sources running on
 * simulated time when no output opens. CreateDesktopAudio picks one of the two devices, and each
 * device hands out sources that hold a reference back to it, so a device has to outlive its
 * sources. An OpenAL source asks its device for a buffer when its clip is set; the device decodes
 * a file once and shares the buffer by path. A silent source asks its device only for the clip's
 * length, and the device's Advance moves the live sources forward.
 */
#include "backends/sdl/desktop_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <algorithm>
#include <type_traits>
#include <utility>

#include "base/log.h"
#include "platform/simulated_audio_source.h"

namespace ps {

// The header stores buffer names as unsigned to stay free of OpenAL includes; the destructor
// passes pointers to those values to alDeleteBuffers, which expects ALuint.
static_assert(std::is_same_v<ALuint, unsigned>, "buffers are kept as unsigned");

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0F, 1.0F); }
// OpenAL takes only positive pitches.
float AlPitch(float pitch) { return std::max(pitch, 0.01F); }

// The settings an OpenAL source keeps to answer for them without asking the library.
struct SourceSettings {
  ClipHandle clip;
  float volume = 1.0F;
  // Kept as the caller set it, even at zero or below; only the value sent to OpenAL is raised to
  // 0.01.
  float pitch = 1.0F;
  bool loop = false;
};

}  // namespace

// ---- decoding ----

bool DecodeClipFile(const std::string& path, DecodedClip& clip, std::string& error) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    // There is no handle after a failed open; libsndfile keeps that error under the null one.
    error = sf_strerror(nullptr);
    return false;
  }
  const auto close = [&] { sf_close(file); };
  // A frame count below zero would become a huge size in the casts further down.
  if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
    close();
    error = "no sound in the file";
    return false;
  }
  // The cap counts frames and is checked before the samples are allocated: 43,200,000 frames last
  // 15 minutes at 48000 Hz and about 16.3 at 44100 Hz.
  if (info.frames > kMaxClipFrames) {
    close();
    error = "longer than " + std::to_string(kMaxClipFrames / 48000 / 60) + " minutes";
    return false;
  }
  std::vector<short> interleaved(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
  const sf_count_t read = sf_readf_short(file, interleaved.data(), info.frames);
  close();
  // Fewer frames may arrive than the header promised; the unread tail is cut off so that it does
  // not play as silence. A negative count is taken as zero.
  interleaved.resize(static_cast<std::size_t>(std::max<sf_count_t>(read, 0)) * static_cast<std::size_t>(info.channels));
  clip.sampleRate = info.samplerate;
  if (info.channels <= 2) {
    clip.channels = info.channels;
    clip.samples = std::move(interleaved);
    return true;
  }
  // Surround files play as mono: the mean of their channels.
  clip.channels = 1;
  // The caller may pass a clip that already holds samples, and the loop below only appends.
  clip.samples.clear();
  const auto channels = static_cast<std::size_t>(info.channels);
  for (std::size_t i = 0; i + channels <= interleaved.size(); i += channels) {
    // The sum needs more than 16 bits: six channels at 30000 add up to 180000, and their mean of
    // 30000 fits a short again.
    long sum = 0;
    for (std::size_t c = 0; c < channels; ++c) sum += interleaved[i + c];
    clip.samples.push_back(static_cast<short>(sum / static_cast<long>(channels)));
  }
  return true;
}

float ClipFileDuration(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return 0.0F;
  sf_close(file);
  if (info.samplerate <= 0 || info.frames <= 0) return 0.0F;
  // Divided in double, since a float cannot hold every frame count above 16,777,216 exactly; 66150
  // frames at 44100 Hz give 1.5.
  return static_cast<float>(static_cast<double>(info.frames) / info.samplerate);
}

// ---- silent ----

class SilentAudioSource final : public SimulatedAudioSource {
 public:
  explicit SilentAudioSource(SilentAudioDevice& device) : device_(device) { device_.live_.push_back(this); }
  // Without this the next Advance would call through a dangling pointer.
  ~SilentAudioSource() override { std::erase(device_.live_, this); }
  // A copied source would be missing from live_, as only the constructor above adds to it.
  SilentAudioSource(const SilentAudioSource&) = delete;
  SilentAudioSource& operator=(const SilentAudioSource&) = delete;

 protected:
  // Clips loaded from files know no duration of their own; the device reads it from the file.
  double ClipLength() override { return device_.DurationOf(clip()); }

 private:
  SilentAudioDevice& device_;
};

SilentAudioDevice::~SilentAudioDevice() = default;

std::unique_ptr<AudioSource> SilentAudioDevice::CreateSource() { return std::make_unique<SilentAudioSource>(*this); }

void SilentAudioDevice::SetMasterVolume(float volume) { masterVolume_ = Clamp01(volume); }

void SilentAudioDevice::Advance(double seconds) {
  if (seconds <= 0.0) return;
  // No source may be created or destroyed while this loop runs, because both change live_.
  for (SilentAudioSource* source : live_) source->Advance(seconds);
}

double SilentAudioDevice::DurationOf(const ClipHandle& clip) {
  if (!clip) return 0.0;
  if (clip->duration > 0.0F) return clip->duration;
  if (clip->path.empty()) return 0.0;
  auto it = durations_.find(clip->path);
  // A length of 0 from an unreadable file is stored as well, so the file is not opened again on
  // each query.
  if (it == durations_.end()) it = durations_.emplace(clip->path, ClipFileDuration(clip->path)).first;
  return it->second;
}

// ---- OpenAL ----

struct OpenAlAudioDevice::Handles {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // Also cleans up after an Open that stopped halfway, when either pointer may be null. The
  // context goes before the device, which OpenAL does not close while it still has contexts.
  ~Handles() {
    if (context != nullptr) {
      if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device != nullptr) alcCloseDevice(device);
  }
};

class OpenAlAudioSource final : public AudioSource {
 public:
  explicit OpenAlAudioSource(OpenAlAudioDevice& device) : device_(device) {
    // OpenAL holds an error until it is read; an older one left here would be blamed on
    // alGenSources.
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
      // Zero marks a source without a voice: it still remembers its settings, and the methods
      // below skip the library for it.
      source_ = 0;
      if (!std::exchange(device_.sourceLimitLogged_, true))
        Log("Audio: no more sound sources; some sounds stay silent");
    }
  }
  ~OpenAlAudioSource() override {
    if (source_ != 0) {
      alSourceStop(source_);
      alDeleteSources(1, &source_);
    }
  }
  OpenAlAudioSource(const OpenAlAudioSource&) = delete;
  OpenAlAudioSource& operator=(const OpenAlAudioSource&) = delete;

  void SetClip(ClipHandle clip) override {
    // Setting the same clip again leaves its playback untouched.
    if (clip == s_.clip) return;
    // OpenAL rejects a new buffer on a playing or paused source, so this has to come before
    // AL_BUFFER is set.
    Stop();
    s_.clip = std::move(clip);
    // The first use of a file decodes it right here, before the setter returns. Buffer 0 detaches
    // the old sound and makes Play do nothing.
    buffer_ = s_.clip ? device_.BufferFor(s_.clip) : 0;
    if (source_ != 0) alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
  }
  const ClipHandle& clip() const override { return s_.clip; }
  void SetVolume(float volume) override {
    s_.volume = Clamp01(volume);
    if (source_ != 0) alSourcef(source_, AL_GAIN, s_.volume);
  }
  float volume() const override { return s_.volume; }
  void SetPitch(float pitch) override {
    s_.pitch = pitch;
    if (source_ != 0) alSourcef(source_, AL_PITCH, AlPitch(pitch));
  }
  float pitch() const override { return s_.pitch; }
  void SetLoop(bool loop) override {
    s_.loop = loop;
    if (source_ != 0) alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  }
  bool loop() const override { return s_.loop; }

  void Play() override {
    if (source_ == 0 || buffer_ == 0) return;
    // Starts from the beginning even after a pause, where alSourcePlay alone would resume.
    alSourceRewind(source_);
    alSourcePlay(source_);
  }
  void Stop() override {
    if (source_ == 0) return;
    alSourceStop(source_);
    alSourceRewind(source_);
  }
  void Pause() override {
    if (State() == AL_PLAYING) alSourcePause(source_);
  }
  void UnPause() override {
    // Without the check, alSourcePlay would start an idle source or restart a playing one.
    if (State() == AL_PAUSED) alSourcePlay(source_);
  }
  bool isPlaying() const override { return State() == AL_PLAYING; }
  float time() const override {
    if (source_ == 0) return 0.0F;
    ALfloat seconds = 0.0F;
    alGetSourcef(source_, AL_SEC_OFFSET, &seconds);
    return seconds;
  }

 private:
  ALint State() const {
    ALint state = AL_INITIAL;
    if (source_ != 0) alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state;
  }

  OpenAlAudioDevice& device_;
  SourceSettings s_;
  ALuint source_ = 0;
  ALuint buffer_ = 0;
};

OpenAlAudioDevice::OpenAlAudioDevice(std::unique_ptr<Handles> handles) : handles_(std::move(handles)) {}

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::Open(const std::string& deviceName, std::string& error) {
  // Owns whatever has been opened so far, so the early returns below release it.
  auto handles = std::make_unique<Handles>();
  handles->device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
  if (handles->device == nullptr) {
    error = deviceName.empty() ? "no default output device" : "no output device named \"" + deviceName + "\"";
    return nullptr;
  }
  handles->context = alcCreateContext(handles->device, nullptr);
  if (handles->context == nullptr || alcMakeContextCurrent(handles->context) == ALC_FALSE) {
    error = "the output device refused a context";
    return nullptr;
  }
  return std::make_unique<OpenAlAudioDevice>(std::move(handles));
}

// The buffers go while the context still exists, since handles_ is destroyed only after this body.
// Sources must be gone by then: OpenAL does not delete a buffer that is still attached to one.
OpenAlAudioDevice::~OpenAlAudioDevice() {
  for (const auto& [path, buffer] : buffers_) {
    if (buffer != 0) alDeleteBuffers(1, &buffer);
  }
}

std::unique_ptr<AudioSource> OpenAlAudioDevice::CreateSource() { return std::make_unique<OpenAlAudioSource>(*this); }

void OpenAlAudioDevice::SetMasterVolume(float volume) {
  masterVolume_ = Clamp01(volume);
  alListenerf(AL_GAIN, masterVolume_);
}

unsigned OpenAlAudioDevice::BufferFor(const ClipHandle& clip) {
  if (!clip) return 0;
  if (clip->path.empty()) {
    Log("Audio: clip " + clip->name + " has no file to play");
    return 0;
  }
  auto it = buffers_.find(clip->path);
  // A stored 0 is returned too, so a file that failed is neither decoded nor logged again.
  if (it != buffers_.end()) return it->second;
  DecodedClip decoded;
  std::string error;
  ALuint buffer = 0;
  if (DecodeClipFile(clip->path, decoded, error)) {
    alGetError();
    alGenBuffers(1, &buffer);
    // OpenAL copies the samples, so decoded may go out of scope. The size is in bytes: stereo at
    // the frame cap makes 172,800,000, which fits ALsizei.
    alBufferData(buffer, decoded.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, decoded.samples.data(),
                 static_cast<ALsizei>(decoded.samples.size() * sizeof(short)), decoded.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
      if (buffer != 0) alDeleteBuffers(1, &buffer);
      buffer = 0;
      error = "the output device refused the samples";
    }
  }
  if (buffer == 0) Log("Audio: clip " + clip->path + " cannot be played: " + error);
  buffers_.emplace(clip->path, buffer);
  return buffer;
}

// ---- choosing ----

std::unique_ptr<AudioDevice> CreateDesktopAudio(const DesktopAudioParams& params) {
  // Logged as it stands when params.silent skips the opening; a failed Open replaces it.
  std::string error = "switched off";
  if (!params.silent) {
    if (auto device = OpenAlAudioDevice::Open(params.deviceName, error)) return device;
  }
  Log("Audio: " + error + "; the game runs silent");
  return std::make_unique<SilentAudioDevice>();
}

}  // namespace ps
