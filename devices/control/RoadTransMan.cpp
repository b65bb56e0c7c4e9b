/*
 * Runs two paths side by side in the main world scene: Update switches the road sound each frame,
 * and RoadFeelRoutine sends the road-turn switch and road feel about once a second. Start rebuilds
 * the road map before the routine begins, since both paths look feels up in it. They share
 * roadBgPlaying_, which records the last sound state so that the hook is called on changes.
 */
#include "devices/control/RoadTransMan.h"

#include <exception>

#include "devices/bridge/BLEBridge.h"
#include "devices/control/RoadFeelManager.h"
#include "devices/control/TrainerGrade.h"
#include "devices/control/TrainerRide.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "shell/GameController.h"
#include "shell/RideModeUtil.h"

namespace quorin {
namespace {

int SceneIndex() {
  if (RoadTransMan::hooks.sceneBuildIndex) return RoadTransMan::hooks.sceneBuildIndex();
  return engine::SceneManager::ActiveScene().buildIndex();
}

RoadFeelManager* Feel() { return GameController::manager ? GameController::manager->Get<RoadFeelManager>() : nullptr; }

// Counts as on while there is no root object or no settings yet.
bool RoadTurnSetting() {
  auto* root = GameController::manager;
  return !root || !root->settingsInfo || root->settingsInfo->roadTurnOn;
}

bool RoadWait() { return GameController::manager && GameController::manager->roadWait; }

}  // namespace

std::optional<int> RoadTransMan::GetHexValBackUp(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  engine::Log::Warning("Invalid hex character: ", c);
  return std::nullopt;
}

void RoadTransMan::Start() {
  isLoop = true;
  if (auto* f = Feel()) f->SetDic();
  StartCoroutine(RoadFeelRoutine());
}

// Clearing isLoop ends the routine's loop at its next test. The sound is switched off here because
// Update will no longer run to do it.
void RoadTransMan::OnDestroy() {
  isLoop = false;
  if (roadBgPlaying_ && hooks.playRoadBg) hooks.playRoadBg(false);
  roadBgPlaying_ = false;
}

std::shared_ptr<DeviceStatus> RoadTransMan::Device() const {
  auto* hub = BLEBridge::manager;
  if (!hub) return nullptr;
  switch (hub->connectMode()) {
    case ConnectMode::SpinningBike: return hub->GetDeviceInfoByType(BLEType::SpinningBike);
    case ConnectMode::Bicycle: return hub->GetDeviceInfoByType(BLEType::Fec);
    case ConnectMode::Rower: return nullptr;
  }
  return nullptr;
}

// play starts as false, so leaving the scene, losing the ride, turning the setting off or stopping
// the bike each silences the sound on the next frame.
void RoadTransMan::Update() {
  bool play = false;
  TrainerRide* ride = TrainerRide::Current();
  if (RoadTurnSetting() && SceneIndex() == kMainWorldScene && ride && ride->SetUpDone()) {
    int road = ride->RoadId();
    auto* f = Feel();
    int feel = f ? f->GetFeelId(road) : -1;
    // Only feels 6 to 9 are heard. The fixed roads give 4 or 2 and stay silent, as does an
    // unmapped road with -1.
    play = road <= kMaxRoadId && feel >= 6 && feel <= 9 && ride->Speed() > 0;
  }
  if (play != roadBgPlaying_ && hooks.playRoadBg) hooks.playRoadBg(play);
  roadBgPlaying_ = play;
}

engine::Task<void> RoadTransMan::RoadFeelRoutine() {
  try {
    while (isLoop) {
      co_await engine::WaitSecondsRealtime(1.0);
      // Declared inside the loop so that each pass decides afresh. The shared pointer also keeps
      // the device alive across the four-frame wait below.
      std::shared_ptr<DeviceStatus> dev;
      bool send = false;
      if (SceneIndex() == kMainWorldScene) {
        if (!TrainerRide::Current()) {
          if (roadBgPlaying_ && hooks.playRoadBg) hooks.playRoadBg(false);
          roadBgPlaying_ = false;
        } else {
          dev = Device();
          auto* root = GameController::manager;
          bool steering = root && Util::GetIsSteeringFeelByMatchType(root->CurMatchType(), root->rideSelections);
          // All of these must hold: a connected device, a finished page-protocol session, a ride
          // with steering feel and the rider's own setting. An empty vrelStatus hook means nothing
          // is sent.
          send = dev && dev->connectStatus == 1 && hooks.vrelStatus && hooks.vrelStatus(*dev) == 4 && steering &&
                 RoadTurnSetting();
        }
      }
      if (send) {
        if (!RoadWait() && hooks.sendRoadTurn) hooks.sendRoadTurn(*dev, true);
        co_await engine::WaitFrames{4};
        // Fetched again because the ride may have ended or the rider changed road during the four
        // frames. roadWait is read again for the same reason.
        TrainerRide* ride = TrainerRide::Current();
        int road = ride ? ride->RoadId() : -1;
        if (ride && road <= kMaxRoadId && !RoadWait()) {
          auto* f = Feel();
          int feel = f ? f->GetFeelId(road) : -1;
          // The comparison is strict, so a grade of exactly 4.0 still gets its feel and 4.1 does
          // not. Without a bike the slope is ignored.
          bool climbing = ride->HasBike() && TrainerGrade::GetCurrentSlope() > kNoFeelAbove;
          if (!climbing && hooks.sendRoadFeel) {
            float intensity = GameController::manager && GameController::manager->settingsInfo
                                  ? GameController::manager->settingsInfo->roadIntension
                                  : 0.0f;
            // An unmapped road is sent too, as -1, which tells the trainer to give no feel.
            hooks.sendRoadFeel(*dev, feel, intensity);
          }
        }
      }
      co_await engine::NextFrame();
    }
  } catch (const std::exception& e) {
    // The road feel stays off until the next ride scene.
    engine::Log::Error("[ROADFEEL] road-feel step failed: ", e.what());
  }
}

}  // namespace quorin
