/*
 * Keeps the single sound manager and the class-video volume as file-level state, and passes
 * volumes on as mixer decibels, source levels or a callback. `instance` is null before Install and
 * after Uninstall.
 */
#include "shell/settings/MediaVolumes.h"

#include <algorithm>
#include <cmath>

#include "engine/media/AudioSource.h"

namespace quorin {
namespace {
float videoVolume = 0.5f;
std::unique_ptr<StaticSoundMan> soundMan;
}  // namespace

// Installing again destroys the earlier manager, so pointers to it must not be kept. A null mixer
// is accepted: SetGameSound then only stores the volume.
void StaticSoundMan::Install(std::shared_ptr<engine::AudioMixer> mixer) {
  soundMan = std::make_unique<StaticSoundMan>();
  soundMan->mixer_ = std::move(mixer);
  if (soundMan->mixer_) {
    auto sfx = soundMan->mixer_->AddGroup("SFX");
    for (const char* p : kGameParameters) {
      float level = 0;
      // A failed read means the parameter is not exposed yet. Those already exposed are left as
      // they are, so a mixer can be installed twice.
      if (!soundMan->mixer_->GetFloat(p, level))
        soundMan->mixer_->ExposeParameter(p, soundMan->mixer_->AddGroup(p, sfx));
    }
  }
  instance = soundMan.get();
}

void StaticSoundMan::Uninstall() {
  instance = nullptr;
  soundMan.reset();
}

void StaticSoundMan::SetGameSound(float volume) {
  volume = std::clamp(volume, 0.0f, 1.0f);
  // The cut-off keeps log10 away from 0, where it is minus infinity. A volume of 0.1 gives maxDb -
  // 10, and 0.0001 gives maxDb - 40.
  float db = volume < 0.0001f ? engine::kMinDb : maxDb + 10.0f * std::log10(volume);
  if (mixer_)
    for (const char* p : kGameParameters) mixer_->SetFloat(p, db);
  gameVolume = volume;
}

void StaticSoundMan::SetCommonSound(float volume) { commonVolume = std::clamp(volume, 0.0f, 1.0f); }

// Only the sign of `db` matters; its size does not change the loudness.
void StaticSoundMan::SetMasterVolume(float db) { engine::AudioListener::SetPause(db < 0); }

bool StaticSoundMan::needPauseMusic() const { return engine::AudioListener::pause(); }

void StaticSoundMan::PlayTipMusicAudio(std::shared_ptr<engine::AudioClip> clip) {
  if (!tipSource || !clip) return;
  tipSource->clip = std::move(clip);
  tipSource->Play();
}

bool StaticSoundMan::TipPlaying() const { return tipSource && tipSource->isPlaying(); }

void StaticSoundMan::SetTipSourceVolume(float volume) {
  if (tipSource) tipSource->SetVolume(std::clamp(volume, 0.0f, 1.0f));
}

// The value is stored before the callback runs, so Get already returns it inside `changed`.
void ClassVideoVolume::Set(float volume) {
  videoVolume = volume;
  if (changed) changed(volume);
}
float ClassVideoVolume::Get() { return videoVolume; }

}  // namespace quorin
