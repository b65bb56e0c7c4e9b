/*
 * Counts frames against unscaled time, turns each finished window into a frame rate and lets
 * OnWindow derive the status from it. The static queries read that status through Instance, which
 * Awake claims and OnDestroy or a disabling configuration clears; without it they impose no limit.
 * Update also starts a configuration load when the session token changes to a non-empty one.
 */
#include "shell/CalculateFPS.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/MainLoop.h"

namespace quorin {

CalculateFPS* CalculateFPS::Instance = nullptr;

void CalculateFPS::Awake() {
  if (Instance && Instance != this) {
    // A second governor removes itself.
    gameObject()->DestroyComponent(this);
    return;
  }
  Instance = this;
  isInstance_ = true;
  FPSMinThrehold = 12;
  gameObject()->DontDestroyOnLoad();
}

void CalculateFPS::Start() {
  lastInterval = engine::MainLoop::Get().UnscaledTime();
  startFrame_ = engine::MainLoop::Get().FrameCount();
}

void CalculateFPS::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void CalculateFPS::Update() {
  // The frame the window starts in is not one of its frames.
  if (!isInstance_ || engine::MainLoop::Get().FrameCount() == startFrame_) return;
  if (sessionToken) {
    const std::string& token = sessionToken();
    if (token != lastToken_) {
      // The empty token is stored too, so signing in again with the same token still reloads.
      lastToken_ = token;
      if (!token.empty()) SettingConfigFromAB();
    }
  }
  ++frames;
  double now = engine::MainLoop::Get().UnscaledTime();
  if (now < lastInterval + updateInterval) return;
  // Divides by the time really elapsed, not updateInterval: 6 frames in 0.6 s give 10.
  float measured = static_cast<float>(frames / (now - lastInterval));
  frames = 0;
  lastInterval = now;
  OnWindow(measured);
}

void CalculateFPS::OnWindow(float fps) {
  fps_ = fps;
  if (fps_ < static_cast<float>(FPSMinThrehold)) {
    curPeriodCount = std::min(curPeriodCount + 1, PeriodCountThrehold);
    if (curPeriodCount >= PeriodCountThrehold) curStatus = eFPSStatus::TooLow;
    return;
  }
  // A good window re-evaluates the status only once the count has run down: after three slow ones
  // it goes 3, 2, 1, 0, so TooLow lasts until the third good window. With the defaults, 18 then
  // gives Low and 19 Normal.
  int c = curPeriodCount - 1;
  curPeriodCount = std::max(c, 0);
  if (c <= 0) curStatus = fps_ > static_cast<float>(FPSMinThrehold + FPSNormalGap) ? eFPSStatus::Normal : eFPSStatus::Low;
}

void CalculateFPS::SetDefaultPerfData() {
  PeerCountAtMost = 20;
  FPSMinThrehold = 12;
  FPSNormalGap = 6;
  SpawnTimeGap = 1600;
}

void CalculateFPS::SettingConfigFromAB() {
  if (!loadConfig) return;
  std::weak_ptr<engine::GameObject> host = gameObject()->Handle();
  // The load may finish after the governor has gone, hence the weak handle and the check that
  // Instance still sits on this object.
  loadConfig(kConfigAddress, [host](std::optional<std::string> text) {
    auto object = host.lock();
    if (!text || !object || !Instance || Instance->gameObject() != object.get()) return;
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
      engine::Log::Warning("[FPS] the performance configuration is unreadable");
      return;
    }
    Instance->ApplyConfig(j);
  });
}

void CalculateFPS::ApplyConfig(const nlohmann::json& object) {
  if (!object.is_object() || !object.contains("PerformanceCfg") || !object["PerformanceCfg"].is_object()) {
    SetDefaultPerfData();
    return;
  }
  const auto& cfg = object["PerformanceCfg"];
  // Absent or non-integer values take the fallback; for minFPS and fpsGap that is 15 and 5, not
  // SetDefaultPerfData's 12 and 6.
  auto intOf = [&](const char* key, int fallback) {
    return cfg.contains(key) && cfg[key].is_number_integer() ? cfg[key].get<int>() : fallback;
  };
  if (!(cfg.contains("enable") && cfg["enable"].is_boolean() && cfg["enable"].get<bool>())) {
    engine::Log::Info("[FPS] governor switched off by the configuration");
    if (Instance == this) Instance = nullptr;
    isInstance_ = false;
    gameObject()->DestroyComponent(this);
    return;
  }
  FPSMinThrehold = intOf("minFPS", 15);
  FPSNormalGap = intOf("fpsGap", 5);
  PeerCountAtMost = intOf("PeerCountAtMost", 20);
  SpawnTimeGap = intOf("SpawnTimeGap", 1600);
}

bool CalculateFPS::MayAddRider(size_t otherRiders) {
  if (!Instance) return true;
  switch (Instance->curStatus) {
    case eFPSStatus::Normal: return true;
    // A negative limit counts as 0; cast to size_t unclamped, it would become huge and admit
    // everyone.
    case eFPSStatus::Low: return otherRiders <= static_cast<size_t>(std::max(Instance->PeerCountAtMost, 0));
    case eFPSStatus::TooLow: return false;
  }
  return true;
}

int CalculateFPS::RideStatus() { return Instance ? static_cast<int>(Instance->curStatus) : 2; }

}  // namespace quorin
