#include "app/AppRideSounds.h"

#include <memory>
#include <string>
#include <vector>

#include "app/AppRide.h"
#include "devices/control/RoadTransMan.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "ride/hud/CountDownAnim.h"
#include "ride/hud/GameUIControl.h"
#include "rowing/solo/RowingUtil.h"
#include "settings/MediaVolumes.h"

namespace quorin::app {
namespace {

const std::vector<std::shared_ptr<engine::AudioClip>>& CountDownClips() {
  static const std::vector<std::shared_ptr<engine::AudioClip>> clips = [] {
    std::vector<std::shared_ptr<engine::AudioClip>> v;
    for (int i = 0; i < kCountDownClips; ++i)
      v.push_back(engine::AudioClip::Create("countdown_" + std::to_string(i), kCountDownClipSeconds));
    return v;
  }();
  return clips;
}

}  // namespace

void InstallRideSounds(RideComposition& ride) {
  StaticSoundMan* sound = StaticSoundMan::instance;
  if (sound && sound->roadBg && !sound->roadBg->clip)
    sound->roadBg->clip = engine::AudioClip::Create("roadBg", kRoadBgLoopSeconds);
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
