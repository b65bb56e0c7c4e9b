/*
 * Spreads volume levels over the mixer, the app's sound sources, the class music and a scene's
 * ambient sources. Install builds one manager with four sources and publishes it through instance;
 * its setters then work in decibels on mixer parameters and linearly on sources. CtrlAudio
 * registers itself as the scene's collector so that SetGameSound can reach the sources it found.
 * Button clicks look the manager up through instance and stay silent without one.
 */
#include "settings/MediaVolumes.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/media/AudioSource.h"
#include "engine/ui/Button.h"
#include "shell/GameController.h"

namespace quorin {
namespace {
float videoVolume = 0.5f;
// Owns the manager; StaticSoundMan::instance is only a plain pointer to it, set at the end of
// Install and cleared first in Uninstall.
std::unique_ptr<StaticSoundMan> soundMan;
}  // namespace

void StaticSoundMan::Install(std::shared_ptr<engine::AudioMixer> mixer) {
  soundMan = std::make_unique<StaticSoundMan>();
  soundMan->mixer_ = std::move(mixer);
  if (soundMan->mixer_) {
    auto sfx = soundMan->mixer_->AddGroup("SFX");
    for (const char* p : kGameParameters) {
      float level = 0;
      // Only a parameter the mixer does not know yet gets a new group, placed under "SFX"; one
      // that is already exposed keeps its group. The value read into level is not used.
      if (!soundMan->mixer_->GetFloat(p, level))
        soundMan->mixer_->ExposeParameter(p, soundMan->mixer_->AddGroup(p, sfx));
    }
  }
  if (soundMan->mixer_) {
    float level = 0;
    if (!soundMan->mixer_->GetFloat("Master", level)) soundMan->mixer_->ExposeParameter("Master", soundMan->mixer_->master());
  }
  // The four sources live as long as the manager.
  soundMan->sources_ = engine::GameObject::Create("StaticSoundMan");
  soundMan->sources_->DontDestroyOnLoad();
  auto source = [&](const char* name) {
    auto go = engine::GameObject::Create(name, soundMan->sources_.get());
    return go->AddComponent<engine::AudioSource>();
  };
  soundMan->click = source("click");
  soundMan->roadBg = source("roadBg");
  soundMan->roadBg->loop = true;
  soundMan->common = source("common");
  soundMan->background = source("background");
  // Each is heard through its game parameter's group: the click through the interface sounds,
  // the road through the driving sounds, the prompts through the effects, the class pause's
  // source through the background.
  if (soundMan->mixer_) {
    auto route = [&](engine::AudioSource* src, const char* parameter) {
      // The first matching group wins; with no match the source keeps the output it had.
      auto groups = soundMan->mixer_->FindMatchingGroups(parameter);
      if (!groups.empty()) src->outputAudioMixerGroup = groups[0];
    };
    route(soundMan->click, "UIVolumn");
    route(soundMan->roadBg, "DrivingSFXVolumn");
    route(soundMan->common, "SFXVolumn");
    route(soundMan->background, "BGVolumn");
  }
  instance = soundMan.get();
}

void StaticSoundMan::Uninstall() {
  instance = nullptr;
  if (soundMan && soundMan->sources_) engine::GameObject::DestroyImmediate(soundMan->sources_.get());
  soundMan.reset();
}

void StaticSoundMan::SetGameSound(float volume) {
  volume = std::clamp(volume, 0.0f, 1.0f);
  // Below 0.0001 the floor is used, because log10(0) is minus infinity. With maxDb 0, a volume of
  // 0.5 gives -3.01 dB and 0.1 gives -10 dB; 0.0001 itself still gives -40 dB, and anything
  // smaller drops to kMinDb.
  float db = volume < 0.0001f ? engine::kMinDb : maxDb + 10.0f * std::log10(volume);
  if (mixer_)
    for (const char* p : kGameParameters) mixer_->SetFloat(p, db);
  gameVolume = volume;
  if (click) click->SetVolume(volume);
  if (roadBg) roadBg->SetVolume(volume);
  // This replaces the environment volume that Collect gave the ambient sources.
  if (CtrlAudio::instance) CtrlAudio::instance->SetVolume(volume);
}

void StaticSoundMan::SetCommonSound(float volume) {
  commonVolume = std::clamp(volume, 0.0f, 1.0f);
  if (common) common->SetVolume(commonVolume);
}

void StaticSoundMan::SetMasterVolume(float db) {
  needPauseMusic_ = db < 0;
  if (needPauseMusic_)
    PauseAllSound();
  else
    ResumeAllSound();
  if (mixer_ && !mixer_->SetFloat("Master", db)) engine::Log::Error("SetMasterVolume====", "no \"Master\" parameter");
}

void StaticSoundMan::PauseAllSound() {
  NativeAVPlayer::ClassMusic().SetVolume(0);
  // The classTrack hook may be unset and may also return null, so both are checked.
  if (NativeAVPlayer* track = NativeAVPlayer::classTrack ? NativeAVPlayer::classTrack() : nullptr)
    track->SetVolume(0);
}

void StaticSoundMan::ResumeAllSound() {
  auto* gc = GameController::manager;
  // Without settings there is no level to go back to, so the class music keeps the volume it has.
  if (!gc || !gc->settingsInfo) return;
  NativeAVPlayer::ClassMusic().SetVolume(gc->settingsInfo->bgVolumeValue);
  if (NativeAVPlayer* track = NativeAVPlayer::classTrack ? NativeAVPlayer::classTrack() : nullptr)
    track->SetVolume(gc->settingsInfo->bgVolumeValue);
}

void StaticSoundMan::PlayAudioByClip(std::shared_ptr<engine::AudioClip> clip) {
  // A clip that is already playing keeps the source and the new one is dropped. Tips share this
  // source when no tipSource is set, so a countdown cannot cut one off.
  if (!common || !clip || common->isPlaying()) return;
  common->clip = std::move(clip);
  common->Play();
}

void StaticSoundMan::ClickSFX() {
  if (click) click->Play();
}

void StaticSoundMan::PlayRoadBg(bool play) {
  if (!roadBg) return;
  if (play && !roadBg->isPlaying()) roadBg->Play();
  if (!play && roadBg->isPlaying()) roadBg->Stop();
}

void StaticSoundMan::SetRoadBgVolume(float volume) {
  if (roadBg) roadBg->SetVolume(volume);
}

void StaticSoundMan::PlayTipMusicAudio(std::shared_ptr<engine::AudioClip> clip) {
  // Unlike PlayAudioByClip, this replaces a clip that is still playing. Whoever sets tipSource
  // must clear it before that source goes away, since nothing here does.
  engine::AudioSource* on = tipSource ? tipSource : common;
  if (!on || !clip) return;
  on->clip = std::move(clip);
  on->Play();
}

bool StaticSoundMan::TipPlaying() const {
  engine::AudioSource* on = tipSource ? tipSource : common;
  return on && on->isPlaying();
}

void StaticSoundMan::SetTipSourceVolume(float volume) {
  if (tipSource) tipSource->SetVolume(std::clamp(volume, 0.0f, 1.0f));
}

void CtrlAudio::Start() {
  // A second collector removes its own object and returns before Collect, so its list stays empty.
  if (instance && instance != this) {
    engine::GameObject::Destroy(gameObject());
    return;
  }
  instance = this;
  engine::StartDetached(Collect());
}

engine::Task<void> CtrlAudio::Collect() {
  // The object may be destroyed during the four-frame wait. The weak handle is tested before any
  // member is touched again.
  auto alive = gameObject()->Handle();
  co_await engine::WaitFrames{4};
  if (alive.expired()) co_return;
  list.clear();
  list = gameObject()->GetComponentsInChildren<engine::AudioSource>(true);
  auto* gc = GameController::manager;
  SetVolume(gc && gc->settingsInfo ? gc->settingsInfo->envirVolumeValue : 1.0f);
}

void CtrlAudio::SetVolume(float volume) {
  for (auto* src : list) src->SetVolume(volume);
}

void CtrlAudio::OnDestroy() {
  // A duplicate being destroyed must not unregister the collector that is in use.
  if (instance == this) instance = nullptr;
}

void ButtonSoundEffect::Awake() { Attach(); }
void ButtonSoundEffect::Start() { Attach(); }

void ButtonSoundEffect::Attach() {
  // Awake and Start both come here. The flag is set only once a button is found, so Start gets a
  // second try, yet the listener is added once.
  if (attached_) return;
  auto* btn = gameObject()->GetComponent<engine::ui::Button>();
  if (!btn) return;
  attached_ = true;
  btn->onClick.AddListener([] {
    if (StaticSoundMan::instance) StaticSoundMan::instance->ClickSFX();
  });
}

void ClassVideoVolume::Set(float volume) {
  videoVolume = volume;
  if (changed) changed(volume);
}
float ClassVideoVolume::Get() { return videoVolume; }

}  // namespace quorin
