// The ride's camera rig on bikes of a straight road: distance steps and slope settings of the
// chase camera, the steep-stretch table, pivot cuts and glides, keys through the key queue, the
// listeners, the field of view, the finish operations and the re-attach after a teleport.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/MainLoop.h"
#include "engine/render/PostProcessor.h"
#include "engine/ui/Input.h"
#include "ride/bike/BikeTestSupport.h"
#include "ride/hud/scene/CameraGroupInit.h"
#include "ride/hud/scene/CameraSwitch.h"
#include "ride/hud/scene/CameraTurns.h"
#include "ride/hud/scene/FollowCameras.h"
#include "ride/hud/scene/InertiaCameraSwitcher.h"
#include "ride/hud/scene/RoadSlopeManager.h"
#include "ride/hud/scene/SmoothMovingCamera.h"
#include "ride/driver/BikeManager.h"
#include "shell/GameController.h"
#include "services/InputMan.h"
#include "services/QualityApplier.h"
#include "testing/EngineTest.h"

namespace quorin {
namespace {

using engine::Vector3;

// Runs the queue's oldest key every frame, as the root state object does.
struct KeyPump : engine::Component {
  InputMan* in = nullptr;
  void Update() override { in->FetchInput(); }
};

class CamerasTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ride = std::make_unique<biketest::Ride>(2, 3000, 1.0f);
    bike = ride->Bike(1001, 100, 0, 0);
    bike->bikeController->startDistance = 100;
    bike->bikeController->ResetPosition(true, 1, true);
    auto pumpObj = engine::GameObject::Create("Pump");
    pumpObj->AddComponent<KeyPump>()->in = &input;
    pump = pumpObj;
  }
  void TearDown() override {
    for (auto* o : {pump.get(), rigRoot.get()})
      if (o) engine::GameObject::DestroyImmediate(o);
    engine::GameObject::DestroyImmediate(ride->bikes.get());
    ride.reset();
    EngineTest::TearDown();
  }
  CameraGroupInit* MakeRig(bool spectator = false) {
    rigRoot = engine::GameObject::Create("Ride");
    CameraRigSetup s;
    s.spectator = spectator;
    s.input = [this] { return &input; };
    CameraGroupInit* g = CameraGroupInit::Build(rigRoot.get(), s);
    g->AssignCameraTarget(bike);
    loop().RunFrames(3);  // starts, then key "1" of the start runs
    return g;
  }
  Vector3 RigLocal(CameraGroupInit* g) { return g->iCSwitch->transform().localPosition(); }

  InputMan input;
  std::unique_ptr<biketest::Ride> ride;
  MBike* bike = nullptr;
  std::shared_ptr<engine::GameObject> pump, rigRoot;
};

TEST_F(CamerasTest, DistanceStepsFollowTheOwnBikesSpeedAtAHundredthOfAMetreAFrame) {
  struct Case {
    float speed, step;
  };
  for (Case c : {Case{0, 3}, Case{8.29f, 3}, Case{8.3f, 5}, Case{16.59f, 5}, Case{16.6f, 7}, Case{25, 7}}) {
    SmoothMovingCamera cam;
    float d = cam.DistanceStep(c.speed);
    EXPECT_FLOAT_EQ(cam.finalDistance, c.step) << c.speed;
    EXPECT_LE(std::fabs(d - 3), 0.01f + 1e-6f) << c.speed;  // from 3 m, at most 0.01 m a call
  }
  SmoothMovingCamera empty;
  empty.speedLimitArr.clear();
  EXPECT_FLOAT_EQ(empty.DistanceStep(20), 3);
}

// Without a bike the group looks for the first one each frame; once its switcher has a target
// (replaced later only by another) it has nothing more to do each frame and rests.
TEST_F(CamerasTest, TheGroupWatchesForTheFirstBikeOnlyUntilItsSwitcherHasATarget) {
  rigRoot = engine::GameObject::Create("Ride");
  CameraRigSetup s;
  s.input = [this] { return &input; };
  CameraGroupInit* g = CameraGroupInit::Build(rigRoot.get(), s);
  loop().RunFrames(3);
  EXPECT_EQ(g->iCSwitch->target, nullptr);
  EXPECT_FALSE(g->resting());
  g->AssignCameraTarget(bike);
  loop().RunFrames(1);
  EXPECT_NE(g->iCSwitch->target, nullptr);
  EXPECT_TRUE(g->resting());
}

TEST_F(CamerasTest, SlopeRatiosAndTheRaisedAndLoweredSettings) {
  SmoothMovingCamera probe;
  for (auto [slope, ratio] : {std::pair{5.0f, 1.0f}, {12.0f, 1.7f}, {20.0f, 1.7f}, {0.0f, 0.5f}, {-7.0f, 1.2f}})
    EXPECT_NEAR(probe.GetRatio(slope), ratio, 1e-5f) << slope;

  CameraGroupInit* g = MakeRig();
  SmoothMovingCamera* chase = g->iCrig;
  engine::Transform* target = chase->target;
  ASSERT_NE(target, nullptr);
  // The resting place is the bike's target point (0.9 m under the bike's origin), taken when
  // the target was set.
  const float rest = -0.9f;
  EXPECT_NEAR(chase->oldTargetPos.y, rest, 1e-5f);
  chase->SetCameraDis(true, -7);  // a 7 % descent
  loop().RunFor(2.1);
  EXPECT_EQ(chase->GetStatus(), 1);
  EXPECT_NEAR(chase->Height(), 2.9f * 1.2f, 1e-3f);
  EXPECT_NEAR(target->localPosition().y, rest - 2.4f, 1e-3f);
  for (float d : chase->disLimitArr) EXPECT_FLOAT_EQ(d, 4);
  chase->SetCameraDis(false, 9);  // a 9 % climb: ratio 1.4
  loop().RunFor(2.1);
  EXPECT_EQ(chase->GetStatus(), 2);
  EXPECT_NEAR(chase->Height(), 0.875f * 0.6f, 1e-3f);
  EXPECT_NEAR(target->localPosition().y, rest + 0.6f, 1e-3f);
  chase->SetNormalCamera();
  loop().RunFor(2.1);
  EXPECT_EQ(chase->GetStatus(), 0);
  EXPECT_NEAR(chase->Height(), 3, 1e-3f);
  EXPECT_NEAR(target->localPosition().y, rest, 1e-3f);  // back at rest, not at the bike's origin
  EXPECT_FLOAT_EQ(chase->disLimitArr[2], 7);
}

// The chase camera places itself from the target's world place walked once: it must land on
// exactly the figures of the engine's own point, heading and world setters, also under turned
// and scaled parents.
template <typename T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Over targets on holders of every kind: turned and scaled, turned of scale one (the eye point
// on the bike, whose world place the camera takes from the holder's), with a turn and a scale of
// their own, a holder of scale one by a product, an unturned holder with zeros of either sign,
// and no holder; each with the target's own world place out of date or just asked for.
TEST_F(CamerasTest, TheChaseCameraLandsExactlyWhereTheEnginesSettersPutIt) {
  auto rig = engine::GameObject::Create("Rig");
  rig->transform().SetLocalPosition({10, 2, -4});
  rig->transform().SetLocalRotation(engine::Quaternion::Euler(3, -20, 1.5f));
  rig->transform().SetLocalScale({1.25f, 0.8f, 1.1f});
  auto mid = engine::GameObject::Create("Mid", rig.get());  // a parent with a scaled parent
  mid->transform().SetLocalPosition({1, -0.5f, 2});
  mid->transform().SetLocalRotation(engine::Quaternion::Euler(-1, 8, 0.5f));
  mid->transform().SetLocalScale({0.95f, 1.1f, 1.2f});
  auto camObj = engine::GameObject::Create("Chase", mid.get());
  auto* cam = camObj->AddComponent<SmoothMovingCamera>();
  struct Case {
    engine::Quaternion turn;
    Vector3 at, scale, local;
    engine::Quaternion ownTurn;
    Vector3 ownScale;
    bool halved = false, root = false;  // under a child of scale 0.5 of the holder; no holder
  };
  const engine::Quaternion level = engine::Quaternion::Identity(), tilted = engine::Quaternion::Euler(6, 12, -1);
  const Vector3 far{-3, 1, 250};
  const Case cases[] = {
      {engine::Quaternion::Euler(-4, 75, 2), far, {0.9f, 1.3f, 1.05f}, {0.5f, -0.9f, 1.5f}, tilted, {1, 1, 1}},
      {engine::Quaternion::Euler(-4, 75, 2), far, {1, 1, 1}, {0, -0.9f, 0}, level, {1, 1, 1}},
      {engine::Quaternion::Euler(2, -140, -1), far, {1, 1, 1}, {0.5f, -0.9f, 1.5f}, tilted, {1, 1, 1}},
      {engine::Quaternion::Euler(2, -140, -1), far, {2, 1, 1}, {0.5f, -0.9f, 1.5f}, tilted, {1, 1, 1}, true},
      {engine::Quaternion::Euler(2, -140, -1), far, {1, 1, 1}, {0.5f, -0.9f, 1.5f}, tilted, {1, 2, 0.5f}},
      {{-0.0f, 0, -0.0f, 1}, {-0.0f, 1, -0.0f}, {1, 1, 1}, {-0.0f, -0.9f, -0.0f}, level, {1, 1, 1}},
      {level, far, {1, 1, 1}, {-3, 1, 250}, tilted, {1, 1, 1}, false, true},
      {level, far, {1, 1, 1}, {0, 1, 250}, level, {1, 1, 1}, false, true},  // the camera at x = 0
      {level, far, {1, 1, 1}, {-0.0f, 1, 250}, level, {1, 1, 1}, false, true},
      {level, far, {1, 1, 1}, {-3, 1, 250}, engine::Quaternion::Euler(0, 30, 0), {1, 1, 1}, false, true},  // level
  };
  // The camera under turned and scaled parents, at the root (where its place is the point behind
  // the target as it is, zeros' signs and all), and under unturned parents: at the origin (the
  // camera group), with zeros of either sign in the turn, and scaled.
  auto group = engine::GameObject::Create("Group");
  auto signedGroup = engine::GameObject::Create("SignedGroup");
  signedGroup->transform().SetLocalPosition({5, -0.0f, 2});
  signedGroup->transform().SetLocalRotation({-0.0f, 0, -0.0f, 1});
  auto scaledGroup = engine::GameObject::Create("ScaledGroup");
  scaledGroup->transform().SetLocalScale({2, 1, 1});
  auto turnedGroup = engine::GameObject::Create("TurnedGroup");
  turnedGroup->transform().SetLocalRotation(engine::Quaternion::Euler(0, 40, 0));
  engine::GameObject* const parents[] = {mid.get(),         nullptr,           group.get(),
                                         signedGroup.get(), scaledGroup.get(), turnedGroup.get()};
  for (size_t k = 0; k < std::size(parents) * std::size(cases); ++k) {
    engine::GameObject* under = parents[k / std::size(cases)];
    const size_t i = k % std::size(cases);
    camObj->SetParent(under);
    const Case& c = cases[i];
    for (bool asked : {false, true}) {
      auto holder = engine::GameObject::Create("Holder");
      holder->transform().SetLocalPosition(c.at);
      holder->transform().SetLocalRotation(c.turn);
      holder->transform().SetLocalScale(c.scale);
      engine::GameObject* on = holder.get();
      if (c.halved) {
        on = engine::GameObject::Create("Halved", on).get();
        on->transform().SetLocalScale({0.5f, 1, 1});
      }
      auto targetObj = engine::GameObject::Create("Target", c.root ? nullptr : on);
      targetObj->transform().SetLocalPosition(c.local);
      targetObj->transform().SetLocalRotation(c.ownTurn);
      targetObj->transform().SetLocalScale(c.ownScale);
      engine::Transform& t = targetObj->transform();
      if (asked) (void)t.Position();
      cam->target = &t;
      cam->cameraHeight = 2.7f;
      cam->hasChangedCamera = true;  // the next placement is exactly the final distance behind
      cam->Place(1.0f / 60);
      const float behind = cam->finalDistance;
      ASSERT_GT(behind, 0);
      const Vector3 placed = camObj->transform().localPosition();
      const engine::Quaternion turned = camObj->transform().localRotation();

      Vector3 at = t.TransformPoint({0, 2.7f, -behind});
      camObj->transform().SetPosition(at);
      Vector3 tf = t.Forward();
      float pitch = -std::asin(std::clamp(tf.Normalized().y, -1.0f, 1.0f)) * engine::kRad2Deg;
      Vector3 to = t.Position() - at;
      float yaw = std::atan2(to.x, to.z) * engine::kRad2Deg;
      camObj->transform().SetRotation(engine::Quaternion::Euler(pitch, yaw, 0));
      const char* name = under ? under->name().c_str() : "root";
      EXPECT_TRUE(SameBits(placed, camObj->transform().localPosition())) << i << " " << asked << " " << name;
      EXPECT_TRUE(SameBits(turned, camObj->transform().localRotation())) << i << " " << asked << " " << name;
      engine::GameObject::DestroyImmediate(holder.get());
      if (c.root) engine::GameObject::DestroyImmediate(targetObj.get());
    }
  }
  camObj->SetParent(nullptr);
  for (auto* o : {rig.get(), group.get(), signedGroup.get(), scaledGroup.get(), turnedGroup.get(), camObj.get()})
    engine::GameObject::DestroyImmediate(o);
}

TEST_F(CamerasTest, TheSwitcherLooksAtItsTargetExactlyAsTheEnginesSettersTurnIt) {
  auto rig = engine::GameObject::Create("Rig");
  rig->transform().SetLocalPosition({10, 2, -4});
  rig->transform().SetLocalRotation(engine::Quaternion::Euler(3, -20, 1.5f));
  rig->transform().SetLocalScale({1.25f, 0.8f, 1.1f});
  auto mid = engine::GameObject::Create("Mid", rig.get());
  mid->transform().SetLocalPosition({-0.5f, 1.5f, 3});
  mid->transform().SetLocalRotation(engine::Quaternion::Euler(-2, 35, 0.5f));
  mid->transform().SetLocalScale({0.9f, 1.2f, 1});
  auto swObj = engine::GameObject::Create("Switcher", mid.get());
  auto* sw = swObj->AddComponent<InertiaCameraSwitcher>();
  auto targetObj = engine::GameObject::Create("Target");
  targetObj->transform().SetLocalPosition({4, 3.5f, 60});
  sw->target = &targetObj->transform();
  engine::Transform& t = swObj->transform();
  for (bool flat : {true, false}) {
    sw->smoothRotation = flat;
    t.SetLocalPosition({0.3f, -1.1f, -6});
    t.SetLocalRotation(engine::Quaternion::Identity());
    sw->FollowStep(1.0f / 60);  // no pivot and no bike: only the look at the target
    const engine::Quaternion turned = t.localRotation();
    Vector3 to = targetObj->transform().Position() - t.Position();
    if (flat) to.y = 0;
    t.SetRotation(engine::Quaternion::LookRotation(to));
    EXPECT_EQ(turned, t.localRotation()) << flat;
  }
  // Targets on holders of every kind (as the eye point on a turned bike): turned, turned and
  // scaled, unturned with a zero of either sign in the turn, of a scale of one reached by a
  // product, and local places with zeros of either sign, which an unturned holder adds as they
  // are (seen straight ahead of a switcher at x = 0, where the sign of a zero turns the look).
  // The look is the one at the target's Position(), whether or not the target's own world place
  // was brought up to date before.
  struct Holder {
    engine::Quaternion turn;
    Vector3 at, scale, local;
  };
  const engine::Quaternion negativeZeros{-0.0f, 0.0f, -0.0f, 1};
  const Holder holders[] = {
      {engine::Quaternion::Euler(-4, 75, 2), {-3, 1, 250}, {1, 1, 1}, {0, -0.9f, 0}},
      {engine::Quaternion::Euler(1, -130, 0), {-3, 1, 250}, {1.25f, 0.8f, 1.1f}, {0.5f, -0.9f, 1.5f}},
      {engine::Quaternion::Identity(), {-0.0f, 1, 250}, {1, 1, 1}, {-0.0f, 0, -0.0f}},
      {negativeZeros, {-0.0f, 1, 250}, {1, 1, 1}, {-0.0f, 2, 0}},
      {negativeZeros, {-0.0f, 1, 250}, {2, 1, 1}, {-0.0f, 2, -0.0f}},
      {engine::Quaternion::Euler(0, 180, 0), {-0.0f, 1, 250}, {1, 1, 1}, {-0.0f, -0.0f, -0.0f}},
      {engine::Quaternion::Euler(0, 180, 0), {0, 1, 250}, {1, 1, 1}, {0, 0, 0}},
  };
  // Switchers at the origin under unturned parents whose zeros' signs carry the look's through.
  auto base = engine::GameObject::Create("Base");
  auto signedBase = engine::GameObject::Create("SignedBase");
  signedBase->transform().SetLocalRotation({-0.0f, 0, 0, 1});
  sw->smoothRotation = true;
  for (engine::GameObject* under : {mid.get(), base.get(), signedBase.get()}) {
    swObj->SetParent(under);
    for (size_t i = 0; i < std::size(holders); ++i) {
      const Holder& h = holders[i];
      auto holder = engine::GameObject::Create("Holder");
      holder->transform().SetLocalRotation(h.turn);
      holder->transform().SetLocalScale(h.scale);
      engine::GameObject* on = holder.get();
      if (i == 4) {  // a scale of one reached by a product: 2 x 0.5
        on = engine::GameObject::Create("Halved", on).get();
        on->transform().SetLocalScale({0.5f, 1, 1});
      }
      auto eye = engine::GameObject::Create("Eye", on);
      eye->transform().SetLocalPosition(h.local);
      sw->target = &eye->transform();
      for (bool asked : {false, true}) {
        holder->transform().SetLocalPosition({h.at.x, h.at.y + (asked ? 0.5f : 0.0f), h.at.z});  // the eye's place is out of date
        if (asked) (void)eye->transform().Position();
        t.SetLocalPosition({under == mid.get() ? 0.3f : 0.0f, -1.1f, -6});
        t.SetLocalRotation(engine::Quaternion::Identity());
        sw->FollowStep(1.0f / 60);
        const engine::Quaternion turned = t.localRotation();
        Vector3 to = eye->transform().Position() - t.Position();
        to.y = 0;
        t.SetRotation(engine::Quaternion::LookRotation(to));
        EXPECT_TRUE(SameBits(turned, t.localRotation())) << under->name() << " " << i << " " << asked;
      }
      engine::GameObject::DestroyImmediate(holder.get());
    }
  }
  swObj->SetParent(mid.get());
  engine::GameObject::DestroyImmediate(base.get());
  engine::GameObject::DestroyImmediate(signedBase.get());
  sw->target = &targetObj->transform();
  sw->smoothRotation = false;
  // A switcher at the root turns in place.
  swObj->SetParent(nullptr);
  t.SetLocalPosition({1, 2, 3});
  sw->FollowStep(1.0f / 60);
  EXPECT_EQ(t.localRotation(), engine::Quaternion::LookRotation(Vector3{3, 1.5f, 57}));
  engine::GameObject::DestroyImmediate(rig.get());
  engine::GameObject::DestroyImmediate(swObj.get());
  engine::GameObject::DestroyImmediate(targetObj.get());
}

// The camera's turns leave out what a zero angle makes plain: over random and edge angles and
// looks (level ones of either zero, nearly level ones, straight up and down, zero and
// not-a-number) they are the engine's Euler and LookRotation to the bit.
TEST_F(CamerasTest, TheCamerasTurnsAreTheEnginesToTheBit) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> angle(-200, 200), unit(-1, 1);
  const float edges[] = {0.0f, -0.0f, 1e-30f, -1e-30f, 90, -90, 180, -180, 360, 1e-4f, NAN};
  for (int i = 0; i < 20000; ++i) {
    const float pitch = i % 4 == 0 ? edges[random() % std::size(edges)] : angle(random);
    const float yaw = i % 5 == 0 ? edges[random() % std::size(edges)] : angle(random);
    ASSERT_TRUE(SameBits(PitchYawTurn(pitch, yaw), engine::Quaternion::Euler(pitch, yaw, 0))) << pitch << " " << yaw;
    ASSERT_TRUE(SameBits(YawTurn(yaw), engine::Quaternion::Euler(0, yaw, 0))) << yaw;
  }
  const float ys[] = {0.0f, -0.0f, 1e-7f, -1e-7f, 1e-3f, 5, -5, NAN};
  for (int i = 0; i < 20000; ++i) {
    Vector3 f{100 * unit(random), 100 * unit(random), 100 * unit(random)};
    if (i % 2 == 0) f.y = ys[random() % std::size(ys)];
    ASSERT_TRUE(SameBits(LookTurn(f), engine::Quaternion::LookRotation(f))) << f.x << " " << f.y << " " << f.z;
  }
  for (Vector3 f : {Vector3{0, 1, 0}, Vector3{0, -3, 0}, Vector3{}, Vector3{1e-7f, 0, 0}, Vector3{-0.0f, -0.0f, -2},
                    Vector3{0, 0, -0.0f}, Vector3{NAN, 0, 1}})
    EXPECT_TRUE(SameBits(LookTurn(f), engine::Quaternion::LookRotation(f))) << f.x << " " << f.y << " " << f.z;
}

// The arc tangents worked out in line are the library's to the bit. One argument: every float
// within 40,000 of each edge where its way of working changes (2^-29, 0.4375, 11/16, 19/16,
// 2.4375 and 2^25), both signs, and a stride through all floats (the walk over every float is the
// disabled test below, some 4 x 10^9 figures: run it with --gtest_also_run_disabled_tests after
// changing the arc tangent). Two: random bit patterns, figures of every size near one another and
// far apart (past the quotients of 2^+-60 too), every quadrant, zeros, infinities, not-a-number
// and an x of one.
bool SameArcTangent(uint32_t bits) {
  const float x = std::bit_cast<float>(bits);
  const float a = ArcTangent(x), b = std::atan(x);
  return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b);
}

bool SameArcTangent2(float y, float x) {
  const float a = ArcTangent2(y, x), b = std::atan2(y, x);
  return std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b);
}

TEST(CameraArcTangents, AreTheLibrarys) {
  std::vector<uint32_t> bits;
  for (uint32_t edge : {0x31000000u, 0x3ee00000u, 0x3f300000u, 0x3f980000u, 0x401c0000u, 0x4c000000u})
    for (uint32_t sign : {0u, 0x80000000u})
      for (uint32_t k = edge - 40000; k <= edge + 40000; ++k) bits.push_back(sign | k);
  for (uint32_t k = 0; k < 0x7fc00000u; k += 997) bits.insert(bits.end(), {k, 0x80000000u | k});
  for (uint32_t b : bits) ASSERT_TRUE(SameArcTangent(b)) << std::hex << b;

  std::mt19937_64 random(11);
  std::uniform_real_distribution<float> near(-100, 100);
  for (int i = 0; i < 400000; ++i) {
    const uint64_t r = random();
    const float y = std::bit_cast<float>(static_cast<uint32_t>(r)), x = std::bit_cast<float>(static_cast<uint32_t>(r >> 32));
    ASSERT_TRUE(SameArcTangent2(y, x)) << y << " " << x;
    const float a = near(random), b = near(random);
    ASSERT_TRUE(SameArcTangent2(a, b)) << a << " " << b;
    // One of them 2^e times the other's size, e from -66 to 66.
    const int e = static_cast<int>(random() % 133) - 66;
    ASSERT_TRUE(SameArcTangent2(std::ldexp(a, e), b)) << a << " " << e << " " << b;
    ASSERT_TRUE(SameArcTangent2(b, std::ldexp(a, e))) << b << " " << a << " " << e;
  }
  const float edges[] = {0.0f, -0.0f, 1, -1, 1e-45f, -1e-45f, 3e38f, -3e38f, INFINITY, -INFINITY, NAN, 0.5f, -2};
  for (float y : edges)
    for (float x : edges) ASSERT_TRUE(SameArcTangent2(y, x)) << y << " " << x;
}

TEST(CameraArcTangents, DISABLED_AreTheLibrarysForEveryFloat) {
  uint64_t wrong = 0;
  for (uint64_t k = 0; k <= 0xffffffffu; ++k) wrong += !SameArcTangent(static_cast<uint32_t>(k));
  EXPECT_EQ(wrong, 0u);
}

TEST_F(CamerasTest, SteepStretchesByRoadAndDistance) {
  struct Case {
    int road;
    float distance;
    bool steep;
  };
  for (Case c : {Case{46, 4500, true}, Case{46, 4410, false}, Case{1, 280, true}, Case{1, 340, true},
                 Case{1, 341, false}, Case{59, 2040, true}, Case{2, 59.9f, false}, Case{61, 10, false},
                 Case{5, 10, false}})
    EXPECT_EQ(RoadSlopeManager::IsSteep(c.road, c.distance), c.steep) << c.road << " " << c.distance;
}

TEST_F(CamerasTest, TheSlopeCheckRaisesOnlyMovingInViewZeroAndNeverOnRealWorldRoutes) {
  CameraGroupInit* g = MakeRig();
  auto* slopes = g->gameObject()->AddComponent<RoadSlopeManager>();
  slopes->chase = g->iCrig;
  slopes->views = g->cameraSwitch;
  RoadSlopeManager::BikeFacts facts{46, 4500, 5, -7};
  bool fit = false;
  slopes->followed = [&](RoadSlopeManager::BikeFacts& f) { return f = facts, true; };
  slopes->fitRoute = [&] { return fit; };
  loop().RunFor(0.4);
  EXPECT_EQ(g->iCrig->GetStatus(), 1);
  EXPECT_NEAR(g->iCrig->ratio, 1.2f, 1e-5f);
  facts.speed = 0;
  loop().RunFor(0.4);
  EXPECT_EQ(g->iCrig->GetStatus(), 0);
  facts = {61, 10, 5, -7};
  loop().RunFor(0.4);
  EXPECT_EQ(g->iCrig->GetStatus(), 0);
  facts = {46, 4500, 5, -7};
  fit = true;
  loop().RunFor(1);
  EXPECT_EQ(g->iCrig->GetStatus(), 0);
}

// The slope beat counts time only while the ride driver has a focus bike on a road: none without
// an own bike, with the own bike, with a focus bike off any road, and again with the own bike.
TEST_F(CamerasTest, TheSlopeBeatCountsOnlyWhileABikeOnARoadIsFollowed) {
  rigRoot = engine::GameObject::Create("Ride");
  auto* bm = rigRoot->AddComponent<BikeManager>();
  bm->autoInit = false;
  auto* slopes = rigRoot->AddComponent<RoadSlopeManager>();
  slopes->driver = bm;
  slopes->deltaTime = 100;  // no beat: only the count
  MBike* lost = ride->Bike(2002, 2500, 0, 0);
  lost->bikeController->tracker.reset();
  struct Case {
    MBike *own, *focus;
    bool counts;
  };
  for (Case c : {Case{nullptr, nullptr, false}, Case{bike, nullptr, true}, Case{bike, lost, false},
                 Case{nullptr, bike, false}, Case{bike, bike, true}}) {
    bm->primaryBike = c.own;
    bm->focusPlayer = c.focus;
    slopes->timer = 0;
    slopes->Tick(0.25f);
    EXPECT_FLOAT_EQ(slopes->timer, c.counts ? 0.25f : 0) << (c.own != nullptr) << (c.focus != nullptr);
  }
  bm->primaryBike = bm->focusPlayer = nullptr;
}

TEST_F(CamerasTest, BackToFrontCutsBackToSideGlidesAndDetachedViewsCut) {
  CameraGroupInit* g = MakeRig();
  InertiaCameraSwitcher* sw = g->iCSwitch;
  bike->bikeController->speed = 5;  // moving: the front pivot at its far place
  loop().RunFrames(2);
  ASSERT_EQ(sw->pos, 1);
  sw->ActiveCam(2);  // behind -> in front: a cut
  EXPECT_EQ(RigLocal(g), sw->frontPivot->localPosition());
  EXPECT_EQ(sw->pos, 0);
  sw->ActiveCam(0);  // in front -> behind: a cut
  EXPECT_EQ(RigLocal(g), sw->backPivot->localPosition());
  sw->ActiveCam(1);  // behind -> beside: a glide at smoothTime
  EXPECT_EQ(RigLocal(g), sw->backPivot->localPosition());
  Vector3 side = sw->sidePivot->localPosition();
  EXPECT_EQ(side, (Vector3{-2.5f, -0.6f, 4.9f}));
  sw->FollowStep(0.1f);
  EXPECT_NEAR(RigLocal(g).x, side.x * 0.1f, 1e-4f);
  sw->ActiveCam(3);  // the high camera holds the main camera
  EXPECT_EQ(sw->handledCamera->parent(), sw->fixedPivot->gameObject());
  EXPECT_TRUE(sw->fixedPivot->gameObject()->activeSelf());
  sw->ActiveCam(1);  // detached -> beside: a cut, the camera back on the rig
  EXPECT_EQ(RigLocal(g), side);
  EXPECT_EQ(sw->handledCamera->parent(), sw->gameObject());
  EXPECT_FALSE(sw->fixedPivot->gameObject()->activeSelf());
}

TEST_F(CamerasTest, TheFrontPivotSwapsOnceWhenTheBikeStopsAndBackOnItsFirstMovingFrame) {
  CameraGroupInit* g = MakeRig();
  InertiaCameraSwitcher* sw = g->iCSwitch;
  Vector3 moving = sw->frontPivot->localPosition(), standing = sw->frontPivotAnotherVec;
  bike->bikeController->speed = 0;
  sw->FollowStep(0.016f);
  EXPECT_EQ(sw->frontPivot->localPosition(), moving) << "a bike at rest from the start already swapped";
  bike->bikeController->speed = 3;
  sw->FollowStep(0.016f);
  EXPECT_EQ(sw->frontPivot->localPosition(), standing);
  EXPECT_TRUE(sw->frontPivotFar);
  sw->FollowStep(0.016f);
  EXPECT_EQ(sw->frontPivot->localPosition(), standing);
  bike->bikeController->speed = 0;
  sw->FollowStep(0.016f);
  EXPECT_EQ(sw->frontPivot->localPosition(), moving);
  EXPECT_FALSE(sw->frontPivotFar);
}

TEST_F(CamerasTest, DigitKeysGoThroughTheQueueOneAFrame) {
  CameraGroupInit* g = MakeRig();
  CameraSwitch* cs = g->cameraSwitch;
  ASSERT_EQ(cs->curCamera, 0);
  engine::ui::Input::PressKey(engine::ui::KeyCode::Alpha1);
  engine::ui::Input::PressKey(engine::ui::KeyCode::Alpha3);
  loop().RunFrames(3);
  EXPECT_EQ(cs->curCamera, 0) << "only the first key of a frame is queued";
  engine::ui::Input::PressKey(engine::ui::KeyCode::Alpha6);  // no spectator: nothing
  loop().RunFrames(3);
  EXPECT_EQ(cs->curCamera, 0);
  engine::ui::Input::PressKey(engine::ui::KeyCode::Alpha5);
  loop().RunFrames(3);
  EXPECT_EQ(cs->curCamera, 4);
  EXPECT_EQ(g->iCSwitch->curIdx, 4);
  EXPECT_EQ(g->iCSwitch->handledCamera->parent(), g->iCSwitch->firstPivot->gameObject());
  cs->UpdateCamera();  // a rider's cycle: from view 4 back to view 0
  loop().RunFrames(2);
  EXPECT_EQ(g->iCSwitch->curIdx, 0);
  // Input off: keys do nothing and the chase camera is not told a view set by a button.
  auto rootObj = engine::GameObject::Create("GameController");
  GameController& root = *rootObj->AddComponent<GameController>();
  root.disableInput = true;
  engine::ui::Input::PressKey(engine::ui::KeyCode::Alpha2);
  loop().RunFrames(3);
  EXPECT_EQ(cs->curCamera, 0);
  cs->SwitchCamera(2);
  loop().RunFrames(2);
  EXPECT_EQ(g->iCrig->curType, 0);
  root.disableInput = false;
  loop().RunFrames(1);
  EXPECT_EQ(g->iCrig->curType, 2);
  engine::GameObject::DestroyImmediate(rootObj.get());
}

TEST_F(CamerasTest, SpectatorsCycleThroughSixViewsAndHearFarViewsNearTheBike) {
  CameraGroupInit* g = MakeRig(true);
  CameraSwitch* cs = g->cameraSwitch;
  InertiaCameraSwitcher* sw = g->iCSwitch;
  EXPECT_FALSE(sw->smoothRotation);
  EXPECT_EQ(sw->sidePivot->localPosition(), (Vector3{-2.8f, -0.8f, 4.85f}));
  int seen[6] = {};
  for (int i = 0; i < 6; ++i) {
    cs->UpdateCamera();
    loop().RunFrames(2);
    int v = sw->curIdx;
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 6);
    ++seen[v];
    bool far = v == 3 || v == 5;
    ASSERT_NE(sw->nearbyListener, nullptr);
    EXPECT_EQ(sw->nearbyListener->gameObject()->activeSelf(), far) << v;
    EXPECT_EQ(sw->viewListener->enabled(), !far) << v;
  }
  for (int v = 0; v < 6; ++v) EXPECT_EQ(seen[v], 1) << v;
  engine::ui::Input::PressKey(engine::ui::KeyCode::Alpha6);
  loop().RunFrames(3);
  EXPECT_EQ(sw->curIdx, 5);
  EXPECT_EQ(sw->handledCamera->parent(), sw->observerScenePivot->gameObject());
}

TEST_F(CamerasTest, FieldOfViewBySpeedUnlessLockedAndTheFinishOperations) {
  CameraGroupInit* g = MakeRig();
  InertiaCameraSwitcher* sw = g->iCSwitch;
  sw->minZ = 50, sw->maxZ = 70, sw->minSpeed = 2, sw->maxSpeed = 20;
  bike->bikeController->speed = 12;  // (12 - 2) / 20 = 0.5: the divisor is maxSpeed itself
  sw->FollowStep(0.016f);
  EXPECT_NEAR(sw->cameraMain->fieldOfView, 60, 1e-4f);
  sw->LockCameraFOVChange(true);
  bike->bikeController->speed = 22;
  sw->FollowStep(0.016f);
  EXPECT_NEAR(sw->cameraMain->fieldOfView, 60, 1e-4f);
  sw->ActiveCam(2);
  sw->ChangeCameraLittleFOV(40);
  loop().RunFor(1.6);
  EXPECT_NEAR(sw->cameraMain->fieldOfView, 40, 1e-3f);
  EXPECT_EQ(sw->curIdx, 0);  // key "1" ran through the queue
  sw->ChangeCameraAfterEnd();
  EXPECT_EQ(sw->pos, 4);
  EXPECT_EQ(RigLocal(g), sw->ObliquFrontPivot->localPosition());  // from behind: a cut
  loop().RunFor(2.9);
  EXPECT_EQ(sw->pos, 4);
  loop().RunFor(0.2);
  EXPECT_EQ(sw->pos, 1);
}

TEST_F(CamerasTest, TheChaseCameraSitsBehindAndTheFixedAndFirstPersonCamerasTakeTheirPlaces) {
  CameraGroupInit* g = MakeRig();
  loop().RunFrames(2);
  Vector3 b = bike->transform().Position();
  Vector3 fwd = bike->transform().Forward();
  Vector3 chase = g->iCrig->transform().Position();
  // 3 m above the target point (0.9 m under the bike's origin) and 3 m behind at rest.
  EXPECT_NEAR(chase.y - b.y, 2.1f, 1e-3f);
  EXPECT_NEAR(Vector3::Dot(chase - b, fwd), -3, 1e-3f);
  g->cameraSwitch->SwitchCamera(3);
  loop().RunFrames(1);
  Vector3 fixed = g->iCSwitch->cameraMain->transform().Position();
  EXPECT_NEAR(fixed.y - b.y, 8, 1e-3f);
  EXPECT_NEAR(Vector3::Dot(fixed - b, fwd), -6, 1e-3f);
  g->cameraSwitch->SwitchCamera(4);
  loop().RunFrames(1);
  Vector3 eye = g->iCSwitch->cameraMain->transform().Position();
  EXPECT_NEAR(eye.y - b.y, 1.6f, 1e-3f);
  EXPECT_NEAR(Vector3::Dot(eye - b, fwd), 0.4f, 1e-3f);
}

TEST_F(CamerasTest, AFocusBikeTeleportedFarIsFollowedAgainWithinASecond) {
  biketest::Ride* r = ride.get();
  rigRoot = engine::GameObject::Create("Ride");
  auto* bm = rigRoot->AddComponent<BikeManager>();
  bm->autoInit = false;
  bm->primaryBike = bike;
  CameraRigSetup s;
  s.driver = bm;
  s.input = [this] { return &input; };
  CameraGroupInit* g = CameraGroupInit::Build(rigRoot.get(), s);
  loop().RunFrames(2);
  ASSERT_EQ(g->iCSwitch->target->gameObject()->parent(), bike->gameObject());
  EXPECT_TRUE(g->iCSwitch->cameraMain->enabled());
  MBike* other = r->Bike(2002, 2500, 0, 0);
  other->bikeController->startDistance = 2500;
  other->bikeController->ResetPosition(true, 1, true);
  ASSERT_GT(Vector3::Distance(other->transform().Position(), bike->transform().Position()), 2000);
  bm->focusPlayer = other;  // 2.4 km away, no call to the rig
  loop().RunFor(1.05);
  ASSERT_EQ(bm->GetFocusPlayer(), other);
  EXPECT_EQ(g->iCSwitch->bike, other);
  EXPECT_LT(Vector3::Distance(g->iCrig->transform().Position(), other->transform().Position()), 10);
  bm->primaryBike = bm->focusPlayer = nullptr;
}

TEST_F(CamerasTest, TheCollisionAvoidLiftsAndLowersItsTarget) {
  auto go = engine::GameObject::Create("Avoid");
  auto* a = go->AddComponent<BikeCameraCollisionAvoid>();
  a->target = &go->transform();
  auto bike = engine::GameObject::Create("Bike");
  engine::Collider& body = *bike->AddComponent<engine::BoxCollider>();
  a->OnTriggerEnter(body);
  for (int i = 0; i < 2000 && a->shouldMove; ++i) a->Step(0.05f);
  EXPECT_FALSE(a->shouldMove);
  EXPECT_GT(go->transform().localPosition().y, 0.3f);
  a->OnTriggerExit(body);
  for (int i = 0; i < 2000 && a->shouldMove; ++i) a->Step(0.05f);
  EXPECT_LT(go->transform().localPosition().y, 0.1f);
  engine::GameObject::DestroyImmediate(go.get());
  engine::GameObject::DestroyImmediate(bike.get());
}

// The rig's post-processing follows the graphics level's camera effects when the rig starts:
// off at the low and middle levels, on at the high one; a rig without a level leaves it alone.
TEST_F(CamerasTest, PostProcessingOfTheRigFollowsTheLevelsCameraEffects) {
  for (int level : {-1, 0, 1, 2}) {
    SCOPED_TRACE(level);
    std::shared_ptr<engine::GameObject> root;
    if (level >= 0) {
      root = engine::GameObject::Create("Quality");
      root->AddComponent<QualityApplier>()->qualityIndex = level;
    }
    rigRoot = engine::GameObject::Create("Ride");
    CameraRigSetup s;
    s.input = [this] { return &input; };
    CameraGroupInit* g = CameraGroupInit::Build(rigRoot.get(), s);
    ASSERT_NE(g->iCSwitch->cameraMain, nullptr);
    auto* post = g->iCSwitch->cameraMain->gameObject()->AddComponent<engine::render::PostProcessor>();
    post->SetEnabled(level != 2);  // the opposite of what the level asks
    g->AssignCameraTarget(bike);
    loop().RunFrames(3);
    EXPECT_EQ(post->enabled(), level < 0 ? true : level == 2);
    engine::GameObject::DestroyImmediate(rigRoot.get());
    rigRoot.reset();
    if (root) engine::GameObject::DestroyImmediate(root.get());
  }
}

}  // namespace
}  // namespace quorin
