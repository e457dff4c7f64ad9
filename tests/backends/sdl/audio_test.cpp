// Desktop audio: without an output device the game runs silent but sources keep time; with one (OpenAL's null
// output here) sources play, stop, pause and carry their settings; clips decode from their files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/desktop_audio.h"
#include "base/log.h"
#include "tests/backends/sdl/sdl_test_support.h"

namespace ps {
namespace {

// Checks playback through the AudioDevice and AudioSource interface on a silent device and on
// OpenAL, and checks clip decoding apart from either. Clips are built here from a name, a path and
// an optional length; with no length given, the silent device takes it from the file. Devices make
// the sources, a source gets its clip before Play, and each source is declared after its device so
// that it is destroyed first. Silent time moves only through Advance, so those tests do not wait
// for a real clock.
ClipHandle Clip(std::string name, std::string path, float duration = 0.0F) {
  return std::make_shared<const AudioClip>(AudioClip{std::move(name), std::move(path), duration});
}

TEST(SdlAudioTest, WithoutAnOutputDeviceTheGameRunsSilentAndSaysSoOnce) {
  testing::UseOffscreenDrivers();
  ScopedLogCapture log;
  // The first value asks for silence outright. It is false here, so the silent device comes from
  // the failed search for the named output.
  std::unique_ptr<AudioDevice> device = CreateDesktopAudio({false, "no such output device"});
  ASSERT_NE(dynamic_cast<SilentAudioDevice*>(device.get()), nullptr);
  // Counted before the second device is created below, so it covers just the failed search.
  ASSERT_EQ(log.lines().size(), 1U);
  EXPECT_EQ(log.lines()[0], "Audio: no output device named \"no such output device\"; the game runs silent");
  EXPECT_NE(dynamic_cast<SilentAudioDevice*>(CreateDesktopAudio({true, ""}).get()), nullptr);
}

TEST(SdlAudioTest, SilentSourcesPlayForAsLongAsTheirClipWouldSound) {
  testing::ScratchFolder folder;
  folder.Write("one second.wav", testing::WaveFile(1.0));
  struct Case {
    const char* what;
    ClipHandle clip;
    float pitch;
    bool loop;
    // Seconds handed to Advance, one call each. In the first case they add up to 1.0, 1.99 and
    // 2.01 against a clip of 2 seconds, so only the last step passes the end. At pitch 2 the same
    // clip is used up after 1 second: 0.9 reaches 1.8, and 0.2 more reaches 2.2.
    std::vector<double> steps;
    // Needs one entry for each step, as the loop reads both lists with the same index.
    std::vector<bool> playingAfter;
  } cases[] = {
      {"length of the clip", Clip("kick", "", 2.0F), 1.0F, false, {1.0, 0.99, 0.02}, {true, true, false}},
      {"length read from the file", Clip("tone", folder / "one second.wav"), 1.0F, false, {0.9, 0.2}, {true, false}},
      {"pitch 2 ends twice as soon", Clip("kick", "", 2.0F), 2.0F, false, {0.9, 0.2}, {true, false}},
      {"looping never ends", Clip("crowd", "", 1.0F), 1.0F, true, {0.7, 0.7, 10.0}, {true, true, true}},
      {"unknown length ends at the first frame", Clip("odd", "", 0.0F), 1.0F, false, {0.0, 0.016}, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SilentAudioDevice device;
    std::unique_ptr<AudioSource> source = device.CreateSource();
    source->SetClip(c.clip);
    source->SetPitch(c.pitch);
    source->SetLoop(c.loop);
    source->Play();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      device.Advance(c.steps[i]);
      EXPECT_EQ(source->isPlaying(), c.playingAfter[i]) << "after step " << i;
    }
  }
}

TEST(SdlAudioTest, SilentSourcesPauseStopAndClampLikeRealOnes) {
  SilentAudioDevice device;
  std::unique_ptr<AudioSource> source = device.CreateSource();
  source->Play();
  EXPECT_FALSE(source->isPlaying()) << "no clip, nothing plays";
  source->SetClip(Clip("music", "", 10.0F));
  // Volumes are held between 0 and 1: 1.5 becomes 1 here, and the master's -1 becomes 0 below.
  source->SetVolume(1.5F);
  device.SetMasterVolume(-1.0F);
  EXPECT_EQ(source->volume(), 1.0F);
  EXPECT_EQ(device.masterVolume(), 0.0F);
  source->Play();
  device.Advance(2.0);
  source->Pause();
  // These five seconds must not count: the source stays at 2.0 and, one second after UnPause,
  // stands at 3.0 instead of 8.0.
  device.Advance(5.0);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_FLOAT_EQ(source->time(), 2.0F);
  source->UnPause();
  device.Advance(1.0);
  EXPECT_FLOAT_EQ(source->time(), 3.0F);
  source->SetClip(Clip("other", "", 1.0F));
  EXPECT_FALSE(source->isPlaying()) << "a new clip stops the old one";
  EXPECT_EQ(source->time(), 0.0F);
}

TEST(SdlAudioTest, ClipFilesDecodeOrSayWhyNot) {
  testing::ScratchFolder folder;
  // Half a second at 8000 samples a second in one channel gives the 4000 samples expected below.
  folder.Write("half.wav", testing::WaveFile(0.5, 8000));
  folder.Write("noise.wav", "RIFF and nothing more");
  DecodedClip clip;
  std::string error;
  ASSERT_TRUE(DecodeClipFile(folder / "half.wav", clip, error)) << error;
  EXPECT_EQ(clip.channels, 1);
  EXPECT_EQ(clip.sampleRate, 8000);
  EXPECT_EQ(clip.samples.size(), 4000U);
  EXPECT_FLOAT_EQ(ClipFileDuration(folder / "half.wav"), 0.5F);
  EXPECT_FALSE(DecodeClipFile(folder / "noise.wav", clip, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(DecodeClipFile(folder / "missing.wav", clip, error));
  // The duration call has no error text to fill; a file it can't read counts as 0 seconds.
  EXPECT_EQ(ClipFileDuration(folder / "missing.wav"), 0.0F);
}

TEST(SdlAudioTest, OpenAlSourcesPlayStopAndPauseTheirClips) {
  testing::UseOffscreenDrivers();
  std::string error;
  std::unique_ptr<OpenAlAudioDevice> device = OpenAlAudioDevice::Open("", error);
  ASSERT_NE(device, nullptr) << error;
  testing::ScratchFolder folder;
  // Thirty seconds, and looping below, so the clip can't run out while the checks are made in real
  // time.
  folder.Write("long.wav", testing::WaveFile(30.0));
  folder.Write("broken.wav", "not a sound");

  std::unique_ptr<AudioSource> source = device->CreateSource();
  source->SetClip(Clip("long", folder / "long.wav"));
  source->SetVolume(0.25F);
  source->SetPitch(1.5F);
  source->SetLoop(true);
  device->SetMasterVolume(0.5F);
  // The source gives back its own setting, not the product with the master volume, which would be
  // 0.125.
  EXPECT_EQ(source->volume(), 0.25F);
  EXPECT_EQ(source->pitch(), 1.5F);
  EXPECT_TRUE(source->loop());
  EXPECT_EQ(device->masterVolume(), 0.5F);
  EXPECT_FALSE(source->isPlaying());
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  source->UnPause();
  EXPECT_TRUE(source->isPlaying());
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0F);

  // Starts only now, so that the count below holds just what the broken clip causes.
  ScopedLogCapture log;
  std::unique_ptr<AudioSource> other = device->CreateSource();
  other->SetClip(Clip("broken", folder / "broken.wav"));
  // A second source with a second clip object for the same file: the message must be remembered
  // beyond one source or one handle.
  std::unique_ptr<AudioSource> again = device->CreateSource();
  again->SetClip(Clip("broken", folder / "broken.wav"));
  again->Play();
  EXPECT_FALSE(again->isPlaying());
  ASSERT_EQ(log.lines().size(), 1U) << "a clip that does not decode is told once";
  EXPECT_TRUE(log.HasPrefix("Audio: clip " + (folder / "broken.wav") + " cannot be played: "));
}

}  // namespace
}  // namespace ps
