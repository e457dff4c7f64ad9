// The recording audio device: playback follows the advanced time at the source's pitch, and every event is kept.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "backends/headless/audio_recorder.h"
#include "base/log.h"

namespace ps {
namespace {

// Moves a recording audio device through time by hand and compares what its sources and its event
// list report with written-out values. The tests take sources from the device, give them clips,
// and call Advance; playback ends on those advanced seconds, not on a real clock. Sources belong
// to the test through unique_ptr while the device keeps track of them, so the last test lets each
// side go first. The clips built here carry just a name and a length, because the checks look at
// nothing else in them.
ClipHandle Clip(const char* name, float duration) {
  return std::make_shared<const AudioClip>(AudioClip{name, {}, duration});
}

// A clip lasts its duration divided by the pitch: 3.0 seconds at pitch 0.75 take 4.0 seconds, so
// it still plays after 3.0 and 3.98 and has ended at 4.0.
TEST(RecordingAudioTest, PlaybackEndsAfterTheDurationAtPitchUnlessLooping) {
  struct Case {
    const char* what;
    float duration;
    float pitch;
    bool loop;
    std::vector<double> steps;       // seconds advanced before each check
    std::vector<bool> playingAfter;  // isPlaying after each step
  } cases[] = {
      {"pitch 1", 2.0F, 1.0F, false, {1.0, 0.99, 0.01}, {true, true, false}},
      {"pitch 2 runs twice as fast", 2.0F, 2.0F, false, {0.5, 0.49, 0.01}, {true, true, false}},
      {"pitch 0.75 runs slower", 3.0F, 0.75F, false, {3.0, 0.98, 0.02}, {true, true, false}},
      {"loop never ends", 1.0F, 1.0F, true, {0.7, 0.7, 10.0}, {true, true, true}},
      {"unknown length ends at the first frame", 0.0F, 1.0F, false, {0.0, 0.016}, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingAudioDevice device;
    std::unique_ptr<AudioSource> source = device.CreateSource();
    source->SetClip(Clip("kick", c.duration));
    source->SetPitch(c.pitch);
    source->SetLoop(c.loop);
    source->Play();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      // The steps add up on one device. The unknown-length row first advances by 0.0, which must
      // not end the clip; only a step that moves time does.
      device.Advance(c.steps[i]);
      EXPECT_EQ(source->isPlaying(), c.playingAfter[i]) << "after step " << i;
    }
    // An ended clip must leave exactly one End event. The loop leaves none, although 11.4 seconds
    // pass over a clip of one second.
    const bool ended = !c.playingAfter.back();
    EXPECT_EQ(device.EventsFor("kick", AudioEvent::Kind::End).size(), ended ? 1U : 0U);
  }
}

TEST(RecordingAudioTest, EventsKeepTheStateAtTheirMoment) {
  RecordingAudioDevice device;
  std::unique_ptr<AudioSource> kick = device.CreateSource();
  std::unique_ptr<AudioSource> crowd = device.CreateSource();
  kick->SetClip(Clip("ball kick", 0.5F));
  crowd->SetClip(Clip("crowd sounds", 30.0F));
  crowd->SetLoop(true);

  device.SetMasterVolume(0.8F);
  kick->SetPitch(0.75F);
  kick->Play();
  // Changed after Play but before time moves, so the Play event must keep 0.75 while the later End
  // event shows 1.0.
  kick->SetPitch(1.0F);
  crowd->SetVolume(1.5F);  // clamped
  crowd->Play();
  // The kick's half second runs out inside this step. Its End event carries 1.0, the time reached
  // by the whole step, not 0.5.
  device.Advance(1.0);
  crowd->Stop();
  crowd->Stop();  // already stopped: nothing more recorded
  device.SetMasterVolume(0.0F);
  kick->Play();

  const std::vector<AudioEvent>& events = device.events();
  // This has to stop the test on a mismatch, since the loop below indexes expected by the number
  // of recorded events.
  ASSERT_EQ(events.size(), 5U);
  // Sources are numbered from 1 in the order of creation, and the last value is the total time
  // advanced. Setting the master volume records no event of its own.
  const AudioEvent expected[] = {
      {AudioEvent::Kind::Play, 1, "ball kick", 1.0F, 0.75F, false, 0.8F, 0.0},
      {AudioEvent::Kind::Play, 2, "crowd sounds", 1.0F, 1.0F, true, 0.8F, 0.0},
      {AudioEvent::Kind::End, 1, "ball kick", 1.0F, 1.0F, false, 0.8F, 1.0},
      {AudioEvent::Kind::Stop, 2, "crowd sounds", 1.0F, 1.0F, true, 0.8F, 1.0},
      {AudioEvent::Kind::Play, 1, "ball kick", 1.0F, 1.0F, false, 0.0F, 1.0},
  };
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].kind, expected[i].kind);
    EXPECT_EQ(events[i].source, expected[i].source);
    EXPECT_EQ(events[i].clip, expected[i].clip);
    EXPECT_FLOAT_EQ(events[i].volume, expected[i].volume);
    EXPECT_FLOAT_EQ(events[i].pitch, expected[i].pitch);
    EXPECT_EQ(events[i].loop, expected[i].loop);
    EXPECT_FLOAT_EQ(events[i].masterVolume, expected[i].masterVolume);
    EXPECT_DOUBLE_EQ(events[i].at, expected[i].at);
  }
  EXPECT_EQ(device.PlayedClips(), (std::vector<std::string>{"ball kick", "crowd sounds", "ball kick"}));
}

TEST(RecordingAudioTest, PauseHoldsThePositionAndPlayRestarts) {
  RecordingAudioDevice device;
  std::unique_ptr<AudioSource> intro = device.CreateSource();
  intro->SetClip(Clip("menu intro", 20.0F));
  intro->Play();
  device.Advance(5.0);
  intro->Pause();
  // A paused source ignores this time, so UnPause goes on from 5.0 and one more second gives 6.0.
  device.Advance(100.0);
  EXPECT_FALSE(intro->isPlaying());
  EXPECT_FLOAT_EQ(intro->time(), 5.0F);
  intro->UnPause();
  device.Advance(1.0);
  EXPECT_FLOAT_EQ(intro->time(), 6.0F);
  intro->Play();
  EXPECT_FLOAT_EQ(intro->time(), 0.0F);
  EXPECT_TRUE(device.IsPlaying("menu intro"));
  intro->SetClip(Clip("menu music", 10.0F));
  EXPECT_FALSE(intro->isPlaying()) << "a new clip stops the old one";
  EXPECT_FALSE(device.IsPlaying("menu intro"));
}

TEST(RecordingAudioTest, SourcesComeAndGoAndNeedAClip) {
  auto device = std::make_unique<RecordingAudioDevice>();
  std::unique_ptr<AudioSource> first = device->CreateSource();
  {
    // The second source dies with this block, and the device must drop it from its list of raw
    // pointers.
    std::unique_ptr<AudioSource> second = device->CreateSource();
    EXPECT_EQ(device->sources().size(), 2U);
  }
  EXPECT_EQ(device->sources(), (std::vector<const AudioSource*>{first.get()}));
  EXPECT_FLOAT_EQ(first->volume(), 1.0F);
  EXPECT_FLOAT_EQ(first->pitch(), 1.0F);
  EXPECT_FALSE(first->loop());

  ScopedLogCapture log;
  // Without a clip, Play is refused: it logs one line, records no event and leaves the source
  // stopped.
  first->Play();
  EXPECT_FALSE(first->isPlaying());
  EXPECT_TRUE(device->events().empty());
  EXPECT_EQ(log.lines().size(), 1U);

  first->SetClip(Clip("click2", 0.2F));
  first->Play();
  device.reset();
  first->Stop();  // the device is gone: nothing to reach, nothing to crash
  EXPECT_FALSE(first->isPlaying());
}

}  // namespace
}  // namespace ps
