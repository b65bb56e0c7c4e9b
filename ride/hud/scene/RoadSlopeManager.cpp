/*
 * Looks up, on a fixed beat, whether the followed bike is inside a listed stretch of its road, and
 * switches the chase camera between its slope and normal settings. Tick gates and times the work,
 * Check decides, and Normal puts the camera back. The bike's facts come from the followed hook if
 * one is set, otherwise from the driver's focus player. Start copies the built-in table into
 * roadSlopeDic, which Check reads, while IsSteep reads the built-in table itself.
 */
#include "ride/hud/scene/RoadSlopeManager.h"

#include "engine/MainLoop.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"
#include "ride/driver/BikeManager.h"
#include "ride/hud/scene/CameraSwitch.h"
#include "ride/hud/scene/SmoothMovingCamera.h"
#include "ride/routes/CatmullRomSpline.h"
#include "ride/routes/CatumRomTracker.h"

namespace quorin {

// Built once on first use and shared by reference afterwards. Changing an instance's roadSlopeDic
// does not alter it, so IsSteep would not see such a change.
const std::map<int, std::vector<RoadSlopePoint>>& RoadSlopeManager::Table() {
  static const std::map<int, std::vector<RoadSlopePoint>> table = {
      {1, {{280, 340}, {440, 480}}},
      {2, {{60, 100}}},
      {3, {{0, 120}}},
      {34, {{680, 720}}},
      {36, {{0, 40}, {1100, 1240}, {1400, 1440}}},
      {39, {{160, 340}}},
      {40, {{240, 300}}},
      {41, {{280, 520}}},
      {42, {{1240, 1320}, {1660, 1700}, {1760, 1800}, {2480, 2500}, {4080, 4120}}},
      {44, {{1100, 1220}, {1660, 1700}}},
      {46, {{0, 100},     {180, 280},   {380, 420},   {520, 580},   {700, 740},   {860, 880},   {960, 1020},
            {1100, 1220}, {1280, 1360}, {1380, 1500}, {1520, 1560}, {1620, 1720}, {1860, 1880}, {1920, 2000},
            {2020, 2180}, {2280, 2380}, {2460, 2480}, {2540, 2560}, {2600, 2680}, {2720, 2740}, {2780, 2800},
            {3020, 3060}, {3100, 3120}, {3280, 3300}, {3320, 3360}, {3580, 3600}, {3660, 3680}, {3740, 3780},
            {3820, 3840}, {3920, 3940}, {4020, 4040}, {4160, 4180}, {4420, 4640}, {4660, 4900}, {5000, 5040},
            {5100, 5160}, {5220, 5720}, {5760, 5820}}},
      {47, {{60, 79}}},
      {48, {{0, 61}}},
      {49, {{120, 224}}},
      {50, {{0, 1080}, {1120, 1286}}},
      {51, {{0, 69}}},
      {52, {{0, 80}, {100, 129}}},
      {53, {{0, 97}}},
      {54, {{0, 160}, {200, 240}, {660, 780}, {800, 880}, {900, 1160}, {1180, 1520}, {1540, 1740}, {1860, 2140},
            {2160, 2280}, {2340, 2679}}},
      {55, {{0, 480}, {500, 520}, {580, 660}, {700, 1485}}},
      {56, {{20, 160}, {320, 460}, {500, 540}, {700, 720}, {780, 840}, {1120, 1160}, {1180, 1220}, {1280, 1360},
            {1520, 1620}, {1640, 1760}}},
      {57, {{0, 60}}},
      {58, {{80, 480}, {520, 600}, {740, 1021}}},
      {59, {{0, 20}, {280, 300}, {360, 380}, {420, 460}, {900, 960}, {1080, 1100}, {1220, 1280}, {1520, 1560},
            {1680, 1700}, {1740, 2040}}},
  };
  return table;
}

// Both ends count as inside. On road 46, 4500 falls in {4420, 4640} and gives true, while 4650
// lies in the gap before 4660 and gives false.
bool RoadSlopeManager::IsSteep(int roadId, float distance) {
  if (roadId > 60) return false;
  auto it = Table().find(roadId);
  if (it == Table().end()) return false;
  for (const RoadSlopePoint& p : it->second)
    if (distance >= p.min && distance <= p.max) return true;
  return false;
}

void RoadSlopeManager::Update() { Tick(static_cast<float>(engine::MainLoop::Get().DeltaTime())); }

// Tests each pointer that Followed goes through to read the facts; a new fact read there through
// another pointer needs its test here.
bool RoadSlopeManager::FollowsABike() const {
  BikeManager* bm = driver ? driver : BikeManager::manager;
  if (!bm || !bm->primaryBike) return false;
  MBike* b = bm->GetFocusPlayer();
  const CatumRomTracker* t = b ? b->Tracker() : nullptr;
  return t && t->route && b->bikeController;
}

bool RoadSlopeManager::Followed(BikeFacts& f) const {
  // A hook replaces the bike entirely: if it returns false, the scene's bike is not tried.
  if (followed) return followed(f);
  if (!FollowsABike()) return false;
  MBike* b = (driver ? driver : BikeManager::manager)->GetFocusPlayer();
  const CatumRomTracker* t = b->Tracker();
  f.roadId = t->route->id;
  f.distance = t->currentDistance;
  f.speed = b->Speed();
  f.slope = b->bikeController->CurrentSlope();
  return true;
}

void RoadSlopeManager::Tick(float dt) {
  // The timer stands still here and when no bike is followed, so the beat resumes from where it
  // stopped.
  if (fitRoute && fitRoute()) return;
  // Each frame only whether a bike is followed (its facts are read on the beat); a hook is
  // asked as it is on the beat.
  BikeFacts probe;
  if (followed ? !followed(probe) : !FollowsABike()) return;
  timer += dt;
  if (timer < deltaTime) return;
  timer = 0;
  Check(dt);
}

// A missing chase camera ends the check at once, which is why Normal uses the pointer without
// testing it.
void RoadSlopeManager::Check(float frameTime) {
  if (!chase) return;
  BikeFacts f;
  if (!Followed(f)) return;
  bool inStretch = false;
  if (f.roadId <= 60)
    if (auto it = roadSlopeDic.find(f.roadId); it != roadSlopeDic.end())
      for (const RoadSlopePoint& p : it->second)
        if (f.distance >= p.min && f.distance <= p.max) inStretch = true;
  // A standing bike, another view or no view switch all lead to the normal setting, even inside a
  // stretch.
  if (inStretch && f.speed > 0 && views && views->curCamera == 0) {
    // A slope of exactly 0 goes with the descents: -4 passes true, 0 passes true and 3.5 passes
    // false.
    chase->SetCameraDis(f.slope <= 0, f.slope);
    return;
  }
  Normal(frameTime);
}

// A camera with a status other than 0 gets its normal setting at once. At status 0 the setting is
// only repeated, each time delayTimer reaches delayDuration.
void RoadSlopeManager::Normal(float frameTime) {
  if (chase->GetStatus() != 0) {
    chase->SetNormalCamera();
    return;
  }
  delayTimer += frameTime;
  if (delayTimer >= delayDuration) {
    delayTimer = 0;
    chase->SetNormalCamera();
  }
}

}  // namespace quorin
