// The steep stretches of the world's roads: every 0.3 s the followed bike's road and distance
// from the road's start are looked up; inside a stretch, riding in view 0, the chase camera takes
// its raised (descending or level) or lowered (climbing) setting, elsewhere its normal one.
//
//   auto* slopes = rig->gameObject()->AddComponent<RoadSlopeManager>();
//   slopes->chase = rig->iCrig;  slopes->views = rig->cameraSwitch;
//   bool steep = RoadSlopeManager::IsSteep(46, 4500);   // true
//
// Main thread only.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "engine/GameObject.h"

namespace quorin {

class BikeManager;
class MBike;
class SmoothMovingCamera;
class CameraSwitch;

struct RoadSlopePoint {
  float min = 0, max = 0;  // metres from the road's start, both ends included
};

class RoadSlopeManager : public engine::Component {
 public:
  std::map<int, std::vector<RoadSlopePoint>> roadSlopeDic;
  float timer = 0, deltaTime = 0.3f;
  float delayTimer = 0, delayDuration = 2;
  SmoothMovingCamera* chase = nullptr;
  CameraSwitch* views = nullptr;
  BikeManager* driver = nullptr;  // none: the scene's ride driver
  // Facts of the followed bike (none: read from the bike).
  struct BikeFacts {
    int roadId = -1;
    float distance = 0, speed = 0, slope = 0;
  };
  std::function<bool(BikeFacts&)> followed;
  // True in rides on a real-world route (the slope settings never apply there).
  std::function<bool()> fitRoute;

  // The built-in table of steep stretches by road id.
  static const std::map<int, std::vector<RoadSlopePoint>>& Table();
  // `distance` lies in a steep stretch of road `roadId` (ids above 60 have none).
  static bool IsSteep(int roadId, float distance);

  void Start() override { roadSlopeDic = Table(); }
  void Update() override;
  // One frame of `dt` seconds.
  void Tick(float dt);
  // The check of one 0.3 s beat.
  void Check(float frameTime);

 private:
  bool Followed(BikeFacts& f) const;
  // Whether Followed would find a bike, without reading its facts (the per-frame check).
  bool FollowsABike() const;
  void Normal(float frameTime);
};

}  // namespace quorin
