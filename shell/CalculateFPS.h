// The frame-rate governor: measures the frame rate in half-second windows of unscaled loop time
// and keeps a three-level status with hysteresis. The ride driver asks it before it adds another
// rider to the scene and before it moves the bots, so that a struggling device stops adding
// riders instead of slowing down further. Thresholds may be replaced from the asset catalogue
// after sign-in, which may also switch the governor off.
//
//   engine::GameObject::Create("CalculateFPS")->AddComponent<CalculateFPS>();
//   driver->frameRateStatus = [] { return CalculateFPS::RideStatus(); };
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"

namespace quorin {

class CalculateFPS : public engine::Component {
 public:
  enum class eFPSStatus : int32_t { TooLow = 0, Low = 1, Normal = 2 };
  static constexpr const char* kConfigAddress = "Assets/_AB/PerfCfg/PerfCfg.prefab";

  float updateInterval = 0.5f;
  double lastInterval = 0;
  int32_t frames = 0;
  int32_t FPSMinThrehold = 12;
  int32_t FPSNormalGap = 6;
  int32_t PeerCountAtMost = 20;
  int32_t PeriodCountThrehold = 3;
  int32_t SpawnTimeGap = 1600;
  eFPSStatus curStatus = eFPSStatus::Normal;
  int32_t curPeriodCount = 0;

  // The single governor, or nullptr (none made, or switched off by the configuration).
  static CalculateFPS* Instance;
  // Loads the configuration object's text (its JSON) by address; nullopt when it cannot be
  // loaded. The asset delivery installs it.
  static inline std::function<void(const std::string& address, std::function<void(std::optional<std::string>)>)>
      loadConfig;
  // The signed-in rider's session token ("" when signed out); each new sign-in reloads the
  // configuration. The shell services install it; it answers with the token where it is kept
  // (read every frame, so it is not copied).
  static inline std::function<const std::string&()> sessionToken;

  // The last finished window's frame rate.
  float Fps() const { return fps_; }
  void Fps(float value) { fps_ = value; }

  // Thresholds back to their defaults.
  void SetDefaultPerfData();
  // Starts reading the thresholds from the catalogue's configuration object; returns at once.
  void SettingConfigFromAB();
  // Applies a configuration object: no "PerformanceCfg" -> defaults; "enable" false -> the
  // governor is switched off; else its values are copied.
  void ApplyConfig(const nlohmann::json& object);
  // Feeds one finished window (what Update does every half second).
  void OnWindow(float fps);

  // The status the ride driver obeys: 0 too low (no rider added), 1 low (riders added while
  // at most PeerCountAtMost others are in the scene), 2 normal; 2 when there is no governor.
  static int RideStatus();
  // Whether the ride may add another rider with `otherRiders` already in the scene.
  static bool MayAddRider(size_t otherRiders);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  float fps_ = 0;
  bool isInstance_ = false;
  int64_t startFrame_ = -1;
  std::string lastToken_;
};

}  // namespace quorin
