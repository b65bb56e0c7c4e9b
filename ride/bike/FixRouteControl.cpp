#include "ride/bike/FixRouteControl.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "engine/Log.h"
#include "engine/MainLoop.h"
#include "net/realtime/MsgRidingStateOps.h"
#include "ride/bike/BikeCollisionStatus.h"
#include "ride/bike/MBike.h"
#include "ride/bike/MBikeRouteGuider.h"

namespace quorin {

using engine::Quaternion;

namespace {

constexpr float kPi = 3.14159265358979f;

typedef float Lanes4 __attribute__((vector_size(16)));

// The quaternions are taken by reference: they live in the bike's fields, and read from there
// they need no trip through the stack (passed by value, their halves were stored and read back
// whole, which stalls).
// Inlined into the motion of each bike each frame (twice). The four components are blended in
// the lanes of one register; the dot product and the length's square are the lanes' products
// summed x, y, z, w in that order, as written out one component at a time.
[[gnu::always_inline]] inline Quaternion Nlerp(const Quaternion& a, const Quaternion& b, float t) {
  t = ClampOf(t, 0.0f, 1.0f);
  Lanes4 va, vb;
  std::memcpy(&va, &a, sizeof va);
  std::memcpy(&vb, &b, sizeof vb);
  const Lanes4 ab = va * vb;
  const float dot = ab[0] + ab[1] + ab[2] + ab[3];
  const float s = dot < 0 ? -1.0f : 1.0f;  // the short way round
  const Lanes4 q = va + (Lanes4{s, s, s, s} * vb - va) * Lanes4{t, t, t, t};
  const Lanes4 qq = q * q;
  const float m = SquareRoot(qq[0] + qq[1] + qq[2] + qq[3]);
  if (m < 1e-9f) return b;
  const float inv = 1 / m;
  const Lanes4 r = q * Lanes4{inv, inv, inv, inv};
  return {r[0], r[1], r[2], r[3]};
}

bool IsZeroVector(Vector3 v) { return v.SqrMagnitude() < 1e-10f; }

}  // namespace

namespace {

// The rotation looking along `forward` with the world up kept up (yaw, then pitch), without
// trigonometric calls: it runs for every bike every frame (inlined there). The half angle's sine
// and cosine from the angle's cosine c and sine s are the normalized (s, 1 + c), or (1 - c, |s|)
// signed by s where 1 + c would cancel; the pitch's cosine is the direction's flat length, so
// four square roots do it.
[[gnu::always_inline]] inline Quaternion LookAlongInline(Vector3 forward) {
  const float flatSq = forward.x * forward.x + forward.z * forward.z;
  const float lenSq = flatSq + forward.y * forward.y;
  if (lenSq < 1e-18f) return Quaternion::Identity();
  const float flat = SquareRoot(flatSq);
  const float invLen = 1 / SquareRoot(lenSq);
  // Yaw about y from the flat heading (cosine z, sine x).
  float sy = 0, cy = 1;
  if (flat > 1e-9f) {
    const float cosYaw = forward.z / flat, sinYaw = forward.x / flat;
    float a, b;
    if (cosYaw >= 0) {
      a = sinYaw, b = 1 + cosYaw;
    } else {
      a = sinYaw < 0 ? cosYaw - 1 : 1 - cosYaw, b = std::fabs(sinYaw);
    }
    const float inv = 1 / SquareRoot(a * a + b * b);
    sy = a * inv, cy = b * inv;
  }
  // Pitch about x: down is positive (pitch = -asin of the direction's height).
  const float spitch = -ClampOf(forward.y * invLen, -1.0f, 1.0f);
  const float cpitch = MinOf(1.0f, flat * invLen);
  const float c = 1 + cpitch, inv = 1 / SquareRoot(spitch * spitch + c * c);
  const float sx = spitch * inv, cx = c * inv;
  // (0, sy, 0, cy) * (sx, 0, 0, cx), its zero terms left out.
  return Quaternion{cy * sx, sy * cx, -sy * sx, cy * cx};
}

}  // namespace

Quaternion FixRouteControl::LookAlong(Vector3 forward) { return LookAlongInline(forward); }

Quaternion FixRouteControl::Blend(const Quaternion& a, const Quaternion& b, float t) { return Nlerp(a, b, t); }

namespace {

// Four floats at once (Lanes4, above); each lane's operations are those of the scalar code, in its order.

[[gnu::always_inline]] inline Lanes4 Yzx(Lanes4 v) { return __builtin_shufflevector(v, v, 1, 2, 0, 3); }
[[gnu::always_inline]] inline Lanes4 Zxy(Lanes4 v) { return __builtin_shufflevector(v, v, 2, 0, 1, 3); }

// `q * Vector3::Forward()` and `q * Vector3::Up()` (v + t * w + u x t, t = 2 (u x v)), the three
// components of each vector in the lanes of one register: for every bike each frame, inlined.
// A cross product a x b is a.yzx * b.zxy - a.zxy * b.yzx lane by lane, which is the scalar
// (a.y b.z - a.z b.y, a.z b.x - a.x b.z, a.x b.y - a.y b.x) exactly.
[[gnu::always_inline]] inline void ForwardAndUpInline(const Quaternion& q, Vector3& forward, Vector3& up) {
  const Lanes4 u = {q.x, q.y, q.z, 0}, uyzx = Yzx(u), uzxy = Zxy(u);
  const Lanes4 w = {q.w, q.w, q.w, q.w}, two = {2, 2, 2, 2};
  // Forward (0, 0, 1): its yzx is (0, 1, 0), its zxy (1, 0, 0); Up (0, 1, 0): (1, 0, 0), (0, 0, 1).
  const Lanes4 fwd = {0, 0, 1, 0}, fYzx = {0, 1, 0, 0}, fZxy = {1, 0, 0, 0};
  const Lanes4 upv = {0, 1, 0, 0}, uYzx = {1, 0, 0, 0}, uZxy = {0, 0, 1, 0};
  const Lanes4 tf = (uyzx * fZxy - uzxy * fYzx) * two;
  const Lanes4 tu = (uyzx * uZxy - uzxy * uYzx) * two;
  const Lanes4 rf = fwd + tf * w + (uyzx * Zxy(tf) - uzxy * Yzx(tf));
  const Lanes4 ru = upv + tu * w + (uyzx * Zxy(tu) - uzxy * Yzx(tu));
  forward = {rf[0], rf[1], rf[2]};
  up = {ru[0], ru[1], ru[2]};
}

}  // namespace

void FixRouteControl::ForwardAndUp(const Quaternion& q, Vector3& forward, Vector3& up) {
  ForwardAndUpInline(q, forward, up);
}

namespace {

// A roll of `degrees` about the forward axis: the model's lean, every frame of each moving bike.
// Its half angle stays within 0.3 rad (a lean of at most 15 degrees, 25 in a U-turn), where the
// sine's and cosine's series to the ninth and tenth power are exact to far below a float's last
// bit (the terms left out are under 1e-9): the library's call only beyond.
[[gnu::always_inline]] inline Quaternion RollInline(float degrees) {
  const float h = degrees * engine::kDeg2Rad * 0.5f;
  if (!(std::fabs(h) <= 0.3f)) return {0, 0, std::sin(h), std::cos(h)};
  const float h2 = h * h;
  const float s = h * (1 + h2 * (-1.0f / 6 + h2 * (1.0f / 120 + h2 * (-1.0f / 5040 + h2 * (1.0f / 362880)))));
  const float c = 1 + h2 * (-0.5f + h2 * (1.0f / 24 + h2 * (-1.0f / 720 + h2 * (1.0f / 40320))));
  return {0, 0, s, c};
}

// std::acos(x) to the bit, in line: the library's float arc cosine is a rational fit of
// z = x^2 or z = (1 - |x|) / 2 with the result put together from its pieces, all in float
// arithmetic, and the same operations in the same order give the same bits for every x in
// -1..1 (checked for every float there against the library); beyond them, and not-a-number,
// go to the library. The lean takes one every frame of each moving bike.
// The fit, its coefficients and the way the result is put together are those of the freely
// distributed fdlibm arc cosine, which the library's float version carries: Copyright (C) 1993 by
// Sun Microsystems, Inc. Permission to use, copy, modify, and distribute this software is freely
// granted, provided that this notice is preserved.
[[gnu::always_inline]] inline float ArcCosineInline(float x) {
  constexpr float kOne = 1.0f, kPiF = std::bit_cast<float>(0x40490fdau);
  constexpr float kHalfPiHi = std::bit_cast<float>(0x3fc90fdau), kHalfPiLo = std::bit_cast<float>(0x33a22168u);
  constexpr float p0 = std::bit_cast<float>(0x3e2aaaabu), p1 = std::bit_cast<float>(0xbea6b090u),
                  p2 = std::bit_cast<float>(0x3e4e0aa8u), p3 = std::bit_cast<float>(0xbd241146u),
                  p4 = std::bit_cast<float>(0x3a4f7f04u), p5 = std::bit_cast<float>(0x3811ef08u);
  constexpr float q1 = std::bit_cast<float>(0xc019d139u), q2 = std::bit_cast<float>(0x4001572du),
                  q3 = std::bit_cast<float>(0xbf303361u), q4 = std::bit_cast<float>(0x3d9dc62eu);
  const uint32_t hx = std::bit_cast<uint32_t>(x), ix = hx & 0x7fffffffu;
  if (ix >= 0x3f800000u) {
    if (ix == 0x3f800000u) return (hx >> 31) == 0 ? 0.0f : kPiF + 2.0f * kHalfPiLo;
    return std::acos(x);
  }
  auto ratio = [&](float z) __attribute__((always_inline)) {
    const float p = z * (p0 + z * (p1 + z * (p2 + z * (p3 + z * (p4 + z * p5)))));
    const float q = kOne + z * (q1 + z * (q2 + z * (q3 + z * q4)));
    return p / q;
  };
  if (ix < 0x3f000000u) {  // |x| < 0.5
    if (ix <= 0x32800000u) return kHalfPiHi + kHalfPiLo;
    const float r = ratio(x * x);
    return kHalfPiHi - (x - (kHalfPiLo - x * r));
  }
  if (hx >> 31) {  // x <= -0.5
    const float z = (kOne + x) * 0.5f;
    const float r = ratio(z);
    const float s = SquareRoot(z);
    const float w = r * s - kHalfPiLo;
    return kPiF - 2.0f * (s + w);
  }
  // x >= 0.5: the root split in a high part of 12 bits and the rest.
  const float z = (kOne - x) * 0.5f;
  const float s = SquareRoot(z);
  const float df = std::bit_cast<float>(std::bit_cast<uint32_t>(s) & 0xfffff000u);
  const float c = (z - df * df) / (s + df);
  const float r = ratio(z);
  const float w = r * s + c;
  return 2.0f * (df + w);
}

float AngleDegrees(Vector3 a, Vector3 b) {
  float m = SquareRoot(a.SqrMagnitude() * b.SqrMagnitude());
  if (m < 1e-9f) return 0;
  return ArcCosineInline(ClampOf(Vector3::Dot(a, b) / m, -1.0f, 1.0f)) * engine::kRad2Deg;
}

}  // namespace

float FixRouteControl::ArcCosine(float x) { return ArcCosineInline(x); }

Quaternion FixRouteControl::Roll(float degrees) { return RollInline(degrees); }

// --- KalmanForRower -------------------------------------------------------------------------

void KalmanForRower::Update(int64_t now, float strokeRate) {
  stroke = strokeRate;
  if (notSmoothStrokeCount || now - strokeCountPlusTime >= 5001 || strokeRate <= 0) {
    strokeCountPlusTime = now;
    return;
  }
  int64_t period = static_cast<int64_t>(60000.0f / strokeRate);
  strokeCountPlusTime = (now + strokeCountPlusTime + period) / 2;
}

float KalmanForRower::GetGapOfAnim(int64_t timestamp, float frac, float end) const {
  float a = end - frac;
  if (a < 0) a += 1;
  if (stroke <= 0) return a;
  return a + (timestamp - strokeCountPlusTime) / 1000.0f / (60.0f / stroke);
}

// --- TrackerOwner ---------------------------------------------------------------------------

float FixRouteControl::LaneOffset() const { return bsControl ? bsControl->offset : offset; }

void FixRouteControl::SetLaneOffset(float o, bool nonUpdateTargetOffset) {
  if (bsControl) bsControl->SetOffset(o, nonUpdateTargetOffset);
  else offset = o;
}

int FixRouteControl::RouteOverride(int index) const {
  if (!selfBike) return -1;
  auto it = selfBike->OverWriteRouteMatrix.find(index);
  return it == selfBike->OverWriteRouteMatrix.end() ? -1 : it->second;
}

// --- queries --------------------------------------------------------------------------------

float FixRouteControl::CurrentSlope() const {
  if (!tracker || !tracker->route) return 0;
  float s = tracker->route->SlopeAt(tracker->currentDistance);
  return direction ? s : -s;
}

float FixRouteControl::CurrentElevation() const {
  if (!tracker || !tracker->route) return 0;
  return tracker->route->ElevationAt(tracker->currentDistance);
}

bool FixRouteControl::AboutToTurn() const {
  if (!tracker || !tracker->route) return false;
  float d = tracker->currentDistance;
  return direction ? tracker->route->totalDistance() < d + 25 : d < 25;
}

unsigned FixRouteControl::GetPosture() const {
  if (speed > 7) return isShake ? 2 : 1;
  return isShake ? 3 : 0;
}

// Inlined into the callers here (twice a frame for each bike).
[[gnu::always_inline]] inline Vector3 FixRouteControl::PointAhead(float distance, float lane) const {
  if (!tracker || !tracker->route) return target_pos;
  float d = tracker->currentDistance + (direction ? distance : -distance);
  return tracker->route->GetPointAtDistance(d, lane, *tracker);
}

int FixRouteControl::GetMiddleRoute(const proto::MsgRidingState& state, const CatmullRomSpline* to,
                                    bool todir) const {
  auto [nextId, nextDir] = proto::GetNextRoadInfo(state);
  const CatmullRomSpline* n = routeNet ? routeNet->GetRouteById(static_cast<int>(nextId)) : nullptr;
  if (n && n == to) return (nextDir != 0) == todir ? 0 : -1;
  if (!n || !n->blendStartAndEnd) return -1;
  const auto& list = nextDir ? n->forwardConnections : n->backwardConnections;
  if (!list.empty() && list[0].toRoute == to && list[0].toRouteDirection == todir) return n->id;
  return -1;
}

std::optional<std::vector<NextRouteCandidate>> FixRouteControl::GetCandicateNextRoute() const {
  if (!tracker || !tracker->route || tracker->route->isConnectedRoad()) return std::nullopt;
  std::vector<NextRouteCandidate> out;
  const CatmullRomSpline* road = tracker->route;
  const auto& links = direction ? road->forwardConnections : road->backwardConnections;
  for (const RouteConnection& c : links) {
    const CatmullRomSpline* p = c.toRoute;
    if (!p) continue;
    const auto& onward = c.toRouteDirection ? p->forwardConnections : p->backwardConnections;
    if (onward.empty() || !onward[0].toRoute) continue;
    const RouteConnection& first = onward[0];
    if (routeNet && routeNet->isRouteForbidden(first.toRoute->id, first.toRouteDirection)) continue;
    out.push_back({p->id, c.toRouteDirection, first.toRoute->id, first.toRouteDirection, road->id,
                   direction, c.directionTag});
  }
  return out;
}

void FixRouteControl::ApplyNextRouteSelection(const NextRouteCandidate& can) {
  ManualSetNextRoute(can.sourceID, can.sourceDirection, can.passbyId, can.passByDirection);
  ManualSetNextRoute(can.passbyId, can.passByDirection, can.id, can.direction);
}

void FixRouteControl::ManualSetNextRoute(int lid, bool dir, int lid_next, bool dir_next) {
  if (selfBike && selfBike->routeGuider) selfBike->routeGuider->ManualSetNextRoute(lid, dir, lid_next, dir_next);
}

Vector3 FixRouteControl::GetBezierPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  float u = 1 - t;
  return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

Vector3 FixRouteControl::GetBezierPointVel(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  float u = 1 - t;
  return (p1 - p0) * (3 * u * u) + (p2 - p1) * (6 * u * t) + (p3 - p2) * (3 * t * t);
}

// --- placing --------------------------------------------------------------------------------

void FixRouteControl::ResetPosition(bool force, int bornRouteId, bool resetAccumulateDistance) {
  if (!force && isSet) return;
  if (!routeNet) return;
  if (bsControl) {
    if (useStartOffset) bsControl->offset = startOffset;
    bsControl->SetOffset(bsControl->offset, useStartOffset && exactStartOffset);
    offset = bsControl->QueryOffset(direction);
  }
  auto cursor = routeNet->GetInitTracker(offset, bornRouteId);
  if (!cursor) {
    engine::Log::Error("[Ride] no road ", bornRouteId, " to place bike ", selfBike ? selfBike->bikeID : 0);
    return;
  }
  tracker = std::move(cursor);
  tracker->ctrlBike = this;
  target_pos = routeNet->GetPointToDistance(*tracker, startDistance, offset, false);
  if (bsControl) offset = bsControl->offset;
  transform().SetLocalPosition(target_pos);
  Vector3 h = PointAhead(distanceBetweenWheels, offset) - target_pos;
  target_rotation = IsZeroVector(h) ? transform().localRotation() : Quaternion::LookRotation(h);
  transform().SetLocalRotation(target_rotation);
  target_localTransform = localBikeRotation;
  isSet = true;
  if (resetAccumulateDistance) {
    accumulateDistance = 0;
    ridingTime = 0;
  }
}

// --- per frame ------------------------------------------------------------------------------

void FixRouteControl::Update() { Step(static_cast<float>(engine::Time::deltaTime())); }

namespace {
// Asks for the cache lines of bytes [p, p + bytes).
inline void PrefetchLines(const void* p, size_t bytes) {
  const char* at = static_cast<const char*>(p);
  for (size_t i = 0; i < bytes; i += 64) __builtin_prefetch(at + i);
}
}  // namespace

void FixRouteControl::PrefetchSelf() const {
  // The fields up to `startDistance` are those the motion reads.
  const char* self = reinterpret_cast<const char*>(this);
  PrefetchLines(self, static_cast<size_t>(reinterpret_cast<const char*>(&startDistance) - self));
}

void FixRouteControl::PrefetchStep() const {
  if (const MBike* b = selfBike) {
    MBike::PrefetchHot(b);
    if (!b->confirmedStatus.Empty())
      PrefetchLines(&b->confirmedStatus.Front(), sizeof(proto::MsgRidingState));
  }
  if (tracker) __builtin_prefetch(tracker.get());
  if (bsControl) PrefetchLines(bsControl, sizeof(BikeCollisionStatus));
  if (const engine::GameObject* go = gameObject()) PrefetchLines(go, sizeof(engine::GameObject));
}

void FixRouteControl::Step(float dt) {
  RideContext* ctx = selfBike ? selfBike->context.get() : nullptr;
  if (selfBike && selfBike->IsOwnBike()) StopRowAnimationIfNonStroke();
  if (ctx && ctx->RidesRoutePoints()) {
    FitLineStep(dt);
    return;
  }
  if (!isSet || !tracker) return;
  if (selfBike && (selfBike->shouldTurn || selfBike->isTurning)) {
    CatchUpHeading();  // the turn starts from the heading as it stands
    UTurn(dt);
  } else {
    DeadReckon(dt);
  }
  // Place and turn set at once: the object's followers and children are told of the move once.
  gameObject()->transform().SetLocalPose(target_pos, target_rotation);
  if (selfBike && selfBike->moveFollower) selfBike->moveFollower->BikeMoved(*selfBike);
  if (headingFrames_ > 0) return;  // the lean's ease waits with the heading
  const bool rower = ctx && ctx->connectMode == ConnectMode::Rower;
  if (!isLeadCar && !rower) localBikeRotation = Nlerp(localBikeRotation, target_localTransform, 10 * dt);
}

// In line in the motion (every fourth frame of each moving bike).
[[gnu::always_inline]] inline void FixRouteControl::LookAtLean(const Quaternion& rotation, Vector3 p,
                                                               Vector3 leanAhead) {
  Vector3 f, up;
  ForwardAndUpInline(rotation, f, up);
  Vector3 g = leanAhead - p;
  // The side first: then only it, not the three axes, is kept over the arc cosine's call.
  const bool left = Vector3::Dot(Vector3::Cross(f, g), up) > 0;
  float m = ClampOf(AngleDegrees(f, g) * angleMultiRatio, 0.0f, 15.0f);
  leanAim = left ? -m : m;
  leanAimHeld = true;
}

void FixRouteControl::CatchUpHeading() {
  if (headingFrames_ <= 0) return;
  const int frames = headingFrames_;
  const float n = static_cast<float>(frames);
  const float mean = headingTime_ / n;
  headingFrames_ = 0;
  headingTime_ = 0;
  if (!isSet || !tracker) return;
  // Frame by frame the heading and the lean ease by k toward an aim that moves along the bend:
  // with the gap e between aim and eased value and the aim moving by s a frame, a frame leaves
  // (1 - k)(e + s), and n frames (1 - k)^n e + s (1 - k)(1 - (1 - k)^n) / k. `Ease` gives
  // (1 - k)^n and that last factor.
  struct Ease {
    float keep, lag;
  };
  auto ease = [frames, n](float k) {
    k = ClampOf(k, 0.0f, 1.0f);
    if (frames == 1 || k <= 0) return Ease{1 - k, 1 - k};
    const float keep = std::pow(1 - k, n);
    return Ease{keep, (1 - k) * (1 - keep) / k};
  };
  const float lane = LaneOffset();
  const Vector3 h = PointAhead(distanceBetweenWheels, lane) - target_pos;
  if (!IsZeroVector(h)) {
    const Quaternion look = LookAlongInline(h);
    const Ease e = ease(10 * mean);
    // A blend toward the aim as it stands, from where the aim stood at the last turn: the two
    // blends of the frames' ease in one, toward the aim drawn back along its way by the lag.
    Quaternion aim = look;
    if (headingAimKnown_ && e.keep < 1 && frames > 1)
      aim = Nlerp(look, headingAim_, (e.lag - e.keep * n) / ((1 - e.keep) * n));
    target_rotation = Nlerp(target_rotation, aim, 1 - e.keep);
    headingAim_ = look;
    headingAimKnown_ = true;
  }
  if (speed == 0) {
    lastAngle = 0;
    leanAimHeld = false;
  } else {
    // The lean's look is made from the heading as just turned (frame by frame: the frame
    // before's), not the one the frames left behind.
    const float from = leanAimHeld ? leanAim : lastAngle;
    LookAtLean(target_rotation, tracker->position, PointAhead(speed * 0.5f, lane));
    const float to = leanAim;
    const Ease e = ease((std::fabs(lastAngle) < std::fabs(to) ? angleSmooth : angleRevSmooth) * mean);
    lastAngle = to - (e.keep * (from - lastAngle) + (to - from) / n * e.lag);
  }
  const Quaternion rollFrom = target_localTransform;
  target_localTransform = RollInline(lastAngle);
  gameObject()->transform().SetLocalPose(target_pos, target_rotation);
  if (selfBike && selfBike->moveFollower) selfBike->moveFollower->BikeMoved(*selfBike);
  const RideContext* ctx = selfBike ? selfBike->context.get() : nullptr;
  const bool rower = ctx && ctx->connectMode == ConnectMode::Rower;
  if (!isLeadCar && !rower) {
    // The model's roll eases toward the lean as the heading does toward the road.
    const Ease e = ease(10 * mean);
    Quaternion aim = target_localTransform;
    if (e.keep < 1 && frames > 1) aim = Nlerp(aim, rollFrom, (e.lag - e.keep * n) / ((1 - e.keep) * n));
    localBikeRotation = Nlerp(localBikeRotation, aim, 1 - e.keep);
  }
  if (ctx) {
    // A music workout's rider stands up by the posture of its state.
    const bool posture = ctx->matchType == MatchType::MusicWorkout && !selfBike->IsOwnBike();
    const proto::MsgRidingState* state = posture ? selfBike->GetLastCheckPointStatus(ctx->bikeServerTimeStamp) : nullptr;
    SetAnimation(selfBike, state, rower);
  }
}

void FixRouteControl::StopAnimation() {
  anim.speed = 0;
  anim.isShake = false;
  anim.wheelSpeed = 0;
  anim.pedalSpeed = 0;
  anim.strokeRate = 0;
}

void FixRouteControl::DeadReckon(float dt) {
  MBike* bike = selfBike;
  RideContext* ctx = bike ? bike->context.get() : nullptr;
  if (!bike || !ctx || !routeNet) return;
  bike->stopTurning = true;
  const int64_t now = ctx->bikeServerTimeStamp;
  StateFigures& sf = stateFigures;
  const bool sameBuffers = keepStateFigures && sf.state && bike->unConfirmedStatus.Stamp() == sf.unconfirmedStamp &&
                           bike->confirmedStatus.Stamp() == sf.confirmedStamp;
  // With the buffers as they were, the look for the state gives the kept one again when it is
  // the newest published state, or the newest received one (none published) and still older
  // than `now` (its time is kept): it is looked for only otherwise. Equal stamps mean the same
  // elements in the same slots, so the kept slot stands without the buffers' index arithmetic.
  using Slot = StateFigures::Slot;
  const proto::MsgRidingState* state =
      sameBuffers && (sf.slot == Slot::PublishedNewest || (sf.slot == Slot::ReceivedNewest && sf.serverTime < now))
          ? sf.state
          : bike->GetLastCheckPointStatus(now);
  if (!state) return;
  // The same state in the same buffers' contents gives the same figures.
  if (!sameBuffers || state != sf.state) {
    sf.state = state;
    sf.unconfirmedStamp = bike->unConfirmedStatus.Stamp();
    sf.confirmedStamp = bike->confirmedStatus.Stamp();
    sf.slot = !bike->unConfirmedStatus.Empty()
                  ? (state == &bike->unConfirmedStatus.Back() ? Slot::PublishedNewest : Slot::Other)
                  : (!bike->confirmedStatus.Empty() && state == &bike->confirmedStatus.Front() ? Slot::ReceivedNewest
                                                                                                 : Slot::Other);
    sf.power = static_cast<float>(state->power());
    std::tie(sf.roadId, sf.roadDir) = proto::GetCurRoadInfo(*state);
    sf.serverTime = proto::GetServerTime(*state);
    sf.speed = static_cast<float>(proto::GetSpeed(*state));
    sf.acceleration = static_cast<float>(proto::GetAccelaration(*state));
    sf.distance = static_cast<float>(proto::GetDistance(*state));
  }
  bike->cadencePower = sf.power;

  const uint32_t curId = sf.roadId, curDir = sf.roadDir;
  const CatmullRomSpline* r = routeNet->GetRouteById(static_cast<int>(curId));  // range-checked
  CatmullRomSpline* c = tracker->route;
  const bool stateDir = curDir != 0;
  int middle = -1;
  bool usable = false;
  if (r && r == c) usable = stateDir == direction;
  else if (r && c) usable = (middle = GetMiddleRoute(*state, c, direction)) >= 0;
  if (!usable) {
    if (ctx->removePlayer) ctx->removePlayer(bike->bikeID, false);
    return;
  }

  const float age = ClampOf(static_cast<float>(now - sf.serverTime) / 1000.0f, 0.0f, 5.0f);
  const float vs = sf.speed;
  const float a = sf.acceleration;
  const float vn = ClampOf(vs + a * age, 0.0f, 30.0f);
  speed = vn;
  const bool rower = ctx->connectMode == ConnectMode::Rower;
  if (bike->lockSpeed) {
    StopAnimation();
    isShake = false;
    speed = 0;
    lastAngle = 0;
    leanAimHeld = false;
    return;
  }
  const float s = age * (vs + vn) / 2;
  const float d = sf.distance;
  const float cur = tracker->currentDistance;
  const float lc = c->totalDistance();
  float adv;
  if (r == c) {
    adv = direction ? d + s - cur : cur - d + s;
    if (std::fabs(adv) > lc / 2) adv += adv < 0 ? lc : -lc;
  } else {
    const float rem = stateDir ? r->totalDistance() - d : d;
    const CatmullRomSpline* m = middle > 0 ? routeNet->GetRouteById(middle) : nullptr;
    const float lm = m ? m->totalDistance() : 0;
    adv = direction ? s - rem - cur - lm : s - rem - (lc - cur) - lm;
  }
  const float delta = direction ? adv : -adv;
  accumulateDistance += adv;

  // Timers.
  if (speed > 0) ridingTime += dt;
  if (bike->power > 0) {
    powerAddTime += dt;
    powerRidingTime = static_cast<int>(powerAddTime);
  }
  if (bike->Cadence() > 0 && !ctx->scoringPaused) cadenceRidingTime += dt;
  if (bike->strokeRate() > 0 && !ctx->scoringPaused) strokeRateRidingTime += dt;
  if (bike->HeartRate() > 0) heartRateTime += dt;

  // Sounds.
  if (!rower) {
    if (ctx->spectator) sound.enabled = ctx->watchedBike == bike;
    sound.rollingPitch = ClampOf(speed / 5.56f, 0.0f, 1.0f);
    sound.rollingVolume = ClampOf(speed / 8.22f, 0.0f, 1.0f);
    if (sound.enabled) sound.rollingPlaying = true;
    if (speed > 0 && sound.enabled) sound.movingPlaying = true;
    if (speed < 0.01f) sound.movingPlaying = false;
  }
  if (lastSpeed < 0) {
    lastSpeed = speed;
  } else if (lastSpeed < 0.01f && speed >= 0.01f) {
    if (!rower && sound.enabled) ++sound.startPlays;
    lastSpeed = speed;
  } else if (lastSpeed >= 0.01f && speed < 0.01f) {
    lastSpeed = 0;
    if (!rower && sound.enabled) ++sound.stopPlays;
  }

  // Lane, move, heading, lean.
  const bool rolling = speed != 0;
  const Vector3 p = tracker->position;
  Vector3 ahead;
  CatmullRomSpline* road = tracker->route;
  // The lane look returns the lane offset as it stands (it only aims the lane changes) and reads
  // the bike's place before the move; the move on its road and the points ahead read neither its
  // work nor anything it writes. So when the move stays on the road and both points ahead lie on
  // it too (nearly every move), the place and the points ahead are worked out first, their
  // divisions and roots overlapping the lane look's walk over the neighbours, and the move is
  // made after the look.
  const float moved = tracker->currentDistance + delta;
  const float toAhead = moved + (direction ? distanceBetweenWheels : -distanceBetweenWheels);
  const float toLean = moved + (direction ? speed * 0.5f : -(speed * 0.5f));
  const bool onRoad = overlapMove && delta != 0 && road && road->Loaded() &&
                      !(moved > road->totalDistance() || moved < 0) && toAhead <= road->totalDistance() &&
                      toAhead >= 0 && (!rolling || (toLean <= road->totalDistance() && toLean >= 0));
  if (headingForPictures && headingAimKnown_ && dt < 0.1f && (onRoad || delta == 0)) {
    // The move (or the stand of a frame that moves nothing) and the lane look as below; the
    // heading and lean wait for CatchUpHeading.
    if (onRoad) {
      const float lane = LaneOffset();
      int segment = 0;
      const Vector3 at = road->PointOnRoad(moved, lane, &segment);
      offset = bsControl ? bsControl->QueryOffset(direction) : offset;
      tracker->net = routeNet;
      tracker->route = road;
      tracker->currentIdx = segment;
      tracker->position = at;
      tracker->currentDistance = moved;
      target_pos = at;
    } else {
      if (bsControl) bsControl->PauseMoving();
      offset = LaneOffset();
      target_pos = routeNet->GetPointToDistance(*tracker, delta, offset, false);
    }
    offset = LaneOffset();
    ++headingFrames_;
    headingTime_ += dt;
    return;  // the animation's values, drawn only, with the heading
  }
  // Every other move turns the heading and lean from where the frames left behind put them.
  if (headingFrames_ > 0) CatchUpHeading();
  headingAimKnown_ = false;
  // The heading as it stood before this move (the lean's look reads it).
  const Quaternion rotation = gameObject()->transform().Rotation();
  // The lean's aim (the bend ahead) is looked at every leanLookFrames-th frame of a rolling bike,
  // at once when it starts rolling, and at every step of a tenth of a second or more (a far
  // bike's second); the lean eases toward the aim every frame. The condition is worked out
  // without a branch: the one look made is the only branch on it.
  const bool leanLook = rolling & ((leanBeat == 0) | !leanAimHeld | (dt >= 0.1f));
  // The angle between the heading and the way to `leanAhead`, the point half a second ahead on
  // the bike's road and lane, on the side the road turns to.
  auto lookAtLean = [&](Vector3 leanAhead) __attribute__((always_inline)) { LookAtLean(rotation, p, leanAhead); };
  if (onRoad) {
    const float lane = LaneOffset();
    int segment = 0;
    const Vector3 at = road->PointOnRoad(moved, lane, &segment);
    ahead = road->PointOnRoad(toAhead, lane);
    // Its work overlaps the lane look's walk as well.
    if (leanLook) lookAtLean(road->PointOnRoad(toLean, lane));
    offset = bsControl ? bsControl->QueryOffset(direction) : offset;
    // The move, as the road net makes one that stays on the cursor's road.
    tracker->net = routeNet;
    tracker->route = road;
    tracker->currentIdx = segment;
    tracker->position = at;
    tracker->currentDistance = moved;
    target_pos = at;
    offset = LaneOffset();
  } else {
    if (delta == 0) {
      if (bsControl) bsControl->PauseMoving();
      offset = LaneOffset();
    } else {
      offset = bsControl ? bsControl->QueryOffset(direction) : offset;
    }
    target_pos = routeNet->GetPointToDistance(*tracker, delta, offset, false);
    offset = LaneOffset();
    ahead = PointAhead(distanceBetweenWheels, offset);
    if (leanLook) lookAtLean(PointAhead(speed * 0.5f, offset));
  }
  Vector3 h = ahead - target_pos;
  if (!IsZeroVector(h)) {
    const Quaternion look = LookAlongInline(h);
    target_rotation = Nlerp(target_rotation, look, 10 * dt);
    // The frames after it turn from here when a picture asks.
    if (headingForPictures) {
      headingAim_ = look;
      headingAimKnown_ = true;
    }
  }
  if (!rolling) {
    lastAngle = 0;
    leanAimHeld = false;
  } else {
    if (++leanBeat >= leanLookFrames) leanBeat = 0;
    const float lean = leanAim;
    float rate = std::fabs(lastAngle) < std::fabs(lean) ? angleSmooth : angleRevSmooth;
    lastAngle = engine::Lerp(lastAngle, lean, ClampOf(rate * dt, 0.0f, 1.0f));
  }
  target_localTransform = RollInline(lastAngle);
  SetAnimation(bike, state, rower);
}

void FixRouteControl::SetAnimation(const MBike* bike, const proto::MsgRidingState* state, bool rower) {
  const RideContext* ctx = bike->context.get();
  if (rower) {
    anim.speed = bike->Speed();
    anim.strokeRate = bike->strokeRate();
    anim.rowBlend = bike->strokeRate() > 35 ? 1.0f : 0.0f;
  } else {
    anim.speed = speed;
    if (ctx->matchType != MatchType::MusicWorkout) anim.isShake = isShake;
    else if (bike->IsOwnBike()) anim.isShake = ctx->stepPosture > 2;
    else if (state) anim.isShake = state->posture() > 2;
    anim.wheelSpeed = speed / wheelRidus / (2 * kPi);
    anim.pedalSpeed = pedalSpeed;
  }
}

void FixRouteControl::UTurn(float dt) {
  MBike* bike = selfBike;
  RideContext* ctx = bike->context.get();
  const float w = distanceBetweenWheels;
  if (bike->shouldTurn) {
    bike->shouldTurn = false;
    turn1 = tracker->position;
    float o = LaneOffset();
    Vector3 a = PointAhead(w, o);
    turn0 = turn1 + (turn1 - a) * 4.0f;
    float lim = bsControl ? bsControl->GetLimitOffset() : 3.0f;
    float o2 = direction ? std::clamp(o + lim, 0.1f, lim) : std::clamp(o - lim, -lim, -0.1f);
    Vector3 b = PointAhead(w, o2);
    float targetD = bike->ridingStatusAfterTurn
                        ? static_cast<float>(proto::GetDistance(*bike->ridingStatusAfterTurn))
                        : tracker->currentDistance;
    turn2 = tracker->route->GetPointAtDistance(targetD, o2, *tracker);
    turn3 = turn2 + (turn2 - b) * 4.0f;
    SetLaneOffset(o2, true);
    bike->isTurning = true;
    leanAimHeld = false;  // the bend ahead of the turn is looked at again after it
    t = 0;
  }
  t += dt;
  if (t < 1 && std::fabs(1 - t) > 1e-6f) {
    target_pos = GetBezierPoint(turn1, turn0, turn3, turn2, t);
    Vector3 v = GetBezierPointVel(turn1, turn0, turn3, turn2, t);
    if (!IsZeroVector(v)) target_rotation = Quaternion::LookRotation(v);
    float rate = std::fabs(lastAngle) < 25 ? angleSmooth : angleRevSmooth;
    lastAngle = engine::Lerp(lastAngle, 25, std::clamp(rate * dt, 0.0f, 1.0f));
    target_localTransform = RollInline(lastAngle);
    return;
  }
  t = 1;
  bike->isTurning = false;
  if (bike->ridingStatusAfterTurn) {
    proto::MsgRidingState s = *bike->ridingStatusAfterTurn;
    proto::SetServerTime(s, ctx ? ctx->bikeServerTimeStamp : 0);
    int road = tracker->route ? tracker->route->id : 0;
    auto next = bike->GetNextRoute(road, direction);
    proto::SetRoadInfo(s, road, direction ? 1 : 0, next.first, next.second ? 1 : 0);
    if (bike->IsOwnBike()) bike->PushBikeStatus(s);
    else bike->OnReceiveStatus(s);
  }
  target_pos = turn2;
  Vector3 h = PointAhead(w, LaneOffset()) - turn2;
  if (!IsZeroVector(h)) target_rotation = Quaternion::LookRotation(h);
}

void FixRouteControl::FitLineStep(float dt) {
  MBike* bike = selfBike;
  if (!bike || !bike->context) return;
  const int64_t now = bike->context->bikeServerTimeStamp;
  const proto::MsgRidingState* state = bike->GetLastCheckPointStatus(now);
  if (!state) return;
  const float age = std::clamp(static_cast<float>(now - proto::GetServerTime(*state)) / 1000.0f, 0.0f, 5.0f);
  if (bike->lockSpeed) {
    speed = 0;
    return;
  }
  const float vp = speed;
  const float vn = std::clamp(static_cast<float>(proto::GetSpeed(*state) + proto::GetAccelaration(*state) * age), 0.0f, 30.0f);
  speed = vn;
  accumulateDistance += dt * (vp + vn) / 2;
}

// --- guide bikes ---------------------------------------------------------------------------

void FixRouteControl::SetGuideMaterialColor(engine::Color c) {
  guideRimColor = guideInnerColor = c;
  guideEdgeLength = 0;
  StartCoroutine(SetGuideBikeMatStatus(1, nullptr));
}

void FixRouteControl::HideGuideBike(std::function<void()> finishCallback) {
  StartCoroutine(SetGuideBikeMatStatus(-1, std::move(finishCallback)));
}

engine::Task<void> FixRouteControl::SetGuideBikeMatStatus(float ratio, std::function<void()> finishCallback) {
  float level = ratio > 0 ? 0.0f : 1.0f;
  for (;;) {
    level += ratio * 0.03f;
    guideEdgeLength = level;
    if ((ratio > 0 && level >= 1) || (ratio < 0 && level <= 0) || ratio == 0) {
      if (finishCallback) finishCallback();
      co_return;
    }
    engine::WaitEndOfFrame endOfFrame;
    co_await endOfFrame;
  }
}

// --- rowing animation -----------------------------------------------------------------------

void FixRouteControl::UpdateAnimationOfRower(int countAdded, float end, bool autoStopWhenOneRowEnd,
                                             bool notSmoothStrokeCount) {
  if (!selfBike) return;
  float rate = selfBike->strokeRate();
  if (rate <= 0) {
    anim.strokeMultiply = selfBike->power > 0 ? 1.0f : 0.0f;
    return;
  }
  if (countAdded < 1) return;
  kalmaner.notSmoothStrokeCount = notSmoothStrokeCount;
  int64_t now = RideClock::Now();
  kalmaner.Update(now, rate);
  float multiplier = kalmaner.stroke / 25.75f;
  if (anim.rowState) {
    float frac = rowAnimPhase - std::floor(rowAnimPhase);
    float gap = kalmaner.GetGapOfAnim(now, frac, end);
    if (autoStopWhenOneRowEnd) {
      ++anim.strokeStartTriggers;  // "strokeStart": one stroke, then the animation stops
      kalmaner.stopTimer = 60.0f / kalmaner.stroke;
    } else {
      multiplier *= gap > 0.5f ? gap : gap + 1;
      kalmaner.stopTimer = 5;
    }
  }
  anim.strokeMultiply = multiplier;
}

void FixRouteControl::UpdateAnimationOfRowerForOther() {
  if (!selfBike) return;
  float rate = selfBike->strokeRate();
  anim.strokeMultiply = rate > 0 ? rate / 25.75f : (selfBike->power > 0 ? 1.0f : 0.0f);
}

void FixRouteControl::StopRowAnimationIfNonStroke() {
  if (!selfBike || !selfBike->context || selfBike->context->connectMode != ConnectMode::Rower) return;
  kalmaner.stopTimer -= static_cast<float>(engine::Time::deltaTime());
  if (kalmaner.stopTimer < 0) anim.strokeMultiply = 0;
}

}  // namespace quorin
