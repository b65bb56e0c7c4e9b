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

#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSource.h"
#include "engine/media/NativeAVPlayer.h"
#include "shell/services/voice/VoiceManager.h"

namespace quorin {

class StaticSoundMan {
 public:
  static inline StaticSoundMan* instance = nullptr;
  // The mixer parameters of the game sounds.
  static constexpr const char* kGameParameters[5] = {"SFXVolumn", "DrivingSFXVolumn", "BGVolumn",
                                                     "UIVolumn", "BG"};
  // The level of a game parameter at full volume.
  float maxDb = 0;
  float gameVolume = 1;    // click, road background and class audio sources
  float commonVolume = 1;  // the prompt sound source

  // Makes the manager over `mixer` (its five parameters exposed on groups of their own).
  static void Install(std::shared_ptr<engine::AudioMixer> mixer);
  static void Uninstall();
  const std::shared_ptr<engine::AudioMixer>& mixer() const { return mixer_; }

  // Volume 0..1: each game parameter at maxDb + 10 log10(volume) dB (-80 dB near 0).
  void SetGameSound(float volume);
  // The prompt source's volume: `volume` held to 0..1.
  void SetCommonSound(float volume);
  // Negative pauses every sound, 0 resumes.
  void SetMasterVolume(float db);
  // Every sound is paused (the master volume is negative).
  bool needPauseMusic() const;

  // The prompt source coach tips play on; the class page that owns it sets and clears it.
  engine::AudioSource* tipSource = nullptr;
  // Plays `clip` on the prompt source (nothing without a source or a clip).
  void PlayTipMusicAudio(std::shared_ptr<engine::AudioClip> clip);
  bool TipPlaying() const;
  // The prompt source's volume, held to 0..1.
  void SetTipSourceVolume(float volume);

 private:
  std::shared_ptr<engine::AudioMixer> mixer_;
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
