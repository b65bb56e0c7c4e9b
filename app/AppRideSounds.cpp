#include "app/AppRideSounds.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <algorithm>

#include "app/AppRide.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "devices/control/RoadTransMan.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/ToneSynth.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/GameUIControl.h"
#include "ride/hud/scene/SaitAnim.h"
#include "rowing/solo/RowingUtil.h"
#include "settings/MediaVolumes.h"

namespace quorin::app {
namespace {

// A beep of `beepSeconds` at the start of a clip of `clipSeconds`.
std::shared_ptr<engine::AudioClip> Beep(const std::string& name, double hz, double beepSeconds, double clipSeconds) {
  auto tone = engine::SynthTone(beepSeconds, {{hz, 0.35f}, {2 * hz, 0.08f}}, 0.005, 0.08);
  auto pcm = std::make_shared<engine::PcmBuffer>(*tone);
  pcm->samples.resize(static_cast<size_t>(std::llround(clipSeconds * engine::kMixRate)) * engine::kMixChannels, 0.0f);
  return engine::AudioClip::FromSamples(name, std::move(pcm));
}

const std::vector<std::shared_ptr<engine::AudioClip>>& CountDownClips() {
  // Short beeps on the numbers, a longer higher one on the closing word.
  static const std::vector<std::shared_ptr<engine::AudioClip>> clips = [] {
    std::vector<std::shared_ptr<engine::AudioClip>> v;
    for (int i = 0; i < kCountDownClips; ++i)
      v.push_back(i == 0 ? Beep("countdown_0", 1320, 0.6, kCountDownClipSeconds)
                         : Beep("countdown_" + std::to_string(i), 660, 0.25, kCountDownClipSeconds));
    return v;
  }();
  return clips;
}

// The road's low rumble: whole cycles of each partial in the loop, so it loops without a seam.
std::shared_ptr<engine::AudioClip> RoadRumble() {
  static const auto pcm =
      engine::SynthTone(kRoadBgLoopSeconds, {{55, 0.08f}, {82.5, 0.05f}, {165, 0.02f}}, 0, 0);
  return engine::AudioClip::FromSamples("roadBg", pcm);
}

// The rolling sound: whole cycles of each partial, so it loops without a seam.
std::shared_ptr<engine::AudioClip> Rolling() {
  static const auto pcm = engine::SynthTone(
      2, {{kRollingHz, 0.12f}, {2 * kRollingHz, 0.05f}, {3 * kRollingHz, 0.03f}}, 0, 0);
  return engine::AudioClip::FromSamples("rolling", pcm);
}

// The blades entering the water: a short low splash of a few unrelated partials, quickly gone.
std::shared_ptr<engine::AudioClip> BladeSplash() {
  static const auto pcm = engine::SynthTone(
      0.45, {{170, 0.22f}, {390, 0.16f}, {710, 0.1f}, {1130, 0.06f}, {1870, 0.03f}}, 0.004, 0.38);
  return engine::AudioClip::FromSamples("BladeInWater", pcm);
}

// Moves the rolling sound's pitch with the rider's speed (0, silent, at a standstill).
class RollingSound : public engine::Component {
 public:
  engine::AudioSource* source = nullptr;
  RideComposition* ride = nullptr;
  void Update() override {
    MBike* me = ride && ride->driver ? ride->driver->primaryBike : nullptr;
    const float speed = me ? me->Speed() : 0.0f;
    if (source) source->pitch = std::clamp(speed / kRollingSpeed, 0.0f, 2.0f);
  }
};

// The engine's group named `name` of the sound manager's mixer (nullptr: none).
std::shared_ptr<engine::AudioMixerGroup> Group(const char* name) {
  StaticSoundMan* sound = StaticSoundMan::instance;
  if (!sound || !sound->mixer()) return nullptr;
  auto groups = sound->mixer()->FindMatchingGroups(name);
  return groups.empty() ? nullptr : groups[0];
}

}  // namespace

void InstallRideSounds(RideComposition& ride) {
  StaticSoundMan* sound = StaticSoundMan::instance;
  if (sound && sound->roadBg && !sound->roadBg->clip)
    sound->roadBg->clip = RoadRumble();
  SaitAnim::bladeSound = &BladeSplash;
  RoadTransMan::hooks.playRoadBg = [](bool play) {
    RideComposition* r = RideComposition::current;
    if (play && r && r->display && r->display->isShowGameResult) return;
    if (StaticSoundMan::instance) StaticSoundMan::instance->PlayRoadBg(play);
  };
  // The ride's countdown widget, also where a class counts its rider in with it on its own page.
  CountDownAnim* count = ride.countDown;
  if (!count && ride.gameObject()) count = ride.gameObject()->GetComponentInChildren<CountDownAnim>(true);
  if (count) {
    count->audioClips = kCountDownClips;
    count->playClip = [](int clip) {
      if (StaticSoundMan::instance) StaticSoundMan::instance->PlayAudioByClip(CountDownClips()[clip]);
    };
    count->clipPlaying = [](int clip) {
      StaticSoundMan* s = StaticSoundMan::instance;
      return s && s->common && s->common->isPlaying() && s->common->clip == CountDownClips()[clip];
    };
    count->rowerPostureName = [](int posture) { return RowingUtil::GetRowerPostureString(posture); };
  }
  // The scene's ambience, which follows the environment volume through its CtrlAudio.
  if (engine::GameObject* holder = ride.gameObject(); holder && !holder->FindDeep("Ambience")) {
    auto ambience = engine::GameObject::Create("Ambience", holder);
    ambience->AddComponent<CtrlAudio>();
    auto* rolling = engine::GameObject::Create("rolling", ambience.get())->AddComponent<engine::AudioSource>();
    rolling->clip = Rolling();
    rolling->loop = true;
    rolling->pitch = 0;
    rolling->outputAudioMixerGroup = Group("DrivingSFXVolumn");
    rolling->Play();
    auto* follow = ambience->AddComponent<RollingSound>();
    follow->source = rolling;
    follow->ride = &ride;
  }
}

}  // namespace quorin::app
