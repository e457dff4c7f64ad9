/*
 * Chooses the music from the active scene's name, cross-fades between tracks and plays the
 * effects, with one player per clip name. Start and the scene-loaded listener both apply the mute
 * state and then call SceneWasLoaded. The menu path first fades out the crowd and the gameplay
 * path first fades out the menu theme, so each start method also ends the other's music.
 * Standalone fades are tweens tagged with their player, which is how CancelFades finds them, while
 * the menu intro's steps sit in the MenuIntroSeq timeline. Muting changes just the master volume,
 * so sources keep playing and fading underneath.
 */
#include "sound/sound_manager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/log.h"
#include "base/random.h"
#include "platform/engine.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/single_instance.h"
#include "sound/audio_player.h"

namespace ps {
namespace {

constexpr std::string_view kMainMenuScene = "MainMenu";
constexpr std::string_view kGameplayScene = "Gameplay";
// Volume fades move evenly; a curve would make the cross-fade dip or swell.
constexpr Ease kFadeEase = Ease::Linear;

// The volume of `player` as a tween setter.
TweenSetter<float> VolumeSetter(AudioPlayer& player) {
  return [&player](float v) { player.source().SetVolume(v); };
}

}  // namespace

const EngineInstance<SoundManager> SoundManager::Instance;

SoundManager::SoundManager(SoundManagerParams params) : volume(params.volume), params_(std::move(params)) {}

void SoundManager::Awake() {
  // An instance that loses the claim loads no clips.
  if (!ClaimInstance(Instance, *this)) return;
  for (const std::string& name : params_.clipNames) {
    if (ClipHandle clip = engine().resources().LoadClip(params_.clipFolder + "/" + name)) clips.push_back(clip);
  }
}

void SoundManager::Start() {
  UpdateMute();
  // Called directly for the scene that is already active, since the listener is added only on the
  // next line.
  SceneWasLoaded();
  sceneLoadedListener_ = engine().sceneLoaded().AddListener([this](Scene&) { OnSceneLoaded(); });
}

void SoundManager::OnDestroy() {
  // Zero means Start never registered a listener, as when the object is destroyed before it
  // starts.
  if (sceneLoadedListener_ != 0) engine().sceneLoaded().RemoveListener(sceneLoadedListener_);
}

void SoundManager::OnSceneLoaded() {
  // The listener stays registered until OnDestroy runs, so a destroyed object could still be
  // called here and must not start music.
  if (gameObject().isDestroyed()) return;
  UpdateMute();
  SceneWasLoaded();
}

bool SoundManager::Mute() {
  LoadMute();
  return m_Mute;
}

void SoundManager::SetMute(bool value) {
  // Loaded first, so a first read cannot overwrite the value being set.
  LoadMute();
  m_Mute = value;
  UpdateMute();
  SaveMute();
}

void SoundManager::SceneWasLoaded() {
  const std::string& scene = engine().activeScene().name();
  // In a scene with any other name, whatever is playing carries on.
  if (scene == kMainMenuScene) {
    MainMenuMusicIntro();
  } else if (scene == kGameplayScene) {
    GamePlayMusic();
  }
}

void SoundManager::LoadMute() {
  if (m_MuteLoaded) return;
  m_Mute = engine().settings().GetInt(kMuteKey, 0) == 1;
  m_MuteLoaded = true;
}

void SoundManager::UpdateMute() {
  LoadMute();
  // A change to `volume` is heard once this runs again, at the next scene load or SetMute.
  engine().audio().SetMasterVolume(m_Mute ? 0.0F : volume);
}

void SoundManager::SaveMute() {
  LoadMute();
  engine().settings().SetInt(kMuteKey, m_Mute ? 1 : 0);
  engine().settings().Save();
}

AudioPlayer* SoundManager::GetAudioSourceWithClip(std::string_view clipname) {
  // The clip is looked up before the players, so a player whose name matches no clip is not
  // returned. Null handles, possible in a list filled by the setup, are skipped.
  const auto clip =
      std::find_if(clips.begin(), clips.end(), [&](const ClipHandle& c) { return c && c->name == clipname; });
  if (clip == clips.end()) return nullptr;
  for (AudioPlayer* player : audioSources) {
    // Matching by object name also finds players made by the setup; those keep the clip they
    // already have.
    if (player != nullptr && player->gameObject().name() == clipname) return player;
  }
  GameObject& holder = gameObject().CreateChild(std::string(clipname));
  auto& player = holder.AddComponent<AudioPlayer>();
  player.source().SetClip(*clip);
  audioSources.push_back(&player);
  return &player;
}

AudioPlayer* SoundManager::Player(std::string_view clipname) {
  AudioPlayer* player = GetAudioSourceWithClip(clipname);
  // emplace reports true just for the first insertion of a name, so an effect requested again and
  // again logs its missing clip once.
  if (player == nullptr && reportedMissing_.emplace(clipname).second) {
    Log("SOUND: no clip named " + std::string(clipname));
  }
  return player;
}

void SoundManager::Play(std::string_view clipname) {
  if (AudioPlayer* player = Player(clipname)) player->source().Play();
}

void SoundManager::PlayButtonSound() { Play(kButtonClip); }

void SoundManager::PlayGoalSound() { Play(kGoalClip); }

void SoundManager::PlayBallKick() {
  AudioPlayer* player = Player(kBallKickClip);
  if (player == nullptr) return;
  SetRandomPitch(*player);
  player->source().Play();
}

void SoundManager::PlayBallBounce() { Play(kBallBounceClip); }

void SoundManager::SetRandomPitch(AudioPlayer& audioSource) {
  audioSource.source().SetPitch(audioSource.engine().random().Range(kKickPitchMin, kKickPitchMax));
}

void SoundManager::FadeOutAndStop(AudioPlayer& player, float seconds) {
  TweenParams params;
  params.ease = kFadeEase;
  // The tag lets CancelFades find this tween. The link ties it to the player's object, because the
  // callbacks hold a reference to the player.
  params.id = &player;
  params.link = &player.gameObject();
  params.onComplete = [&player] { player.source().Stop(); };
  // The start value is read from the source, so a fade that takes over at volume 0.4 goes from 0.4
  // to 0 without a jump, still over the full `seconds`.
  engine().tweens().To<float>([&player] { return player.source().volume(); }, VolumeSetter(player), 0.0F, seconds,
                              std::move(params));
}

void SoundManager::CancelFades(const AudioPlayer* player) {
  if (player != nullptr) engine().KillTweens(player);
}

void SoundManager::MainMenuMusicIntro() {
  LogDebug("SOUND: start main menu music");
  // Also cancels fade-outs of the intro and menu music left by MainMenuMusicStop. On a return to
  // the menu within their 5 s, their completion would otherwise stop the sources started below.
  GamePlayMusicStop();
  AudioPlayer* intro = Player(kMenuIntroClip);
  AudioPlayer* music = Player(kMenuMusicClip);
  for (AudioPlayer* player : {intro, music}) {
    if (player == nullptr) continue;
    // Cancelling a fade skips its final Stop and leaves the volume where it was, so both sources
    // are stopped and set back to full.
    player->source().Stop();
    player->source().SetVolume(1.0F);
  }
  if (music != nullptr) music->source().SetLoop(true);

  // Without an intro the loop fades in at once.
  const ClipHandle introClip = intro != nullptr ? intro->source().clip() : nullptr;
  const float introLength = introClip ? introClip->duration : 0.0F;

  SequenceParams timelineParams;
  timelineParams.link = &gameObject();
  Sequence timeline(std::move(timelineParams));
  timeline.AppendCallback([intro] {
    if (intro != nullptr) intro->source().Play();
  });
  // A 40 s intro waits 25 s; both fades then run until 30 s and the intro's last 10 s are silent.
  // An intro shorter than the lead gives 0 rather than a negative wait.
  timeline.AppendInterval(std::max(0.0F, introLength - kIntroCrossFadeLead));
  timeline.AppendCallback([this, intro] {
    if (intro == nullptr) return;
    // Beside the timeline: killing the timeline does not stop it, and the intro plays out silent.
    TweenParams fade;
    fade.ease = kFadeEase;
    fade.id = intro;
    fade.link = &intro->gameObject();
    engine().tweens().FromTo<float>(VolumeSetter(*intro), 1.0F, 0.0F, kMenuFadeSeconds, std::move(fade));
  });
  timeline.AppendCallback([music] {
    if (music == nullptr) return;
    // Starts silent, where the fade-in begins.
    music->source().SetVolume(0.0F);
    music->source().Play();
  });
  if (music != nullptr) {
    TweenParams fadeIn;
    fadeIn.ease = kFadeEase;
    // This fade belongs to the timeline and carries no tag, so killing MenuIntroSeq is what ends
    // it, not CancelFades.
    timeline.Append(TweenSpec::FromTo<float>(VolumeSetter(*music), 0.0F, 1.0F, kMenuFadeSeconds, std::move(fadeIn)));
  }
  MenuIntroSeq = engine().tweens().Play(std::move(timeline));
}

void SoundManager::MainMenuMusicStop() {
  LogDebug("SOUND: stop main menu music");
  AudioPlayer* intro = Player(kMenuIntroClip);
  AudioPlayer* music = Player(kMenuMusicClip);
  AudioPlayer* crowd = Player(kCrowdClip);
  if (crowd != nullptr) crowd->source().SetLoop(true);
  // The timeline goes first, or its pending callbacks could still start the menu music after the
  // fade-outs below. The crowd's fade is cancelled too: on a return to gameplay within its 2 s,
  // its completion would stop the crowd that GamePlayMusic restarts.
  if (MenuIntroSeq.IsActive()) {
    MenuIntroSeq.Kill();
    CancelFades(intro);
    CancelFades(music);
    CancelFades(crowd);
  }
  if (music != nullptr) FadeOutAndStop(*music, kMenuFadeSeconds);
  if (intro != nullptr) FadeOutAndStop(*intro, kMenuFadeSeconds);
}

void SoundManager::GamePlayMusic() {
  MainMenuMusicStop();
  AudioPlayer* crowd = Player(kCrowdClip);
  if (crowd == nullptr) return;
  crowd->source().SetLoop(true);
  crowd->source().Stop();
  // An earlier GamePlayMusicStop may have left the volume at 0.
  crowd->source().SetVolume(1.0F);
  crowd->source().Play();
}

void SoundManager::GamePlayMusicStop() {
  AudioPlayer* intro = Player(kMenuIntroClip);
  AudioPlayer* music = Player(kMenuMusicClip);
  AudioPlayer* crowd = Player(kCrowdClip);
  for (AudioPlayer* player : {intro, music, crowd}) CancelFades(player);
  if (crowd != nullptr) FadeOutAndStop(*crowd, kCrowdFadeSeconds);
}

GameObject& AddSoundManager(Scene& scene, SoundManagerParams params) {
  GameObject& object = scene.CreateObject("SoundManager");
  object.AddComponent<SoundManager>(std::move(params));
  return object;
}

}  // namespace ps
