// RoadTransMan: the road-feel loop of the main world map (ride scene 7). About once a second it
// sends a trainer of the maker that speaks the page protocol the road-turn switch and the
// road-feel id of the road under the rider (nothing on climbs above 4 %), and every frame it
// plays the road background sound on rough surfaces while the bike moves.
//
//   RoadTransMan::hooks.sendRoadFeel = [](DeviceStatus& d, int feel, float k) { vrel.RoadFeel(d, feel, k); };
//   rideScene->AddComponent<RoadTransMan>();   // starts with the scene, ends with it
//
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "devices/bridge/DeviceStatus.h"
#include "engine/GameObject.h"

namespace quorin {

class RoadTransMan : public engine::Component {
 public:
  static constexpr int kMainWorldScene = 7;
  static constexpr int kMaxRoadId = 60;
  static constexpr float kNoFeelAbove = 4.0f;  // percent of trainer grade

  // The page protocol and the sound, installed by their owners; empty ones do nothing.
  struct Hooks {
    // The page-protocol session state of a device (4: its connect sequence has finished).
    std::function<int(const DeviceStatus&)> vrelStatus;
    // The road-turn page (SetMessageForRoadTurn) and the road-feel page (SetMessageForRoadFeel,
    // -1 = no feel) with the rider's road-feel intensity, both written without waiting.
    std::function<void(DeviceStatus&, bool on)> sendRoadTurn;
    std::function<void(DeviceStatus&, int feelId, float intensity)> sendRoadFeel;
    // StaticSoundMan.PlayRoadBg.
    std::function<void(bool play)> playRoadBg;
    // The active scene's build index (default: the scene manager's).
    std::function<int()> sceneBuildIndex;
  };
  static inline Hooks hooks;

  bool isLoop = false;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Hex digit value accepting 0-9, A-F and a-f; nullopt (logged "Invalid hex character: c")
  // for any other character.
  static std::optional<int> GetHexValBackUp(char c);

 private:
  engine::Task<void> RoadFeelRoutine();
  std::shared_ptr<DeviceStatus> Device() const;
  bool roadBgPlaying_ = false;
};

}  // namespace quorin
