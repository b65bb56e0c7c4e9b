// The volume side of the app's sound, music, video and voice owners: the sound manager sets the
// mixer's game parameters and the prompt level, the class music player keeps its volume, the
// video manager its class-video volume and the voice chat its speaker level. The settings page
// and the start-up load push the rider's volumes here.
//
//   auto mixer = std::make_shared<engine::AudioMixer>("MainMixer");
//   StaticSoundMan::Install(mixer);
//   StaticSoundMan::instance->SetGameSound(0.5f);    // "SFXVolumn" ... at maxDb - 3.01 dB
//   VoiceManager::SetSpeakerLevel(50);
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"

#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSource.h"
#include "engine/media/NativeAVPlayer.h"
#include "services/voice/VoiceManager.h"

namespace quorin {

class StaticSoundMan {
 public:
  static inline StaticSoundMan* instance = nullptr;
  // The mixer parameters of the game sounds.
  static constexpr const char* kGameParameters[5] = {"SFXVolumn", "DrivingSFXVolumn", "BGVolumn",
                                                     "UIVolumn", "BG"};
  // The level of a game parameter at full volume: 0 dB, so a source at full volume plays at
  // its own level. A level above 0 dB would amplify every sound of the groups (8 dB: about 2.5
  // times), and a full-scale recording (a coach's tip, a class track) would be clipped by the
  // output, which carries no more than full scale.
  float maxDb = 0;
  float gameVolume = 1;    // click, road background and class audio sources
  float commonVolume = 1;  // the prompt sound source

  // Makes the manager over `mixer` (its five parameters exposed on groups of their own, "Master"
  // on the master group) with its four sources on an object that survives scene changes.
  static void Install(std::shared_ptr<engine::AudioMixer> mixer);
  static void Uninstall();
  const std::shared_ptr<engine::AudioMixer>& mixer() const { return mixer_; }

  // Volume 0..1: each game parameter at maxDb + 10 log10(volume) dB (-80 dB near 0).
  void SetGameSound(float volume);
  // The prompt source's volume: `volume` held to 0..1.
  void SetCommonSound(float volume);
  // The mixer's "Master" level in dB. Any negative level silences the class music (volume 0)
  // while the mixer only attenuates by that level; 0 or above gives the class music the
  // settings' music volume again. Sources go on playing at every level (a recorder still takes
  // them at -80 dB).
  void SetMasterVolume(float db);
  // The class music must stay silent (the master level is negative).
  bool needPauseMusic() const { return needPauseMusic_; }
  // The class music player at volume 0 / at the settings' music volume.
  void PauseAllSound();
  void ResumeAllSound();

  // The button click, the road background loop, the common source (coach tips, countdowns) and
  // the background source the class pages' automatic pause holds.
  engine::AudioSource *click = nullptr, *roadBg = nullptr, *common = nullptr, *background = nullptr;
  // Plays `clip` once on the common source unless it is playing already.
  void PlayAudioByClip(std::shared_ptr<engine::AudioClip> clip);
  void ClickSFX();
  // Starts the road loop unless it plays / stops it when it plays.
  void PlayRoadBg(bool play);
  void SetRoadBgVolume(float volume);

  // The prompt source coach tips play on when a class page sets one (else the common source).
  engine::AudioSource* tipSource = nullptr;
  // Plays `clip` on the prompt source (nothing without a source or a clip).
  void PlayTipMusicAudio(std::shared_ptr<engine::AudioClip> clip);
  bool TipPlaying() const;
  // The prompt source's volume, held to 0..1.
  void SetTipSourceVolume(float volume);

 private:
  std::shared_ptr<engine::AudioMixer> mixer_;
  std::shared_ptr<engine::GameObject> sources_;
  // Silent until the first level at or above 0 dB (the home page sets 0 dB when it opens).
  bool needPauseMusic_ = true;
};

// The ambient sound sources of a scene: four frames after it starts it collects the sources
// among its children and gives them the settings' environment volume; the game sound level
// reaches them while it is the scene's one instance.
class CtrlAudio : public engine::Component {
 public:
  static inline CtrlAudio* instance = nullptr;
  std::vector<engine::AudioSource*> list;
  // Every source in `list` at `volume`.
  void SetVolume(float volume);
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Task<void> Collect();
};

// Gives the button on its object the click sound, from the moment the object is first active
// (a button pressed in the frame it appears clicks too).
class ButtonSoundEffect : public engine::Component {
 public:
  void Awake() override;
  void Start() override;

 private:
  void Attach();
  bool attached_ = false;
};

// The class video volume the settings page sets; the class video manager (workouts) installs
// `changed` to apply it to the video player page.
class ClassVideoVolume {
 public:
  // 0..1, stored and handed to `changed`.
  static void Set(float volume);
  static float Get();
  static inline std::function<void(float)> changed;
};

}  // namespace quorin
