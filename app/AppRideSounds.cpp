#include "app/AppRideSounds.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/AppRide.h"
#include "devices/control/RoadTransMan.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/ToneSynth.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/GameUIControl.h"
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

}  // namespace

void InstallRideSounds(RideComposition& ride) {
  StaticSoundMan* sound = StaticSoundMan::instance;
  if (sound && sound->roadBg && !sound->roadBg->clip)
    sound->roadBg->clip = RoadRumble();
  RoadTransMan::hooks.playRoadBg = [](bool play) {
    RideComposition* r = RideComposition::current;
    if (play && r && r->display && r->display->isShowGameResult) return;
    if (StaticSoundMan::instance) StaticSoundMan::instance->PlayRoadBg(play);
  };
  if (CountDownAnim* count = ride.countDown) {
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
}

}  // namespace quorin::app
