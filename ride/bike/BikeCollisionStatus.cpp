#include "ride/bike/BikeCollisionStatus.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "ride/bike/FixRouteControl.h"
#include "ride/bike/MBike.h"

namespace quorin {

namespace {
// The bike's distance along its road and its speed (as MBike::CurrentDistance and MBike::Speed,
// without the calls: they are read for each neighbour of each moving bike every frame).
float DistanceOf(const MBike& b) { return b.bikeController ? b.bikeController->CurrentDistance() : 0; }
float SpeedOf(const MBike& b) {
  return b.bikeController ? ClampOf(b.bikeController->speed, 0.0f, 30.0f) : 0;
}

// std::nearbyint (halves to even) in line, for the rounding mode the app runs in (to nearest):
// below 2^23 adding and taking off 2^23 leaves the nearest whole number, ties to even, exactly;
// from 2^23 up a float is whole already (and infinities and not-a-number go to the library).
// The lane of each neighbour looked at is rounded so, every frame of each moving bike.
[[gnu::always_inline]] inline float NearestWhole(float v) {
  const float a = std::fabs(v);
  if (!(a < 8388608.0f)) return std::nearbyint(v);
  return std::copysign((a + 8388608.0f) - 8388608.0f, v);
}

[[gnu::always_inline]] inline int TrackOf(float o, float w) {
  float v = o > 0 ? (o + w / 2 - 0.1f) / w : (o - w / 2 + 0.1f) / w;
  return static_cast<int>(NearestWhole(v));
}

bool Approx(float a, float b) {
  return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
}  // namespace

bool BikeCollisionStatus::Direction() const { return selfBike ? selfBike->Direction() : true; }

void BikeCollisionStatus::ApplyModeGeometry() {
  if (!selfBike || !selfBike->context) return;
  MatchType m = selfBike->context->matchType;
  if (m == MatchType::FreeRow || m == MatchType::RowMusicWorkout) {
    trackWidth = 4;
    bikeLength = 8;
    frontSearchDistance = 20;
  }
}

float BikeCollisionStatus::bAdjcentRatio() {
  _bAdjcentRatio = ClampOf(_bAdjcentRatio, 0.8f, 2.0f);
  return _bAdjcentRatio;
}

float BikeCollisionStatus::GetRoadWidth() const {
  const CatumRomTracker* t =
      selfBike && selfBike->bikeController ? selfBike->bikeController->tracker.get() : nullptr;
  return t && t->route ? t->route->roadWidth : 10.0f;
}

// Inlined into the lane look at the neighbours (every frame of each moving bike).
[[gnu::always_inline]] inline void BikeCollisionStatus::KeepRange(float r) {
  // Asked every frame of a moving bike, with the same road width nearly always: the lane count
  // of the last width and lane width is kept (the very figure the division would give again).
  if (!range_.known || std::bit_cast<uint32_t>(r) != range_.roadWidthBits ||
      std::bit_cast<uint32_t>(trackWidth) != range_.trackWidthBits) {
    int n = static_cast<int>(std::floor((r / 2 - 0.1f) / trackWidth + 1));
    range_ = {true, std::bit_cast<uint32_t>(r), std::bit_cast<uint32_t>(trackWidth), (n + 1) / 2};
  }
  centerTrackIdx = range_.center;
}

void BikeCollisionStatus::UpdateRange() { KeepRange(GetRoadWidth()); }

int BikeCollisionStatus::GetTrackFromOffset(float o) const { return TrackOf(o, trackWidth); }

float BikeCollisionStatus::GetOffsetFromTrackId(int lane) const {
  if (lane == 0) return 0;
  float centre = trackWidth * (std::abs(lane) - 1) + 0.2f;
  return lane > 0 ? centre : -centre;
}

float BikeCollisionStatus::GetLimitOffset() const {
  const int c = centerTrackIdx;
  return c >= 1 ? trackWidth * (2 * c - 2) + 0.2f : trackWidth * 2 * c - 0.2f;
}

float BikeCollisionStatus::SnapToHalf(float o, bool dir) const {
  float b = dir ? std::fabs(o) : -std::fabs(o);
  int n = GetTrackFromOffset(b);
  float limit = GetLimitOffset();
  if (b > limit || b <= -limit) n = dir ? centerTrackIdx : -centerTrackIdx;
  return GetOffsetFromTrackId(n);
}

void BikeCollisionStatus::SetOffset(float o, bool nonUpdateTargetOffset) {
  if (moving.active) {  // an automatic change ends at once, completed
    offset = moving.to;
    moving = {};
    duringOffseting = manual.active;
  }
  offset = o;
  bool rowerRace = selfBike && selfBike->context &&
                   selfBike->context->matchType == MatchType::RowerRoomMatch;
  if (rowerRace || nonUpdateTargetOffset) {
    targetOffset = o;
    return;
  }
  if (selfBike && selfBike->Tracker()) UpdateRange();
  offset = targetOffset = SnapToHalf(o, Direction());
}

void BikeCollisionStatus::PauseMoving() {
  if (moving.active) moving.playing = false;
}

void BikeCollisionStatus::GatherCollisionInfo(bool dir) {
  taken.clear();
  auto AddTaken = [this](int lane) __attribute__((always_inline)) {
    for (int t : taken)
      if (t == lane) return;
    taken.push_back(lane);
  };
  _bAdjcentRatio = 1.8f;
  BoardNode* self = selfBike ? selfBike->boardRank.get() : nullptr;
  if (!self) return;
  // The bike's distance and its road's width (GetRoadWidth's) read together: the look below
  // writes only lane figures, never the cursor or its road.
  const FixRouteControl* ctl = selfBike->bikeController;
  const CatumRomTracker* cursor = ctl ? ctl->tracker.get() : nullptr;
  const float d0 = cursor ? cursor->currentDistance : 0;
  const float roadWidth = cursor && cursor->route ? cursor->route->roadWidth : 10.0f;
  const float mySpeed = Speed();
  auto ahead = [dir](BoardNode* n) { return dir ? n->Previous() : n->Next(); };
  auto behind = [dir](BoardNode* n) { return dir ? n->Next() : n->Previous(); };
  int count = 0;
  for (BoardNode* n = ahead(self); n && count < maxConsiderBikeCount; n = ahead(n), ++count) {
    MBike* b = n->bike;
    if (!b || !b->bikeStatus) continue;
    float gap = std::fabs(DistanceOf(*b) - d0);
    if (gap >= frontSearchDistance) break;
    BikeCollisionStatus& other = *b->bikeStatus;
    float theirs = other.bAdjcentRatio();
    _bAdjcentRatio = MinOf(bAdjcentRatio(), theirs);
    if (gap < bikeLength + 0.3f && other.targetOffset == targetOffset) _bAdjcentRatio = theirs - 0.3f;
    if (mySpeed - SpeedOf(*b) > gap - bikeLength) AddTaken(TrackOf(other.targetOffset, trackWidth));
  }
  count = 0;
  for (BoardNode* n = behind(self); n && count < maxConsiderBikeCount / 2; n = behind(n), ++count) {
    MBike* b = n->bike;
    if (!b || !b->bikeStatus) continue;
    float gap = std::fabs(DistanceOf(*b) - d0);
    if (gap >= bikeLength * 1.2f) break;
    BikeCollisionStatus& other = *b->bikeStatus;
    if (other.targetOffset == targetOffset) _bAdjcentRatio = other.bAdjcentRatio() + 0.3f;
    else AddTaken(TrackOf(other.targetOffset, trackWidth));
  }
  KeepRange(roadWidth);
  // The choice depends only on the current offset, the side, the lane geometry and the lanes
  // taken, which stay the same from frame to frame while the bikes around keep their places in
  // the lanes: the last answer is kept for the same inputs, bit for bit.
  if (taken.size() <= Choice::kLanes) {
    const uint32_t offsetBits = std::bit_cast<uint32_t>(targetOffset);
    const uint32_t widthBits = std::bit_cast<uint32_t>(trackWidth);
    const int n = static_cast<int>(taken.size());
    bool same = choice_.known && choice_.offsetBits == offsetBits && choice_.dir == dir &&
                choice_.center == centerTrackIdx && choice_.trackWidthBits == widthBits &&
                choice_.takenCount == n;
    for (int k = 0; same && k < n; ++k) same = choice_.lanes[k] == taken[k];
    if (same) {
      targetOffset = choice_.answer;
      return;
    }
    choice_ = {true, offsetBits, dir, centerTrackIdx, widthBits, n, {}, 0};
    for (int k = 0; k < n; ++k) choice_.lanes[k] = taken[k];
    choice_.answer = targetOffset = GetAvailiableTargetOffset(targetOffset, dir, taken);
    return;
  }
  choice_.known = false;
  targetOffset = GetAvailiableTargetOffset(targetOffset, dir, taken);
}

float BikeCollisionStatus::GetAvailiableTargetOffset(float currentOffset, bool dir,
                                                     const std::vector<int>& takenLanes) {
  const int c = centerTrackIdx;
  const int sign = dir ? 1 : -1;
  if (c < 1) return dir ? std::fabs(trackWidth * 2 * c - 0.2f) : -std::fabs(trackWidth * 2 * c - 0.2f);
  const int a = GetTrackFromOffset(currentOffset);
  bool aIsCandidate = false;
  // From the middle lane outward: c, c - 1, c + 1, c - 2, c + 2, ...
  for (int k = 0; k < c; ++k) {
    const int lanes[2] = {c - k, c + k};
    for (int j = 0; j < (k == 0 ? 1 : 2); ++j) {
      const int signedLane = sign * lanes[j];
      if (signedLane == a) aIsCandidate = true;
      if (std::abs(a - signedLane) < 2 &&
          std::find(takenLanes.begin(), takenLanes.end(), signedLane) == takenLanes.end())
        return GetOffsetFromTrackId(signedLane);
    }
  }
  if (aIsCandidate) return SnapToHalf(currentOffset, dir);
  return GetOffsetFromTrackId(sign * (2 * c - 1));
}

float BikeCollisionStatus::QueryOffsetLooking(bool dir, RideContext* ctx) {
  if (ctx && ctx->steeringByHand) {
    UpdateRange();
    return offset;
  }
  GatherCollisionInfo(dir);
  if (!Approx(offset - randomOffsetAdd, targetOffset) && !duringOffseting) {
    randomOffsetAdd = ctx ? ctx->RandomRange(-randomTrackBase, randomTrackBase) : 0;
    duringOffseting = true;
    float duration = std::fabs(targetOffset - offset) * 2;
    moving = {};
    moving.active = moving.playing = moving.automatic = true;
    moving.from = offset;
    moving.to = targetOffset + randomOffsetAdd;
    moving.duration = duration;
    moving.delay = ctx ? ctx->RandomRange(0, 0.1f) : 0;
    if (ctx && ctx->connectMode == ConnectMode::Rower) {
      boatYaw = targetOffset > offset ? 185.0f : 175.0f;
      boatTimer_ = duration / 2;
    }
    if (resting()) Wake();
  }
  return offset;
}

void BikeCollisionStatus::SetOffsetManual(int swing) {
  if (duringOffseting || Speed() < 0.1f || swing == 0 || !HasBoardNode()) return;
  const float w = trackWidth;
  if (Direction()) {
    targetOffset += swing == 1 ? -w : w;
    if (targetOffset < 0 || targetOffset > GetLimitOffset()) targetOffset = offset;
  } else {
    targetOffset += swing == 1 ? w : -w;
    if (targetOffset > 0 || targetOffset < GetLimitOffsetBackDirection()) targetOffset = offset;
  }
  engine::Log::Info("SetOffsetManual--->offset:", offset, ",targetOffset:", targetOffset);
  if (Approx(offset - randomOffsetAdd, targetOffset) || duringOffseting) return;
  RideContext* ctx = selfBike ? selfBike->context.get() : nullptr;
  randomOffsetAdd = ctx ? ctx->RandomRange(-randomTrackBase, randomTrackBase) : 0;
  duringOffseting = true;
  manual = {};
  manual.active = manual.playing = true;
  manual.from = offset;
  manual.to = targetOffset + randomOffsetAdd;
  manual.duration = std::fabs(targetOffset - offset);
  if (resting()) Wake();
}

void BikeCollisionStatus::Advance(LaneTween& t, float dt) {
  if (!t.active || !t.playing) return;
  if (t.delay > 0) {
    t.delay -= dt;
    if (t.delay > 0) return;
    dt = -t.delay;
    t.delay = 0;
  }
  t.elapsed += dt;
  float f = t.duration > 0 ? std::min(1.0f, t.elapsed / t.duration) : 1.0f;
  offset = t.from + (t.to - t.from) * f;
  if (f >= 1) {
    t = {};
    duringOffseting = moving.active || manual.active;
    offset = targetOffset + randomOffsetAdd;
  }
}

void BikeCollisionStatus::Update() {
  float dt = static_cast<float>(engine::Time::deltaTime());
  Advance(moving, dt);
  Advance(manual, dt);
  if (boatTimer_ >= 0) {
    boatTimer_ -= dt;
    if (boatTimer_ < 0) boatYaw = 180;
  }
  // No lane change (not even a paused one) and no swing under way: the next frames' calls would
  // change nothing (a bike riding in its lane), until a change starts (QueryOffsetLooking,
  // SetOffsetManual), which wakes the component. A paused change is taken up again by QueryOffset
  // without a wake, as the component does not rest while one is under way.
  if (!moving.active && !manual.active && !(boatTimer_ >= 0)) Rest();
}

}  // namespace quorin
