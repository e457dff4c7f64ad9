// The game's music and effects: the menu theme and the crowd by scene with fades, four effects and the mute switch.
#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/event.h"
#include "platform/audio.h"
#include "platform/engine_local.h"
#include "platform/game_object.h"
#include "platform/tween.h"

namespace ps {

class AudioPlayer;
class Scene;

// Stored-settings key of the mute switch: 1 when muted; anything else, or no key, is not muted.
inline constexpr std::string_view kMuteKey = "Mute";

// The clips, each also the name of the child object that carries its player.
inline constexpr std::string_view kMenuIntroClip = "menu intro";
inline constexpr std::string_view kMenuMusicClip = "menu music";
inline constexpr std::string_view kCrowdClip = "crowd sounds";
inline constexpr std::string_view kButtonClip = "click2";
inline constexpr std::string_view kGoalClip = "goal score";
inline constexpr std::string_view kBallKickClip = "ball kick";
inline constexpr std::string_view kBallBounceClip = "ball bounce";
inline constexpr std::array<std::string_view, 7> kSoundClipNames = {
    kMenuIntroClip, kMenuMusicClip, kCrowdClip, kButtonClip, kGoalClip, kBallKickClip, kBallBounceClip};

// Fade times in seconds, and how long before the intro's end the menu loop fades in.
inline constexpr float kMenuFadeSeconds = 5.0F;
inline constexpr float kCrowdFadeSeconds = 2.0F;
inline constexpr float kIntroCrossFadeLead = 15.0F;
// The kick's pitch is drawn from this closed range.
inline constexpr float kKickPitchMin = 0.75F;
inline constexpr float kKickPitchMax = 1.0F;

// What the scene's setup gives the sound manager.
struct SoundManagerParams {
  float volume = 1.0F;  // master output volume when not muted
  // Clips loaded at wake-up from "<clipFolder>/<name>"; a missing one is left out (the loader logs it).
  std::vector<std::string> clipNames{kSoundClipNames.begin(), kSoundClipNames.end()};
  std::string clipFolder = "Sounds";
};

// A long-lived component under the first-instance rule. Music follows the loaded scene: the menu theme on
// "MainMenu", the crowd on "Gameplay". Each clip gets one player, a child object named after the clip.
class SoundManager : public Component {
 public:
  // Takes the volume and the clips to load at wake-up from `params`.
  explicit SoundManager(SoundManagerParams params = {});

  // The single live instance; null when there is none.
  static const EngineInstance<SoundManager> Instance;

 private:
  bool m_Mute = false;
  bool m_MuteLoaded = false;

 public:
  // Master output volume when not muted.
  float volume = 1.0F;
  // The sounds, known by their names; the setup may fill it, the params' clips are added at wake-up.
  std::vector<ClipHandle> clips;
  // Players known by their object's name; borrowed: each lives on a child of this object (or one the
  // setup made that lives as long as this one).
  std::vector<AudioPlayer*> audioSources;

 private:
  TweenHandle MenuIntroSeq;

 public:
  // The mute state, read from the stored settings on first use.
  bool Mute();
  // Sets the mute state, applies it to the master volume and stores it (not flushed).
  void SetMute(bool value);

  // Starts the music of the active scene: the menu theme on "MainMenu", the crowd on "Gameplay".
  void SceneWasLoaded();
  // Reads the stored mute state once per instance; later calls do nothing.
  void LoadMute();
  // Sets the master output volume: 0 when muted, else `volume`.
  void UpdateMute();
  // Stores the mute state under "Mute" (1 or 0) and flushes the stored settings, so a crash keeps it.
  void SaveMute();

  // The player of the clip named `clipname`, made on first use as a child object of that name; null when
  // no clip has that name. Valid while this component lives.
  AudioPlayer* GetAudioSourceWithClip(std::string_view clipname);

  // The effects; each does nothing (and logs once) when its clip is missing.
  void PlayButtonSound();
  void PlayGoalSound();
  // Plays the kick at a random pitch in [0.75, 1].
  void PlayBallKick();
  void PlayBallBounce();
  // Sets the pitch of `audioSource` to a draw of the game's random source in [0.75, 1].
  static void SetRandomPitch(AudioPlayer& audioSource);

  // Stops the crowd and plays the intro, cross-fading into the looping menu music 15 s before its end.
  void MainMenuMusicIntro();
  // Stops the intro's timeline and fades the intro and the menu music out over 5 s.
  void MainMenuMusicStop();
  // Fades the menu theme out and restarts the looping crowd at volume 1.
  void GamePlayMusic();
  // Fades the crowd out over 2 s.
  void GamePlayMusicStop();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // GetAudioSourceWithClip, logging a missing clip the first time it is asked for.
  AudioPlayer* Player(std::string_view clipname);
  // Plays the clip's player from its start, if there is one.
  void Play(std::string_view clipname);
  // Fades the player's volume from its current value to 0, then stops it; tagged with the player.
  void FadeOutAndStop(AudioPlayer& player, float seconds);
  // Cancels the fades tagged with `player` without completing them.
  void CancelFades(const AudioPlayer* player);
  void OnSceneLoaded();

  SoundManagerParams params_;
  std::set<std::string, std::less<>> reportedMissing_;
  ListenerId sceneLoadedListener_ = 0;
};

// Makes the root object "SoundManager" of `scene` carrying a SoundManager; for the setup of every scene
// that may be loaded first. The copy a later load brings destroys itself at wake-up.
GameObject& AddSoundManager(Scene& scene, SoundManagerParams params = {});

}  // namespace ps
