// The per-frame motion of one bike: dead reckoning from the newest usable rider state along the
// road network, the heading and lean of the bike, U-turns flown as a one-second Bezier curve,
// riding timers, the junction candidates ahead, and the animation and sound values the
// presentation reads (headless: they are plain state here).
//
//   FixRouteControl* ctl = bike->bikeController;
//   ctl->routeNet = net;  ctl->startDistance = 120;  ctl->ResetPosition(true, 1, true);
//   loop.RunFrames(60);   // Update() moves the bike every frame
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Task.h"
#include "net/proto/RidingState.pb.h"
#include "ride/routes/RouteNet.h"

namespace quorin {

class MBike;
class BikeCollisionStatus;

// One way onward at a junction.
struct NextRouteCandidate {
  int passbyId = 0;             // the connector road that starts at the junction
  bool passByDirection = true;
  int id = 0;                   // the road reached through it
  bool direction = true;
  int sourceID = 0;             // the road the bike is on
  bool sourceDirection = true;
  RouteConnectionDirTag dirTag = RouteConnectionDirTag::Left;
};

// Smooths the rowing animation to the measured strokes.
struct KalmanForRower {
  float stroke = 0;
  int64_t strokeCountPlusTime = 0;
  bool notSmoothStrokeCount = false;
  float stopTimer = 0;
  void Update(int64_t t, float strokeRate);
  float GetGapOfAnim(int64_t timestamp, float fracOfAnim, float end) const;
};

// What the bike's animation and sounds would be given (read by the presentation and tests).
struct BikeAnimState {
  float speed = 0, wheelSpeed = 0, pedalSpeed = 0;
  bool isShake = false;
  float strokeRate = 0, rowBlend = 0, strokeMultiply = 0;
  bool parking = false;
  bool rowState = true;         // the rower animation is in its rowing state (tagged "Row")
  int strokeStartTriggers = 0;  // times the "strokeStart" trigger fired
};
struct BikeSoundState {
  bool enabled = true;
  float rollingPitch = 0, rollingVolume = 0;
  bool rollingPlaying = false, movingPlaying = false;
  int startPlays = 0, stopPlays = 0;
};

enum class BikeAnimType { Normal = 0, Guide = 1 };

class FixRouteControl final : public engine::Component, public TrackerOwner {
 public:
  void Update() override;

  // What the motion reads and writes each frame comes first, together (a few cache lines
  // next to the component's own fields), in the order of use; the rest follows.
  bool isSet = false;
  bool direction = true;
  bool isLeadCar = false;
  bool isShake = false;
  float speed = 0;
  float lastSpeed = -1;
  float ridingTime = 0;
  int powerRidingTime = 0;
  float powerAddTime = 0;
  float pedalSpeed = 0;
  float lastAngle = 0;
  // The lean's aim, looked at every `leanLookFrames`-th frame (the lean eases toward it over a
  // second or so: a look at every frame would move it by no visible amount; 1: every frame, as
  // tests compare), and the frame's place in that beat (set from the bike's id, so that a
  // crowd's looks are spread over the frames).
  float leanAim = 0;
  bool leanAimHeld = false;
  uint8_t leanLookFrames = 4;
  uint8_t leanBeat = 0;
  float angleSmooth = 1;
  float angleRevSmooth = 5;
  float angleMultiRatio = 5;
  float distanceBetweenWheels = 1;
  float wheelRidus = 0.2f;
  float accumulateDistance = 0;
  float offset = 0;
  double cadenceRidingTime = 0;
  double strokeRateRidingTime = 0;
  double heartRateTime = 0;
  MBike* selfBike = nullptr;
  RouteNet* routeNet = nullptr;
  std::unique_ptr<CatumRomTracker> tracker;
  BikeCollisionStatus* bsControl = nullptr;
  Vector3 target_pos;
  engine::Quaternion target_rotation;
  engine::Quaternion target_localTransform;
  engine::Quaternion localBikeRotation;  // the lean applied to the bike model
  BikeAnimState anim;
  BikeSoundState sound;
  // The figures the motion reads out of the state it rides on (the newest usable one), kept
  // while that state stands: a state comes about once a second and is ridden on every frame.
  struct StateFigures {
    const proto::MsgRidingState* state = nullptr;
    uint64_t unconfirmedStamp = 0, confirmedStamp = 0;  // the bike's state buffers' stamps
    // Where the state stood when taken: the published buffer's newest, the received buffer's
    // newest or elsewhere (the same while the stamps stand, as the slots do).
    enum class Slot : uint8_t { Other, PublishedNewest, ReceivedNewest };
    Slot slot = Slot::Other;
    float power = 0;
    uint32_t roadId = 0, roadDir = 0;
    int64_t serverTime = 0;
    float speed = 0, acceleration = 0, distance = 0;
  };
  StateFigures stateFigures;
  // Off: the figures are read out of the state at every frame (tests compare the two).
  bool keepStateFigures = true;
  // Off: the lane look comes before the move and its points, always (tests compare the two).
  bool overlapMove = true;
  // A peer the ride driver moves every frame though it may rest (set at the driver's beat; not
  // the watched bike, a bot, a lead car or a coach): it moves along its road and looks at its
  // lanes every frame, as those make the ride, but turns its heading and lean, which are only
  // drawn, when they are asked for (`CatchUpHeading`: a picture, the driver's beat) or when a
  // move leaves its road, a U-turn comes or it moves otherwise again.
  bool headingForPictures = false;

 private:
  // The frames moved since the heading and lean were last turned, and their time.
  int headingFrames_ = 0;
  float headingTime_ = 0;
  // The way the road led at the last turn of the heading (made for a picture, or a frame's own
  // with `headingForPictures`), while no other turn came since; the frames wait from there.
  bool headingAimKnown_ = false;
  engine::Quaternion headingAim_;

 public:

  float startDistance = 0;
  float acceleration = 0;
  std::string nickname;
  float startOffset = 0;
  bool useStartOffset = false;
  Vector3 turn0, turn1, turn2, turn3;
  float t = 0;
  KalmanForRower kalmaner;
  float rowAnimPhase = 0;  // normalised time of the rowing animation's current state
  BikeAnimType animType = BikeAnimType::Normal;  // which animated model is shown
  // The guide bike's material: rim and inner colour and the fade level ("_EdgeLength").
  engine::Color guideRimColor, guideInnerColor;
  float guideEdgeLength = 1;

  // Places the bike on road `bornRouteId` at `startDistance` (nothing when placed and not forced).
  void ResetPosition(bool force, int bornRouteId, bool resetAccumulateDistance);
  void SetStartOffset(float v) {
    startOffset = v;
    useStartOffset = true;
  }
  // ResetPosition keeps the start offset exactly instead of snapping it to a lane.
  bool exactStartOffset = false;
  void EmptyTime() {
    ridingTime = 0;
    powerRidingTime = 0;
    powerAddTime = 0;
  }
  float CurrentDistance() const { return tracker ? tracker->currentDistance : 0; }
  // Grade at the whole metre of the cursor, negated when riding backward.
  float CurrentSlope() const;
  float CurrentElevation() const;
  // Within 25 m of the road end ahead.
  bool AboutToTurn() const;
  unsigned GetPosture() const;
  // The choices at the road end ahead; nullopt on a connector road.
  std::optional<std::vector<NextRouteCandidate>> GetCandicateNextRoute() const;
  void ApplyNextRouteSelection(const NextRouteCandidate& can);
  void ManualSetNextRoute(int lid, bool dir, int lid_next, bool dir_next);
  // How the state's road leads to `to`: 0 directly, a connector's id, or -1 when not at all.
  int GetMiddleRoute(const proto::MsgRidingState& state, const CatmullRomSpline* to, bool todir) const;
  // The rotation looking along `forward` (world up kept up), as engine::Quaternion::LookRotation.
  static engine::Quaternion LookAlong(Vector3 forward);
  // The normalized blend from `a` toward `b` (the short way round) by `t` clamped to 0..1; `b`
  // when the blend has no length. The heading and the lean turn by it every frame.
  static engine::Quaternion Blend(const engine::Quaternion& a, const engine::Quaternion& b, float t);
  // `q * Vector3::Forward()` and `q * Vector3::Up()`, to the bit, worked out together.
  static void ForwardAndUp(const engine::Quaternion& q, Vector3& forward, Vector3& up);
  // std::acos(x) to the bit, worked out in line (the lean's angle).
  static float ArcCosine(float x);
  // The roll of `degrees` about the forward axis (the lean), as from the sine and cosine of its
  // half angle.
  static engine::Quaternion Roll(float degrees);
  static Vector3 GetBezierPoint(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);
  static Vector3 GetBezierPointVel(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);
  // The own rower's stroke animation on each stroke report.
  void UpdateAnimationOfRower(int countAdded, float end, bool autoStopWhenOneRowEnd,
                              bool notSmoothStrokeCount);
  void UpdateAnimationOfRowerForOther();
  void StopRowAnimationIfNonStroke();
  // Shows the animated model of `type` (the guide's semi-transparent one or the normal one).
  void SetBikeAnim(BikeAnimType type) { animType = type; }
  // Colours the guide material and fades the guide bike in.
  void SetGuideMaterialColor(engine::Color c);
  // Fades the guide bike out, then calls `finishCallback`.
  void HideGuideBike(std::function<void()> finishCallback);
  // The fade: the level runs from 0 up (ratio > 0) or from 1 down by ratio x 0.03 a frame.
  engine::Task<void> SetGuideBikeMatStatus(float ratio, std::function<void()> finishCallback);

  // One frame of motion with frame time `dt` (Update calls it with the engine's frame time).
  void Step(float dt);
  // Turns the heading and lean of a bike moved with `headingForPictures` through the frames
  // moved since they were last turned, each frame as long as their mean, toward the road ahead
  // of where the bike stands now; nothing when none was left. A picture of the bike asks first.
  void CatchUpHeading();
  // Whether frames of heading and lean are waiting for CatchUpHeading.
  bool HeadingBehind() const { return headingFrames_ > 0; }
  // Asks for the memory a Step reads beyond this component's own fields (the bike's fields and
  // latest state, the road cursor, the lane model, the object and its place) without waiting
  // for it, so that a walk over many bikes can have the next bike's on the way while one moves.
  // Only a hint to the processor: it changes nothing.
  void PrefetchStep() const;
  // The same for this component's own fields the motion reads.
  void PrefetchSelf() const;

  // TrackerOwner
  bool TravelDirection() const override { return direction; }
  void SetTravelDirection(bool forward) override { direction = forward; }
  float LaneOffset() const override;
  void SetLaneOffset(float o, bool nonUpdateTargetOffset) override;
  int RouteOverride(int roadEndIndex) const override;
  const CatumRomTracker* Tracker() const override { return tracker.get(); }

 private:
  void DeadReckon(float dt);
  void UTurn(float dt);
  void FitLineStep(float dt);
  Vector3 PointAhead(float distance, float lane) const;
  // The lean's aim from the heading `rotation` at `p` toward `leanAhead`.
  void LookAtLean(const engine::Quaternion& rotation, Vector3 p, Vector3 leanAhead);
  // The animation's values for this frame's move.
  void SetAnimation(const MBike* bike, const proto::MsgRidingState* state, bool rower);
  void StopAnimation();
};

}  // namespace quorin
