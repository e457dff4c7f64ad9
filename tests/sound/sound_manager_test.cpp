// The sound manager and the mute button: mute state, music by scene with its fades, effects and players.
#include "sound/sound_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/headless_engine.h"
#include "base/log.h"
#include "base/random.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "sound/audio_player.h"
#include "sound/ui_sound_toggle.h"

namespace ps {
namespace {

using Kind = AudioEvent::Kind;

// Runs the sound manager on a headless engine whose audio records plays, ends and volumes, and
// compares them with the expected timing. SoundWorld registers silent clips of known length and
// the scenes, and Load enters a scene and runs its first frame. From there the tests step time on
// and look at volumes through Source or at the recorded events. Mute state passes through the
// settings and has to be stored before the manager first reads it. The frame time is a power of
// two, so sums of frames hit the checked seconds without rounding.
constexpr double kFrame = 0.125;  // exact in binary, so fades land on whole frames
constexpr float kVolume = 0.8F;
constexpr float kIntroLength = 24.0F;

// Float draws give min + fraction * (max - min) and remember the range asked for.
struct PinnedRandom final : RandomSource {
  explicit PinnedRandom(float f) : fraction(f) {}
  float fraction;
  // Below any range the tests expect, so a draw that never happened shows up.
  float askedMin = -1.0F;
  float askedMax = -1.0F;
  float Range(float min, float max) override {
    askedMin = min;
    askedMax = max;
    return min + fraction * (max - min);
  }
  // Whole-number draws are pinned to the lowest value and leave the remembered range alone.
  int Range(int min, int /*max*/) override { return min; }
};

HeadlessParams EngineParams() {
  HeadlessParams params;
  params.frameTime = kFrame;
  return params;
}

// Both scenes carry a sound manager (the copy of a later load destroys itself); the menu has the mute button.
class SoundWorld {
 public:
  // The stored value is written before a scene is loaded, so the manager finds it when it starts.
  // Without one the key stays missing, as on a first launch.
  explicit SoundWorld(std::optional<int> storedMute = std::nullopt) {
    if (storedMute) engine_.memorySettings().SetInt("Mute", *storedMute);
    // The lengths matter for the timing checks: the end of the 24 s intro decides when the menu
    // loop comes in.
    const std::pair<std::string_view, float> lengths[] = {
        {kMenuIntroClip, kIntroLength}, {kMenuMusicClip, 19.2F}, {kCrowdClip, 20.0F},
        {kButtonClip, 0.04F},           {kGoalClip, 2.0F},       {kBallKickClip, 0.15F},
        {kBallBounceClip, 0.1F}};
    for (const auto& [name, seconds] : lengths)
      engine_.memoryResources().AddClip("Sounds/" + std::string(name), seconds);
    soundOn_ = engine_.memoryResources().AddPicture("UI/sound on");
    soundOff_ = engine_.memoryResources().AddPicture("UI/sound off");
    // Empty, for tests that build their manager by hand.
    engine_.AddScene("Boot", [](Scene&) {});
    // The scene functions run at each load and reach this object through `this`, so it must stay
    // where it is while the engine is in use.
    engine_.AddScene("MainMenu", [this](Scene& scene) {
      AddSoundManager(scene, params_);
      GameObject& button = scene.CreateObject("SoundButton");
      button.AddComponent<Image>();
      button.AddComponent<Button>();
      auto& toggle = button.AddComponent<UI_SoundToggle>();
      toggle.soundOn = soundOn_;
      toggle.soundOff = soundOff_;
    });
    engine_.AddScene("Gameplay", [this](Scene& scene) { AddSoundManager(scene, params_); });
  }

  // Loads `scene` and runs its first frame.
  void Load(std::string_view scene) {
    engine_.LoadScene(scene);
    engine_.Step();
  }
  void RunFor(double seconds) { engine_.StepSeconds(seconds); }
  // Runs on to each check's `after` (seconds counted from `elapsed` seconds ago) and verifies it there.
  template <class Check, std::size_t N, class Verify>
  void AtEach(const Check (&checks)[N], double elapsed, Verify verify) {
    // The times must rise, since only the difference is run: checks at 1.0 and 2.5 step 1.0 s and
    // then 1.5 s.
    for (const Check& c : checks) {
      SCOPED_TRACE(c.after);
      RunFor(c.after - elapsed);
      elapsed = c.after;
      verify(c);
    }
  }

  // Looked up on each call rather than kept. A manager must exist, as the pointer is followed
  // unchecked.
  SoundManager& sound() { return *SoundManager::Instance.of(engine_); }
  // The clip must be one the manager can find, because an unknown name gives a null player. Asking
  // for a known one may create its player.
  AudioSource& Source(std::string_view clip) { return sound().GetAudioSourceWithClip(clip)->source(); }
  std::vector<AudioEvent> Events(std::string_view clip, Kind kind = Kind::Play) {
    return engine_.recordingAudio().EventsFor(clip, kind);
  }
  UI_SoundToggle& toggle() { return *engine_.FindObjectOfType<UI_SoundToggle>(); }
  const PictureHandle& shownPicture() { return toggle().GetComponent<Image>()->sprite; }

  HeadlessEngine engine_{EngineParams()};
  SoundManagerParams params_{kVolume};
  PictureHandle soundOn_;
  PictureHandle soundOff_;
};

// Each test has its own engine, so a random source a test installs goes with it.
class SoundManagerTest : public testing::Test, public SoundWorld {};

TEST(SoundManagerMuteTest, StoredMuteSetsTheMasterVolumeAndThePictureAtStart) {
  // Only a stored 1 mutes; the cases 2 and -1 count as sound on, just like a missing value.
  struct Case {
    const char* what;
    std::optional<int> stored;
    bool muted;
  } cases[] = {
      {"first launch", std::nullopt, false}, {"0", 0, false}, {"1", 1, true}, {"2", 2, false}, {"-1", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundWorld world(c.stored);
    world.Load("MainMenu");
    world.engine_.Step();
    EXPECT_EQ(world.sound().Mute(), c.muted);
    EXPECT_FLOAT_EQ(world.engine_.recordingAudio().masterVolume(), c.muted ? 0.0F : kVolume);
    EXPECT_EQ(world.shownPicture(), c.muted ? world.soundOff_ : world.soundOn_);
  }
}

TEST_F(SoundManagerTest, TogglingTwiceWritesOneThenZeroAndEachSurvivesACrash) {
  Load("MainMenu");
  RunFor(1.0);
  EXPECT_EQ(shownPicture(), soundOn_);
  struct Click {
    int stored;
    float master;
    const PictureHandle* picture;
  } clicks[] = {{1, 0.0F, &soundOff_}, {0, kVolume, &soundOn_}};
  // Going back to the saved settings drops whatever was not flushed, so the number read after each
  // click proves that the click itself saved it. The -1 would show a missing key.
  for (const Click& c : clicks) {
    toggle().GetComponent<Button>()->Click();
    EXPECT_FLOAT_EQ(engine_.recordingAudio().masterVolume(), c.master);
    EXPECT_EQ(shownPicture(), *c.picture);
    // What a restart after a crash finds.
    engine_.memorySettings().RevertToSaved();
    EXPECT_EQ(engine_.memorySettings().GetInt("Mute", -1), c.stored);
  }
}

TEST_F(SoundManagerTest, MuteSetBeforeTheFirstReadIsKept) {
  engine_.memorySettings().SetInt("Mute", 0);
  auto& manager = engine_.CreateObject("SoundManager").AddComponent<SoundManager>(params_);
  // The stored 0 has not been read yet. Reading it later must not overwrite the value set here.
  manager.SetMute(true);
  EXPECT_TRUE(manager.Mute());
  EXPECT_EQ(engine_.memorySettings().GetInt("Mute"), 1);
  EXPECT_FLOAT_EQ(engine_.recordingAudio().masterVolume(), 0.0F);
}

TEST_F(SoundManagerTest, MenuIntroCrossFadesIntoTheLoopFifteenSecondsBeforeItsEnd) {
  ScopedLogCapture log;
  Load("MainMenu");
  ASSERT_TRUE(engine_.StepUntil([&] { return engine_.recordingAudio().IsPlaying(kMenuIntroClip); }, 3));
  EXPECT_EQ(log.Count("SOUND: start main menu music"), 1);
  EXPECT_FLOAT_EQ(Source(kMenuIntroClip).volume(), 1.0F);
  ASSERT_TRUE(engine_.StepUntil([&] { return engine_.recordingAudio().IsPlaying(kMenuMusicClip); }, 200));
  // Measured from the intro's own start: 24 s less 15 s puts the loop 9 s later, give or take one
  // frame.
  const double introAt = Events(kMenuIntroClip).front().at;
  // The intro starts with the timeline's first frame, one frame after it was made.
  EXPECT_NEAR(Events(kMenuMusicClip).front().at - introAt, kIntroLength - 15.0, kFrame * 1.01);
  EXPECT_TRUE(Source(kMenuMusicClip).loop());
  EXPECT_FLOAT_EQ(Events(kMenuMusicClip).front().volume, 0.0F);  // starts where its fade-in starts

  // Both volumes move in a straight line over 5 s, in opposite directions: after 1 s the intro is
  // at 1 - 1/5 = 0.8 and the loop at 0.2. The check at 20 s lies past the intro's end.
  struct Check {
    double after;  // seconds since the loop started
    float intro;
    float music;
  } checks[] = {{0.0, 1.0F, 0.0F}, {1.0, 0.8F, 0.2F}, {2.5, 0.5F, 0.5F}, {5.0, 0.0F, 1.0F}, {20.0, 0.0F, 1.0F}};
  AtEach(checks, 0.0, [&](const Check& c) {
    EXPECT_NEAR(Source(kMenuIntroClip).volume(), c.intro, 1e-4);
    EXPECT_NEAR(Source(kMenuMusicClip).volume(), c.music, 1e-4);
  });
  // The intro played out silently to its end; the loop goes on.
  ASSERT_EQ(Events(kMenuIntroClip, Kind::End).size(), 1U);
  // The fade to zero does not stop the intro, so its end comes at its full length.
  EXPECT_NEAR(Events(kMenuIntroClip, Kind::End).front().at - introAt, kIntroLength, kFrame);
  EXPECT_TRUE(engine_.recordingAudio().IsPlaying(kMenuMusicClip));
  // Still a single start, so the going round of the loop is not recorded as another play.
  EXPECT_EQ(Events(kMenuMusicClip).size(), 1U);
}

TEST_F(SoundManagerTest, MatchBeforeTheCrossFadeKillsTheTimelineAndFadesTheMenuOut) {
  ScopedLogCapture log;
  Load("MainMenu");
  // Three seconds is well before the cross-fade at 9 s, so the timeline still has the loop ahead
  // of it.
  RunFor(3.0);
  Load("Gameplay");
  EXPECT_EQ(log.Count("SOUND: stop main menu music"), 1);
  const AudioSource* crowd = engine_.recordingAudio().FindPlaying(kCrowdClip);
  ASSERT_NE(crowd, nullptr);
  EXPECT_FLOAT_EQ(crowd->volume(), 1.0F);
  EXPECT_TRUE(crowd->loop());

  // The menu fades over 5 s, so at 4.875 s, one frame before the end, 1 - 4.875/5 = 0.025 is left.
  // The intro stops when it reaches zero, unlike in the cross-fade, where it plays on silently.
  struct Check {
    double after;  // seconds since the match scene's first frame
    float volume;  // of the intro and the music alike
    bool introPlaying;
  } checks[] = {{2.5, 0.5F, true}, {4.875, 0.025F, true}, {5.0, 0.0F, false}, {30.0, 0.0F, false}};
  // Nothing has elapsed yet: Load has just run the match scene's first frame, from which the times
  // count.
  AtEach(checks, 0.0, [&](const Check& c) {
    EXPECT_NEAR(Source(kMenuIntroClip).volume(), c.volume, 1e-4);
    EXPECT_NEAR(Source(kMenuMusicClip).volume(), c.volume, 1e-4);
    EXPECT_EQ(Source(kMenuIntroClip).isPlaying(), c.introPlaying);
  });
  // The run went far past the moment of the cross-fade, so a timeline left alive would have
  // started the loop by now.
  EXPECT_TRUE(Events(kMenuMusicClip).empty());
  EXPECT_FLOAT_EQ(crowd->volume(), 1.0F);
}

TEST(SoundManagerReturnTest, BackToTheMenuFadesTheCrowdWhileTheIntroStartsAtOnce) {
  // A short match leaves the menu theme's fade-out running; the menu's return must cancel it.
  for (const double matchSeconds : {10.0, 2.0}) {
    // After 10 s the 5 s fade of the menu theme is over; after 2 s it is still under way.
    SCOPED_TRACE(matchSeconds);
    SoundWorld world;
    ScopedLogCapture log;
    world.Load("MainMenu");
    world.Load("Gameplay");
    world.RunFor(matchSeconds);
    // Cleared so that the intro's start counted below belongs to the return and not to the first
    // visit.
    world.engine_.recordingAudio().ClearEvents();
    world.Load("MainMenu");
    world.engine_.Step();  // the timeline's first frame
    // One manager survives: the menu's copy destroyed itself, so the theme starts once per visit.
    EXPECT_EQ(log.Count("SOUND: start main menu music"), 2);
    ASSERT_EQ(world.Events(kMenuIntroClip).size(), 1U);
    EXPECT_FLOAT_EQ(world.Events(kMenuIntroClip).front().volume, 1.0F);

    // The crowd fades faster than the menu, over 2 s, which gives 0.5 after one second. It stops
    // once silent.
    struct Check {
      double after;  // seconds since the menu's load
      float crowd;
      bool crowdPlaying;
    } checks[] = {{1.0, 0.5F, true}, {2.0, 0.0F, false}, {6.0, 0.0F, false}};
    // One frame has already passed since the load's own first frame, because of the extra step
    // above, so the first run is 0.875 s.
    world.AtEach(checks, kFrame, [&](const Check& c) {
      EXPECT_NEAR(world.Source(kCrowdClip).volume(), c.crowd, 1e-4);
      EXPECT_EQ(world.Source(kCrowdClip).isPlaying(), c.crowdPlaying);
      EXPECT_FLOAT_EQ(world.Source(kMenuIntroClip).volume(), 1.0F);
      EXPECT_TRUE(world.Source(kMenuIntroClip).isPlaying());
    });
  }
}

TEST_F(SoundManagerTest, KickPitchIsDrawnFromThreeQuartersToOne) {
  Load("MainMenu");
  struct Case {
    // The pitch is 0.75 plus this share of the 0.25 range: 0.5 gives 0.875.
    float fraction;
    float pitch;
  } cases[] = {{0.0F, 0.75F}, {1.0F, 1.0F}, {0.5F, 0.875F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction);
    auto pinned = std::make_unique<PinnedRandom>(c.fraction);
    // Taken before the move, since the engine owns the source afterwards. The reference holds
    // until the next round installs another.
    PinnedRandom& draws = *pinned;
    engine_.SetRandom(std::move(pinned));
    engine_.recordingAudio().ClearEvents();
    sound().PlayBallKick();
    // Bounce and button are played after the kick, so a pitch drawn for them would show in their
    // events, or in the remembered range if it differed.
    sound().PlayBallBounce();
    sound().PlayButtonSound();
    EXPECT_FLOAT_EQ(draws.askedMin, 0.75F);
    EXPECT_FLOAT_EQ(draws.askedMax, 1.0F);
    ASSERT_EQ(engine_.recordingAudio().PlayedClips(), (std::vector<std::string>{"ball kick", "ball bounce", "click2"}));
    EXPECT_FLOAT_EQ(Events(kBallKickClip).front().pitch, c.pitch);
    EXPECT_FLOAT_EQ(Events(kBallBounceClip).front().pitch, 1.0F);
    EXPECT_FLOAT_EQ(Events(kButtonClip).front().pitch, 1.0F);
  }
}

TEST_F(SoundManagerTest, EachClipHasOnePlayerOnAChildNamedAfterIt) {
  // This scene brings no manager, so the one made here is the only one.
  Load("Boot");
  auto& manager = engine_.CreateObject("SoundManager").AddComponent<SoundManager>(params_);
  // A player set up by hand, with its own pitch, and entered in the manager's list. The manager
  // must use it instead of making a second one for the same clip.
  GameObject& configured = manager.gameObject().CreateChild(std::string(kBallBounceClip));
  auto& bounce = configured.AddComponent<AudioPlayer>();
  bounce.source().SetClip(engine_.resources().LoadClip("Sounds/ball bounce"));
  bounce.source().SetPitch(1.25F);
  manager.audioSources.push_back(&bounce);

  AudioPlayer* kick = manager.GetAudioSourceWithClip(kBallKickClip);
  ASSERT_NE(kick, nullptr);
  // The first call made the player; the second has to find that one again.
  EXPECT_EQ(manager.GetAudioSourceWithClip(kBallKickClip), kick);
  EXPECT_EQ(&kick->gameObject(), manager.gameObject().FindChild(kBallKickClip));
  EXPECT_EQ(kick->source().clip()->name, kBallKickClip);
  EXPECT_EQ(manager.GetAudioSourceWithClip(kBallBounceClip), &bounce);
  EXPECT_EQ(manager.GetAudioSourceWithClip("no such clip"), nullptr);
  // One child for the bounce and one for the kick. The unknown name must not leave an empty child
  // behind.
  EXPECT_EQ(manager.gameObject().childCount(), 2);

  manager.PlayBallBounce();
  ASSERT_EQ(Events(kBallBounceClip).size(), 1U);
  // Playing must not reset the pitch that was set on the player.
  EXPECT_FLOAT_EQ(Events(kBallBounceClip).front().pitch, 1.25F);
}

TEST_F(SoundManagerTest, MissingClipsPlayNothingAndAreReportedOnce) {
  // Removed before the scene is loaded, so the manager never sees these two clips.
  engine_.memoryResources().Remove("Sounds/goal score");
  engine_.memoryResources().Remove("Sounds/menu intro");
  ScopedLogCapture log;
  Load("MainMenu");
  engine_.Step();
  EXPECT_EQ(log.Count("Resource not found: Sounds/goal score"), 1);
  sound().PlayGoalSound();
  // Played twice, so that a report made on each call would be counted as two.
  sound().PlayGoalSound();
  EXPECT_TRUE(Events(kGoalClip).empty());
  EXPECT_EQ(log.Count("SOUND: no clip named goal score"), 1);
  // Without an intro the menu loop fades in at once.
  ASSERT_TRUE(engine_.recordingAudio().IsPlaying(kMenuMusicClip));
  // One fade length later the loop has to be at full volume, even though there was no intro to
  // fade against.
  RunFor(kMenuFadeSeconds);
  EXPECT_FLOAT_EQ(Source(kMenuMusicClip).volume(), 1.0F);
}

}  // namespace
}  // namespace ps
