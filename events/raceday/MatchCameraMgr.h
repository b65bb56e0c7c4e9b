// MatchCameraMgr: the staged finish of a race (mode 4) and a room race (mode 11). Near the line
// it brings the camera back to the rider's own bike, narrows the view, cuts to a fixed finish
// camera beside the line that swings with the rider crossing it and hands back to the ride
// camera; it marks a finished race the rider re-entered and opens the podium after the race.
//
//   auto* cam = MatchCameraMgr::Build(rideRoot);
//   cam->switcher = inertiaSwitcher;     // the ride camera's view switcher
//   loop.RunFor(1);                      // staged from each frame, checked every 1/0.5/0.1 s
//
// One per ride scene (`Instance`). Main thread only.
#pragma once

#include <functional>
#include <optional>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Task.h"
#include "engine/render/Camera.h"
#include "shell/RideTypes.h"

namespace quorin {

class InertiaCameraSwitcher;

class MatchCameraMgr : public engine::Component {
 public:
  static MatchCameraMgr* Instance;
  static constexpr float kHomeWithin = 120, kNarrowWithin = 100, kNarrowEnds = 30;
  static inline const engine::Vector3 kEndCameraSpot{-4.07f, 0.79f, 0.01f};

  // Neighbours; absent ones read the ride driver, the race control and the root.
  struct Hooks {
    std::function<MatchType()> mode;
    std::function<std::optional<float>()> matchDistance;  // race distance + grid offset (m)
    std::function<float()> ownDistance;                   // the own bike's ridden metres
    std::function<bool()> hasOwnBike;
    std::function<bool()> focusIsOwn;
    std::function<float()> focusSpeed;                    // m/s
    std::function<engine::Vector3()> focusForward;
    std::function<void()> switchToOwn;
    std::function<bool()> selfParticipant;                // a room race's rider (not a watcher)
    std::function<bool()> minimalist;
    std::function<bool()> isMatchVideo;                   // the finish replay plays
    std::function<bool()> matchComplete;                  // the own finish was reached
    std::function<void()> markReEntered;                  // the display's re-entry mark
    // Opens the podium; `shown` runs once it stands.
    std::function<void(std::function<void()> shown)> showPodium;
    std::function<void()> podiumShown;                    // camera, own card and view 1
  };
  static inline Hooks hooks;

  engine::GameObject* endCamera = nullptr;
  InertiaCameraSwitcher* switcher = nullptr;
  engine::Quaternion oldRota;
  engine::Vector3 pos;
  float endCameraYaw = 0;  // the finish camera's local yaw (degrees)
  bool podiumShowed = false;
  int endPointIndex = 0;
  float matchDistance = 0, matchOverDistance = 0;
  bool autoSwitchSelf = false;
  float checkTimeDis = 0.5f;
  float curDistance = 0;
  float disToCamera = 2.75f;
  float timeCount = 0;
  engine::RoutineHandle rotate, move;
  int shots = 0, cameraHides = 0, afterEndViews = 0;  // what the staging did (logs and tests)

  static MatchCameraMgr* Build(engine::GameObject* parent);

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void ResetEndCamera();
  void EndCamera(float delayTime, float time, float change);
  void KillTweener();
  engine::render::Camera* GetEndCamera() const;
  void DisableCameraMove();
  float GetDelayTime() const;
  void CheckChangeCheckTime();
  void CheckChangeEndCamera(float dis);
  void EndPointCameraAni1();
  void EndPointCameraAni2();
  void DelayShowPodium();

  // Whether the finish camera looks from the side where the yaw is 120° (else 60°).
  bool SideTest() const;

 private:
  MatchType Mode() const;
  float OwnDistance() const;
  bool FocusIsOwn() const;
  float FocusSpeed() const;
  void SetYaw(float yaw);
  engine::Task<void> Narrow();
  int generation_ = 0;
};

}  // namespace quorin
