// The lane model of one bike: lanes on each half of the road, the current and target lateral
// offset, automatic lane changes to pass slower bikes, lane changes on the rider's request and
// the catch-up ratio of team workouts. Lane changes are tweens over virtual time.
//
//   auto* lanes = go->AddComponent<BikeCollisionStatus>();
//   float offset = lanes->QueryOffset(true);    // every frame while the bike moves
//   lanes->SetOffsetManual(2);                  // one lane to the right
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/GameObject.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"

namespace quorin {

class MBike;

class BikeCollisionStatus : public engine::Component {
 public:
  float frontSearchDistance = 5;
  int maxConsiderBikeCount = 3;
  float trackWidth = 0.7f;
  int centerTrackIdx = 4;
  float randomTrackBase = 0.15f;
  float _bAdjcentRatio = 0;
  float bikeLength = 1.8f;
  float offset = 0;
  bool useMultipleOffset = false;
  float targetOffset = 0;
  MBike* selfBike = nullptr;
  // Lanes held by the neighbours looked at (a few entries; kept, not freed, between frames).
  std::vector<int> taken;
  bool duringOffseting = false;
  float randomOffsetAdd = 0;
  float boatYaw = 180;  // the rower's boat (degrees), swings during a lane change

  // A lane change in progress (virtual-time tween of `offset`).
  struct LaneTween {
    bool active = false, playing = false, automatic = false;
    float from = 0, to = 0, duration = 0, delay = 0, elapsed = 0;
  };
  LaneTween moving;  // the automatic lane change
  LaneTween manual;  // the lane change asked for by the rider

  // Advances the lane changes under way and the boat's swing; with none of them, the component
  // rests (its Update has nothing to do) until a lane change starts.
  void Update() override;

  // Lane geometry for the rowing modes (wider lanes, longer boats); the bike calls it once.
  void ApplyModeGeometry();
  // Catch-up ratio, clamped to 0.8..2 on reading (the clamped value is stored).
  float bAdjcentRatio();
  void SetbAdjcentRatio(float v) { _bAdjcentRatio = v; }

  // The offset for this frame; may start an automatic lane change.
  inline float QueryOffset(bool dir);
  // Places the bike at `o`, snapped to a lane of its half unless `nonUpdateTargetOffset`.
  void SetOffset(float o, bool nonUpdateTargetOffset);
  // A lane change on request: 1 left, 2 right.
  void SetOffsetManual(int swing);
  // Pauses the automatic lane change (the bike stands still).
  void PauseMoving();
  // Looks at the neighbours and chooses `targetOffset`.
  void GatherCollisionInfo(bool dir);
  // The lane choice: prefers the middle lane, at most one lane from the current one.
  float GetAvailiableTargetOffset(float currentOffset, bool dir, const std::vector<int>& takenLanes);
  // Recomputes the middle lane from the road width.
  void UpdateRange();
  float GetRoadWidth() const;

  int GetTrackFromOffset(float o) const;
  float GetOffsetFromTrackId(int lane) const;
  float GetLimitOffset() const;
  float GetLimitOffsetBackDirection() const { return -GetLimitOffset(); }

 private:
  bool Direction() const;
  inline float Speed() const;
  inline bool HasBoardNode() const;
  // QueryOffset's look at the neighbours and what follows it, for a moving bike on a board.
  float QueryOffsetLooking(bool dir, RideContext* ctx);
  float SnapToHalf(float o, bool dir) const;
  void Advance(LaneTween& t, float dt);
  void KeepRange(float roadWidth);  // UpdateRange's work for the road width
  float boatTimer_ = -1;
  // The last lane count worked out by UpdateRange, by the bits of its inputs.
  struct Range {
    bool known = false;
    uint32_t roadWidthBits = 0, trackWidthBits = 0;
    int center = 0;
  };
  Range range_;
  // The last lane choice, by the bits of its inputs (with up to kLanes lanes taken).
  struct Choice {
    static constexpr size_t kLanes = 4;
    bool known = false;
    uint32_t offsetBits = 0;
    bool dir = true;
    int center = 0;
    uint32_t trackWidthBits = 0;
    int takenCount = 0;
    int lanes[kLanes] = {};
    float answer = 0;
  };
  Choice choice_;
};

// In line: the motion asks every frame of each moving bike, and most asks (a lane change under
// way, a bike at rest or on no board) answer at once with the offset as it stands.
float BikeCollisionStatus::Speed() const {
  const FixRouteControl* c = selfBike ? selfBike->bikeController : nullptr;
  return c ? ClampOf(c->speed, 0.0f, 30.0f) : 0;
}

bool BikeCollisionStatus::HasBoardNode() const { return selfBike && selfBike->boardRank && selfBike->boardRank->List(); }

[[gnu::always_inline]] float BikeCollisionStatus::QueryOffset(bool dir) {
  RideContext* ctx = selfBike ? selfBike->context.get() : nullptr;
  if (ctx && ctx->matchType == MatchType::RowerRoomMatch) return offset;
  if (duringOffseting || Speed() < 0.1f || !HasBoardNode()) {
    if (Speed() > 0.1f && moving.active && !moving.playing) moving.playing = true;
    return offset;
  }
  return QueryOffsetLooking(dir, ctx);
}

}  // namespace quorin
